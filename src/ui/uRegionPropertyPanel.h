#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;
class TFlashBorderComboBox;

// The controls of the main window's bottom panel: the property panel of a
// program or region and the sign-information panel of a display. They belong
// to the main window (its language section); the window fills them and
// handles their changes. Each editing control carries its tag (property
// "tag"), by which the window's one change handler knows what to write.
class TRegionPropertyPanel : public QWidget
{
public:
    enum Tag {
        tagName = 1,
        tagX,
        tagY,
        tagWidth,
        tagHeight,
        tagDisplayMode,
        tagDisplayStyle,
        tagClearMode,
        tagSpeed,
        tagDisplayDelay,
        tagFlashBorderEnabled,
        tagFlashBorderOneColorOption,
        tagFlashBorderOneColor,
        tagFlashBorderFlashColorOption,
        tagFlashBorderFlashColor,
        tagFlashBorderSpeed,
        tagFlashBorderDirection,
    };

    explicit TRegionPropertyPanel(QWidget *parent);

    static int tagOf(const QObject *control);
    // The height that shows every group of any node whole: the frames that
    // have the display group under them, and those that stand alone.
    int HeightForFrames(const QList<QWidget *> &framesWithDisplay, const QList<QWidget *> &framesAlone) const;
    // The controls the window fills from the model.
    QList<QObject *> editingControls() const;

    QGroupBox *GroupBoxBaseInfo;
    QLineEdit *edtRegionName;
    QSpinBox *edtRegionX;
    QSpinBox *edtRegionY;
    QSpinBox *edtRegionWidth;
    QSpinBox *edtRegionHeight;

    // Holds the option frames of the region kinds and of programs.
    QWidget *PanelRegionInfo;

    QGroupBox *GroupBoxDisplayInfo;
    QLabel *lblDisplayMode;
    QComboBox *cmbDisplayMode;
    QLabel *lblDisplayStyle;
    QComboBox *cmbDisplayStyle;
    QLabel *lblClearMode;
    QComboBox *cmbClearMode;
    QComboBox *cmbSpeed;
    QSpinBox *edtDisplayDelay;

    QGroupBox *GroupBoxFlashBorder;
    QCheckBox *chkFlashBorderEnabled;
    QRadioButton *optFlashBorderOneColor;
    TFlashBorderComboBox *cmbFlashBorderOneColor;
    QRadioButton *optFlashBorderFlashColor;
    TFlashBorderComboBox *cmbFlashBorderFlashColor;
    QComboBox *cmbFlashBorderSpeed;
    QComboBox *cmbFlashBorderDirection;

    // Holds the dynamic-background frame of a program.
    QWidget *PanelDynamicBackground;

private:
    QGroupBox *buildBaseGroup();
    QVBoxLayout *m_leftColumn;
    QGroupBox *buildDisplayGroup();
    QGroupBox *buildBorderGroup();
};

// The sign information of the selected display.
class TMonitorParamsPanel : public QWidget
{
public:
    explicit TMonitorParamsPanel(QWidget *parent);

    QLabel *txtCardModel;
    QLabel *txtMonitorWidth;
    QLabel *txtMonitorHeight;
    QLabel *txtMonitorColorMode;
    QLabel *txtMonitorConnectMode;
    // "Port:" for a serial port, "Address:" for a network or GPRS address.
    QLabel *lblMonitorConnectPort;
    QLabel *txtMonitorConnectPort;
};
