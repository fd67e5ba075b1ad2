#include "desktop/note.h"

#include "desktop/FindText.h"
#include "desktop/alarm.h"
#include "desktop/main.h"
#include "media/rec.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "platform/textfile.h"
#include "platform/window.h"
#include "ui_note.h"

#include <QAbstractTextDocumentLayout>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace {

// Gives a line or text edit the colour of the panel it lies on.
void setBaseColor(QWidget *widget, TColor color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Base, colorFromTColor(color));
    widget->setPalette(p);
}

// The colour value ($00BBGGRR) of a colour the dialog gives back.
TColor tcolorFromQColor(const QColor &color)
{
    return TColor(color.red() | (color.green() << 8) | (color.blue() << 16));
}

} // namespace

void fitLongParagraphs(QTextEdit *edit)
{
    // Qt lays a paragraph out as one piece. Wrapping at word boundaries costs it time quadratic in
    // the length of a run without a break opportunity, and it frees a paragraph's shaping after each
    // layout, so that every caret move or paint shapes it whole again. A paragraph of a few megabytes
    // (debris, a pasted blob) would freeze the program for minutes. A text holding a very long
    // paragraph therefore wraps anywhere (one linear pass), and that paragraph keeps its shaping.
    constexpr int LongParagraph = 20000;
    QTextDocument *document = edit->document();
    bool longParagraph = false;
    if (document->characterCount() > LongParagraph)
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            if (block.length() > LongParagraph) {
                longParagraph = true;
                block.layout()->setCacheEnabled(true);
            }
    const QTextOption::WrapMode mode =
        longParagraph ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (edit->wordWrapMode() != mode)
        edit->setWordWrapMode(mode);
}

QString notePlainText(const QTextEdit *edit)
{
    // The raw text keeps every character as typed (toPlainText() would turn no-break spaces into
    // blanks); paragraph and line separators become line breaks.
    QString text = edit->document()->toRawText();
    for (QChar &c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
    return text;
}

TFormNote::TFormNote(QWidget *parent)
    : QWidget(parent), EditCaption([this] { return makeEditCaption(); }),
      DatePicker([this] { return makeDatePicker(); }), ui(new Ui::TFormNote)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_AlwaysShowToolTips); // the alarm time and other hints show on inactive notes too
    PCaption = ui->PCaption;
    imgAlarm = ui->imgAlarm;
    imgLock = ui->imgLock;
    NoteCaption = ui->NoteCaption;
    imgVoiceMemo = ui->imgVoiceMemo;
    PMemo = ui->PMemo;
    NoteMemo = ui->NoteMemo;

    setFont(interfaceFont(12));
    NoteCaption->setFont(interfaceFont(12, true));
    NoteMemo->setFont(interfaceFont(13));
    NoteMemo->setLineWrapMode(QTextEdit::WidgetWidth);
    // Before the layout of the change, which follows this signal.
    connect(NoteMemo->document(), &QTextDocument::contentsChange, this, [this] { fitLongParagraphs(NoteMemo); });
    PCaption->setColor(0xC0DCC0); // clMoneyGreen
    PMemo->setColor(0xF0CAA6);    // clSkyBlue
    imgAlarm->setPixmap(sharedPixmap(QStringLiteral(":/images/alarm.xpm")));
    imgLock->setPixmap(sharedPixmap(QStringLiteral(":/images/lock.xpm")));
    imgVoiceMemo->setPixmap(sharedPixmap(QStringLiteral(":/images/voicememo.xpm")));

    buildMenus();
    connectControls();

    FormCreate();
}

TFormNote::~TFormNote() { delete ui; }

