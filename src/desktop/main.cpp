#include "desktop/main.h"

#include "desktop/FindText.h"
#include "desktop/HTMLHelp_Decl.h"
#include "desktop/about.h"
#include "desktop/generalsettings.h"
#include "desktop/note.h"
#include "desktop/productinfo.h"
#include "media/play.h"
#include "media/rec.h"
#include "platform/application.h"
#include "platform/autorun.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/sessionend.h"
#include "platform/shell.h"
#include "platform/textfile.h"
#include "platform/window.h"
#include "ui_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QHash>
#include <QIcon>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cstdio>

TFormMain *FormMain = nullptr;

namespace {
const char *const NoteFolder = "note/";
} // namespace

TFormMain::TFormMain(QWidget *parent) : QWidget(parent), ui(new Ui::TFormMain)
{
    FormMain = this;
    ui->setupUi(this);
    platform::makeToolWindow(this);
    // The main window is shown at the end of start-up and hidden by the first tick, but never seen.
    platform::keepOffScreen(this);
    setGeometry(737, 127, 198, 51);

    // The settings dialog's sound test plays here; the player has no window.
    MediaPlayer = new TMediaPlayer(this);
    MediaPlayer->setObjectName(QStringLiteral("MediaPlayer"));
    connect(MediaPlayer, &TMediaPlayer::OnNotify, this,
            [this](TMediaPlayer::TMPNotifyValues value) { runHandler([&] { MediaPlayerNotify(value); }); });
    buildTrayMenu();
    Timer = new QTimer(this);
    Timer->setInterval(1);
    connect(Timer, &QTimer::timeout, this, [this] { runHandler([this] { TimerTimer(); }); });
    Timer->start();

    // The tray icon, with the layout's values in their order: added at once without a picture and
    // with the component's own tip; the picture goes straight in; the tip then shows both.
    SysTray = new TSysTray(this);
    SysTray->setActive(true);
    SysTray->setShowDesigning(true);
    QIcon appIcon;
    appIcon.addFile(QStringLiteral(":/app/pinlet.xpm"));
    appIcon.addFile(QStringLiteral(":/app/pinlet32.xpm"));
    SysTray->readIcon(appIcon);
    SysTray->setHint(QStringLiteral("Pinlet Notes"));
    SysTray->setPopupMenu(TrayMenu);
    SysTray->setPopupMode({pmRightClick});
    SysTray->setPopupAlign(paRight);
    SysTray->OnIconDoubleClick = [this](QObject *Sender, TMouseButton Button, int X, int Y) {
        SysTrayIconDoubleClick(Sender, Button, X, Y);
    };
    SysTray->OnIconMouseDown = [this](QObject *Sender, TMouseButton Button, int X, int Y) {
        SysTrayIconMouseDown(Sender, Button, X, Y);
    };
    QApplication::setWindowIcon(appIcon);

    runHandler([this] { FormCreate(); });
}

QColorDialog *TFormMain::colorDialog()
{
    if (!m_colorDialog)
        m_colorDialog = new QColorDialog(this);
    return m_colorDialog;
}

QFontDialog *TFormMain::fontDialog()
{
    if (!m_fontDialog) {
        m_fontDialog = new QFontDialog(this);
        m_fontDialog->setCurrentFont(interfaceFont(12));
    }
    return m_fontDialog;
}

TFormMain::~TFormMain()
{
    // The icon goes first; the menu it refers to outlives it.
    delete SysTray;
    SysTray = nullptr;
    for (int n = 1; n <= MaxNotes; ++n)
        if (NoteUsed[size_t(n)])
            delete Notes[size_t(n)];
    delete ui;
    if (FormMain == this)
        FormMain = nullptr;
}

