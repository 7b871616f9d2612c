/*
 * Edits a region's rich text in an embedded editor, with buttons and lists for font, colour, word
 * space and alignment. Binding loads the region's RTF into the editor. User edits change the
 * editor, and reportChange() then passes it to OnChange; alignment is also stored in the region
 * directly. In the other direction, showSelectionFormat() brings the format at the cursor back to
 * the controls. Filling the controls happens inside loading(), so it isn't reported as an edit.
 */
#include "uFrameOptionText.h"

#include "EasySpinEdit.h"
#include "FontControls.h"
#include "LanguageHandler.h"
#include "MessageText.h"
#include "RichEditBox.h"
#include "SlotEdge.h"
#include "uTextRegionInfo.h"

#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QSize ToolButtonSize(26, 25);
// The control's colour for text without one of its own.
constexpr std::int32_t Red = 255;

// A button image: four lines of text set to one side or centred.
QIcon alignmentIcon(Qt::Alignment alignment)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    const int widths[] = {14, 9, 14, 9};
    for (int line = 0; line < 4; ++line) {
        const int width = widths[line];
        // A line of width 9 covers pixels 1 to 9 when set left, 15 - 9 = 6 to 14 when set right,
        // and (16 - 9) / 2 = 3 to 11 when centred.
        const int left = alignment == Qt::AlignLeft ? 1 : alignment == Qt::AlignRight ? 15 - width : (16 - width) / 2;
        const int y = 2 + line * 4;
        painter.drawLine(left, y, left + width - 1, y);
    }
    return QIcon(pixmap);
}

QToolButton *alignmentButton(const char *name, const QString &hint, Qt::Alignment alignment, QWidget *parent)
{
    auto *button = Named(new QToolButton(parent), name);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFixedSize(ToolButtonSize);
    button->setToolTip(hint);
    button->setIcon(alignmentIcon(alignment));
    return button;
}

} // namespace

TFrameOptionText::TFrameOptionText(QWidget *parent) : TOptionFrame(parent)
{
    GroupBoxRegionText = Named(new QGroupBox(QStringLiteral("字幕编辑"), this), "GroupBoxRegionText");
    edtRegionText = Named(new TRichEditBox(GroupBoxRegionText), "edtRegionText");
    edtRegionText->setMinimumSize(360, 60);
    edtRegionText->Edit().SetVertAlignment(vaCenter);
    auto *group = new QVBoxLayout(GroupBoxRegionText);
    group->setContentsMargins(6, 20, 6, 6);
    // The tool bar comes first because it creates Font, whose name and size lists buildFontPanel()
    // places.
    group->addLayout(buildToolBar());
    group->addWidget(buildFontPanel());
    group->addWidget(edtRegionText, 1);
    buildPopupMenu();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(GroupBoxRegionText);
    // The typing font is set before the signals are connected, so this reports no change;
    // showSelectionFormat() then copies it to the controls.
    resetTypingFont();
    connectEdits();
    showSelectionFormat();
}

QLayout *TFrameOptionText::buildToolBar()
{
    QWidget *group = GroupBoxRegionText;
    ToolButtonLeft = alignmentButton("ToolButtonLeft", QStringLiteral("左对齐"), Qt::AlignLeft, group);
    ToolButtonLeft->setChecked(true);
    ToolButtonCenter = alignmentButton("ToolButtonCenter", QStringLiteral("居中"), Qt::AlignHCenter, group);
    ToolButtonRight = alignmentButton("ToolButtonRight", QStringLiteral("右对齐"), Qt::AlignRight, group);
    m_alignment = new QButtonGroup(this);
    // Checking one button unchecks the other two, which showAlignment() relies on.
    m_alignment->setExclusive(true);
    for (QToolButton *button : {ToolButtonLeft, ToolButtonCenter, ToolButtonRight})
        m_alignment->addButton(button);
    // The style buttons stand here, the font lists on the panel below.
    Font = new TFontControls(group);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(0);
    bar->addWidget(ToolButtonLeft);
    bar->addWidget(ToolButtonCenter);
    bar->addWidget(ToolButtonRight);
    bar->addSpacing(8);
    bar->addLayout(Font->makeStyleLayout());
    return bar;
}