void TFormNote::buildMenus()
{
    // The items come now, as they hold the note's state; the two menus are made when first popped up.
    // clang-format off
    m_noteMenu.define(this, {
        {"menuSendTo", QStringLiteral("发送到(&S)..."), nullptr, true, true, false, "sendto"},
        {"menuVoiceMemo", QStringLiteral("语音信息录制器"), nullptr, true, true, true, "voicememo"},
        {"menuPinletNotes", QStringLiteral("主菜单(&M)"), nullptr, true, true, false, "mainmenu"},
        {"menuNoteSettings", QStringLiteral("便条设置(&S)..."), nullptr, false, true, false, "notesettings"},
        {"menuStayOnTop", QStringLiteral("总在最前面(&T)"), nullptr, false, true, true, "stayontop"},
        {"menuLockNote", QStringLiteral("锁定便条(&L)"), nullptr, true, true, true, "lock"},
        {"menuNoteAlarm", QStringLiteral("设置闹铃"), nullptr, true, true, true, "alarm"},
        {"separatorBeforeFonts", QStringLiteral("-"), nullptr},
        {"menuFonts", QStringLiteral("字体(&F)"), nullptr, true, true, false, "font"},
        {"menuColor", QStringLiteral("颜色(&C)"), nullptr, true, true, false, "color"},
        {"menuEditText", QStringLiteral("编辑文本(&E)"), nullptr, false},
        {"separatorBeforeFindText", QStringLiteral("-"), nullptr, false},
        {"menuFindtext", QStringLiteral("查找文本(&F)..."), nullptr, false, true, false, "find"},
        {"menuCalculate", QStringLiteral("计划"), nullptr, false},
        {"menuHotlink", QStringLiteral("创建热连接到文件..."), nullptr, false},
        {"menuSplit", QStringLiteral("-"), nullptr},
        {"menuSaveNote", QStringLiteral("保存便条(&S)"), nullptr, true, true, false, "save"},
        {"menuHidenote", QStringLiteral("隐藏便条(&H)"), nullptr, true, true, false, "hide"},
        {"menuPrintnote", QStringLiteral("打印便条(&P)"), nullptr, false, true, false, "print"},
        {"menuDeletenote", QStringLiteral("删除便条(&D)"), nullptr, true, true, false, "delete"},
    });
    // clang-format on
    menuSendTo = m_noteMenu.item("menuSendTo");
    menuVoiceMemo = m_noteMenu.item("menuVoiceMemo");
    menuPinletNotes = m_noteMenu.item("menuPinletNotes");
    menuNoteSettings = m_noteMenu.item("menuNoteSettings");
    menuStayOnTop = m_noteMenu.item("menuStayOnTop");
    menuLockNote = m_noteMenu.item("menuLockNote");
    menuNoteAlarm = m_noteMenu.item("menuNoteAlarm");
    separatorBeforeFonts = m_noteMenu.item("separatorBeforeFonts");
    menuFonts = m_noteMenu.item("menuFonts");
    menuColor = m_noteMenu.item("menuColor");
    menuEditText = m_noteMenu.item("menuEditText");
    separatorBeforeFindText = m_noteMenu.item("separatorBeforeFindText");
    menuFindtext = m_noteMenu.item("menuFindtext");
    menuCalculate = m_noteMenu.item("menuCalculate");
    menuHotlink = m_noteMenu.item("menuHotlink");
    menuSplit = m_noteMenu.item("menuSplit");
    menuSaveNote = m_noteMenu.item("menuSaveNote");
    menuHidenote = m_noteMenu.item("menuHidenote");
    menuPrintnote = m_noteMenu.item("menuPrintnote");
    menuDeletenote = m_noteMenu.item("menuDeletenote");

    // clang-format off
    m_captionMenu.define(this, {
        {"menuChangeDate", QStringLiteral("更改日期"), nullptr, true, true, false, "date"},
        {"Today", QStringLiteral("今天"), "menuChangeDate", true, true, false, "today"},
        {"SpecifyDate", QStringLiteral("指定日期"), "menuChangeDate", true, true, false, "choosedate"},
        {"menuCaptionColor", QStringLiteral("标题颜色"), nullptr, true, true, false, "color"},
    });
    // clang-format on
    menuChangeDate = m_captionMenu.item("menuChangeDate");
    Today = m_captionMenu.item("Today");
    SpecifyDate = m_captionMenu.item("SpecifyDate");
    menuCaptionColor = m_captionMenu.item("menuCaptionColor");

    onClick(menuSaveNote, [this] { menuSaveNoteClick(); });
    onClick(menuSendTo, [this] { menuSendToClick(); });
    onClick(menuPinletNotes, [this] { menuPinletNotesClick(); });
    onClick(menuStayOnTop, [this] { menuStayOnTopClick(); });
    onClick(menuLockNote, [this] { menuLockNoteClick(); });
    onClick(menuNoteAlarm, [this] { menuNoteAlarmClick(); });
    onClick(menuFonts, [this] { menuFontsClick(); });
    onClick(menuColor, [this] { menuColorClick(); });
    onClick(menuHidenote, [this] { menuHidenoteClick(); });
    onClick(Today, [this] { TodayClick(); });
    onClick(SpecifyDate, [this] { SpecifyDateClick(); });
    onClick(menuCaptionColor, [this] { menuCaptionColorClick(); });
    onClick(menuDeletenote, [this] { menuDeletenoteClick(); });
    onClick(menuFindtext, [this] { menuFindtextClick(); });
    onClick(menuVoiceMemo, [this] { menuVoiceMemoClick(); });
    connect(imgVoiceMemo, &TLabel::doubleClicked, this, [this] { runHandler([this] { imgVoiceMemoDblClick(); }); });
}

QMenu *TFormNote::noteMenu()
{
    if (!NoteMenu) {
        NoteMenu = m_noteMenu.menu();
        NoteMenu->setObjectName(QStringLiteral("NoteMenu"));
    }
    return NoteMenu;
}

QMenu *TFormNote::captionMenu()
{
    if (!CaptionMenu) {
        CaptionMenu = m_captionMenu.menu();
        CaptionMenu->setObjectName(QStringLiteral("CaptionMenu"));
    }
    return CaptionMenu;
}

