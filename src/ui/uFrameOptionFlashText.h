#pragma once

#include "OptionFrame.h"

#include <functional>

class QGroupBox;
class QLineEdit;
class TFlashTextRegionInfo;
class TFontControls;

// The option frame of a flash-text region: one line of at most 25 characters
// in one font, which the card animates with the effect chosen in the property
// panel's style list.
class TFrameOptionFlashText : public TOptionFrame
{
    Q_OBJECT

public:
    static constexpr int MaxTextLength = 25;

    explicit TFrameOptionFlashText(QWidget *parent = nullptr);

    TFlashTextRegionInfo *Region() const { return m_region; }
    // Binds the region (not owned); null forgets the one bound and leaves
    // the controls as they are.
    void SetRegion(TFlashTextRegionInfo *region);

    QGroupBox *GroupBoxFlashText;
    TFontControls *Font;
    TEasyColorComboBox *cmbFontColor;
    QLineEdit *edtFlashText;

protected:
    void showBound() override;

private:
    void connectEdits();
    TFlashTextRegionInfo *editable() const;

    TFlashTextRegionInfo *m_region = nullptr;
};