void TFormMain::buildTrayMenu()
{
    // clang-format off
    TrayMenu = m_trayMenu.build(this, {
        {"menuNewNote", QStringLiteral("创建新便条(&C)"), nullptr, true, true, false, "newnote"},
        {"menuUndeleteLastNote", QStringLiteral("撤销删除上一便条(&U)"), nullptr, true, false, false, "undelete"},
        {"menuShowNotes", QStringLiteral("显示便条"), nullptr, true, false, false, "shownotes"},
        {"menuShowAllNotes", QStringLiteral("全部便条(&N)"), "menuShowNotes"},
        {"separatorAfterAllNotes", QStringLiteral("-"), "menuShowNotes"},
        {"menuBringNotesToFront", QStringLiteral("设置桌面便条到前面(&F)"), "menuShowNotes"},
        {"menuParkNotes", QStringLiteral("停放桌面便逃"), "menuShowNotes", false},
        {"menuAlarmednote", QStringLiteral("闹铃便条"), "menuShowNotes"},
        {"menuAllHiddenNotes", QStringLiteral("全部隐藏的便条"), "menuShowNotes"},
        {"menuHidenotes", QStringLiteral("隐藏便条"), nullptr, true, false, false, "hidenotes"},
        {"menuHideAllNotes", QStringLiteral("隐藏全部便条 - Alt+Shift+H"), "menuHidenotes", true, false},
        {"menuHideAlarmedNotes", QStringLiteral("隐藏闹铃便条(&M)"), "menuHidenotes", true, false},
        {"menuArrangeVisibleNotes", QStringLiteral("排列可见便条"), nullptr, true, false, false, "arrange"},
        {"menuCascade", QStringLiteral("层叠(&C)"), "menuArrangeVisibleNotes"},
        {"menuTile", QStringLiteral("平铺(&T)"), "menuArrangeVisibleNotes"},
        {"menuFindNote", QStringLiteral("查找便条(&F)..."), nullptr, false, false, false, "find"},
        {"separatorBeforeSettings", QStringLiteral("-"), nullptr},
        {"MenuGeneralSettings", QStringLiteral("常规设置(&G)..."), nullptr, true, true, false, "settings"},
        {"MenuBackupRestore", QStringLiteral("备份/恢复"), nullptr, false, true, false, "backup"},
        {"separatorBeforeHelp", QStringLiteral("-"), nullptr},
        {"menuHelp", QStringLiteral("帮助(&H)"), nullptr, true, true, false, "help"},
        {"menuTellFriend", QStringLiteral("告诉好友(&T)"), nullptr, true, true, false, "tellfriend"},
        {"menuAutoRun", QStringLiteral("随 Windows 一起启动"), nullptr, true, true, true},
        {"menuAbout", QStringLiteral("关于 Pinlet Notes(&A)"), nullptr, true, true, false, "about"},
        {"separatorBeforeStopPlaying", QStringLiteral("-"), nullptr},
        {"menuStopPlaying", QStringLiteral("停止再次播放"), nullptr, false, true, false, "stopplaying"},
        {"menuExit", QStringLiteral("退出 Pinlet Notes(&X)"), nullptr, true, true, false, "exit"},
    });
    // clang-format on
    TrayMenu->setObjectName(QStringLiteral("TrayMenu"));
#define PINLET_ITEM(name) name = m_trayMenu.item(#name)
    PINLET_ITEM(menuNewNote);
    PINLET_ITEM(menuUndeleteLastNote);
    PINLET_ITEM(menuShowNotes);
    PINLET_ITEM(menuShowAllNotes);
    PINLET_ITEM(separatorAfterAllNotes);
    PINLET_ITEM(menuBringNotesToFront);
    PINLET_ITEM(menuParkNotes);
    PINLET_ITEM(menuAlarmednote);
    PINLET_ITEM(menuAllHiddenNotes);
    PINLET_ITEM(menuHidenotes);
    PINLET_ITEM(menuHideAllNotes);
    PINLET_ITEM(menuHideAlarmedNotes);
    PINLET_ITEM(menuArrangeVisibleNotes);
    PINLET_ITEM(menuCascade);
    PINLET_ITEM(menuTile);
    PINLET_ITEM(menuFindNote);
    PINLET_ITEM(separatorBeforeSettings);
    PINLET_ITEM(MenuGeneralSettings);
    PINLET_ITEM(MenuBackupRestore);
    PINLET_ITEM(separatorBeforeHelp);
    PINLET_ITEM(menuHelp);
    PINLET_ITEM(menuTellFriend);
    PINLET_ITEM(menuAutoRun);
    PINLET_ITEM(menuAbout);
    PINLET_ITEM(separatorBeforeStopPlaying);
    PINLET_ITEM(menuStopPlaying);
    PINLET_ITEM(menuExit);
#undef PINLET_ITEM

    onClick(menuNewNote, [this] { menuNewNoteClick(); });
    onClick(menuShowAllNotes, [this] { menuShowAllNotesClick(); });
    onClick(menuHideAllNotes, [this] { menuHideAllNotesClick(); });
    onClick(menuAllHiddenNotes, [this] { menuAllHiddenNotesClick(); });
    onClick(menuBringNotesToFront, [this] { menuBringNotesToFrontClick(); });
    onClick(menuParkNotes, [this] { menuParkNotesClick(); });
    onClick(menuAlarmednote, [this] { menuAlarmednoteClick(); });
    onClick(menuHideAlarmedNotes, [this] { menuHideAlarmedNotesClick(); });
    onClick(menuCascade, [this] { menuCascadeClick(); });
    onClick(menuTile, [this] { menuTileClick(); });
    onClick(menuUndeleteLastNote, [this] { menuUndeleteLastNoteClick(); });
    onClick(menuFindNote, [this] { menuFindNoteClick(); });
    onClick(menuStopPlaying, [this] { menuStopPlayingClick(); });
    onClick(MenuGeneralSettings, [this] { MenuGeneralSettingsClick(); });
    onClick(menuHelp, [this] { menuHelpClick(); });
    onClick(menuTellFriend, [this] { menuTellFriendClick(); });
    onClick(menuAutoRun, [this] { menuAutoRunClick(); });
    onClick(menuAbout, [this] { menuAboutClick(); });
    onClick(menuExit, [this] { menuExitClick(); });
}