void TFormNote::connectControls()
{
    const auto panelEvents = [this](TPanel *panel, void (TFormNote::*down)(Qt::MouseButton, int, int),
                                    void (TFormNote::*move)(int, int), void (TFormNote::*up)(Qt::MouseButton, int, int),
                                    void (TFormNote::*click)()) {
        connect(panel, &TPanel::mouseDown, this, [this, panel, down](Qt::MouseButton button, int x, int y) {
            m_rightPressPanel = button == Qt::RightButton ? panel : nullptr;
            runHandler([&] { (this->*down)(button, x, y); });
        });
        connect(panel, &TPanel::mouseMove, this,
                [this, move](int x, int y) { runHandler([&] { (this->*move)(x, y); }); });
        connect(panel, &TPanel::mouseUp, this, [this, panel, up](Qt::MouseButton button, int x, int y) {
            runHandler([&] { (this->*up)(button, x, y); });
            // The panel's menu opens when the right button comes up, as the press may have begun a resize.
            if (button == Qt::RightButton && m_rightPressPanel == panel) {
                m_rightPressPanel = nullptr;
                popupPanelMenu(panel, panel->mapToGlobal(QPoint(x, y)));
            }
        });
        connect(panel, &TPanel::clicked, this, [this, click] { runHandler([&] { (this->*click)(); }); });
        connect(panel, &QWidget::customContextMenuRequested, this,
                [this, panel](const QPoint &pos) { popupPanelMenu(panel, panel->mapToGlobal(pos)); });
        panel->installEventFilter(this);
    };
    panelEvents(PCaption, &TFormNote::PCaptionMouseDown, &TFormNote::PCaptionMouseMove, &TFormNote::PCaptionMouseUp,
                &TFormNote::PCaptionClick);
    panelEvents(PMemo, &TFormNote::PMemoMouseDown, &TFormNote::PMemoMouseMove, &TFormNote::PMemoMouseUp,
                &TFormNote::PMemoClick);

    connect(NoteCaption, &TLabel::mouseDown, this,
            [this](Qt::MouseButton button, int x, int y) { runHandler([&] { NoteCaptionMouseDown(button, x, y); }); });
    connect(NoteCaption, &TLabel::clicked, this, [this] {
        if (!std::exchange(m_labelMoveEnded, false))
            runHandler([this] { NoteCaptionClick(); });
    });
    connect(NoteCaption, &TLabel::doubleClicked, this, [this] { runHandler([this] { NoteCaptionDblClick(); }); });
    // Pointer moves over the caption label and the icons are theirs alone: they do not reach the
    // caption bar, whose bands, mode and cursor stay as its last move left them.
    for (TLabel *label : {imgAlarm, imgLock, NoteCaption, imgVoiceMemo}) {
        label->setMouseTracking(true);
        label->installEventFilter(this);
    }
    connect(imgAlarm, &TLabel::doubleClicked, this, [this] { runHandler([this] { imgAlarmDblClick(); }); });

    connect(NoteMemo, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        NoteMenuPopupPoint = NoteMemo->mapToGlobal(pos);
        popupMenu(noteMenu(), NoteMenuPopupPoint, PopupAlignment::Left);
    });
}

QLineEdit *TFormNote::makeEditCaption()
{
    auto *edit = new QLineEdit(PMemo);
    edit->setObjectName(QStringLiteral("EditCaption"));
    edit->hide();
    edit->setGeometry(8, 0, width() - 16, 21);
    // The title is one line of the note file: pasted line breaks become blanks.
    connect(edit, &QLineEdit::textChanged, this, [edit](const QString &text) {
        const QString line = textfile::oneLine(text);
        if (line != text) {
            const int cursor = edit->cursorPosition() - int(text.size() - line.size());
            edit->setText(line);
            edit->setCursorPosition(std::max(0, cursor));
        }
    });
    edit->installEventFilter(this);
    QWidget::setTabOrder(edit, NoteMemo);
    return edit;
}

QDateEdit *TFormNote::makeDatePicker()
{
    auto *picker = new QDateEdit(PMemo);
    picker->setObjectName(QStringLiteral("DatePicker"));
    picker->hide();
    picker->setCalendarPopup(true);
    picker->setGeometry(8, 0, width() - 16, 21);
    picker->installEventFilter(this);
    QWidget::setTabOrder(picker, NoteMemo);
    return picker;
}

void TFormNote::watchCalendarPopup()
{
    // The picker's calendar is a large widget: it is made when the picker is first shown, before its
    // drop-down can open.
    if (m_calendarPopup)
        return;
    m_calendarPopup = DatePicker->calendarWidget()->window();
    m_calendarPopup->installEventFilter(this);
}

void TFormNote::popupPanelMenu(TPanel *panel, const QPoint &point)
{
    if (panel == PCaption) {
        popupMenu(captionMenu(), point, PopupAlignment::Left);
    } else {
        NoteMenuPopupPoint = point;
        popupMenu(noteMenu(), point, PopupAlignment::Left);
    }
}

