/*
 * Runs the window that edits one rich text of a region. The text view shows the document that
 * m_engine owns, and the tool bar, panel and menus change it through either of the two. Changes
 * that can make the document too large are first tried against its budget, and a refusal becomes a
 * warning. Signals from the document lead back to the tool bar, with m_loading and m_updating
 * keeping the window's own changes from being taken for the user's. The region must be set before
 * a document is loaded or saved, and closing the window saves.
 */
#include "uDialogRtfEditor.h"

#include "EasyOleRichEdit.h"
#include "EasySpinEdit.h"
#include "EditorBudget.h"
#include "FileFilters.h"
#include "FontControls.h"
#include "LanguageHandler.h"
#include "LanguageTranslator.h"
#include "MessageText.h"
#include "OfficeConversionProgress.h"
#include "OverrideCursor.h"
#include "QvError.h"
#include "RichTextArea.h"
#include "RichTextBudget.h"
#include "RichTextTable.h"
#include "RtfEditorImports.h"
#include "RtfEditorTableMenu.h"
#include "RtfReader.h"
#include "RvfFile.h"
#include "SlotEdge.h"
#include "SpreadsheetWorkbook.h"
#include "UiServices.h"
#include "uDialogImportExcel.h"
#include "uDialogNewTable.h"
#include "uDialogTableBorderWidth.h"
#include "uImageMaker.h"
#include "uPictureRegionInfo.h"
#include "uSystemConfigHandler.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

TDlgRtfEditor *DlgRtfEditor = nullptr;

namespace {

// The colour type for which insertRtfFile leaves the colours of an imported text alone; for other
// types it paints the whole text in the selected colour.
constexpr int FullColor = 2;
constexpr int MinimumEditorWidth = 240;

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Red sits in the lowest byte and blue in the third: 0x0000FF gives pure red and 0xFF0000 pure
// blue. The top byte is ignored.
QColor fromWindowsColor(std::int32_t color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The reverse of fromWindowsColor. Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023; the
// alpha value is lost.
std::int32_t toWindowsColor(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// The small pictures of the tool bar, drawn here.
QIcon letterIcon(const QString &letter, bool bold, bool italic, bool underline)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font = QApplication::font();
    font.setPixelSize(15);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, letter);
    return QIcon(pixmap);
}

// Four lines: the text's horizontal alignment (0 left, 1 centre, 2 right) or,
// with `vertical`, a short block at the top, middle or bottom.
QIcon alignmentIcon(int place, bool vertical)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 2));
    if (vertical) {
        painter.drawRect(2, 2, 16, 16);
        // Places 0, 1 and 2 give 4, 9 and 14. The second line lies 3 lower, at 17 for the last
        // place, still inside the frame that ends at 18.
        const int top = 4 + place * 5;
        painter.drawLine(6, top, 14, top);
        painter.drawLine(6, top + 3, 14, top + 3);
        return QIcon(pixmap);
    }
    for (int i = 0; i < 4; ++i) {
        const int width = i % 2 ? 10 : 16;
        // Lines of 16 and 10 pixels alternate between the edges 2 and 18. A short line starts at 2
        // for left, at (20 - 10) / 2 = 5 for centre and at 8 for right.
        const int left = place == 0 ? 2 : place == 1 ? (20 - width) / 2 : 18 - width;
        painter.drawLine(left, 4 + i * 4, left + width, 4 + i * 4);
    }
    return QIcon(pixmap);
}

QIcon tableIcon()
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(2, 3, 15, 14);
    painter.drawLine(2, 8, 17, 8);
    painter.drawLine(2, 13, 17, 13);
    painter.drawLine(9, 3, 9, 17);
    return QIcon(pixmap);
}

} // namespace

// --- creation ---------------------------------------------------------------

