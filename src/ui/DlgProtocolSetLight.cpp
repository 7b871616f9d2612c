#include "DlgProtocolSetLight.h"

#include "LanguageTranslator.h"
#include "MessageText.h"
#include "SlotEdge.h"
#include "uMonitorInfo.h"
#include "CardCommand.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

TDlgProtocolSetLight::TDlgProtocolSetLight(QWidget *parent) : TDlgProtocolBase(parent)
{
    setObjectName(QStringLiteral("DlgProtocolSetLight"));
    setWindowTitle(QStringLiteral("亮度调节"));
    FWorkingCopy = std::make_unique<TMonitorInfo>();

    optAuto = Named(new QRadioButton(QStringLiteral("自动感应"), this), "optAuto");
    optManual = Named(new QRadioButton(QStringLiteral("手动调节"), this), "optManual");
    optManual->setChecked(true);
    tbLightValue = Named(new QSlider(Qt::Horizontal, this), "tbLightValue");
    tbLightValue->setRange(0, 15);
    tbLightValue->setPageStep(1);
    tbLightValue->setTickPosition(QSlider::TicksBelow);
    tbLightValue->setValue(15);
    LabelLightValue = Named(new QLabel(QString::number(tbLightValue->value()), this), "LabelLightValue");
    // As wide as the widest level, so the slider does not move as the number changes.
    LabelLightValue->setMinimumWidth(LabelLightValue->fontMetrics().horizontalAdvance(QStringLiteral("88")));
    LabelLightValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(optAuto, 0, 0);
    layout->addWidget(optManual, 1, 0);
    layout->addWidget(tbLightValue, 1, 1);
    layout->addWidget(LabelLightValue, 1, 2);
    layout->addWidget(CommandStatusLabel(), 2, 0, 1, 3);
    QHBoxLayout *buttons = MakeSendButtons(btnOK, btnSave, btnCancel);
    layout->addLayout(buttons, 3, 0, 1, 3);
    setMinimumWidth(360);

    connect(tbLightValue, &QSlider::valueChanged, LabelLightValue, qOverload<int>(&QLabel::setNum));
    const ChoiceTaker choice = std::bind_front(&TDlgProtocolSetLight::TakeChoice, this);
    connect(btnOK, &QPushButton::clicked, this, SlotEdge::Guarded(this, [this, choice] { SendChoice(choice); }));
    connect(btnSave, &QPushButton::clicked, this, SlotEdge::Guarded(this, [this, choice] { KeepChoice(choice); }));

    TLanguageTranslator().TranslateForm(this);
}

void TDlgProtocolSetLight::Set(TMonitorInfo &monitor)
{
    FMonitor = &monitor;
    FWorkingCopy->Assign(monitor);
    const TDisplayInfo &display = FWorkingCopy->DisplayInfo();
    (display.AutoBrightness() ? optAuto : optManual)->setChecked(true);
    tbLightValue->setValue(display.Brightness());
}

std::uint8_t TDlgProtocolSetLight::TakeChoice(TDisplayInfo &settings) const
{
    return CardSettings::SetBrightness(settings, optAuto->isChecked(), tbLightValue->value());
}

void TDlgProtocolSetLight::SetControlsEnabled(bool enabled)
{
    // The choices go too, not only the buttons: what the sign keeps after the
    // reply must be what the choices showed when it was sent. Cancel stays: it
    // stops the command and closes the dialog.
    SetEnabled({optAuto, optManual, tbLightValue, btnOK, btnSave}, enabled);
}

QString TDlgProtocolSetLight::ResultText(std::uint8_t, const TProtocolResult &) const
{
    const TDisplayInfo &sent = FWorkingCopy->DisplayInfo();
    if (sent.AutoBrightness())
        return MessageText("Comm.BrightnessSetAuto", "亮度已设为自动感应。");
    return MessageText("Comm.BrightnessSet", "亮度已设为%d。", {int(sent.Brightness())});
}

bool TDlgProtocolSetLight::EvaluateReply(std::uint8_t command, const TProtocolResult &, bool succeeded)
{
    // A failed send leaves the setting pending for a USB export, which
    // writes what the sign holds: the value chosen, not the one before.
    CardSettings::KeepSent(command, *FWorkingCopy, *FMonitor, succeeded);
    FWorkingCopy->BrightnessState = FMonitor->BrightnessState;
    return succeeded;
}