bool TFormNote::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PCaption || watched == PMemo)
        return panelEvent(static_cast<TPanel *>(watched), event);
    if (watched == NoteCaption && noteCaptionEvent(event))
        return true;
    if (watched == NoteCaption || watched == imgAlarm || watched == imgLock || watched == imgVoiceMemo) {
        if (event->type() == QEvent::MouseButtonPress)
            m_rightPressPanel = nullptr; // the menu request that follows is the caption bar's, at once
        return event->type() == QEvent::MouseMove;
    }
    if (watched == EditCaption.made() && event->type() == QEvent::KeyPress) {
        // Enter takes the title; Escape is kept from the line edit and its parents, so it neither
        // closes the editor nor changes its text. Other keys edit as usual.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runHandler([this] { EditCaptionKeyPress(QLatin1Char('\r')); });
            return true;
        }
        return key == Qt::Key_Escape;
    }
    if (watched == DatePicker.made() && event->type() == QEvent::Show)
        watchCalendarPopup();
    if (watched == DatePicker.made() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runHandler([this] { DatePickerKeyPress(QLatin1Char('\r')); });
            return true;
        }
        return false;
    }
    // The calendar has closed, with a day chosen or not. This comes after the popup's own handling
    // of its hiding, so the picker shows its final date.
    if (watched == m_calendarPopup && event->type() == QEvent::HideToParent)
        runHandler([this] { DatePickerCloseUp(); });
    return false;
}

bool TFormNote::panelEvent(TPanel *panel, QEvent *event)
{
    // A right-button press on the panel itself opens its menu at the release (see connectControls);
    // the press's own context-menu request is dropped. Requests from the labels and icons on the
    // caption bar pass on to the caption bar's menu at once.
    if (event->type() == QEvent::ContextMenu && m_rightPressPanel == panel &&
        static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Mouse)
        return true;
    return false;
}

bool TFormNote::noteCaptionEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_labelMoveEnded = false;
        return false;
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_labelMove || !(mouse->buttons() & Qt::LeftButton))
            return false;
        if (platform::windowPositionsReported()) {
            // The note follows the pointer itself until the button comes up, so the grabbed point
            // stays exactly under it. A window manager's move would start from where the pointer
            // was when it took over, not from the press, and one that takes over only after the
            // button came up goes on moving the note until the next click.
            platform::moveWithPointer(this, mouse->globalPosition().toPoint() - m_labelMoveOffset);
            return true;
        }
        // Where only the window system can move a window, its move takes the pointer and the
        // release from here on.
        m_labelMove = false;
        m_labelMoveEnded = true;
        platform::startSystemMove(this);
        return true;
    }
    case QEvent::MouseButtonRelease:
        // The move ends with the button. Like the system's move loop it takes the release, which
        // is then no click on the label.
        if (m_labelMove && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_labelMove = false;
            m_labelMoveEnded = true;
            if (platform::windowPositionsReported())
                platform::endMoveWithPointer(this);
        }
        return false;
    default:
        return false;
    }
}

void TFormNote::FormCreate()
{
    MouseIsDown = false;
    AlarmSound.clear();
    FormMain->UpdateMenu();
}

void TFormNote::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    runHandler([this] { FormResize(); });
}

void TFormNote::FormResize()
{
    const int w = width();
    const int h = height();
    NoteCaption->setBackground(PCaption->color());
    setBaseColor(NoteMemo, PMemo->color());

    PCaption->resize(w, PCaption->height());
    PMemo->resize(w, PMemo->height());
    PMemo->resize(PMemo->width(), h - 24);

    int x = 6;
    auto place = [&x](QWidget *icon, bool shown) {
        if (shown) {
            icon->move(x, icon->y());
            x += 18;
        }
        icon->setVisible(shown);
    };
    place(imgAlarm, AlarmOn);
    place(imgLock, menuLockNote->isChecked());
    place(imgVoiceMemo, menuVoiceMemo->isChecked());

    NoteCaption->move(x, NoteCaption->y());
    NoteCaption->resize(PCaption->width() - x - 8, NoteCaption->height());
    if (QLineEdit *edit = EditCaption.made())
        edit->resize(w - 16, edit->height());
    if (QDateEdit *picker = DatePicker.made())
        picker->resize(w - 16, picker->height());
    NoteMemo->resize(PMemo->width() - 16, PMemo->height() - 16);
}

void TFormNote::UpdateNoteLayout() { FormResize(); }

void TFormNote::UpdateNoteMenu()
{
    const bool locked = menuLockNote->isChecked();
    for (QAction *item : {menuNoteSettings, menuStayOnTop, menuFonts, menuColor, menuDeletenote})
        setItemEnabled(item, !locked);
    NoteMemo->setReadOnly(locked);
    UpdateNoteLayout();
}

QString TFormNote::notePath(const char *extension) const
{
    return FormMain->AppPath + QStringLiteral("note/%1.%2").arg(NoteNumber).arg(QLatin1String(extension));
}