QWidget *TFrameOptionText::buildFontPanel()
{
    PanelFonts = Named(new QWidget(GroupBoxRegionText), "PanelFonts");
    cmbFontColor = makeColorList("cmbFontColor", PanelFonts);
    edtWordSpace = Named(new TEasySpinEdit(PanelFonts), "edtWordSpace");
    edtWordSpace->setRange(0, 100);
    auto *layout = new QHBoxLayout(PanelFonts);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Font->cmbFontName, 1);
    layout->addWidget(Font->cmbFontSize);
    layout->addWidget(cmbFontColor);
    layout->addWidget(Named(new QLabel(QStringLiteral("字间距："), PanelFonts), "LabelWordSpace"));
    layout->addWidget(edtWordSpace);
    return PanelFonts;
}

void TFrameOptionText::buildPopupMenu()
{
    PopupMenuEditor = Named(new QMenu(this), "PopupMenuEditor");
    mnuEditorCopy = Named(PopupMenuEditor->addAction(QStringLiteral("复制")), "mnuEditorCopy");
    mnuEditorCopy->setShortcut(QKeySequence::Copy);
    mnuEditorPaste = Named(PopupMenuEditor->addAction(QStringLiteral("粘贴")), "mnuEditorPaste");
    mnuEditorPaste->setShortcut(QKeySequence::Paste);
    mnuEditorSelectAll = Named(PopupMenuEditor->addAction(QStringLiteral("全选")), "mnuEditorSelectAll");
    mnuEditorSelectAll->setShortcut(QKeySequence::SelectAll);
    connect(mnuEditorCopy, &QAction::triggered, edtRegionText, &QTextEdit::copy);
    connect(mnuEditorPaste, &QAction::triggered, edtRegionText, &QTextEdit::paste);
    connect(mnuEditorSelectAll, &QAction::triggered, edtRegionText, &QTextEdit::selectAll);
    // This policy replaces the editor's built-in menu with a signal that opens PopupMenuEditor.
    edtRegionText->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edtRegionText, &QWidget::customContextMenuRequested, this,
            SlotEdge::Guarded(this, &TFrameOptionText::showPopupMenu));
}

void TFrameOptionText::showPopupMenu(const QPoint &position)
{
    // Copying needs a selection, which is looked up each time the menu opens.
    mnuEditorCopy->setEnabled(edtRegionText->textCursor().hasSelection());
    // For a scroll area such as QTextEdit the position is relative to the viewport, not to the
    // widget's frame.
    PopupMenuEditor->popup(edtRegionText->viewport()->mapToGlobal(position));
}

void TFrameOptionText::connectEdits()
{
    Font->OnEdit = [this](const TFontEdit &edit) { editText([&] { edtRegionText->ApplyFontEdit(edit); }); };
    connect(cmbFontColor, &TEasyColorComboBox::colorEdited, this,
            SlotEdge::Guarded(this, [this](std::int32_t color) {
                editText([&] { edtRegionText->ApplyColor(color); });
            }));
    connect(edtWordSpace, &TEasySpinEdit::valueEdited, this,
            SlotEdge::Guarded(this, [this](int points) { editText([&] { edtRegionText->SetWordSpace(points); }); }));
    connect(ToolButtonLeft, &QToolButton::clicked, this,
            SlotEdge::Guarded(this, [this] { alignText(Qt::AlignLeft, taLeftJustify); }));
    connect(ToolButtonCenter, &QToolButton::clicked, this,
            SlotEdge::Guarded(this, [this] { alignText(Qt::AlignHCenter, taCenter); }));
    connect(ToolButtonRight, &QToolButton::clicked, this,
            SlotEdge::Guarded(this, [this] { alignText(Qt::AlignRight, taRightJustify); }));
    // This covers typing and pasting. Edits made by the controls are silenced in editText(), which
    // reports them itself, so they aren't reported twice.
    connect(edtRegionText, &QTextEdit::textChanged, this, SlotEdge::Guarded(this, [this] {
        if (ChangeHandlingOn())
            reportChange();
    }));
    connect(edtRegionText, &TRichEditBox::lineBreakRefused, this, SlotEdge::Guarded(this, [this] {
        if (OnLineBreakRefused)
            OnLineBreakRefused();
    }));
    // Both signals are needed: a selection can grow without the current character format changing,
    // and the format can change with no selection.
    connect(edtRegionText, &QTextEdit::currentCharFormatChanged, this,
            SlotEdge::Guarded(this, [this] { showSelectionFormat(); }));
    connect(edtRegionText, &QTextEdit::selectionChanged, this,
            SlotEdge::Guarded(this, [this] { showSelectionFormat(); }));
}

