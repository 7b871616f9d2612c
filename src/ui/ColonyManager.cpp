/*
 * Turns a card's record into the texts of one list row and sets up the columns those texts go
 * into. Adding and updating a row share one writer for the reported values and differ around it:
 * adding also writes the number, name, id and check box, while updating clears the last outcome.
 * No state is kept here; it lives in the list's items, including the check mark, which sits in the
 * row number's column.
 */
#include "ColonyManager.h"

#include "MessageText.h"
#include "uColonyCardInfo.h"
#include "uDialogSend.h"
#include "uProtocolResult.h"
#include "uSystemConfigHandler.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace {

const char *const ManualBrightnessDefault = "手动调节亮度：%d级";

// The card keeps a manual level 0 … 15; any other value stands for the
// automatic brightness.
bool isManualBrightness(std::int32_t value)
{
    return value >= 0 && value <= 15;
}

QString scanSetCaption(std::int32_t index)
{
    const TSystemConfigHandler &store = TSystemConfigHandler::Instance();
    // The index comes from the card and need not fit the store's list, so it is checked before the
    // lookup and an unknown one leaves the cell empty. With 10 scan sets, 0 to 9 are accepted.
    if (index < 0 || index >= store.ScanSets().size())
        return QString();
    return store.GetScanSetCaption(store.ScanSets().at(index));
}

QString autoBrightnessText()
{
    return SectionText("TDlgUsbForm", "Messages.AutoAlertLight", "自动调节亮度");
}

QString timingText(std::int32_t value)
{
    // A card reports only whether its timed switching is on, not the times.
    if (value != 0)
        return SectionText("TDlgUsbForm", "Messages.TimedOnOffEnabled", "已启用");
    return SectionText("TDlgUsbForm", "Messages.MonitorTimeOnOffDisabled", "未启用。");
}

// The columns from the model to the timed switching.
void writeReportedValues(QTreeWidgetItem *row, const TColonyCardInfo &card, const QString &brightness)
{
    row->setText(TColonyManager::colModel, card.Model);
    row->setText(TColonyManager::colWidth, QString::number(card.Width));
    row->setText(TColonyManager::colHeight, QString::number(card.Height));
    row->setText(TColonyManager::colScanSet, scanSetCaption(card.ScanSetIndex));
    row->setText(TColonyManager::colBrightness, brightness);
    row->setText(TColonyManager::colTiming, timingText(card.IsTimingSwitchScreen));
}

} // namespace

void TColonyManager::SetUpList(QTreeWidget *list)
{
    // ColumnCount follows the last column in the enum, so its value, 11, is the number of columns.
    // The headers below are matched by position, so a new column needs its place in both.
    list->setColumnCount(ColumnCount);
    list->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("在线状态"), QStringLiteral("屏幕名称"),
                           QStringLiteral("设备ID"), QStringLiteral("卡型号"), QStringLiteral("屏宽"),
                           QStringLiteral("屏高"), QStringLiteral("单元板类型"), QStringLiteral("亮度"),
                           QStringLiteral("定时开关"), QStringLiteral("操作")});
    // The outcome of a command, written into a row later, may be a long reason.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QTreeWidgetItem *TColonyManager::AddCardRow(QTreeWidget *list, const TColonyCardInfo &card, bool checked)
{
    auto *row = new QTreeWidgetItem;
    // The row is not in the list yet, hence the plus one: with two rows present the new one gets
    // number 3.
    row->setText(colNumber, QString::number(list->topLevelItemCount() + 1));
    row->setText(colName, card.Name);
    row->setText(colDeviceId, card.Id);
    // With the default text, level 7 reads "手动调节亮度：7级"; level 16 is out of range and gets the
    // automatic text.
    const QString brightness = isManualBrightness(card.BrightValue)
        ? SectionText("TDlgUsbForm", "Messages.ManualAlertLight", ManualBrightnessDefault, {card.BrightValue})
        : autoBrightnessText();
    writeReportedValues(row, card, brightness);
    row->setFlags((row->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    SetChecked(row, checked);
    // Added last, so the list receives a finished row and signals no item changes while it is
    // being filled. The list owns the row from here on, and the returned pointer is good only
    // while the row exists.
    list->addTopLevelItem(row);
    return row;
}

void TColonyManager::UpdateCardRow(QTreeWidgetItem *row, const TColonyCardInfo &card)
{
    const QString brightness = isManualBrightness(card.BrightValue)
        ? MessageText("TDlgUsbForm.ManualAlertLight", ManualBrightnessDefault, {card.BrightValue})
        : autoBrightnessText();
    writeReportedValues(row, card, brightness);
    // The number, online state, name, id and check mark keep what they had.
    row->setText(colOperation, QString());
}

bool TColonyManager::IsChecked(const QTreeWidgetItem *row)
{
    return row->checkState(colNumber) == Qt::Checked;
}

void TColonyManager::SetChecked(QTreeWidgetItem *row, bool checked)
{
    row->setCheckState(colNumber, checked ? Qt::Checked : Qt::Unchecked);
}

QString TColonyManager::FailureOutcome(const TProtocolResult &result)
{
    // Just these two statuses count as a connection failure and any other reads as offline, so
    // this is for failed results: a success passed in would read as offline too.
    const bool connection = result.Status == rcConnectFail || result.Status == rcServerClosed;
    const QString outcome = connection ? SectionText("TDlgGprsColony", "Messages.SendStatusConnectFail", "连接失败")
                                       : SectionText("TDlgGprsColony", "Messages.StatusOffline", "不在线");
    return OutcomeWithReason(outcome, result);
}

QString TColonyManager::OutcomeWithReason(const QString &outcome, const TProtocolResult &result)
{
    return SectionText("TDlgGprsColony", "Messages.OutcomeReason", "%s：%s",
                       {outcome, ProtocolFailureReason(result)});
}