void TFormNote::menuSaveNoteClick()
{
    try {
        notefile::write(notePath("txt"), *this);
    } catch (const EInOutError &e) {
        // The box names the file, as the loading's boxes do.
        throw EInOutError(QStringLiteral("note/%1.txt: ").arg(NoteNumber) + e.message(), e.ErrorCode);
    }
}

void TFormNote::menuVoiceMemoClick() { openRecorder(false); }

void TFormNote::imgVoiceMemoDblClick() { openRecorder(true); }

void TFormNote::openRecorder(bool autoPlay)
{
    // One recorder serves every note. While it is open for one note, another note's command only
    // brings it forward: switching its note under it would record into the wrong memo.
    if (FormRec->isVisible()) {
        FormRec->raise();
        FormRec->activateWindow();
        return;
    }
    FormRec->NoteNumber = NoteNumber;
    if (autoPlay)
        FormRec->AutoPlay = true;
    dialogs::execute(FormRec);
}

void TFormNote::menuFindtextClick()
{
    FormMain->CurrentNote = NoteNumber;
    runFindDialog(this);
}

void TFormNote::menuDeletenoteClick()
{
    menuSaveNoteClick();
    const QString folder = FormMain->AppPath + QStringLiteral("note/");
    const QString store = folder + QStringLiteral("delete.txt");
    const QString memoStore = folder + QStringLiteral("delete.wav");
    const QString file = notePath("txt");
    const QString memo = notePath("wav");
    const EInOutError failed(QStringLiteral("无法保存删除的便条"));
    // Note and memo move to the store together, or the note stays where it is with both: a freed
    // slot never keeps a memo that the next note in it would take for its own.
    // Each step reaches the disk before the next (files and folder synced), so a power cut leaves
    // the note in its slot, in the store, or in both, never in neither.
    const auto moved = [](const QString &from, const QString &to) {
        try {
            textfile::moveFile(from, to);
            return true;
        } catch (const Exception &) {
            return false;
        }
    };
    textfile::removeFile(store);
    textfile::removeFile(memoStore);
    if (QFileInfo::exists(memoStore))
        throw failed;
    try {
        textfile::copyFile(file, store);
    } catch (const Exception &) {
        throw failed;
    }
    const bool hasMemo = QFileInfo::exists(memo);
    if (hasMemo && !moved(memo, memoStore)) {
        textfile::removeFile(store);
        throw failed;
    }
    if (!textfile::removeFile(file)) {
        if (hasMemo)
            moved(memoStore, memo);
        textfile::removeFile(store);
        throw failed;
    }
    FormMain->NoteUsed[size_t(NoteNumber)] = false;
    hide();
    // The window goes once this command has returned to the event loop.
    deleteLater();
    FormMain->UpdateMenu();
}

void TFormNote::showNote()
{
    show();
    raise();
}

void TFormNote::focusNote()
{
    if (!isVisible())
        throw EInvalidOperation(QStringLiteral("不能集中到一个失效或不可见的窗体"));
    raise();
    activateWindow();
    NoteMemo->setFocus(Qt::OtherFocusReason);
}

void TFormNote::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        runHandler([this] { FormShow(); });
}

bool TFormNote::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        runHandler([this] { FormActivate(); });
    return QWidget::event(event);
}

void TFormNote::FormActivate() { FormMain->CurrentNote = NoteNumber; }

void TFormNote::FormShow() { FormMain->UpdateMenu(); }

// ---- Moving and resizing ----

void TFormNote::PCaptionMouseDown(Qt::MouseButton, int, int) { MouseIsDown = true; }

void TFormNote::PCaptionMouseUp(Qt::MouseButton, int, int) { MouseIsDown = false; }

void TFormNote::PMemoMouseDown(Qt::MouseButton, int, int) { MouseIsDown = true; }

void TFormNote::PMemoMouseUp(Qt::MouseButton, int, int) { MouseIsDown = false; }

void TFormNote::PCaptionMouseMove(int X, int Y)
{
    setEdges(noteframe::captionEdges(X, Y, width()));
    if (MouseIsDown)
        resizeBy(false, X, Y);
}

void TFormNote::PMemoMouseMove(int X, int Y)
{
    setEdges(noteframe::memoEdges(X, Y, width(), PMemo->height()));
    if (MouseIsDown)
        resizeBy(true, X, Y);
}

void TFormNote::setEdges(const noteframe::Edges &edges)
{
    OnLeftEdge = edges.left;
    OnRightEdge = edges.right;
    OnTopEdge = edges.top;
    OnBottomEdge = edges.bottom;
    SetCursor();
}

void TFormNote::SetCursor()
{
    // The mode and the cursors stay as they are for the whole of a drag.
    if (MouseIsDown)
        return;
    SizeMode = noteframe::sizeMode({OnLeftEdge, OnRightEdge, OnTopEdge, OnBottomEdge});
    const Qt::CursorShape shape = noteframe::sizeCursor(SizeMode);
    PCaption->setCursor(shape);
    PMemo->setCursor(shape);
}

