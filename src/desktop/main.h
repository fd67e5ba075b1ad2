#pragma once
// The hidden main window: tray menu, the collection of up to 100 notes, the settings, the main timer.
#include "desktop/SysTray.h"
#include "platform/controls.h"
#include "platform/datetime.h"
#include "platform/mciplayer.h"
#include "platform/menus.h"

#include <QWidget>
#include <array>
#include <optional>

class QColorDialog;
class QFontDialog;
class QTimer;
class SessionEnd;
class TFormNote;

namespace Ui {
class TFormMain;
}

// A file that a save pass could not write: its name in the program folder, and why.
struct SaveFailure {
    QString file;
    QString reason;
    int errorCode;
};

class TFormMain : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxNotes = 100;

    explicit TFormMain(QWidget *parent = nullptr);
    ~TFormMain() override;

    // Components.
    TMediaPlayer *MediaPlayer;
    QMenu *TrayMenu;
    QAction *menuNewNote, *menuUndeleteLastNote, *menuShowNotes, *menuShowAllNotes, *separatorAfterAllNotes,
        *menuBringNotesToFront, *menuParkNotes, *menuAlarmednote, *menuAllHiddenNotes, *menuHidenotes,
        *menuHideAllNotes, *menuHideAlarmedNotes, *menuArrangeVisibleNotes, *menuCascade, *menuTile, *menuFindNote,
        *separatorBeforeSettings, *MenuGeneralSettings, *MenuBackupRestore, *separatorBeforeHelp, *menuHelp,
        *menuTellFriend, *menuAutoRun, *menuAbout, *separatorBeforeStopPlaying, *menuStopPlaying, *menuExit;
    QTimer *Timer;
    // The colour and font dialogs that serve every note, made when a note first asks for them.
    QColorDialog *colorDialog();
    QFontDialog *fontDialog();
    TSysTray *SysTray = nullptr;

    // Fields.
    quint16 LastSaveMinute = 100;
    QString AppPath;
    std::array<TFormNote *, MaxNotes + 1> Notes{}; // 1..100
    std::array<bool, MaxNotes + 2> NoteUsed{};     // 1..101; 101 is the free-slot search's sentinel
    int NextLeft = 0;
    int NextTop = 0;
    int StepLeft = 0;
    int StepTop = 0;
    TColor NoteColors[4][2] = {};
    int ColorIndex = 0;
    int CurrentNote = 0;
    int AutoSaveMin = 0;
    int DateStyle = 0;
    bool IncludeTime = false;
    bool ConfirmDel = false;
    bool ShareAccount = false;
    bool KeepDailyBackup = false;
    int SaveDailyBackup = 0;
    bool NewMenuStyle = false;
    int AlarmSoundMode = 0;
    QString SoundFile;
    int RepeatSound = 0;

    // Set by the program block once the three long-lived windows exist; the timer's work waits for it.
    bool StartupEnded = false;

    // Start-up and shutdown.
    void FormCreate();
    void menuExitClick();

    // Notes and their files.
    void LoadAllNotes();
    void SaveAllNotes();
    void LoadSettings();
    void SaveSettings();
    // The minute's save and the exit's: every note and the settings, each tried whatever failed
    // before it; one EInOutError then names every file that could not be saved and why.
    void saveNotesAndSettings();
    // The same pass without the error: the files that could not be saved, named from the program
    // folder, with the reason for each (the session's end reports them on standard error).
    QList<SaveFailure> saveEverything();

    // The collection.
    int FindFreeSlot();
    void FormDblClick();
    void menuNewNoteClick();
    void NotePosition(TFormNote *note);
    void GetCaptionText(TFormNote *note);
    void UpdateMenu();
    void menuShowAllNotesClick();
    void menuHideAllNotesClick();
    void menuAllHiddenNotesClick();
    void menuBringNotesToFrontClick();
    void menuAlarmednoteClick();
    void menuHideAlarmedNotesClick();
    void menuCascadeClick();
    void menuTileClick();
    void menuParkNotesClick();

    // The tray icon's events.
    void SysTrayIconDoubleClick(QObject *Sender, TMouseButton Button, int X, int Y);
    void SysTrayIconMouseDown(QObject *Sender, TMouseButton Button, int X, int Y);

    // Opens the find dialog, searching from the lowest used note.
    void menuFindNoteClick();
    // Restores the last deleted note.
    void menuUndeleteLastNoteClick();

    // The main timer's tick.
    void TimerTimer();
    // Stops a sounding alarm or test.
    void menuStopPlayingClick();

    // The settings dialog and its sound test's end.
    void MenuGeneralSettingsClick();
    void MediaPlayerNotify(TMediaPlayer::TMPNotifyValues value);

    // Help, starting with the session, tell a friend, About.
    void menuHelpClick();
    void menuTellFriendClick();
    void menuAutoRunClick();
    void menuAboutClick();
    // Writes one value of the start-with-the-session entry.
    void SetAutoRun(const QString &name, const QString &value);

    // Slots whose note file failed to load at start-up: reserved, never written, shown or counted.
    bool slotReserved(int n) const { return m_reserved[size_t(n)]; }
    // Used slots in increasing order, the reserved ones left out.
    template <typename F> void forEachNote(F &&f)
    {
        for (int n = 1; n <= MaxNotes; ++n)
            if (NoteUsed[size_t(n)] && !m_reserved[size_t(n)])
                f(n, Notes[size_t(n)]);
    }

    // Brings the program forward when a second copy starts.
    void activateFromSecondCopy();

