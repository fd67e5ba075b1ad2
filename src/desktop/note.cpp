#include "desktop/note.h"

#include "desktop/main.h"
#include "platform/application.h"
#include "platform/textfile.h"
#include "ui_note.h"

#include <QDateEdit>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QShowEvent>
#include <QTextDocument>
#include <QTextEdit>

namespace {

QFont songti(int pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Gives a line or text edit the colour of the panel it lies on.
void setBaseColor(QWidget *widget, TColor color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Base, colorFromTColor(color));
    widget->setPalette(p);
}

} // namespace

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

TFormNote::TFormNote(QWidget *parent) : QWidget(parent), ui(new Ui::TFormNote)
{
    ui->setupUi(this);
    PCaption = ui->PCaption;
    imgAlarm = ui->imgAlarm;
    imgLock = ui->imgLock;
    NoteCaption = ui->NoteCaption;
    imgVoiceMemo = ui->imgVoiceMemo;
    PMemo = ui->PMemo;
    NoteMemo = ui->NoteMemo;
    EditCaption = ui->EditCaption;
    DatePicker = ui->DatePicker;

    setFont(songti(12));
    NoteCaption->setFont(songti(12, true));
    NoteMemo->setFont(songti(13));
    NoteMemo->setLineWrapMode(QTextEdit::WidgetWidth);
    PCaption->setColor(0xC0DCC0); // clMoneyGreen
    PMemo->setColor(0xF0CAA6);    // clSkyBlue
    imgAlarm->setPixmap(QPixmap(QStringLiteral(":/images/alarm.xpm")));
    imgLock->setPixmap(QPixmap(QStringLiteral(":/images/lock.xpm")));
    imgVoiceMemo->setPixmap(QPixmap(QStringLiteral(":/images/voicememo.xpm")));

    buildMenus();
    connect(PCaption, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popupMenu(CaptionMenu, PCaption->mapToGlobal(pos), PopupAlignment::Left); });
    connect(NoteMemo, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        NoteMenuPopupPoint = NoteMemo->mapToGlobal(pos);
        popupMenu(NoteMenu, NoteMenuPopupPoint, PopupAlignment::Left);
    });

    FormCreate();
}

TFormNote::~TFormNote() { delete ui; }