void TFormNote::resizeBy(bool onMemo, int X, int Y)
{
    // Where the window system reports no positions, the left and top edges move from the note's
    // kept position, not from the one Qt shows for it.
    QRect before = geometry();
    if (!platform::windowPositionsReported())
        before.moveTopLeft(platform::windowPosition(this));
    const QRect after = noteframe::resize(SizeMode, onMemo, before, X, Y);
    if (after != before)
        setGeometry(after);
}

void TFormNote::NoteCaptionMouseDown(Qt::MouseButton Button, int X, int Y)
{
    if (menuLockNote->isChecked() || Button != Qt::LeftButton)
        return;
    // The move starts with the pointer's first move while the button is down (noteCaptionEvent):
    // a window system told to move after the button has already come up would go on moving the
    // window until the next click.
    m_labelMove = true;
    // The grabbed point in the window's own coordinates: the position Qt holds for the window may
    // lag behind a move the window manager made.
    m_labelMoveOffset = NoteCaption->mapTo(this, QPoint(X, Y));
}

// ---- Commands ----

void TFormNote::NoteCaptionDblClick()
{
    if (menuLockNote->isChecked())
        return;
    EditCaption->resize(PMemo->width() - 12, EditCaption->height());
    EditCaption->setText(CaptionText);
    EditCaption->show();
    EditCaption->setFocus(Qt::OtherFocusReason);
}

void TFormNote::EditCaptionKeyPress(QChar Key)
{
    if (Key != QLatin1Char('\r'))
        return;
    CaptionText = EditCaption->text();
    FormMain->GetCaptionText(this);
    EditCaption->hide();
}

void TFormNote::TodayClick()
{
    NoteDate = Date();
    FormMain->GetCaptionText(this);
}

void TFormNote::SpecifyDateClick()
{
    DatePicker->setDate(DateTimeToQt(Date()).date());
    DatePicker->show();
    DatePicker->setFocus(Qt::OtherFocusReason);
}

void TFormNote::DatePickerKeyPress(QChar Key)
{
    if (Key != QLatin1Char('\r'))
        return;
    const QDate date = DatePicker->date();
    NoteDate = EncodeDate(date.year(), date.month(), date.day());
    FormMain->GetCaptionText(this);
    DatePicker->hide();
}

void TFormNote::DatePickerCloseUp()
{
    const QDate date = DatePicker->date();
    NoteDate = EncodeDate(date.year(), date.month(), date.day());
    FormMain->GetCaptionText(this);
    DatePicker->hide();
    NoteMemo->setFocus(Qt::OtherFocusReason);
}

void TFormNote::hideEditors()
{
    if (QDateEdit *picker = DatePicker.made())
        picker->hide();
    if (QLineEdit *edit = EditCaption.made())
        edit->hide();
}

void TFormNote::PCaptionClick() { hideEditors(); }

void TFormNote::NoteCaptionClick() { hideEditors(); }

void TFormNote::PMemoClick() { hideEditors(); }

void TFormNote::menuLockNoteClick()
{
    menuLockNote->setChecked(!menuLockNote->isChecked());
    imgLock->setVisible(menuLockNote->isChecked());
    UpdateNoteMenu();
}

void TFormNote::chooseColor(TPanel *panel)
{
    QColorDialog *dialog = FormMain->colorDialog();
    const TColor given = panel->color();
    dialog->setCurrentColor(colorFromTColor(given));
    const bool confirmed = dialogs::execute(dialog);
    if (!confirmed) {
        // Qt's dialog keeps what was picked in it even when cancelled; the dialog and the note keep
        // the colour put in (a system colour value included).
        dialog->setCurrentColor(colorFromTColor(given));
        panel->setColor(given);
    } else {
        panel->setColor(tcolorFromQColor(dialog->currentColor()));
    }
    FormResize();
}

void TFormNote::menuColorClick() { chooseColor(PMemo); }

void TFormNote::menuCaptionColorClick() { chooseColor(PCaption); }

void TFormNote::menuFontsClick()
{
    QFontDialog *dialog = FormMain->fontDialog();
    const QFont given = NoteMemo->font();
    dialog->setCurrentFont(given);
    if (dialogs::execute(dialog)) {
        NoteMemo->setFont(dialog->currentFont());
    } else {
        // As with the colour: a cancelled dialog gives back exactly the font put in.
        dialog->setCurrentFont(given);
        NoteMemo->setFont(given);
    }
}

void TFormNote::menuHidenoteClick()
{
    hide();
    FormMain->UpdateMenu();
}

void TFormNote::menuStayOnTopClick()
{
    const bool onTop = !menuStayOnTop->isChecked();
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    // The window keeps its native window: QWidget::setWindowFlags would hide it and create a new
    // one, losing the window states set for tool windows (no taskbar or pager entry). The tool
    // window and no-frame flags stay.
    overrideWindowFlags(flags);
    if (QWindow *window = windowHandle())
        window->setFlags(flags);
    menuStayOnTop->setChecked(onTop);
}

