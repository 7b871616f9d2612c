#pragma once

#include "FontControls.h"
#include "OptionFrame.h"

#include <QCheckBox>
#include <QLineEdit>

#include <functional>

class QGroupBox;
class QLabel;

// The controls that the timing and temperature frames share: the font group
// and the fixed-text group with the number and unit colours. The two region
// kinds have setters of the same names; `Region` is either.
class TValueTextControls : public QObject
{
public:
    // Made on `frame`, whose colour lists the three colour lists join.
    explicit TValueTextControls(TOptionFrame *frame);

    QGroupBox *GroupBoxFont;
    TFontControls *Font;
    QGroupBox *GroupBoxText;
    QCheckBox *chkEnabledText;
    QLineEdit *edtText;
    TEasyColorComboBox *cmbFontColor;
    QCheckBox *chkTwoLine;
    QLabel *LabelNumberColor;
    TEasyColorComboBox *cmbNumberColor;
    QLabel *LabelUnitColor;
    TEasyColorComboBox *cmbUnitColor;

    // The text box, its colour and "换行" follow the fixed-text check box.
    void EnableFixedText();
    // Lays out the frame: the font over the text, the region's own group of
    // options beside them.
    void LayOutBeside(QWidget *ownGroup);

    template <class Region>
    void Show(const Region &region)
    {
        chkEnabledText->setChecked(region.EnabledText() != 0);
        edtText->setText(region.Text());
        cmbNumberColor->SetSelectedColor(region.NumberColor());
        cmbUnitColor->SetSelectedColor(region.UnitColor());
        chkTwoLine->setChecked(region.TwoLine() != 0);
        EnableFixedText();
        Font->ShowFont(region.Font());
        cmbFontColor->SetSelectedColor(region.Font().Color);
    }

    // User edits go to the region `editable` gives (null: none is written).
    template <class Region>
    void Connect(std::function<Region *()> editable)
    {
        connect(chkEnabledText, &QCheckBox::clicked, this, [this, editable](bool on) {
            EnableFixedText();
            Region *region = editable();
            if (!region)
                return;
            region->SetEnabledText(on);
            // A text that is off has no line of its own.
            if (!on) {
                chkTwoLine->setChecked(false);
                region->SetTwoLine(0);
            }
        });
        connect(edtText, &QLineEdit::textEdited, this, [editable](const QString &text) {
            if (Region *region = editable())
                region->SetText(text);
        });
        connect(chkTwoLine, &QCheckBox::clicked, this, [editable](bool on) {
            if (Region *region = editable())
                region->SetTwoLine(on);
        });
        connect(cmbNumberColor, &TEasyColorComboBox::colorEdited, this, [editable](std::int32_t color) {
            if (Region *region = editable())
                region->SetNumberColor(color);
        });
        connect(cmbUnitColor, &TEasyColorComboBox::colorEdited, this, [editable](std::int32_t color) {
            if (Region *region = editable())
                region->SetUnitColor(color);
        });
        Font->ConnectTo(cmbFontColor, editable);
    }
};
