#pragma once

#include "OptionFrame.h"

class QGroupBox;
class QRadioButton;
class TEasySpinFloatEdit;
class TTempretureRegionInfo;
class TValueTextControls;

// The option frame of a temperature region: the unit, the correction added
// to the measured value, the fixed text, the colours and the font.
class TFrameOptionTempreture : public TOptionFrame
{
    Q_OBJECT

public:
    explicit TFrameOptionTempreture(QWidget *parent = nullptr);

    TTempretureRegionInfo *Region() const { return m_region; }
    // Binds the region (not owned); null forgets the one bound.
    void Bind(TTempretureRegionInfo *region);

    TValueTextControls *Shared;
    QGroupBox *GroupBoxRegionInfo;
    QRadioButton *optCelsius;
    QRadioButton *optFahrenheit;
    TEasySpinFloatEdit *edtDelt;

protected:
    void showBound() override;

private:
    QGroupBox *buildTempretureGroup();
    void connectEdits();
    TTempretureRegionInfo *editable() const;

    TTempretureRegionInfo *m_region = nullptr;
};