protected:
    void closeEvent(QCloseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void buildTrayMenu();
    void FormClose();
    void fireAlarm(TFormNote *note);
    // Creates a note window and registers it in slot n.
    TFormNote *createNote(int n);
    // Save passes that go on past a failure: each adds the files it could not write to `failures`.
    void saveNotes(QList<SaveFailure> &failures);
    void saveSettingsFile(QList<SaveFailure> &failures);

    Ui::TFormMain *ui;
    MenuTable m_trayMenu;
    QColorDialog *m_colorDialog = nullptr;
    QFontDialog *m_fontDialog = nullptr;
    std::array<bool, MaxNotes + 2> m_reserved{};
    bool m_saveErrorShowing = false;
    // settings.ini as it was read, while a line of it that could not be decoded has not yet been
    // kept in settings.ini.bak; the first save of the settings keeps it there before replacing it.
    std::optional<QByteArray> m_settingsOriginal;
};

extern TFormMain *FormMain;

// Ties the session's requests to the program: the end of the session saves what is loaded and ends
// the program (endForSession), a save request saves every note and the settings and the program goes on.
void followSession(SessionEnd &session);
// The end of the session, from the single-instance check on: every loaded note and the settings are
// saved as far as they can be, each failure is written to standard error with its file's name, and
// the program ends, with a non-zero status when something could not be saved.
[[noreturn]] void endForSession();
// Ends the program once everything is saved: the play and recorder windows end their streams, the
// rest goes with the process.
[[noreturn]] void endProgram(int status);

// Pure arithmetic of the collection commands, kept apart so it can be checked without windows.
namespace collection {

// What a window system can hold (X11 keeps 16-bit coordinates and sizes): values from files are
// brought into that range before they reach a window; values within it stay as they are.
int windowCoordinate(int value);
// A width or height of 0 or below would make an invisible window: it becomes the smallest size that
// resizing with the mouse keeps.
int windowSize(int value);
constexpr int SmallestNoteSize = 111;

struct Placement {
    int left, top, nextLeft, nextTop;
};
// Where a new note of the given size goes, and the next position after it.
Placement notePosition(int nextLeft, int nextTop, int stepLeft, int stepTop, QSize note, QSize screen);

// Positions of the cascade for the visible slots (in slot order); `visible[n]` for n in 1..100.
QList<QPoint> cascade(const std::array<bool, TFormMain::MaxNotes + 2> &visible, QSize screen);

// Columns and rows of the tile grid for c notes.
QSize tileGrid(int count);
// Bounds of the tile cells for c notes, in fill order.
QList<QRect> tile(int count, QSize screen);

} // namespace collection

// Whether a note's alarm fires at a tick whose clock reads day `today` (whole days) and h:m:s.
bool alarmDue(bool alarmOn, bool alarmFired, TDateTime alarmDate, TDateTime alarmTime, int today, int h, int m, int s);