TDlgRtfEditor::TDlgRtfEditor(QWidget *parent)
    : QDialog(parent), m_engine(std::make_unique<TEasyOleRichEdit>())
{
    setObjectName(QStringLiteral("DlgRtfEditor"));
    setWindowTitle(u("编辑器"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
    setSizeGripEnabled(true);

    // The order of building matters: buildMenus hangs its menus on buttons of the tool bar and
    // connects actions to edtRegionText, so both must exist before it runs.
    buildToolBar();
    buildPanel();
    auto *area = new TRichTextArea(this);
    area->OnInsert = [this](const QMimeData &source) { insertMimeData(source); };
    edtRegionText = area;
    edtRegionText->setObjectName(QStringLiteral("edtRegionText"));
    // Never narrower than the width what goes in is judged at (EditorBudget).
    edtRegionText->setMinimumWidth(MinimumEditorWidth);
    m_engine->document().setUndoRedoEnabled(true);
    // View and control work on one and the same document, so an edit made through m_engine shows
    // in the view at once. The control stays the owner, which is why the destructor has to part
    // the two.
    edtRegionText->setDocument(&m_engine->document());
    EditorBudget::JudgeAtNarrowestWidth(*edtRegionText);
    edtRegionText->setAcceptRichText(true);
    edtRegionText->setContextMenuPolicy(Qt::CustomContextMenu);
    edtRegionText->installEventFilter(this);
    QPalette white = edtRegionText->palette();
    white.setColor(QPalette::Base, Qt::white);
    edtRegionText->setPalette(white);
    buildMenus();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBarMain);
    layout->addWidget(Panel1);
    layout->addWidget(edtRegionText, 1);
    resize(731, 418);

    connect(edtRegionText, &QTextEdit::cursorPositionChanged, this,
            SlotEdge::Guarded(this, &TDlgRtfEditor::queueToolBarSync));
    connect(edtRegionText, &QTextEdit::currentCharFormatChanged, this,
            SlotEdge::Guarded(this, &TDlgRtfEditor::queueToolBarSync));
    connect(&m_engine->document(), &QTextDocument::contentsChanged, this,
            SlotEdge::Guarded(this, &TDlgRtfEditor::documentChanged));
    connect(edtRegionText, &QWidget::customContextMenuRequested, this,
            SlotEdge::Guarded(this, &TDlgRtfEditor::showEditorMenu));

    TLanguageTranslator().TranslateForm(this);
    const TLanguageHandler &language = TLanguageHandler::Instance();
    TFontControls::FillFontNames(cmbFontName);
    TFontControls::ShowFontName(cmbFontName, language.GetDefaultFontName());
    for (int size = 5; size <= TSystemConfigHandler::GetMaxFontSize(); ++size)
        cmbFontSize->addItem(QString::number(size));
    // The list starts at size 5, so the entry at index 5 is size 10.
    cmbFontSize->setCurrentIndex(5);
    cmbFontColor->Reset();
    QFont font(language.GetDefaultFontName());
    font.setPointSize(language.GetDefaultFontSize());
    // The editor hands its own font to the document whenever its font
    // changes (polishing, a style change): both must be the default font, or
    // text without a font of its own (all of it after an undo) falls back to
    // the desktop's font.
    edtRegionText->setFont(font);
    m_engine->document().setDefaultFont(font);
    clearDocument();
    setVertAlignment(vaTop);
    buildBorderColorMenu();
    // documentChanged has been connected for a while by now, so whatever the setup did to the
    // document must not count as an edit of the user.
    m_modified = false;
}

TDlgRtfEditor::~TDlgRtfEditor()
{
    // The view lets go of the document before the control that owns it goes;
    // a window being destroyed has no tool bar to bring in line with it.
    edtRegionText->disconnect(this);
    // The empty replacement is a child of the view and is deleted along with it.
    edtRegionText->setDocument(new QTextDocument(edtRegionText));
    // The global pointer is cleared only if it means this window; destroying another instance
    // leaves it as it is.
    if (DlgRtfEditor == this)
        DlgRtfEditor = nullptr;
}

// Needs ToolBarMain to exist. Each call appends its button, so the order of the calls is the order
// on the bar.
QToolButton *TDlgRtfEditor::toolButton(const char *name, const QString &hint, const QIcon &icon, bool checkable)
{
    auto *button = new QToolButton(ToolBarMain);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    ToolBarMain->addWidget(button);
    return button;
}

void TDlgRtfEditor::buildToolBar()
{
    ToolBarMain = new QToolBar(this);
    ToolBarMain->setObjectName(QStringLiteral("ToolBarMain"));
    ToolBarMain->setIconSize(QSize(20, 20));
    ToolButtonLoadFiles = toolButton("ToolButtonLoadFiles", u("添加DOC"), style()->standardIcon(QStyle::SP_DialogOpenButton), false);
    ToolButtonLoadFiles->setText(u("添加DOC"));
    ToolButtonLoadFiles->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button has two parts: a click on it starts the import of a Word file, while its arrow
    // opens the menu of imports that buildMenus attaches.
    ToolButtonLoadFiles->setPopupMode(QToolButton::MenuButtonPopup);
    ToolButtonSave = toolButton("ToolButtonSave", u("保存"), style()->standardIcon(QStyle::SP_DialogSaveButton), false);
    ToolBarMain->addSeparator();
    ToolButtonLeft = toolButton("ToolButtonLeft", u("左对齐"), alignmentIcon(0, false), true);
    ToolButtonCenter = toolButton("ToolButtonCenter", u("居中"), alignmentIcon(1, false), true);
    ToolButtonRight = toolButton("ToolButtonRight", u("右对齐"), alignmentIcon(2, false), true);
    ToolButtonLeft->setChecked(true);
    for (QToolButton *button : {ToolButtonLeft, ToolButtonCenter, ToolButtonRight})
        button->setAutoExclusive(true);
    ToolBarMain->addSeparator();
    ToolButtonBold = toolButton("ToolButtonBold", u("粗体"), letterIcon(QStringLiteral("B"), true, false, false), true);
    ToolButtonItalic = toolButton("ToolButtonItalic", u("斜体"), letterIcon(QStringLiteral("I"), false, true, false), true);
    ToolButtonUnderline =
        toolButton("ToolButtonUnderline", u("下划线"), letterIcon(QStringLiteral("U"), false, false, true), true);
    ToolBarMain->addSeparator();
    ToolButtonTop = toolButton("ToolButtonTop", u("顶端对齐"), alignmentIcon(0, true), true);
    ToolButtonVCenter = toolButton("ToolButtonVCenter", u("垂直居中"), alignmentIcon(1, true), true);
    ToolButtonBottom = toolButton("ToolButtonBottom", u("底端对齐"), alignmentIcon(2, true), true);
    for (QToolButton *button : {ToolButtonTop, ToolButtonVCenter, ToolButtonBottom})
        button->setAutoExclusive(true);
    ToolBarMain->addSeparator();
    ToolButtonTable = toolButton("ToolButtonTable", u("新建表格"), tableIcon(), false);
    ToolButtonTable->setText(u("新建表格"));
    ToolButtonTable->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolButtonTable->setPopupMode(QToolButton::MenuButtonPopup);

    connect(ToolButtonLoadFiles, &QToolButton::clicked, this, SlotEdge::Guarded(this, [this] {
        const QString file = askForFile(FileFilter("Comm.FileFilterWord", "Word文档(*.doc;*.docx)", "|*.doc;*.docx"));
        if (!file.isEmpty())
            ImportWord(file);
    }));
    connect(ToolButtonSave, &QToolButton::clicked, this, SlotEdge::Guarded(this, &TDlgRtfEditor::Save));
    for (QToolButton *button : {ToolButtonLeft, ToolButtonCenter, ToolButtonRight})
        connect(button, &QToolButton::clicked, this, SlotEdge::Guarded(this, &TDlgRtfEditor::applyAlignment));
    // A checkable button has already toggled when clicked arrives, so isChecked gives the new
    // state. The format holds just the one property that apply sets; merged into the text, it
    // leaves font, size and colour as they are.
    const auto styleToggle = [this](QToolButton *button, auto apply) {
        connect(button, &QToolButton::clicked, this, SlotEdge::Guarded(this, [this, button, apply] {
            QTextCharFormat format;
            apply(format, button->isChecked());
            applyTextFormat(format);
        }));
    };
    styleToggle(ToolButtonBold, [](QTextCharFormat &f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    styleToggle(ToolButtonItalic, [](QTextCharFormat &f, bool on) { f.setFontItalic(on); });
    styleToggle(ToolButtonUnderline, [](QTextCharFormat &f, bool on) { f.setFontUnderline(on); });
    connect(ToolButtonTop, &QToolButton::clicked, this, SlotEdge::Guarded(this, [this] { setVertAlignment(vaTop); }));
    connect(ToolButtonVCenter, &QToolButton::clicked, this,
            SlotEdge::Guarded(this, [this] { setVertAlignment(vaCenter); }));
    connect(ToolButtonBottom, &QToolButton::clicked, this,
            SlotEdge::Guarded(this, [this] { setVertAlignment(vaBottom); }));
    connect(ToolButtonTable, &QToolButton::clicked, this, SlotEdge::Guarded(this, &TDlgRtfEditor::CreateTable));
}

void TDlgRtfEditor::buildPanel()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    cmbFontName = new QComboBox(Panel1);
    cmbFontName->setObjectName(QStringLiteral("cmbFontName"));
    // Wide enough for a name with the family drawn for it.
    cmbFontName->setMinimumContentsLength(20);
    cmbFontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbFontSize = new QComboBox(Panel1);
    cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
    cmbFontColor = new TEasyColorComboBox(Panel1);
    cmbFontColor->setObjectName(QStringLiteral("cmbFontColor"));
    LabelWordSpace = new QLabel(u("字间距："), Panel1);
    LabelWordSpace->setObjectName(QStringLiteral("LabelWordSpace"));
    edtWordSpace = new TEasySpinEdit(Panel1);
    edtWordSpace->setObjectName(QStringLiteral("edtWordSpace"));
    edtWordSpace->setRange(0, 100);
    LabelLineSpace = new QLabel(u("行间距："), Panel1);
    LabelLineSpace->setObjectName(QStringLiteral("LabelLineSpace"));
    edtLineSpace = new TEasySpinEdit(Panel1);
    edtLineSpace->setObjectName(QStringLiteral("edtLineSpace"));
    edtLineSpace->setRange(0, 65535);
    auto *layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(cmbFontName);
    layout->addWidget(cmbFontSize);
    layout->addWidget(cmbFontColor);
    layout->addWidget(LabelWordSpace);
    layout->addWidget(edtWordSpace);
    layout->addWidget(LabelLineSpace);
    layout->addWidget(edtLineSpace);
    layout->addStretch(1);

    // The signal activated comes from a choice by the user, not from setCurrentIndex, so showing
    // the font at the caret does not apply it to the text again. The same holds for textActivated
    // of the size list.
    connect(cmbFontName, &QComboBox::activated, this, SlotEdge::Guarded(this, [this](int index) {
        QTextCharFormat format;
        format.setFontFamilies(QStringList{TFontControls::FontNameAt(cmbFontName, index)});
        applyTextFormat(format);
    }));
    connect(cmbFontSize, &QComboBox::textActivated, this, SlotEdge::Guarded(this, [this](const QString &size) {
        QTextCharFormat format;
        format.setFontPointSize(size.toInt());
        applyTextFormat(format);
    }));
    connect(cmbFontColor, &TEasyColorComboBox::colorEdited, this, SlotEdge::Guarded(this, [this](std::int32_t color) {
        QTextCharFormat format;
        format.setForeground(fromWindowsColor(color));
        applyTextFormat(format);
    }));
    connect(edtWordSpace, &TEasySpinEdit::valueEdited, this, SlotEdge::Guarded(this, &TDlgRtfEditor::applyWordSpace));
    connect(edtLineSpace, &TEasySpinEdit::valueEdited, this, SlotEdge::Guarded(this, &TDlgRtfEditor::applyLineSpace));
}

void TDlgRtfEditor::buildMenus()
{
    PopupMenuAddFile = new QMenu(this);
    PopupMenuAddFile->setObjectName(QStringLiteral("PopupMenuAddFile"));
    struct Import
    {
        // The address of the dialog's member that receives the new action, so that one loop can
        // fill all the named members.
        QAction **action;
        const char *name;
        const char *text;
        // Made when the dialog opens, in the language of that moment.
        std::function<QString()> filter;
        void (TDlgRtfEditor::*run)(const QString &);
    };
    const auto filterOf = [](const char *key, const char *defaultText, const char *pattern) {
        // The lambda copies the three pointers, not the texts. They must point to storage that
        // lasts as long as the menu, as string literals do.
        return [=] { return FileFilter(key, defaultText, pattern); };
    };
    const Import imports[] = {
        {&mnuAddTextFile, "mnuAddTextFile", "添加文本", filterOf("Comm.FileFilterText", "文本文件(*.txt)", "|*.txt"),
         &TDlgRtfEditor::ImportTextFile},
        {&mnuAddRtfFile, "mnuAddRtfFile", "添加RTF文件", filterOf("Comm.FileFilterRTF", "RTF文件(*.rtf)", "|*.rtf"),
         &TDlgRtfEditor::ImportRtfFile},
        {&mnuAddPicture, "mnuAddPicture", "添加图片", PictureFileFilter, &TDlgRtfEditor::ImportPicture},
        {&mnuAddDoc, "mnuAddDoc", "添加DOC", filterOf("Comm.FileFilterWord", "Word文档(*.doc;*.docx)", "|*.doc;*.docx"),
         &TDlgRtfEditor::ImportWord},
        {&mnuAddExcel, "mnuAddExcel", "添加EXCEL",
         filterOf("Comm.FileFilterExcel", "Excel文档(*.xls;*.xlsx)", "|*.xls;*.xlsx"), &TDlgRtfEditor::ImportExcel},
    };
    for (const Import &import : imports) {
        *import.action = PopupMenuAddFile->addAction(u(import.text));
        (*import.action)->setObjectName(QString::fromLatin1(import.name));
        // The entry is captured by value because the imports array is a local, long gone when the
        // user picks an action. An empty file name means that the user chose none, and nothing is
        // run.
        connect(*import.action, &QAction::triggered, this, SlotEdge::Guarded(this, [this, import] {
            const QString file = askForFile(import.filter());
            if (!file.isEmpty())
                (this->*import.run)(file);
        }));
    }
    ToolButtonLoadFiles->setMenu(PopupMenuAddFile);
    buildTableMenu();

    PopupMenuEditor = new QMenu(this);
    PopupMenuEditor->setObjectName(QStringLiteral("PopupMenuEditor"));
    mnuEditorCopy = PopupMenuEditor->addAction(u("复制"), edtRegionText, &QTextEdit::copy);
    mnuEditorPaste = PopupMenuEditor->addAction(u("粘贴"), edtRegionText, &QTextEdit::paste);
    mnuEditorSelectAll = PopupMenuEditor->addAction(u("全选"), this, &TDlgRtfEditor::selectAll);
}

void TDlgRtfEditor::buildTableMenu()
{
    PopupMenuTable = new QMenu(this);
    PopupMenuTable->setObjectName(QStringLiteral("PopupMenuTable"));
    mnuCreateTable = PopupMenuTable->addAction(u("新建表格"), this, &TDlgRtfEditor::CreateTable);
    // AddJobs gives back the submenu for the border colours, which buildBorderColorMenu fills. The
    // jobs chosen in the menu arrive at TableCommand without a colour index.
    mnuSetTableBorderColor = RtfEditorTableMenu::AddJobs(
        PopupMenuTable, SlotEdge::Guarded(this, [this](RtfTableJob job) { TableCommand(job); }));
    ToolButtonTable->setMenu(PopupMenuTable);
}
// Runs at construction, after a change of the colour type and after a change of language, so the
// old entries are cleared first. The position of a name is what TableCommand receives, and
// borderColorCommand looks it up in cmbFontColor. The names must therefore stand in the same order
// as the colours of that list.
void TDlgRtfEditor::buildBorderColorMenu()
{
    mnuSetTableBorderColor->clear();
    QStringList names;
    TLanguageHandler::Instance().GetColorNameList(m_colorType, names);
    for (int i = 0; i < names.size(); ++i) {
        QAction *action = mnuSetTableBorderColor->addAction(names[i]);
        connect(action, &QAction::triggered, this,
                SlotEdge::Guarded(this, [this, i] { TableCommand(TableJob::BorderColor, i); }));
    }
}

// --- the interface ----------------------------------------------------------

bool TDlgRtfEditor::EditDocument(TPictureRegionInfo &region, int itemIndex)
{
    // The region and its current item are set before LoadDocument, which takes the vertical
    // alignment from that item and not from the file. If the item is no rich text, the window is
    // not shown and the result is false.
    SetRegion(&region);
    region.SetCurrentIndex(itemIndex);
    const TRtfRegion *item = region.GetCurrentItem();
    if (!item || item->GetKind() != TRtfRegion::RichText)
        return false;
    SetNewDocument(false);
    LoadDocument(item->GetFullFileName());
    m_wrote = false;
    exec();
    // Tells whether saveDocument wrote a file during this showing. A change of the vertical
    // alignment alone is stored in the region's item but leaves this false.
    return m_wrote;
}

bool TDlgRtfEditor::EditNewDocument(TPictureRegionInfo &region)
{
    SetRegion(&region);
    SetNewDocument(true);
    m_wrote = false;
    exec();
    return m_wrote;
}

void TDlgRtfEditor::SetRegion(TPictureRegionInfo *region)
{
    m_region = region;
}

// For a new document this empties the editor and lifts the read-only state that a refused document
// may have left. With false it just records the kind, since LoadDocument then does the clearing
// and filling.
void TDlgRtfEditor::SetNewDocument(bool value)
{
    m_newDocument = value;
    if (!value)
        return;
    showRefused(false);
    clearDocument();
    setVertAlignment(vaTop);
}

// A document that could not be read, or is beyond its budget, is shown as
// nothing, and the window says why: it may then neither be edited nor saved
// over the file it could not show.
void TDlgRtfEditor::showRefused(bool refused)
{
    m_refused = refused;
    edtRegionText->setReadOnly(refused);
}

void TDlgRtfEditor::LoadDocument(const QString &fileName)
{
    const TRtfRegion *item = m_region ? m_region->GetCurrentItem() : nullptr;
    // The kind is checked before the cast below, because only a rich-text item carries RtfInfo.
    if (item && item->GetKind() == TRtfRegion::RichText)
        setVertAlignment(TVertAlignment(static_cast<const TRtfRtfRegion *>(item)->RtfInfo.VertAlignment()));
    // Holds for the whole method, so that clearing and filling the document do not mark it as
    // modified. The former value returns on every way out, also after an exception.
    const QScopedValueRollback<bool> loading(m_loading, true);
    clearDocument();
    showRefused(false);
    EditorBudget::JudgeAtNarrowestWidth(*edtRegionText);
    try {
        // The companion of the file is tried first; the RTF file itself is read only when
        // readCompanionOf returns false. An exception from either ends in the handler below.
        if (!RvfFile::readCompanionOf(fileName, m_engine->document()))
            m_engine->LoadFromFile(fileName);
    } catch (...) {
        // Shown empty, the document would be saved empty over the file.
        const QString reason = DescribeCurrentException();
        clearDocument();
        showRefused(true);
        warn(reason);
    }
    edtRegionText->moveCursor(QTextCursor::Start);
    if (m_engine->FlattenedDeepGroups())
        warn(RtfReader::flattenedGroupsText());
}

void TDlgRtfEditor::SetColorType(std::uint8_t value)
{
    if (value == m_colorType)
        return;
    m_colorType = value;
    // The colour list takes the new type before the menu is rebuilt, as the menu's positions are
    // looked up in that list.
    cmbFontColor->SetColorType(value);
    buildBorderColorMenu();
}

void TDlgRtfEditor::SetGrayed(TEasyColorGrayed value)
{
    if (value == m_grayed)
        return;
    m_grayed = value;
    cmbFontColor->SetGrayed(value);
}

void TDlgRtfEditor::Relocalize()
{
    TLanguageTranslator().TranslateForm(this);
    // The colour names are menu entries made from TLanguageHandler's list, so they are made anew
    // in the current language.
    buildBorderColorMenu();
}

// --- showing, closing, saving -------------------------------------------------

void TDlgRtfEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    syncToolBar();
    m_modified = false;
}

// QDialog sends both Escape and the window's close button here, so either of them saves.
void TDlgRtfEditor::reject()
{
    // Closing saves; a document that could not be saved keeps the window open.
    if (!Save())
        return;
    QDialog::reject();
}

// True means that the window may close, which includes the cases with nothing to save: no region,
// or a new document that is untouched or empty. False means that writing failed and the user was
// warned. An existing document is written only if it was modified and not refused, while its
// vertical alignment is stored each time.
bool TDlgRtfEditor::Save()
{
    if (!m_region)
        return true;
    try {
        if (m_newDocument) {
            if (!m_modified || m_engine->IsEmpty())
                return true;
            const QString fileName = TSystemConfigHandler::Instance().GetTempRtfFileName();
            saveDocument(fileName);
            // The item is added after the file was written: if writing throws, the region gets no
            // item that points to a missing file.
            m_region->AddItem(TRtfRegion::RichText, fileName, true, false);
        } else if (m_modified && !m_refused) {
            if (const TRtfRegion *item = m_region->GetCurrentItem())
                saveDocument(item->GetFullFileName());
        }
    } catch (...) {
        warn(DescribeCurrentException());
        return false;
    }
    // Reached only without a failure. After one, the mark stays set, so the next attempt to save
    // writes again.
    m_modified = false;
    TRtfRegion *item = m_region->GetCurrentItem();
    if (item && item->GetKind() == TRtfRegion::RichText)
        static_cast<TRtfRtfRegion *>(item)->RtfInfo.SetVertAlignment(m_vertAlignment);
    // The handler is called before m_newDocument is reset, so it still learns whether the document
    // was new. From then on a further save goes to the region's current item instead of adding
    // another.
    if (OnSaved && item)
        OnSaved(item->GetFullFileName(), m_newDocument);
    m_newDocument = false;
    return true;
}

void TDlgRtfEditor::saveDocument(const QString &fileName)
{
    RvfFile::writePair(m_engine->document(), fileName);
    QFile::remove(fileName + QStringLiteral(".tmp"));
    // Set after the writing, so an exception from writePair leaves it as it was.
    m_wrote = true;
}

void TDlgRtfEditor::warn(const QString &text)
{
    UiServices::instance().showMessage(this, UiServices::Icon::Warning, text, windowTitle());
}

// --- the tool bar -------------------------------------------------------------

// The text control announces its cursor and format from inside the
// document's edits, which still walk the document's cursors. Bringing the
// tool bar in line changes the typing format, and so the control's cursor
// (once copied here, the old one went when the copy did, under the walk):
// it waits until the edit is over.
void TDlgRtfEditor::queueToolBarSync()
{
    // Several signals before control returns to the event loop lead to one sync: if an edit
    // announces a cursor move, a new format and another move, the last two find the flag set and
    // return.
    if (m_toolBarSyncQueued)
        return;
    m_toolBarSyncQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the sync, so that a change announced during it can queue a further
            // one. As the window is the context object of the call, Qt drops a waiting call when
            // the window is destroyed.
            m_toolBarSyncQueued = false;
            syncToolBar();
        },
        Qt::QueuedConnection);
}