// ---- Start-up and shutdown ----

void TFormMain::FormCreate()
{
    LastSaveMinute = 100;
    // The window is a tool window without a taskbar entry (set up in the constructor).
    bool opened = false;
    const QString autoRunValue = autorun::readValue(&opened);
    menuAutoRun->setChecked(opened && !autoRunValue.isEmpty());
    AppPath = platform::programFolder();
    NoteUsed.fill(false);
    m_reserved.fill(false);
    NextLeft = 10;
    NextTop = 20;
    StepLeft = 70;
    StepTop = 70;
    ColorIndex = 1;
    const TColor colors[4][2] = {
        {0x005AB353, 0x00C8EDC5}, {0x0056EFEF, 0x00B1F8F8}, {0x00FF56FF, 0x00F8B1F8}, {0x00BBBB56, 0x00F8F8B1}};
    std::copy(&colors[0][0], &colors[0][0] + 8, &NoteColors[0][0]);
    LoadSettings();
    LoadAllNotes();
}

void TFormMain::menuExitClick()
{
    // Closing saves every note and the settings (FormClose), and a failure keeps the program running.
    close();
}

void TFormMain::FormClose() { saveNotesAndSettings(); }

void TFormMain::closeEvent(QCloseEvent *event)
{
    try {
        FormClose();
    } catch (const std::exception &e) {
        // The program keeps running with its notes; nothing is lost.
        event->ignore();
        Application::showException(e);
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

void followSession(SessionEnd &session)
{
    QObject::connect(&session, &SessionEnd::endRequested, [] { endForSession(); });
    QObject::connect(&session, &SessionEnd::saveRequested, [] {
        if (FormMain)
            runHandler([] { FormMain->saveNotesAndSettings(); });
    });
}

void endForSession()
{
    bool failed = false;
    // Before FormCreate has found the program folder nothing is loaded and nothing is saved.
    if (FormMain && !FormMain->AppPath.isEmpty()) {
        const QList<SaveFailure> failures = FormMain->saveEverything();
        for (const SaveFailure &failure : failures)
            std::fprintf(stderr, "pinlex: %s: %s\n", QFile::encodeName(FormMain->AppPath + failure.file).constData(),
                         failure.reason.toLocal8Bit().constData());
        failed = !failures.isEmpty();
    }
    endProgram(failed ? 1 : 0);
}

void endProgram(int status)
{
    delete FormPlay;
    FormPlay = nullptr;
    delete FormRec;
    FormRec = nullptr;
    SessionEnd::exitNow(status);
}

void TFormMain::activateFromSecondCopy()
{
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

void TFormMain::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        runHandler([this] { FormDblClick(); });
}

void TFormMain::contextMenuEvent(QContextMenuEvent *event)
{
    popupMenu(TrayMenu, event->globalPos(), PopupAlignment::Right);
}

// ---- The settings dialog and its sound test ----

void TFormMain::MenuGeneralSettingsClick() { runGeneralSettings(); }

void TFormMain::MediaPlayerNotify(TMediaPlayer::TMPNotifyValues value)
{
    generalsettings::endTestSound(*MediaPlayer, value);
}

// ---- Help, starting with the session, tell a friend, About ----

void TFormMain::menuHelpClick()
{
    HtmlHelp(this, AppPath + QStringLiteral("help.chm::/index.html"), HH_DISPLAY_TOPIC, 0);
}

void TFormMain::SetAutoRun(const QString &name, const QString &value) { autorun::setValue(name, value); }

void TFormMain::menuAutoRunClick()
{
    if (menuAutoRun->isChecked()) {
        SetAutoRun(QStringLiteral("Pinlet Notes"), QString());
        menuAutoRun->setChecked(false);
    } else {
        SetAutoRun(QStringLiteral("Pinlet Notes"), QCoreApplication::applicationFilePath());
        menuAutoRun->setChecked(true);
    }
}

void TFormMain::menuTellFriendClick() { shell::openLink(tellFriendLink()); }

void TFormMain::menuAboutClick() { showAboutBox(this); }

// ---- Note files ----

TFormNote *TFormMain::createNote(int n)
{
    auto *note = new TFormNote();
    platform::makeToolWindow(note);
    Notes[size_t(n)] = note;
    NoteUsed[size_t(n)] = true;
    note->NoteNumber = n;
    return note;
}

namespace {
QString noteFileName(int n) { return QStringLiteral("note/%1.txt").arg(n); }

const char *const SettingsFile = "settings.ini";
const char *const SettingsBackup = "settings.ini.bak";

// One error for a whole pass: a line for each reason, naming the files that failed for it (with the
// note folder gone a hundred notes fail alike, and one box of a hundred lines would not fit).
void throwSaveFailures(const QList<SaveFailure> &failures)
{
    if (failures.isEmpty())
        return;
    QStringList reasons;
    QHash<QString, QStringList> files;
    for (const SaveFailure &failure : failures) {
        if (!files.contains(failure.reason))
            reasons << failure.reason;
        files[failure.reason] << failure.file;
    }
    QStringList lines;
    for (const QString &reason : reasons)
        lines << files[reason].join(QStringLiteral(", ")) + QStringLiteral(": ") + Application::errorBoxText(reason);
    throw EInOutError(lines.join(QLatin1Char('\n')), failures.first().errorCode);
}

template <typename F> void trySave(QList<SaveFailure> &failures, const QString &file, F save)
{
    try {
        save();
    } catch (const EInOutError &e) {
        failures.append({file, e.message(), e.ErrorCode});
    } catch (const std::exception &e) {
        failures.append({file, exceptionMessage(e), 0});
    }
}
} // namespace

void TFormMain::saveNotes(QList<SaveFailure> &failures)
{
    forEachNote([&](int n, TFormNote *note) {
        trySave(failures, noteFileName(n), [note] { notefile::write(note->notePath("txt"), *note); });
    });
}

void TFormMain::SaveAllNotes()
{
    QList<SaveFailure> failures;
    saveNotes(failures);
    throwSaveFailures(failures);
}

QList<SaveFailure> TFormMain::saveEverything()
{
    QList<SaveFailure> failures;
    saveNotes(failures);
    saveSettingsFile(failures);
    return failures;
}

void TFormMain::saveNotesAndSettings() { throwSaveFailures(saveEverything()); }

void TFormMain::LoadAllNotes()
{
    const QString folder = AppPath + QLatin1String(NoteFolder);
    if (QFileInfo::exists(folder + QStringLiteral("delete.txt")))
        setItemEnabled(menuUndeleteLastNote, true);
    for (int n = 1; n <= MaxNotes; ++n) {
        // The session is ending: what is loaded is saved on the way out, the rest stays untouched.
        if (SessionEnd::pending())
            break;
        const QString path = folder + QStringLiteral("%1.txt").arg(n);
        if (!QFileInfo::exists(path))
            continue;
        // Saves through a note's symlink write their temporaries beside its target.
        textfile::removeStaleTemporariesOfLink(path);
        TFormNote *note = createNote(n);
        try {
            const bool shown = notefile::read(path, *note, folder + QStringLiteral("%1.wav").arg(n));
            if (shown) {
                note->showNote();
                note->FormResize();
            }
            note->UpdateNoteMenu();
            note->UpdateNoteLayout();
        } catch (const std::exception &e) {
            // A damaged file keeps its slot, untouched: its half-read window is never shown or
            // saved, so the file stays as it is, and the files after it still load. The box names
            // the file, so that with many notes the user knows which one is held back.
            note->hide();
            m_reserved[size_t(n)] = true;
            Application::showException(e, QStringLiteral("note/%1.txt: ").arg(n));
        }
    }
    // The tray menu's states, once for all the notes loaded.
    UpdateMenu();
}

// ---- The settings file ----

void TFormMain::LoadSettings()
{
    const QString path = AppPath + QLatin1String(SettingsFile);
    if (!QFileInfo::exists(path)) {
        AutoSaveMin = 5;
        DateStyle = 1;
        ConfirmDel = true;
        ShareAccount = true;
        KeepDailyBackup = true;
        SaveDailyBackup = 1;
        NewMenuStyle = true;
        AlarmSoundMode = 2;
        SoundFile = AppPath + QStringLiteral("sounds/Cuckoo.wav");
        RepeatSound = 6;
        return;
    }
    textfile::removeStaleTemporariesOfLink(path);
    QByteArray bytes;
    QStringList undecodable;
    try {
        bytes = textfile::readBytes(path);
        const QList<QByteArray> lines = textfile::splitLines(bytes);
        // Each line is decoded on its own, and only the lines that hold a value: bytes that do not
        // decode cost the value of their own line, which keeps what it held. A line past the end
        // reads as empty.
        const auto field = [&](int number, const auto &take) {
            QString text;
            if (number <= lines.size() && !textfile::decodeLine(lines.at(number - 1), text)) {
                undecodable << QString::number(number);
                return;
            }
            take(text);
        };
        const auto isTrue = [](const QString &text) { return text == QLatin1String("TRUE"); };
        field(2, [&](const QString &t) { AutoSaveMin = StrToInt(t); });
        field(3, [&](const QString &t) { DateStyle = StrToInt(t); });
        field(4, [&](const QString &t) { ConfirmDel = isTrue(t); });
        field(5, [&](const QString &t) { ShareAccount = isTrue(t); });
        field(6, [&](const QString &t) { KeepDailyBackup = isTrue(t); });
        field(7, [&](const QString &t) { SaveDailyBackup = StrToInt(t); });
        field(8, [&](const QString &t) { NewMenuStyle = isTrue(t); });
        field(10, [&](const QString &t) { AlarmSoundMode = StrToInt(t); });
        field(11, [&](const QString &t) { SoundFile = t; });
        field(12, [&](const QString &t) { RepeatSound = StrToInt(t); });
        field(13, [&](const QString &t) { NextLeft = collection::windowCoordinate(StrToInt(t)); });
        field(14, [&](const QString &t) { NextTop = collection::windowCoordinate(StrToInt(t)); });
        field(15, [&](const QString &t) { ColorIndex = StrToInt(t); });
    } catch (const Exception &) {
        // A damaged or unreadable file: what was read so far stands, the rest keeps its values.
    }
    if (undecodable.isEmpty())
        return;
    // The next save writes the values in memory over the file: its bytes are kept beside it first.
    m_settingsOriginal = bytes;
    Application::showError(
        QStringLiteral("%1: 第 %2 行含有无法识别的字符, 未读入. 保存设置前, 原文件将另存为 %3")
            .arg(QLatin1String(SettingsFile), undecodable.join(QStringLiteral("、")), QLatin1String(SettingsBackup)));
}

void TFormMain::saveSettingsFile(QList<SaveFailure> &failures)
{
    if (m_settingsOriginal) {
        bool kept = false;
        trySave(failures, QLatin1String(SettingsBackup), [&] {
            textfile::Writer backup(AppPath + QLatin1String(SettingsBackup));
            backup.writeBytes(*m_settingsOriginal);
            backup.commit();
            kept = true;
        });
        // Without its copy the original is not replaced.
        if (!kept)
            return;
        m_settingsOriginal.reset();
    }
    trySave(failures, QLatin1String(SettingsFile), [this] {
        textfile::Writer out(AppPath + QLatin1String(SettingsFile));
        out.writeLine(QStringLiteral("Note Table"));
        out.writeLine(AutoSaveMin);
        out.writeLine(DateStyle);
        out.writeLine(ConfirmDel);
        out.writeLine(ShareAccount);
        out.writeLine(KeepDailyBackup);
        out.writeLine(SaveDailyBackup);
        out.writeLine(NewMenuStyle);
        out.writeLine(QStringLiteral("Alarm Table"));
        out.writeLine(AlarmSoundMode);
        out.writeLine(SoundFile);
        out.writeLine(RepeatSound);
        out.writeLine(NextLeft);
        out.writeLine(NextTop);
        out.writeLine(ColorIndex);
        out.commit();
    });
}

void TFormMain::SaveSettings()
{
    QList<SaveFailure> failures;
    saveSettingsFile(failures);
    throwSaveFailures(failures);
}

// ---- The collection ----

int TFormMain::FindFreeSlot()
{
    NoteUsed[MaxNotes + 1] = false;
    int n = 1;
    while (n <= MaxNotes && NoteUsed[size_t(n)])
        ++n;
    return n;
}

void TFormMain::menuNewNoteClick() { FormDblClick(); }

namespace {
void tellSlotsFull()
{
    Application::messageBox(QStringLiteral("便条已达 100 个, 不能再创建新便条。"), Application::Title,
                            QMessageBox::Information);
}
} // namespace

void TFormMain::FormDblClick()
{
    const int n = FindFreeSlot();
    if (n > MaxNotes) {
        tellSlotsFull();
        return;
    }
    TFormNote *note = createNote(n);
    // An index outside 1..4 (only an edited settings file holds one) counts as 1.
    if (ColorIndex < 1 || ColorIndex > 4)
        ColorIndex = 1;
    note->PCaption->setColor(NoteColors[ColorIndex - 1][0]);
    note->PMemo->setColor(NoteColors[ColorIndex - 1][1]);
    if (++ColorIndex > 4)
        ColorIndex = 1;
    note->NoteCaption->setBackground(note->PCaption->color());
    note->NoteDate = Date();
    note->CaptionText.clear();
    GetCaptionText(note);
    note->resize(200, 180);
    // The size change is laid out here, as the resize event would; of the child sizes that follow,
    // only the caption label's differs from that layout (it leaves an 8-pixel margin on both sides).
    note->FormResize();
    note->setAttribute(Qt::WA_PendingResizeEvent, false);
    note->NoteCaption->resize(note->PCaption->width() - 16, note->NoteCaption->height());
    if (QLineEdit *edit = note->EditCaption.made())
        edit->clear();
    NotePosition(note);
    note->showNote();
    note->focusNote();
}

void TFormMain::menuFindNoteClick()
{
    for (int n = 1; n <= MaxNotes; ++n)
        if (NoteUsed[size_t(n)] && !slotReserved(n)) {
            CurrentNote = n;
            break;
        }
    runFindDialog(this);
}

void TFormMain::menuUndeleteLastNoteClick()
{
    const int n = FindFreeSlot();
    const QString folder = AppPath + QLatin1String(NoteFolder);
    const QString store = folder + QStringLiteral("delete.txt");
    if (QFileInfo::exists(store)) {
        if (n > MaxNotes) {
            // No slot for it: the store stays as it is for a later try.
            tellSlotsFull();
            return;
        }
        TFormNote *note = createNote(n);
        bool shown;
        try {
            shown = notefile::read(store, *note, QString());
            // The restored note is on disk before the store is emptied, so a kill in between
            // loses nothing.
            note->menuSaveNoteClick();
        } catch (...) {
            // A damaged store, or one that could not be written back, is left in place; the
            // half-read note takes no slot.
            NoteUsed[size_t(n)] = false;
            note->deleteLater();
            throw;
        }
        if (shown)
            note->showNote();
        note->UpdateNoteMenu();
        // The memo comes back whole or not at all; one that could not be moved stays in the store
        // until a later delete replaces it.
        const QString memoStore = folder + QStringLiteral("delete.wav");
        const QString memo = note->notePath("wav");
        bool memoLost = false;
        if (QFileInfo::exists(memoStore)) {
            textfile::removeFile(memo);
            try {
                textfile::moveFile(memoStore, memo);
            } catch (const Exception &) {
                memoLost = true;
            }
        }
        textfile::removeFile(store);
        note->menuVoiceMemo->setChecked(QFileInfo(memo).isFile());
        note->showNote();
        note->UpdateNoteLayout();
        setItemEnabled(menuUndeleteLastNote, false);
        note->focusNote();
        if (memoLost)
            throw EInOutError(QStringLiteral("无法恢复便条的语音信息"));
    }
    UpdateMenu();
}

void TFormMain::NotePosition(TFormNote *note)
{
    const auto p = collection::notePosition(NextLeft, NextTop, StepLeft, StepTop, note->size(), platform::screenSize());
    note->move(p.left, p.top);
    NextLeft = p.nextLeft;
    NextTop = p.nextTop;
}

void TFormMain::GetCaptionText(TFormNote *note)
{
    const QString format = DateStyle == 1 ? QStringLiteral("mmm dd, yyyy") : QStringLiteral("dddd, mmm dd, yyyy");
    QString text = FormatDateTime(format, note->NoteDate);
    if (!note->CaptionText.isEmpty())
        text += QStringLiteral(" - ") + note->CaptionText;
    note->NoteCaption->setText(text);
}

void TFormMain::UpdateMenu()
{
    const bool undelete = QFileInfo::exists(AppPath + QLatin1String(NoteFolder) + QStringLiteral("delete.txt"));
    bool any = false, anyVisible = false, anyHidden = false, visibleAlarm = false, hiddenAlarm = false;
    forEachNote([&](int, TFormNote *note) {
        any = true;
        if (note->isVisible()) {
            anyVisible = true;
            visibleAlarm = visibleAlarm || note->AlarmOn;
        } else {
            anyHidden = true;
            hiddenAlarm = hiddenAlarm || note->AlarmOn;
        }
    });
    setItemEnabled(menuUndeleteLastNote, undelete);
    setItemEnabled(menuShowNotes, anyHidden);
    setItemEnabled(menuShowAllNotes, anyHidden);
    setItemEnabled(menuAlarmednote, hiddenAlarm);
    setItemEnabled(menuAllHiddenNotes, anyHidden);
    setItemEnabled(menuHidenotes, anyVisible);
    setItemEnabled(menuHideAllNotes, anyVisible);
    setItemEnabled(menuHideAlarmedNotes, visibleAlarm);
    setItemEnabled(menuArrangeVisibleNotes, anyVisible);
    setItemEnabled(menuFindNote, any);
}

void TFormMain::menuShowAllNotesClick()
{
    forEachNote([](int, TFormNote *note) {
        note->showNote();
        note->focusNote();
    });
    UpdateMenu();
}

void TFormMain::menuHideAllNotesClick()
{
    forEachNote([](int, TFormNote *note) { note->hide(); });
    UpdateMenu();
}

void TFormMain::menuAllHiddenNotesClick()
{
    forEachNote([](int, TFormNote *note) {
        if (!note->isVisible())
            note->showNote();
    });
    UpdateMenu();
}

void TFormMain::menuBringNotesToFrontClick()
{
    forEachNote([](int, TFormNote *note) {
        if (note->isVisible())
            note->focusNote();
    });
    UpdateMenu();
}

void TFormMain::menuAlarmednoteClick()
{
    forEachNote([](int, TFormNote *note) {
        if (note->AlarmOn)
            note->showNote();
    });
    UpdateMenu();
}

void TFormMain::menuHideAlarmedNotesClick()
{
    forEachNote([](int, TFormNote *note) {
        if (note->isVisible() && note->AlarmOn)
            note->hide();
    });
    UpdateMenu();
}

void TFormMain::menuParkNotesClick() { UpdateMenu(); }

void TFormMain::menuCascadeClick()
{
    std::array<bool, MaxNotes + 2> visible{};
    QList<TFormNote *> placed;
    forEachNote([&](int n, TFormNote *note) {
        visible[size_t(n)] = note->isVisible();
        if (visible[size_t(n)])
            placed.append(note);
    });
    const QList<QPoint> points = collection::cascade(visible, platform::screenSize());
    for (int i = 0; i < placed.size(); ++i)
        placed[i]->setGeometry(points[i].x(), points[i].y(), 200, 180);
}

void TFormMain::menuTileClick()
{
    QList<TFormNote *> visible;
    forEachNote([&](int, TFormNote *note) {
        if (note->isVisible())
            visible.append(note);
    });
    const QList<QRect> cells = collection::tile(int(visible.size()), platform::screenSize());
    for (int i = 0; i < visible.size(); ++i)
        visible[i]->setGeometry(cells[i]);
}

// ---- The tray icon ----

void TFormMain::SysTrayIconDoubleClick(QObject *, TMouseButton, int, int) { FormDblClick(); }

void TFormMain::SysTrayIconMouseDown(QObject *, TMouseButton, int, int)
{
    // The main window lives hidden in the tray and a hidden window cannot take the focus: the
    // request is passed over, not shown as an error.
    if (!isVisible() || !isEnabled())
        return;
    activateWindow();
    setFocus();
}

// ---- The main timer ----

void TFormMain::TimerTimer()
{
    if (!StartupEnded)
        return;
    const TDateTime now = Now();
    int h, m, s, ms;
    DecodeTime(now, h, m, s, ms);

    const auto firstTick = [this] {
        if (Timer->interval() == 1) {
            Timer->setInterval(200);
            hide();
        }
    };
    if (m != LastSaveMinute) {
        try {
            saveNotesAndSettings();
            LastSaveMinute = quint16(m);
        } catch (const std::exception &e) {
            // The next try comes at the next change of minute, also while the box is open (the user
            // may go on editing meanwhile); one box at a time.
            LastSaveMinute = quint16(m);
            firstTick();
            if (!m_saveErrorShowing) {
                m_saveErrorShowing = true;
                Application::showException(e);
                m_saveErrorShowing = false;
                return;
            }
        }
    }
    firstTick();

    const int today = DateOf(now);
    forEachNote([&](int, TFormNote *note) {
        if (alarmDue(note->AlarmOn, note->AlarmFired, note->AlarmDate, note->AlarmTime, today, h, m, s))
            fireAlarm(note);
    });
}

void TFormMain::fireAlarm(TFormNote *note)
{
    note->AlarmFired = true;
    note->AlarmOn = false;
    note->menuNoteAlarm->setChecked(false);
    note->imgAlarm->hide();
    note->imgAlarm->setToolTip(QString());
    note->showNote();
    note->UpdateNoteLayout();
    // Stopping what plays comes first for every alarm; only an existing file is then played.
    const QFileInfo sound(note->AlarmSound);
    if (!note->AlarmSound.isEmpty() && sound.exists() && !sound.isDir())
        FormPlay->StartPlayback(note->AlarmSound, false, false);
    else
        FormPlay->stopGraph();
}

void TFormMain::menuStopPlayingClick()
{
    FormPlay->stopGraph();
    if (FormPlay->isVisible())
        FormPlay->close();
}

bool alarmDue(bool alarmOn, bool alarmFired, TDateTime alarmDate, TDateTime alarmTime, int today, int h, int m, int s)
{
    if (!alarmOn || alarmFired || DateOf(alarmDate) != today)
        return false;
    int ah, am, as, ams;
    DecodeTime(alarmTime, ah, am, as, ams);
    return ah == h && am == m && as == s;
}

// ---- Arithmetic of the collection commands ----

namespace collection {

int windowCoordinate(int value) { return std::clamp(value, -32768, 32767); }

int windowSize(int value) { return value <= 0 ? SmallestNoteSize : std::min(value, 32767); }

Placement notePosition(int nextLeft, int nextTop, int stepLeft, int stepTop, QSize note, QSize screen)
{
    // A position from an edited settings file may lie anywhere: it is brought to what a window can
    // hold first, and the steps are added in wide arithmetic.
    const auto next = [](int position, qint64 step, qint64 size, qint64 screenSize) {
        qint64 value = position + step;
        if (value + size > screenSize)
            value = value + size - screenSize;
        return windowCoordinate(int(std::clamp<qint64>(value, INT_MIN, INT_MAX)));
    };
    nextLeft = windowCoordinate(nextLeft);
    nextTop = windowCoordinate(nextTop);
    return {nextLeft, nextTop, next(nextLeft, stepLeft, note.width(), screen.width()),
            next(nextTop, stepTop, note.height(), screen.height())};
}

QList<QPoint> cascade(const std::array<bool, TFormMain::MaxNotes + 2> &visible, QSize screen)
{
    QList<QPoint> points;
    int x = 10, y = 20;
    for (int n = 1; n <= TFormMain::MaxNotes; ++n) {
        if (x + 200 > screen.width())
            x = x + 200 - screen.width();
        if (y + 180 > screen.height())
            y = y + 180 - screen.height();
        if (visible[size_t(n)]) {
            points.append(QPoint(x, y));
            x += 25;
            y += 25;
        }
    }
    return points;
}

QSize tileGrid(int count)
{
    for (int k = 1;; ++k) {
        if (count <= k * k)
            return QSize(k, k);
        if (count <= k * (k + 1))
            return QSize(k, k + 1);
    }
}

QList<QRect> tile(int count, QSize screen)
{
    QList<QRect> cells;
    if (count <= 0)
        return cells;
    const QSize grid = tileGrid(count);
    const int cellWidth = (screen.width() - 15) / grid.width();
    const int cellHeight = (screen.height() - 45) / grid.height();
    for (int row = 1; row <= grid.height(); ++row)
        for (int column = 1; column <= grid.width(); ++column)
            if (cells.size() < count)
                cells.append(QRect((column - 1) * cellWidth + 15, (row - 1) * cellHeight + 15, cellWidth, cellHeight));
    return cells;
}

} // namespace collection