void TFrameOptionText::editText(const std::function<void()> &edit)
{
    // While the controls are being filled the edit isn't carried out at all, not merely left
    // unreported.
    if (!ChangeHandlingOn())
        return;
    {
        // The blocker keeps the editor's own signals from reporting the steps of an edit one by
        // one. Its scope ends before reportChange(), so OnChange is called once, with signals on
        // again.
        const QSignalBlocker quiet(edtRegionText);
        edit();
    }
    reportChange();
}

void TFrameOptionText::alignText(Qt::Alignment alignment, std::uint8_t stored)
{
    editText([&] {
        edtRegionText->setAlignment(alignment);
        // The stored code goes into the region inside the edit, so it is already there when
        // OnChange runs. Without a region only the editor is aligned.
        if (m_region)
            m_region->RtfInfo.SetAlignment(stored);
    });
}

void TFrameOptionText::reportChange()
{
    // After a refused text the editor is empty, and reporting it would offer that emptiness in
    // place of the region's text.
    if (OnChange && !m_textRefused)
        OnChange(*edtRegionText);
}

void TFrameOptionText::resetTypingFont()
{
    const TLanguageHandler &language = TLanguageHandler::Instance();
    edtRegionText->SetTypingFont(language.GetDefaultFontName(), language.GetDefaultFontSize(), Red);
}

void TFrameOptionText::SetRegionInfo(TTextRegionInfo *region)
{
    m_region = region;
    showBound();
}

void TFrameOptionText::showBound()
{
    // A null region leaves the editor and the controls as they are.
    if (!m_region)
        return;
    loading([this] {
        showText();
        showAlignment(m_region->RtfInfo.Alignment());
    });
    // Loading a text doesn't have to send a format signal, so the controls are brought up to date
    // explicitly.
    showSelectionFormat();
}

void TFrameOptionText::showText()
{
    try {
        edtRegionText->SetRTF(m_region->Rtf());
        // Reached only when SetRTF() hasn't thrown, so a good text ends an earlier refusal and the
        // next line removes its message.
        m_textRefused = false;
        edtRegionText->setPlaceholderText(QString());
    } catch (...) {
        // A text beyond what can be laid out (RichTextBudget) stays the
        // region's as it is: the editor, which shows none of it, says why
        // and may not write over it.
        m_textRefused = true;
        edtRegionText->SetRTF(QString());
        // The call takes no exception as an argument and describes the one being handled, so it
        // must stay inside the catch block.
        edtRegionText->setPlaceholderText(DescribeCurrentException());
    }
    // Runs after success and refusal alike, so the editor accepts typing again once a readable
    // text is bound.
    edtRegionText->setReadOnly(m_textRefused);
    // An empty document has no text to take a format from, so typing starts in the default font
    // and red.
    if (edtRegionText->document()->isEmpty())
        resetTypingFont();
}

void TFrameOptionText::showAlignment(std::uint8_t stored)
{
    switch (stored) {
    case taLeftJustify:
        ToolButtonLeft->setChecked(true);
        break;
    case taCenter:
        ToolButtonCenter->setChecked(true);
        break;
    case taRightJustify:
        ToolButtonRight->setChecked(true);
        break;
    // An unknown code leaves the checked button as it was.
    default:
        break;
    }
}

void TFrameOptionText::showSelectionFormat()
{
    // The controls now show what the text already has; loading() keeps that from being applied to
    // the text again.
    loading([this] {
        const QTextCharFormat format = edtRegionText->currentCharFormat();
        // Any weight above Normal counts as bold, Medium included.
        Font->ShowStyles(format.fontWeight() > QFont::Normal, format.fontItalic(), format.fontUnderline());
        Font->ShowName(edtRegionText->SelectionFontName());
        const double size = edtRegionText->SelectionFontSize();
        // Only whole sizes are shown: 12.0 gives "12", while 10.5 differs from int(10.5) = 10 and
        // leaves the size blank.
        Font->ShowSize(size == int(size) ? QString::number(int(size)) : QString());
        cmbFontColor->SetSelectedColor(edtRegionText->SelectionColor());
        edtWordSpace->setValue(edtRegionText->WordSpace());
    });
}