void TFormNote::buildMenus()
{
    NoteMenu = m_noteMenu.build(this, {
        {"menuSendTo", QStringLiteral("发送到(&S)..."), nullptr, true, true, false, "sendto"},
        {"menuVoiceMemo", QStringLiteral("语音信息录制器"), nullptr, true, true, true, "voicememo"},
        {"menuPinletNotes", QStringLiteral("主菜单(&M)"), nullptr, true, true, false, "mainmenu"},
        {"menuNoteSettings", QStringLiteral("便条设置(&S)..."), nullptr, false, true, false, "notesettings"},
        {"menuStayOnTop", QStringLiteral("总在最前面(&T)"), nullptr, false, true, true, "stayontop"},
        {"menuLockNote", QStringLiteral("锁定便条(&L)"), nullptr, true, true, true, "lock"},
        {"menuNoteAlarm", QStringLiteral("设置闹铃"), nullptr, true, true, true, "alarm"},
        {"N2", QStringLiteral("-"), nullptr},
        {"menuFonts", QStringLiteral("字体(&F)"), nullptr, true, true, false, "font"},
        {"menuColor", QStringLiteral("颜色(&C)"), nullptr, true, true, false, "color"},
        {"menuEditText", QStringLiteral("编辑文本(&E)"), nullptr, false},
        {"N1", QStringLiteral("-"), nullptr, false},
        {"menuFindtext", QStringLiteral("查找文本(&F)..."), nullptr, false, true, false, "find"},
        {"menuCalculate", QStringLiteral("计划"), nullptr, false},
        {"menuHotlink", QStringLiteral("创建热连接到文件..."), nullptr, false},
        {"menuSplit", QStringLiteral("-"), nullptr},
        {"menuSaveNote", QStringLiteral("保存便条(&S)"), nullptr, true, true, false, "save"},
        {"menuHidenote", QStringLiteral("隐藏便条(&H)"), nullptr, true, true, false, "hide"},
        {"menuPrintnote", QStringLiteral("打印便条(&P)"), nullptr, false, true, false, "print"},
        {"menuDeletenote", QStringLiteral("删除便条(&D)"), nullptr, true, true, false, "delete"},
    });
    NoteMenu->setObjectName(QStringLiteral("NoteMenu"));
    menuSendTo = m_noteMenu.item("menuSendTo");
    menuVoiceMemo = m_noteMenu.item("menuVoiceMemo");
    menuPinletNotes = m_noteMenu.item("menuPinletNotes");
    menuNoteSettings = m_noteMenu.item("menuNoteSettings");
    menuStayOnTop = m_noteMenu.item("menuStayOnTop");
    menuLockNote = m_noteMenu.item("menuLockNote");
    menuNoteAlarm = m_noteMenu.item("menuNoteAlarm");
    N2 = m_noteMenu.item("N2");
    menuFonts = m_noteMenu.item("menuFonts");
    menuColor = m_noteMenu.item("menuColor");
    menuEditText = m_noteMenu.item("menuEditText");
    N1 = m_noteMenu.item("N1");
    menuFindtext = m_noteMenu.item("menuFindtext");
    menuCalculate = m_noteMenu.item("menuCalculate");
    menuHotlink = m_noteMenu.item("menuHotlink");
    menuSplit = m_noteMenu.item("menuSplit");
    menuSaveNote = m_noteMenu.item("menuSaveNote");
    menuHidenote = m_noteMenu.item("menuHidenote");
    menuPrintnote = m_noteMenu.item("menuPrintnote");
    menuDeletenote = m_noteMenu.item("menuDeletenote");

    CaptionMenu = m_captionMenu.build(this, {
        {"Changedate1", QStringLiteral("更改日期"), nullptr, true, true, false, "date"},
        {"Today", QStringLiteral("今天"), "Changedate1", true, true, false, "today"},
        {"SpecifyDate", QStringLiteral("指定日期"), "Changedate1", true, true, false, "specifydate"},
        {"Captionsetting1", QStringLiteral("标题颜色"), nullptr, true, true, false, "color"},
    });
    CaptionMenu->setObjectName(QStringLiteral("CaptionMenu"));
    Changedate1 = m_captionMenu.item("Changedate1");
    Today = m_captionMenu.item("Today");
    SpecifyDate = m_captionMenu.item("SpecifyDate");
    Captionsetting1 = m_captionMenu.item("Captionsetting1");

    onClick(menuSaveNote, [this] { menuSaveNoteClick(); });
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
    EditCaption->resize(w - 16, EditCaption->height());
    DatePicker->resize(EditCaption->width(), DatePicker->height());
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

void TFormNote::menuSaveNoteClick() { notefile::write(notePath("txt"), *this); }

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

namespace notefile {

void write(const QString &path, const TFormNote &note)
{
    textfile::Writer out(path);
    out.writeLine(note.x());
    out.writeLine(note.y());
    out.writeLine(note.width());
    out.writeLine(note.height());
    out.writeLine(note.PCaption->color());
    out.writeLine(note.PMemo->color());
    out.writeLine(note.isVisible());
    out.writeLine(note.menuLockNote->isChecked());
    int y, m, d, h, n, s, ms;
    DecodeTime(note.NoteDate, h, n, s, ms);
    out.writeLine(h);
    out.writeLine(n);
    out.writeLine(s);
    DecodeDate(note.NoteDate, y, m, d);
    out.writeLine(y);
    out.writeLine(m);
    out.writeLine(d);
    out.writeLine(note.AlarmOn);
    DecodeTime(note.AlarmTime, h, n, s, ms);
    out.writeLine(h);
    out.writeLine(n);
    out.writeLine(s);
    DecodeDate(note.AlarmDate, y, m, d);
    out.writeLine(y);
    out.writeLine(m);
    out.writeLine(d);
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
    note.setGeometry(left, top, width, height);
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
    if (!memoPath.isEmpty() && QFileInfo::exists(memoPath))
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