void TDlgRtfEditor::syncToolBar()
{
    // False here means that the controls are being set from the document: applyTextFormat,
    // applyAlignment and the two spacing methods then return at once. Without it, showing the
    // state at the caret could write that state back into the text.
    const QScopedValueRollback<bool> updating(m_updating, false);
    const QTextCharFormat format = edtRegionText->currentCharFormat();
    ToolButtonBold->setChecked(format.fontWeight() >= QFont::Bold);
    ToolButtonItalic->setChecked(format.fontItalic());
    ToolButtonUnderline->setChecked(format.fontUnderline());
    ToolButtonTop->setChecked(m_vertAlignment == vaTop);
    ToolButtonVCenter->setChecked(m_vertAlignment == vaCenter);
    ToolButtonBottom->setChecked(m_vertAlignment == vaBottom);
    const Qt::Alignment alignment = edtRegionText->alignment();
    ToolButtonRight->setChecked(alignment & Qt::AlignRight);
    ToolButtonCenter->setChecked(alignment & Qt::AlignHCenter);
    // Left stands for whatever is neither right nor centred, so justified text shows as left too.
    ToolButtonLeft->setChecked(!(alignment & (Qt::AlignRight | Qt::AlignHCenter)));
    const QStringList families = format.fontFamilies().toStringList();
    // Text without a family of its own is drawn in the document's default font, so that name is
    // shown; the size below is handled alike.
    const QString family = families.isEmpty() ? m_engine->document().defaultFont().family() : families.first();
    TFontControls::ShowFontName(cmbFontName, family);
    const qreal points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                        : m_engine->document().defaultFont().pointSizeF();
    // Fractions are cut off, so 10.5 points shows as 10. A size that is not in the list gives -1
    // and leaves the box without a choice.
    cmbFontSize->setCurrentIndex(cmbFontSize->findText(QString::number(int(points))));
    const QTextCursor cursor = edtRegionText->textCursor();
    // With a selection, the chosen colour is not applied, since merging it would recolour existing
    // text just because the user selected it. Without one it affects only what is typed next.
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        cmbFontColor->SetSelectedColor(toWindowsColor(format.foreground().color()));
    else if (!cursor.hasSelection())
        typeInChosenColor();
    // A bare caret has no length, so one character from it on is taken for reading the spacing: a
    // caret at 7 gives start 7 and length 1. This moves the control's selection, not the caret of
    // the view.
    m_engine->SetSelection(cursor.selectionStart(), std::max(1, cursor.selectionEnd() - cursor.selectionStart()));
    edtWordSpace->setValue(m_engine->GetWordSpace());
    edtLineSpace->setValue(m_engine->GetLineSpace());
}