void TFormNote::menuPinletNotesClick() { popupMenu(FormMain->TrayMenu, NoteMenuPopupPoint, PopupAlignment::Right); }

void TFormNote::menuSendToClick()
{
    // The mail program may be missing: the desktop's answer is not reported.
    shell::openLink(buildMailtoLink(NoteCaption->text(), CaptionText, noteDisplayLines(NoteMemo, 3001)));
}

void TFormNote::menuNoteAlarmClick() { runAlarmDialog(this); }

void TFormNote::imgAlarmDblClick() { menuNoteAlarmClick(); }

QStringList noteDisplayLines(const QTextEdit *edit, int maxLines)
{
    QStringList lines;
    QTextDocument *document = edit->document();
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    for (QTextBlock block = document->begin(); block.isValid() && lines.size() < maxLines; block = block.next()) {
        layout->blockBoundingRect(block); // lays the paragraph out if it has not been yet
        const QString text = block.text();
        const QTextLayout *textLayout = block.layout();
        if (!textLayout || textLayout->lineCount() == 0) {
            lines.append(text);
            continue;
        }
        for (int i = 0; i < textLayout->lineCount() && lines.size() < maxLines; ++i) {
            const QTextLine line = textLayout->lineAt(i);
            QString part = text.mid(line.textStart(), line.textLength());
            if (part.endsWith(QChar::LineSeparator))
                part.chop(1);
            lines.append(part);
        }
    }
    return lines;
}

namespace {

constexpr int MaxMailtoBytes = 3000;

// Appends text percent-encoded as UTF-8, whole characters only; false when the next character
// would not fit in the link.
bool appendEncoded(QByteArray &link, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype length = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            length = 2;
        const QByteArray encoded = QUrl::toPercentEncoding(text.mid(i, length));
        if (link.size() + encoded.size() > MaxMailtoBytes)
            return false;
        link += encoded;
        i += length - 1;
    }
    return true;
}

bool appendLiteral(QByteArray &link, const char *text)
{
    const QByteArray bytes(text);
    if (link.size() + bytes.size() > MaxMailtoBytes)
        return false;
    link += bytes;
    return true;
}

} // namespace

QString buildMailtoLink(const QString &captionLabelText, const QString &captionText, const QStringList &lines)
{
    QByteArray link("mailto:?subject=");
    [&] {
        if (!appendEncoded(link, captionLabelText + captionText) || !appendLiteral(link, "&body="))
            return;
        for (qsizetype i = 0; i < lines.size() && i <= 3000; ++i) {
            if (lines.at(i).isEmpty())
                return;
            if (!appendEncoded(link, lines.at(i) + QLatin1Char('\n')))
                return;
        }
    }();
    return QString::fromLatin1(link);
}

