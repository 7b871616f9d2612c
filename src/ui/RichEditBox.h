#pragma once

#include "EasyOleRichEdit.h"
#include "uModelViews.h"

#include <QTextEdit>

#include <cstdint>
#include <functional>

struct TFontEdit;

// The visible rich-text editor of the text frame: a text box over the
// system's rich-edit control, whose document it shows and edits, so that its
// content is exchanged as the control's RTF.
//
// The text stays one paragraph: Enter is swallowed, and lineBreakRefused()
// lets the window say why nothing happened. Pasting (and dropping)
// inserts the plain text of the clipboard at the caret, without the line ends
// it ends with, in the format of the text around it.
//
// The box lays its text out on the window's thread at its own width: a text
// set, pasted or formatted is judged at its narrowest width first
// (EditorBudget), and one beyond its budget is refused (SetRTF raises
// RichTextBudget::Exceeded; a paste or a format says why and does nothing).
class TRichEditBox : public QTextEdit, public IRichTextEditor
{
    Q_OBJECT

public:
    explicit TRichEditBox(QWidget *parent = nullptr);
    ~TRichEditBox() override;

    // The control, with the box's selection.
    TEasyOleRichEdit &Edit();

    QString GetRTF() const override;
    QString GetPlainText() const override;
    // Replaces the content; an empty text empties the box. The caret goes to
    // the start.
    void SetRTF(const QString &rtf);

    // The font of what is typed next when nothing is selected.
    void SetTypingFont(const QString &name, int pointSize, std::int32_t color);
    // One font attribute of the selection (or of what is typed next).
    void ApplyFontEdit(const TFontEdit &edit);
    void ApplyColor(std::int32_t color);

    // Character spacing of the selection in points; nothing without a selection.
    int WordSpace();
    void SetWordSpace(int points);

    // The selection's font as the frame's lists show it: family (the
    // document's default when the text has none), size in points, colour.
    QString SelectionFontName() const;
    double SelectionFontSize() const;
    std::int32_t SelectionColor() const;

signals:
    // Return or Enter was pressed: the text keeps its one line.
    void lineBreakRefused();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void syncSelection();
    // Whether `change` at the caret keeps the text within its budget; says
    // why not when it does not.
    bool withinBudget(const std::function<void(QTextCursor &)> &change);
    bool formatWithinBudget(const QTextCharFormat &format);

    TEasyOleRichEdit m_edit;
};