// Nothing happens while the controls are being synced or when the budget refuses the change. The
// focus goes back to the text, so that the user can type on after a click in the tool bar or the
// panel.
void TDlgRtfEditor::applyTextFormat(const QTextCharFormat &format)
{
    if (!m_updating || !formatWithinBudget(format))
        return;
    edtRegionText->mergeCurrentCharFormat(format);
    edtRegionText->setFocus();
}

// Text without a colour of its own (the empty cells of a new table, text
// read without one) would be typed black, which no sign shows, while the
// colour list shows the chosen colour: what is typed there takes that one.
void TDlgRtfEditor::typeInChosenColor()
{
    const std::int32_t color = cmbFontColor->SelectedColor();
    if (color == TEasyColorComboBox::NoColor)
        return;
    QTextCharFormat format;
    format.setForeground(fromWindowsColor(color));
    edtRegionText->mergeCurrentCharFormat(format);
}

void TDlgRtfEditor::applyAlignment()
{
    if (!m_updating)
        return;
    edtRegionText->setAlignment(ToolButtonLeft->isChecked()     ? Qt::AlignLeft
                                : ToolButtonCenter->isChecked() ? Qt::AlignHCenter
                                                                : Qt::AlignRight);
}

// The text in the view does not move: the value is kept in m_vertAlignment, and Save passes it to
// the region's item. The buttons are set under the m_updating guard, as in syncToolBar.
void TDlgRtfEditor::setVertAlignment(TVertAlignment value)
{
    m_vertAlignment = value;
    const QScopedValueRollback<bool> updating(m_updating, false);
    ToolButtonTop->setChecked(value == vaTop);
    ToolButtonVCenter->setChecked(value == vaCenter);
    ToolButtonBottom->setChecked(value == vaBottom);
}

