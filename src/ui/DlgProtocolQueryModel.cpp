/*
 * Runs a single query without any click: showing the dialog copies the sign into FWorkingCopy and
 * sends scQueryModel with that copy. The answer is used twice, first from the copy for the status
 * text, then parsed again into FMonitor, from which the labels are filled. After a failure the
 * sign and the labels stay as they were, and the dialog remains open with the reason in its status
 * line.
 */
#include "DlgProtocolQueryModel.h"

#include "LanguageTranslator.h"
#include "MessageText.h"
#include "uMonitorInfo.h"
#include "uProtocolHelper.h"
#include "uSendProtocolHelper.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

TDlgProtocolQueryModel::TDlgProtocolQueryModel(QWidget *parent) : TDlgProtocolBase(parent)
{
    setObjectName(QStringLiteral("DlgProtocolQueryModel"));
    setWindowTitle(QStringLiteral("请求型号"));
    FWorkingCopy = std::make_unique<TMonitorInfo>();

    LabelCardMode = Named(new QLabel(QStringLiteral("控制卡型号："), this), "LabelCardMode");
    LabelCardModelNote = Named(new QLabel(this), "LabelCardModelNote");
    LabelCardVersion = Named(new QLabel(QStringLiteral("硬件代码版本："), this), "LabelCardVersion");
    LabelCardVersionNote = Named(new QLabel(this), "LabelCardVersionNote");
    LabelCardGuid = Named(new QLabel(QStringLiteral("唯一序列号："), this), "LabelCardGuid");
    LabelCardGuidNote = Named(new QLabel(this), "LabelCardGuidNote");
    btnOK = Named(new QPushButton(QStringLiteral("确定"), this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = Named(new QPushButton(QStringLiteral("取消(&C)"), this), "btnCancel");
    // These labels are empty until the reply arrives, and the window is fixed to the size of its
    // contents, so the minimum width reserves room for the values. Selectable text lets the user
    // copy the serial number.
    for (QLabel *value : {LabelCardModelNote, LabelCardVersionNote, LabelCardGuidNote}) {
        value->setMinimumWidth(160);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    auto *layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(LabelCardMode, 0, 0);
    layout->addWidget(LabelCardModelNote, 0, 1);
    layout->addWidget(LabelCardVersion, 1, 0);
    layout->addWidget(LabelCardVersionNote, 1, 1);
    layout->addWidget(LabelCardGuid, 2, 0);
    layout->addWidget(LabelCardGuidNote, 2, 1);
    layout->addWidget(CommandStatusLabel(), 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons, 4, 0, 1, 2);

    // Both slots end in done(), so closing while the query runs goes through the base's
    // stop-and-wait handling.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    TLanguageTranslator().TranslateForm(this);
}

// Only remembers the sign; the copy is made in showEvent, so it reflects the sign as it is when
// the query starts.
void TDlgProtocolQueryModel::Set(TMonitorInfo &monitor)
{
    FMonitor = &monitor;
}

void TDlgProtocolQueryModel::showEvent(QShowEvent *event)
{
    TDlgProtocolBase::showEvent(event);
    // Without the Idle() test, showing the dialog again during a query would overwrite the copy
    // that the command thread is working on.
    if (event->spontaneous() || !FMonitor || !Idle())
        return;
    // The thread reads the card's answer into this copy; the sign takes it on this thread.
    FWorkingCopy->Assign(*FMonitor);
    StartCommand(scQueryModel, *FWorkingCopy);
}

void TDlgProtocolQueryModel::SetControlsEnabled(bool enabled)
{
    // btnCancel is left out so that it can still stop the query.
    btnOK->setEnabled(enabled);
}

QString TDlgProtocolQueryModel::ResultText(std::uint8_t, const TProtocolResult &) const
{
    // Read from the copy because the base asks for this text before EvaluateReply has updated the
    // sign.
    const TControlCardInfo &card = FWorkingCopy->ControlCardInfo();
    return MessageText("Comm.CardQueried", "已读取控制卡信息：型号%s，版本%s。", {card.Model(), card.Version()});
}

bool TDlgProtocolQueryModel::EvaluateReply(std::uint8_t, const TProtocolResult &result, bool succeeded)
{
    if (succeeded)
        ApplyCardFacts(result);
    // The dialog stays open even after a success, as its purpose is to show the values.
    return false;
}

void TDlgProtocolQueryModel::ApplyCardFacts(const TProtocolResult &result)
{
    // The same text the command thread has already read into the copy without
    // an error, now read into the sign through its setters, which report the change.
    TControlCardInfo &card = FMonitor->ControlCardInfo();
    card.ParseReplyText(ProtocolHelper::BytesToText(result.Payload));
    // The labels show what the sign now holds, not the raw reply, so the parsing has to come
    // first.
    LabelCardModelNote->setText(card.Model());
    LabelCardVersionNote->setText(card.Version());
    LabelCardGuidNote->setText(card.CardGuid());
    // A GPRS card's second name is its group card name, which stays.
    if (FMonitor->CommunicationParameter().CommunicationType() != TProtocolType::Gprs)
        FMonitor->SecondName = card.CardGuid();
}
