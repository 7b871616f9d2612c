/*
 * Puts a text box over the document owned by m_edit, so typing in the box and reading RTF from the
 * control work on the same text. The box holds the caret and selection, and Edit() copies them to
 * the control before handing it out. Pastes, letter spacing and font edits of a selection are
 * tried against the budget first and applied only when nothing is refused; colours and the typing
 * font skip that trial. The document's default font stays the control's, whatever font the box
 * takes.
 */
#include "RichEditBox.h"

#include "EditorBudget.h"
#include "FontControls.h"
#include "RtfFormat.h"
#include "UiServices.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPalette>
#include <QTextCursor>

namespace {

// The control's colour for text without one of its own.
constexpr std::int32_t DefaultTextColor = 255;
constexpr int TwipsPerPoint = 20;
constexpr int MinimumWidth = 160;

QColor toQColor(std::int32_t color)
{
    const TLedColor led = TLedColor::Create(color);
    return QColor(led.GetRed(), led.GetGreen(), led.GetBlue());
}

// Strips line ends at the end in any mix: "ab\r\n\r\n" loses four characters and becomes "ab".
QString withoutTrailingLineEnds(QString text)
{
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

} // namespace

TRichEditBox::TRichEditBox(QWidget *parent) : QTextEdit(parent)
{
    // Never narrower than the width its text is judged at (EditorBudget).
    setMinimumWidth(MinimumWidth);
    // Read before the box takes the document and put back after, so that the box's own font cannot
    // replace it.
    const QFont controlFont = m_edit.document().defaultFont();
    setDocument(&m_edit.document());
    m_edit.document().setDefaultFont(controlFont);
    setAcceptRichText(false);
    // A bar that is always there keeps the wrapping width the same however long the text grows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QTextEdit::WidgetWidth);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::white);
    setPalette(colors);
}

TRichEditBox::~TRichEditBox()
{
    // The document belongs to the control, which goes before the box. Taking
    // an empty one signals a change that nobody is to see any more.
    blockSignals(true);
    setDocument(nullptr);
}

TEasyOleRichEdit &TRichEditBox::Edit()
{
    // The control hears of the selection only here, so call Edit() again after the selection has
    // moved.
    syncSelection();
    return m_edit;
}

void TRichEditBox::syncSelection()
{
    // Start and end are ordered whichever way the user dragged: anchor 5 and caret 2 give start 2,
    // length 3.
    const QTextCursor cursor = textCursor();
    m_edit.SetSelection(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
}

QString TRichEditBox::GetRTF() const
{
    return m_edit.GetRTF();
}

QString TRichEditBox::GetPlainText() const
{
    return m_edit.GetText();
}

void TRichEditBox::SetRTF(const QString &rtf)
{
    EditorBudget::JudgeAtNarrowestWidth(*this);
    m_edit.SetRTF(rtf);
    // A new cursor stands at position 0 with nothing selected, which also drops the old selection.
    QTextCursor cursor(document());
    setTextCursor(cursor);
}

void TRichEditBox::SetTypingFont(const QString &name, int pointSize, std::int32_t color)
{
    // Replaces the whole format rather than merging, so bold or italic does not carry over to what
    // is typed next.
    QTextCharFormat format;
    format.setFontFamilies({name});
    format.setFontPointSize(pointSize);
    format.setForeground(toQColor(color));
    if (document()->isEmpty())
        QTextCursor(document()).setBlockCharFormat(format);
    setCurrentCharFormat(format);
}

bool TRichEditBox::withinBudget(const std::function<void(QTextCursor &)> &change)
{
    // An empty refusal means the change fits. This only asks and reports; the caller makes the
    // change itself after true.
    const QString refusal = EditorBudget::RefusalOf(*this, change);
    if (refusal.isEmpty())
        return true;
    UiServices::instance().showMessage(this, UiServices::Icon::Warning, refusal, window()->windowTitle());
    return false;
}

bool TRichEditBox::formatWithinBudget(const QTextCharFormat &format)
{
    // Without a selection only the format of later typing changes, so there is nothing to try.
    return !textCursor().hasSelection()
           || withinBudget([&](QTextCursor &cursor) { cursor.mergeCharFormat(format); });
}

void TRichEditBox::ApplyFontEdit(const TFontEdit &edit)
{
    // Holds just the one attribute edited, so merging it leaves the selection's other attributes
    // as they are.
    QTextCharFormat format;
    switch (edit.attribute) {
    case TFontEdit::Name:
        format.setFontFamilies({edit.name});
        break;
    case TFontEdit::Size:
        format.setFontPointSize(edit.size);
        break;
    case TFontEdit::Bold:
        format.setFontWeight(edit.on ? QFont::Bold : QFont::Normal);
        break;
    case TFontEdit::Italic:
        format.setFontItalic(edit.on);
        break;
    case TFontEdit::Underline:
        format.setFontUnderline(edit.on);
        break;
    }
    if (formatWithinBudget(format))
        mergeCurrentCharFormat(format);
}

void TRichEditBox::ApplyColor(std::int32_t color)
{
    // Needs no budget trial, since a colour does not change how wide the text runs.
    QTextCharFormat format;
    format.setForeground(toQColor(color));
    mergeCurrentCharFormat(format);
}

int TRichEditBox::WordSpace()
{
    return Edit().GetWordSpace();
}

void TRichEditBox::SetWordSpace(int points)
{
    // This format serves the trial alone; the control sets the real spacing. For 3 points the
    // trial converts 60 twips to pixels.
    QTextCharFormat format;
    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    format.setFontLetterSpacing(RtfFormat::twipsToPixels(points * TwipsPerPoint));
    if (formatWithinBudget(format))
        Edit().SetWordSpace(points);
}

QString TRichEditBox::SelectionFontName() const
{
    const QStringList families = currentCharFormat().fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return document()->defaultFont().family();
}

double TRichEditBox::SelectionFontSize() const
{
    const QTextCharFormat format = currentCharFormat();
    // A size that is missing or not positive falls back to the document's default font.
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        return format.fontPointSize();
    return document()->defaultFont().pointSizeF();
}

std::int32_t TRichEditBox::SelectionColor() const
{
    const QTextCharFormat format = currentCharFormat();
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return DefaultTextColor;
    const QColor color = format.foreground().color();
    return TLedColor::FromRgb(std::uint8_t(color.red()), std::uint8_t(color.green()), std::uint8_t(color.blue()))
        .Color;
}

void TRichEditBox::keyPressEvent(QKeyEvent *event)
{
    // Modifiers are not looked at, so Shift+Enter is refused too.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit lineBreakRefused();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

// The text box gives its document the box's font when that changes; the
// document's default font is the control's, which its RTF is written with.
void TRichEditBox::changeEvent(QEvent *event)
{
    const QFont controlFont = document()->defaultFont();
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        document()->setDefaultFont(controlFont);
}

bool TRichEditBox::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void TRichEditBox::insertFromMimeData(const QMimeData *source)
{
    const QString text = withoutTrailingLineEnds(source->text());
    // Taken once, so the trial and the real insertion use the same format.
    const QTextCharFormat format = textCursor().charFormat();
    const auto insert = [&](QTextCursor &cursor) { cursor.insertText(text, format); };
    // Text made of line ends alone is empty by now and returns before the trial, without a
    // message.
    if (text.isEmpty() || !withinBudget(insert))
        return;
    // textCursor() gives a copy, so the box's caret moves past the pasted text only once the
    // cursor is set back.
    QTextCursor cursor = textCursor();
    insert(cursor);
    setTextCursor(cursor);
}