// Spacing goes through the rich-edit control, which keeps the units of the
// codec: character spacing in points, line spacing in pixels.
void TDlgRtfEditor::applyWordSpace(int value)
{
    if (!m_updating)
        return;
    const QTextCursor cursor = edtRegionText->textCursor();
    QTextCharFormat format;
    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    // The value is in points and a point has 20 twips, so 3 becomes 60 twips before the conversion
    // to pixels.
    format.setFontLetterSpacing(RtfFormat::twipsToPixels(value * 20));
    // Without a selection no existing text changes, so the spacing just joins the typing format
    // and needs no budget check.
    if (!cursor.hasSelection()) {
        edtRegionText->mergeCurrentCharFormat(format);
        return;
    }
    if (!formatWithinBudget(format))
        return;
    // The format built above served the trial; the change itself is made by the control, on the
    // same range.
    m_engine->SetSelection(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
    m_engine->SetWordSpace(value);
}

void TDlgRtfEditor::applyLineSpace(int value)
{
    if (!m_updating)
        return;
    const QTextCursor cursor = edtRegionText->textCursor();
    const int start = cursor.block().position();
    // The length of a block counts its paragraph separator, which is left out here: a block at 20
    // with length 11 ends at 30.
    const int end = edtRegionText->document()->findBlock(cursor.selectionEnd()).position() +
                    edtRegionText->document()->findBlock(cursor.selectionEnd()).length() - 1;
    QTextBlockFormat spaced;
    spaced.setLineHeight(value, QTextBlockFormat::FixedHeight);
    // A height of 0 goes to the control without a trial; any larger one is first tried as a fixed
    // line height, because taller lines make the document higher.
    if (value > 0 && !allowedByBudget([&](QTextCursor &blocks) { blocks.mergeBlockFormat(spaced); }))
        return;
    m_engine->SetSelection(std::min(start, cursor.selectionStart()), std::max(1, end - start));
    m_engine->SetLineSpace(value);
}

// --- editing ------------------------------------------------------------------

bool TDlgRtfEditor::formatWithinBudget(const QTextCharFormat &format)
{
    // A bare caret changes only the format of text still to be typed, so there is nothing to
    // judge.
    return !edtRegionText->textCursor().hasSelection()
           || allowedByBudget([&](QTextCursor &cursor) { cursor.mergeCharFormat(format); });
}

// An empty refusal means that the change fits; otherwise its text is shown as the warning. The
// change may run more than once, as applyWithinBudget calls it again on the real cursor after this
// check. It must therefore work only on the cursor it is given and have no lasting effect
// elsewhere.
bool TDlgRtfEditor::allowedByBudget(const std::function<void(QTextCursor &)> &change)
{
    const QString refusal = EditorBudget::RefusalOf(*edtRegionText, change);
    if (refusal.isEmpty())
        return true;
    warn(refusal);
    return false;
}

QTextCharFormat TDlgRtfEditor::defaultTextFormat() const
{
    const TLanguageHandler &language = TLanguageHandler::Instance();
    QTextCharFormat format;
    format.setFontFamilies(QStringList{language.GetDefaultFontName()});
    format.setFontPointSize(language.GetDefaultFontSize());
    format.setForeground(QColor(255, 0, 0));
    return format;
}

void TDlgRtfEditor::clearDocument()
{
    // The typing format is set anew after the clearing, so that the first text typed has the
    // default font and colour. Called from LoadDocument, the rollback returns to true, and the
    // outer guard stays in force.
    const QScopedValueRollback<bool> loading(m_loading, true);
    m_engine->Clear();
    edtRegionText->setCurrentCharFormat(defaultTextFormat());
}

void TDlgRtfEditor::documentChanged()
{
    if (m_loading)
        return;
    m_modified = true;
    // When the user has deleted everything, typing starts again in the default format instead of
    // that of the last deleted text. The guard is needed because setting the format can itself
    // announce a change and lead back here.
    if (m_engine->IsEmpty()) {
        const QScopedValueRollback<bool> loading(m_loading, true);
        edtRegionText->setCurrentCharFormat(defaultTextFormat());
    }
}

void TDlgRtfEditor::selectAll()
{
    if (!m_engine->IsEmpty())
        edtRegionText->selectAll();
}

// Sees the keys before the text view does, and returning true keeps them from it. Ctrl+A goes to
// the window's own selectAll, which leaves an empty document alone. Tab and Shift+Tab move between
// cells; outside a table moveToCell returns false and the key does its normal work. Shift+Tab is
// accepted in both forms, as Key_Backtab and as Key_Tab with Shift.
bool TDlgRtfEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtRegionText && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
            selectAll();
            return true;
        }
        const bool tab = key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier;
        const bool backTab = key->key() == Qt::Key_Backtab ||
                             (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ShiftModifier);
        if ((tab || backTab) && moveToCell(tab))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TDlgRtfEditor::moveToCell(bool forward)
{
    QTextCursor cursor = edtRegionText->textCursor();
    try {
        if (!RichTextTable::MoveToCell(cursor, forward))
            return false;
    } catch (...) {
        // A table at its cell limit takes no new row; the caret stays.
        warn(DescribeCurrentException());
        // True although the caret did not move: the key counts as handled, or it would go on to
        // the text view and type a tab into the cell.
        return true;
    }
    edtRegionText->setTextCursor(cursor);
    return true;
}