namespace noteframe {

Edges captionEdges(int x, int y, int windowWidth)
{
    Edges e;
    e.left = x < 4;
    e.right = x > windowWidth - 5;
    e.top = y < 4;
    return e;
}

Edges memoEdges(int x, int y, int windowWidth, int memoHeight)
{
    Edges e;
    e.left = x < 5;
    e.right = x > windowWidth - 5;
    e.bottom = y > memoHeight - 6;
    return e;
}

SizeMode sizeMode(const Edges &e)
{
    SizeMode mode = SizeMode::None;
    if (e.left && e.top)
        mode = SizeMode::TopLeft;
    if (e.top && !e.left && !e.right)
        mode = SizeMode::Top;
    if (e.top && e.right)
        mode = SizeMode::TopRight;
    if (e.right && !e.top)
        mode = SizeMode::Right;
    if (e.right && e.bottom)
        mode = SizeMode::BottomRight;
    if (e.bottom && !e.right && !e.left)
        mode = SizeMode::Bottom;
    if (e.bottom && e.left)
        mode = SizeMode::BottomLeft;
    if (e.left && !e.top && !e.bottom)
        mode = SizeMode::Left;
    return mode;
}

Qt::CursorShape sizeCursor(SizeMode mode)
{
    switch (mode) {
    case SizeMode::TopLeft:
    case SizeMode::BottomRight:
        return Qt::SizeFDiagCursor;
    case SizeMode::Top:
    case SizeMode::Bottom:
        return Qt::SizeVerCursor;
    case SizeMode::TopRight:
    case SizeMode::BottomLeft:
        return Qt::SizeBDiagCursor;
    case SizeMode::Right:
    case SizeMode::Left:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}

QRect leftStep(const QRect &g, int x)
{
    if (g.width() - x > 110)
        return QRect(g.x() + x, g.y(), g.width() - x, g.height());
    return g;
}

QRect topStep(const QRect &g, int y)
{
    if (g.height() - y > 110)
        return QRect(g.x(), g.y() + y, g.width(), g.height() - y);
    return g;
}

QRect rightStep(const QRect &g, int x)
{
    if (x > 110)
        return QRect(g.x(), g.y(), x, g.height());
    return g;
}

QRect bottomStep(const QRect &g, int y)
{
    // The body panel starts at row 24: the pointer's row in the window plus one.
    if (y + 25 > 110)
        return QRect(g.x(), g.y(), g.width(), y + 25);
    return g;
}

QRect resize(SizeMode mode, bool onMemo, const QRect &g, int x, int y)
{
    switch (mode) {
    case SizeMode::TopLeft:
        return topStep(leftStep(g, x), y);
    case SizeMode::Top:
        return topStep(g, y);
    case SizeMode::TopRight:
        return rightStep(topStep(g, y), x);
    case SizeMode::Right:
        return rightStep(g, x);
    case SizeMode::BottomRight:
        return onMemo ? bottomStep(rightStep(g, x), y) : g;
    case SizeMode::Bottom:
        return onMemo ? bottomStep(g, y) : g;
    case SizeMode::BottomLeft:
        return onMemo ? bottomStep(leftStep(g, x), y) : g;
    case SizeMode::Left:
        return leftStep(g, x);
    default:
        return g;
    }
}

} // namespace noteframe

namespace notefile {

namespace {

// A moment as the note file keeps it: hour, minute and second of `time`, then year, month and day of `date`.
void writeMoment(textfile::Writer &out, TDateTime time, TDateTime date)
{
    int y, m, d, h, n, s, ms;
    DecodeTime(time, h, n, s, ms);
    out.writeLine(h);
    out.writeLine(n);
    out.writeLine(s);
    DecodeDate(date, y, m, d);
    out.writeLine(y);
    out.writeLine(m);
    out.writeLine(d);
}

} // namespace

void write(const QString &path, const TFormNote &note)
{
    textfile::Writer out(path);
    const QPoint at = platform::windowPosition(&note);
    out.writeLine(at.x());
    out.writeLine(at.y());
    out.writeLine(note.width());
    out.writeLine(note.height());
    out.writeLine(note.PCaption->color());
    out.writeLine(note.PMemo->color());
    out.writeLine(note.isVisible());
    out.writeLine(note.menuLockNote->isChecked());
    writeMoment(out, note.NoteDate, note.NoteDate);
    out.writeLine(note.AlarmOn);
    writeMoment(out, note.AlarmTime, note.AlarmDate);
    out.writeLine(note.CaptionText);
    out.writeLine(note.AlarmSound);
    out.write(notePlainText(note.NoteMemo).replace(QLatin1Char('\n'), QLatin1String("\r\n")));
    out.commit();
}

} // namespace notefile

namespace notefile {

bool read(const QString &path, TFormNote &note, const QString &memoPath)
{
    textfile::LineReader in(textfile::readLines(path));
    const int left = in.readInt();
    const int top = in.readInt();
    const int width = in.readInt();
    const int height = in.readInt();
    note.setGeometry(collection::windowCoordinate(left), collection::windowCoordinate(top),
                     collection::windowSize(width), collection::windowSize(height));
    note.PCaption->setColor(in.readInt());
    note.PMemo->setColor(in.readInt());
    note.NoteCaption->setBackground(note.PCaption->color());
    const bool shown = in.readBool();
    note.menuLockNote->setChecked(in.readBool());
    // The note date's time of day is only checked; the date is a whole day.
    {
        const int h = in.readInt() & 0xFFFF, n = in.readInt() & 0xFFFF, s = in.readInt() & 0xFFFF;
        EncodeTime(h, n, s, 0);
    }
    {
        const int y = in.readInt() & 0xFFFF, m = in.readInt() & 0xFFFF, d = in.readInt() & 0xFFFF;
        note.NoteDate = EncodeDate(y, m, d);
    }
    note.AlarmOn = in.readBool();
    note.menuNoteAlarm->setChecked(note.AlarmOn);
    if (!memoPath.isEmpty() && QFileInfo(memoPath).isFile())
        note.menuVoiceMemo->setChecked(true);
    {
        const int h = in.readInt() & 0xFFFF, n = in.readInt() & 0xFFFF, s = in.readInt() & 0xFFFF;
        note.AlarmTime = EncodeTime(h, n, s, 0);
    }
    {
        const int y = in.readInt() & 0xFFFF, m = in.readInt() & 0xFFFF, d = in.readInt() & 0xFFFF;
        note.AlarmDate = EncodeDate(y, m, d);
    }
    note.imgAlarm->setToolTip(FormatDateTime(QStringLiteral("hh:mm:ss"), note.AlarmTime) +
                              FormatDateTime(QStringLiteral("  dd-mmm-yyyy"), note.AlarmDate));
    note.CaptionText = in.readLine();
    FormMain->GetCaptionText(&note);
    note.AlarmSound = in.readLine();
    QString text;
    while (!in.eof())
        text += in.readLine() + QLatin1Char('\n');
    note.NoteMemo->setPlainText(text);
    return shown;
}

} // namespace notefile
