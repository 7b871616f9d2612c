#pragma once

#include "OptionFrame.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QToolButton;
class TEasySpinEdit;
class TFontControls;
class TTimeDifferenceControls;
class TWatchRegionInfo;
struct TTextOffset;
struct TWatchPen;

// The option frame of a watch-dial region: the dial style, the width and
// colour of the ticks and hands, the time difference, and a fixed text on the
// dial with its font and its place, moved step by step.
class TFrameOptionWatch : public TOptionFrame
{
    Q_OBJECT

public:
    // The ticks and hands, in the order of the frame's rows.
    enum Pen { HourTick, Tick369, MinuteTick, HourLine, MinuteLine, SecondLine, PenCount };

    explicit TFrameOptionWatch(QWidget *parent = nullptr);

    TWatchRegionInfo *Region() const { return m_region; }
    // Binds the region (not owned); null forgets the one bound.
    void SetRegion(TWatchRegionInfo *region);

    TTimeDifferenceControls *TimeDifference;
    QGroupBox *GroupBoxText;
    QCheckBox *chkEnabledText;
    QLineEdit *edtText;
    TFontControls *Font;
    TEasyColorComboBox *cmbFontColor;
    QToolButton *btnTextLeft;
    QToolButton *btnTextUp;
    QToolButton *btnTextRight;
    QToolButton *btnTextDown;
    QToolButton *btnTextCenter;

    QGroupBox *GroupBoxRegionInfo;
    QComboBox *cmbStyle;
    // Each pen's width (edtHourTickWidth …) and colour (cmbHourTickColor …).
    std::array<TEasySpinEdit *, PenCount> PenWidths{};
    std::array<TEasyColorComboBox *, PenCount> PenColors{};

protected:
    void showBound() override;

private:
    QWidget *buildLeftColumn();
    QGroupBox *buildDialGroup();
    QToolButton *makeMoveButton(const char *name, const QString &caption, const QString &hint);
    void connectEdits();
    void connectPen(Pen pen);
    void moveText(std::int32_t TTextOffset::*count);
    void enableText();
    TWatchRegionInfo *editable() const;

    TWatchRegionInfo *m_region = nullptr;
};
