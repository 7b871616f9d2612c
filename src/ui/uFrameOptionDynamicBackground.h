#pragma once

#include "OptionFrame.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class TProgramInfo;

// The option frame of a program's dynamic background: on or off, its style
// and its speed.
class TFrameOptionDynamicBackground : public TOptionFrame
{
    Q_OBJECT

public:
    explicit TFrameOptionDynamicBackground(QWidget *parent = nullptr);

    TProgramInfo *Program() const { return m_program; }
    // Binds the program (not owned); null forgets the one bound.
    void Bind(TProgramInfo *program);

    QGroupBox *GroupBoxInfo;
    QCheckBox *chkEnabledDynamicBackground;
    QComboBox *cmbDynamicBackgroundStyle;
    // Its entries, the speeds 1 to 20, are filled by the main window.
    QComboBox *cmbDynamicBackgroundSpeed;
    // The highlight picture, hidden.
    QLabel *ImageLight;

protected:
    void showBound() override;

private:
    void connectEdits();
    // The style and speed lists follow the check box.
    void enableLists();
    TProgramInfo *editable() const;

    TProgramInfo *m_program = nullptr;
};
