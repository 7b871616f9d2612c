#pragma once

#include "OptionFrame.h"

#include <functional>

class IRichTextEditor;
class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QMenu;
class QToolButton;
class TEasySpinEdit;
class TFontControls;
class TRichEditBox;
class TTextRegionInfo;

// The option frame of a text region: a rich-text editor with alignment and
// font-style buttons and lists for font name, size and colour. The frame
// edits its editor only; after every edit it hands the editor to OnChange,
// and the main window lets the selected region take the editor's text. The
// alignment buttons also write the region's alignment.
class TFrameOptionText : public TOptionFrame
{
    Q_OBJECT

public:
    explicit TFrameOptionText(QWidget *parent = nullptr);

    TTextRegionInfo *RegionInfo() const { return m_region; }
    // Binds the region (not owned): the editor takes its text; null forgets it.
    void SetRegionInfo(TTextRegionInfo *region);

    // Called with the editor after each edit the user makes.
    std::function<void(const IRichTextEditor &editor)> OnChange;
    // Called when Return is pressed in the editor, which keeps one line.
    std::function<void()> OnLineBreakRefused;

    QGroupBox *GroupBoxRegionText;
    QToolButton *ToolButtonLeft;
    QToolButton *ToolButtonCenter;
    QToolButton *ToolButtonRight;
    TFontControls *Font;
    QWidget *PanelFonts;
    TEasyColorComboBox *cmbFontColor;
    TEasySpinEdit *edtWordSpace;
    TRichEditBox *edtRegionText;
    QMenu *PopupMenuEditor;
    QAction *mnuEditorCopy;
    QAction *mnuEditorPaste;
    QAction *mnuEditorSelectAll;

protected:
    void showBound() override;

private:
    QLayout *buildToolBar();
    QWidget *buildFontPanel();
    void buildPopupMenu();
    void connectEdits();
    // Runs one edit of the editor with its own signals quiet, then reports it.
    void editText(const std::function<void()> &edit);
    void alignText(Qt::Alignment alignment, std::uint8_t stored);
    void reportChange();
    // The buttons and lists show the selection's format.
    void showSelectionFormat();
    void showText();
    void showAlignment(std::uint8_t stored);
    void showPopupMenu(const QPoint &position);
    void resetTypingFont();

    TTextRegionInfo *m_region = nullptr;
    // The region's text could not be shown: the editor is read-only and
    // reports no change.
    bool m_textRefused = false;
    QButtonGroup *m_alignment = nullptr;
};