void TDlgRtfEditor::showEditorMenu(const QPoint &position)
{
    mnuEditorPaste->setEnabled(edtRegionText->canPaste());
    mnuEditorCopy->setEnabled(edtRegionText->textCursor().hasSelection());
    // For a scroll area the requested position is in the coordinates of its viewport, so it is
    // mapped from there and not from the view itself.
    PopupMenuEditor->popup(edtRegionText->viewport()->mapToGlobal(position));
}

// --- imports ------------------------------------------------------------------

QString TDlgRtfEditor::askForFile(const QString &filter)
{
    return UiServices::instance().getOpenFileName(this, QString(), TSystemConfigHandler::Instance().GetProjectFolder(),
                                                  filter);
}

// Runs the work of an import and turns its exceptions into one warning. The failure function words
// the message from the reason, so each kind of file can have its own text. By the time a warning
// opens, the work has been unwound and its locals, such as the wait cursor, are gone.
void TDlgRtfEditor::runImport(const std::function<void()> &work,
                              const std::function<QString(const QString &reason)> &failure)
{
    QString reason;
    try {
        work();
        return;
    } catch (const RichTextBudget::Exceeded &error) {
        warn(error.message()); // the file was read: the document would be too much
        return;
    } catch (...) {
        reason = DescribeCurrentException();
    }
    warn(failure(reason));
}

void TDlgRtfEditor::ImportTextFile(const QString &fileName)
{
    runImport(
        [&] {
            const ScopedOverrideCursor wait(Qt::WaitCursor);
            // The file is read into a control of its own, and just its plain text is taken over.
            // It goes in with the format at the caret, so no formatting of the file survives.
            TEasyOleRichEdit text;
            text.LoadFromFile(fileName);
            const QString plain = text.GetText();
            const QTextCharFormat format = edtRegionText->textCursor().charFormat();
            applyWithinBudget([&](QTextCursor &cursor) { cursor.insertText(plain, format); });
        },
        [](const QString &reason) { return reason; });
}

