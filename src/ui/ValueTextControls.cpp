/*
 * Builds the check boxes, text edit and colour lists for a fixed text and places them with the
 * font group in an options frame. The constructor makes the widgets and arranges only the inside
 * of the text group. LayOutBeside then puts both groups into the frame next to the frame's own
 * options. EnableFixedText keeps the text fields in step with the check box, from construction on.
 */
#include "ValueTextControls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TValueTextControls::TValueTextControls(TOptionFrame *frame) : QObject(frame)
{
    GroupBoxFont = TFontControls::MakeFontGroup(frame, Font);

    GroupBoxText = Named(new QGroupBox(QStringLiteral("固定文本"), frame), "GroupBoxText");
    chkEnabledText = Named(new QCheckBox(QStringLiteral("使用固定文本"), GroupBoxText), "chkEnabledText");
    edtText = Named(new QLineEdit(GroupBoxText), "edtText");
    cmbFontColor = frame->makeColorList("cmbFontColor", GroupBoxText);
    chkTwoLine = Named(new QCheckBox(QStringLiteral("换行"), GroupBoxText), "chkTwoLine");
    LabelNumberColor = Named(new QLabel(QStringLiteral("数字颜色"), GroupBoxText), "LabelNumberColor");
    cmbNumberColor = frame->makeColorList("cmbNumberColor", GroupBoxText);
    LabelUnitColor = Named(new QLabel(QStringLiteral("单位颜色"), GroupBoxText), "LabelUnitColor");
    cmbUnitColor = frame->makeColorList("cmbUnitColor", GroupBoxText);
    auto *text = new QGridLayout(GroupBoxText);
    text->addWidget(chkEnabledText, 0, 0);
    text->addWidget(chkTwoLine, 0, 1);
    text->addWidget(edtText, 1, 0);
    text->addWidget(cmbFontColor, 1, 1);
    text->addWidget(LabelNumberColor, 2, 0);
    text->addWidget(cmbNumberColor, 2, 1);
    text->addWidget(LabelUnitColor, 3, 0);
    text->addWidget(cmbUnitColor, 3, 1);
    text->setColumnStretch(0, 1);
    // Row 4 holds nothing: it takes the spare height, so rows 0 to 3 stay together at the top.
    text->setRowStretch(4, 1);
    EnableFixedText();
}

void TValueTextControls::LayOutBeside(QWidget *ownGroup)
{
    // The font over the text: side by side they are wider than the window's first size.
    auto *column = new QVBoxLayout;
    column->addWidget(GroupBoxFont);
    column->addWidget(GroupBoxText);
    column->addStretch(1);
    // The parent is the frame given to the constructor, so the cast holds. The new layout becomes
    // the frame's only one, hence one call per frame.
    auto *layout = new QHBoxLayout(static_cast<QWidget *>(parent()));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(column);
    layout->addWidget(ownGroup, 0, Qt::AlignTop);
}

void TValueTextControls::EnableFixedText()
{
    // The number and unit colours are left out: they stay enabled either way.
    const bool on = chkEnabledText->isChecked();
    edtText->setEnabled(on);
    cmbFontColor->setEnabled(on);
    chkTwoLine->setEnabled(on);
}