// The common end of the RTF, Word and Excel imports. The file is read into a separate control
// first, so one that cannot be read throws before the open document is touched. Its text,
// recoloured if need be, is turned into RTF again and replaces the selection in the view.
// Exceptions are left to runImport.
void TDlgRtfEditor::insertRtfFile(const QString &fileName)
{
    TEasyOleRichEdit imported;
    imported.LoadFromFile(fileName);
    if (cmbFontColor->ColorType() != FullColor) {
        QTextCursor all(&imported.document());
        all.select(QTextCursor::Document);
        QTextCharFormat color;
        color.setForeground(fromWindowsColor(cmbFontColor->SelectedColor()));
        all.mergeCharFormat(color);
    }
    // Taken after the recolouring, so that the RTF carries the new colour.
    const QString rtf = imported.GetRTF();
    QTextCursor caret = edtRegionText->textCursor();
    // The control has a selection of its own, so it is given that of the view before the
    // insertion. Afterwards the view's caret is put where the control's selection starts.
    m_engine->SetSelection(caret.selectionStart(), caret.selectionEnd() - caret.selectionStart());
    EditorBudget::JudgeAtNarrowestWidth(*edtRegionText);
    m_engine->InsertRtfParagraphs(rtf);
    caret.setPosition(m_engine->GetSelStart());
    edtRegionText->setTextCursor(caret);
    if (imported.FlattenedDeepGroups())
        warn(RtfReader::flattenedGroupsText());
}

void TDlgRtfEditor::ImportRtfFile(const QString &fileName)
{
    runImport(
        [&] {
            const ScopedOverrideCursor wait(Qt::WaitCursor);
            insertRtfFile(fileName);
        },
        [](const QString &) {
            return MessageText("Comm.OpenRtfFail", "读取RTF文件失败！");
        });
}

void TDlgRtfEditor::ImportPicture(const QString &fileName)
{
    // Decoded first: a file that is no picture, or too large, leaves the
    // document as it was.
    QImage picture;
    try {
        const ScopedOverrideCursor wait(Qt::WaitCursor);
        picture = PictureFrames::ReadStill(PictureSource::FromFile(fileName));
    } catch (...) {
        warn(DescribeCurrentException());
        return;
    }
    insertPicture(picture);
}

// A picture counts against the document's picture budget each time it is
// added, as it would when the document is read.
void TDlgRtfEditor::insertPicture(const QImage &picture)
{
    // Each insertion gets a new name, because the document keeps its pictures by name: a name used
    // twice would make the later picture replace the earlier one.
    const QString name = RtfEditorImports::NewPictureName();
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(picture.width());
    format.setHeight(picture.height());
    applyWithinBudget([&](QTextCursor &cursor) {
        // The picture is added to the document of the cursor handed in, so a run on any other
        // document also finds it. It comes before the image is inserted, whose format refers to it
        // only by name.
        cursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), picture);
        cursor.insertImage(format);
    });
}

// The data is read into a document of its own, and the open one is left alone if nothing usable is
// found. The pictures are taken in next, judged with those the open document has, and then the
// part replaces the selection. What was left out is reported last, and only if the insertion
// worked.
void TDlgRtfEditor::insertMimeData(const QMimeData &source)
{
    QTextDocument part;
    part.setDefaultFont(m_engine->document().defaultFont());
    if (!RtfEditorImports::ReadMimeData(source, edtRegionText->textCursor().charFormat(), part))
        return;
    const QString leftOut = RtfEditorImports::TakeInPictures(part, m_engine->document());
    const QTextCursor caret = edtRegionText->textCursor();
    m_engine->SetSelection(caret.selectionStart(), caret.selectionEnd() - caret.selectionStart());
    EditorBudget::JudgeAtNarrowestWidth(*edtRegionText);
    try {
        m_engine->InsertDocument(part);
    } catch (...) {
        warn(DescribeCurrentException());
        return;
    }
    QTextCursor after = edtRegionText->textCursor();
    after.setPosition(m_engine->Selection().position());
    edtRegionText->setTextCursor(after);
    if (!leftOut.isEmpty())
        warn(leftOut);
}

// Tries the change first and then makes it at the view's caret or selection; false means it was
// refused and the user warned. An exception from the change is passed to the caller. Without
// moveCaret the view keeps its own cursor, and the copy that the change worked with is dropped.
bool TDlgRtfEditor::applyWithinBudget(const std::function<void(QTextCursor &)> &change, bool moveCaret)
{
    if (!allowedByBudget(change))
        return false;
    QTextCursor cursor = edtRegionText->textCursor();
    change(cursor);
    if (moveCaret)
        edtRegionText->setTextCursor(cursor);
    return true;
}

void TDlgRtfEditor::ImportWord(const QString &fileName)
{
    // Only a missing LibreOffice is worth the advice to install it.
    if (!m_converter.IsAvailable()) {
        warn(MessageText("Comm.OpenWordFail", "无法读取Word文档，请确认是否安装了Word！"));
        return;
    }
    // Declared outside the work so that the folder lives until the import has ended: the converted
    // file is read from it. QTemporaryDir removes it on leaving the method, also after a failure
    // or a cancel.
    const QTemporaryDir folder = RtfEditorImports::ImportFolder();
    runImport(
        [&] {
            if (!folder.isValid())
                throw RtfEditorImports::CreateDirFailure();
            OfficeConversionProgress progress(this);
            const QString rtf = m_converter.Convert(fileName, QStringLiteral("rtf"), folder.path(), &progress);
            if (rtf.isEmpty())
                return; // cancelled
            const ScopedOverrideCursor wait(Qt::WaitCursor);
            insertRtfFile(rtf);
        },
        [](const QString &reason) {
            return MessageText("Comm.ReadWordFail", "无法读取Word文档！>> %s", {reason});
        });
}

// A file ending in .xlsx, in upper or lower case, is read directly; another, such as .xls, is
// first converted into the folder. The folder must therefore exist until the workbook has been
// read. No value means that the user cancelled, which the caller passes over in silence.
std::optional<SpreadsheetWorkbook> TDlgRtfEditor::readWorkbook(const QString &fileName, const QString &folder)
{
    QString xlsx = fileName;
    if (!fileName.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        OfficeConversionProgress progress(this);
        xlsx = m_converter.Convert(fileName, QStringLiteral("xlsx"), folder, &progress);
        if (xlsx.isEmpty())
            return std::nullopt; // cancelled
    }
    // Set only now, so that the wait cursor does not cover the progress window, where the user can
    // still cancel.
    const ScopedOverrideCursor wait(Qt::WaitCursor);
    return SpreadsheetWorkbook(xlsx);
}

// Takes the first rows of the sheet, as many as the caller worked out. The fixed file name cannot
// clash with that of another import, since ImportExcel makes a folder for each run.
void TDlgRtfEditor::insertSheet(const SpreadsheetWorkbook::Sheet &sheet, int rows, const QString &folder)
{
    // The sheet becomes an RTF file that goes the way of every RTF import.
    const QString rtfFile = QDir(folder).filePath(QStringLiteral("sheet.rtf"));
    RtfEditorImports::WriteSheetAsRtf(sheet, rows, defaultTextFormat(), fromWindowsColor(cmbFontColor->ColorAt(0)),
                                      rtfFile);
    insertRtfFile(rtfFile);
}
void TDlgRtfEditor::ImportExcel(const QString &fileName)
{
    const QTemporaryDir folder = RtfEditorImports::ImportFolder();
    runImport(
        [&] {
            if (!folder.isValid())
                throw RtfEditorImports::CreateDirFailure();
            const std::optional<SpreadsheetWorkbook> workbook = readWorkbook(fileName, folder.path());
            if (!workbook)
                return;
            if (workbook->IsEmpty()) {
                warn(MessageText("Comm.WorkbookEmpty", "Excel文档中没有可导入的内容。"));
                return;
            }
            TDlgImportExcel dialog(this);
            // Every sheet is added, in the order of the workbook and with the empty ones included,
            // so the selected position is valid in both lists. The row count to import is worked
            // out here with the same limits that the dialog names in its note.
            for (const SpreadsheetWorkbook::Sheet &sheet : workbook->Sheets())
                dialog.AddSheet({sheet.name, sheet.rowCount, sheet.columnCount,
                                 sheet.RowsWithin(TDlgImportExcel::Limits), sheet.IsEmpty()});
            if (ExecDialog(dialog) != QDialog::Accepted || dialog.SelectedSheet() < 0)
                return;
            const int rows = dialog.Sheets().at(dialog.SelectedSheet()).ImportRowCount;
            if (rows == 0)
                return; // nothing of it fits: the dialog said so and offered no OK
            // The wait cursor comes after the dialog has closed, so the user chooses with the
            // normal one.
            const ScopedOverrideCursor wait(Qt::WaitCursor);
            insertSheet(workbook->Sheets().at(dialog.SelectedSheet()), rows, folder.path());
        },
        [](const QString &reason) {
            return MessageText("Comm.OpenExcelFail", "无法读取Excel文档！>> %s", {reason});
        });
}

// --- tables -------------------------------------------------------------------

void TDlgRtfEditor::CreateTable()
{
    TDlgNewTable dialog(this, cmbFontColor->ColorType());
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    RichTextTable::Shape shape;
    shape.rows = dialog.edtRowCount->value();
    shape.columns = dialog.edtColCount->value();
    shape.borderWidth = dialog.edtBorderWidth->value();
    shape.borderColor = fromWindowsColor(dialog.cmbBorderColor->SelectedColor());
    // Without a fixed width the columns share the visible width: 700 pixels for 4 columns give 175
    // each. The column box starts at 1, so there is no division by zero, and the lower bound of 1
    // covers more columns than pixels.
    shape.cellWidth = dialog.chkSetCellWidth->isChecked() ? dialog.edtCellWidth->value()
                                                          : std::max(1, edtRegionText->viewport()->width() / shape.columns);
    try {
        // The caret goes into the new table's first cell, where typing
        // takes the chosen colour at once.
        if (applyWithinBudget([&](QTextCursor &cursor) { RichTextTable::Insert(cursor, shape); }))
            syncToolBar();
    } catch (...) {
        warn(DescribeCurrentException());
    }
}

void TDlgRtfEditor::TableCommand(TableJob job, int colorIndex)
{
    // Checked before any dialog opens, so the user is not asked for a number that no table could
    // take.
    if (!edtRegionText->textCursor().currentTable()) {
        UiServices::instance().showMessage(
            this, UiServices::Icon::Information,
            SectionText("TDlgRtfEditor", "Messages.InfoSelectOneTable", "请选择一个表格！"),
            windowTitle());
        return;
    }
    try {
        // An empty function means that a dialog was cancelled or no colour was given, and nothing
        // is changed. The caret is not moved, so the user's place or selection in the table stays
        // for the next command.
        if (const std::function<void(QTextCursor &)> command = tableCommand(job, colorIndex))
            applyWithinBudget(command, false);
    } catch (...) {
        warn(DescribeCurrentException());
    }
}

// The table job on a cursor in the table, once its dialog (if any) was
// answered; none when the user cancelled.
std::function<void(QTextCursor &)> TDlgRtfEditor::tableCommand(TableJob job, int colorIndex)
{
    switch (job) {
    case TableJob::SplitHorizontally: return splitCommand(false);
    case TableJob::SplitVertically: return splitCommand(true);
    case TableJob::BorderColor: return borderColorCommand(colorIndex);
    case TableJob::BorderWidth: return borderWidthCommand();
    // The remaining jobs need no answer from the user, so their change comes ready-made.
    default: return RtfEditorTableMenu::PlainChange(job);
    }
}
// Splits the caret's cells into the number of parts the user asks for.
std::function<void(QTextCursor &)> TDlgRtfEditor::splitCommand(bool vertically)
{
    const QString caption = vertically
        ? SectionText("TDlgRtfEditor", "Messages.TableSplitVerticallyCaption", "垂直拆分")
        : SectionText("TDlgRtfEditor", "Messages.TableSplitHorizontallyCaption", "水平拆分");
    const QString prompt = vertically
        ? SectionText("TDlgRtfEditor", "Messages.TableSplitVerticallyPrompt", "拆分列数：")
        : SectionText("TDlgRtfEditor", "Messages.TableSplitHorizontallyPrompt", "拆分行数：");
    int parts = 2;
    // The least number is 2, since one part would be no split; the result is empty if the user
    // cancels.
    if (!UiServices::instance().getInteger(this, caption, prompt, parts, 2, RichTextTable::MaxSplit))
        return {};
    // Both values are captured by copy, because the function runs after this method has returned,
    // and possibly twice: for the trial and for the real change.
    return [vertically, parts](QTextCursor &c) { RichTextTable::SplitCells(c, vertically, parts); };
}

std::function<void(QTextCursor &)> TDlgRtfEditor::borderColorCommand(int colorIndex)
{
    // The negative index is sorted out first, so that the colour list is never asked for it. An
    // index without a colour gives no command either.
    if (colorIndex < 0 || cmbFontColor->ColorAt(colorIndex) == TEasyColorComboBox::NoColor)
        return {};
    const QColor color = fromWindowsColor(cmbFontColor->ColorAt(colorIndex));
    return [color](QTextCursor &c) { RichTextTable::SetBorderColor(c, color); };
}

std::function<void(QTextCursor &)> TDlgRtfEditor::borderWidthCommand()
{
    TDlgTableBorderWidth dialog(this);
    // The dialog starts with the present width of the table at the caret, so accepting it
    // unchanged asks for the same width again.
    dialog.edtBorderWidth->setValue(RichTextTable::BorderWidth(edtRegionText->textCursor()));
    if (ExecDialog(dialog) != QDialog::Accepted)
        return {};
    // Read out here because the dialog is gone when the command runs.
    const int width = dialog.edtBorderWidth->value();
    return [width](QTextCursor &c) { RichTextTable::SetBorderWidth(c, width); };
}
