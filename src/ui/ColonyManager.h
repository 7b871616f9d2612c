#pragma once

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class TColonyCardInfo;
class TProtocolResult;

// Fills the rows of a GPRS card list: the row number, the online state, the
// card's display name, terminal id, model, size, scan set, brightness, timed
// switching and the outcome of the last command, one column each.
class TColonyManager
{
public:
    TColonyManager() = delete;

    enum Column {
        colNumber,
        colOnline,
        colName,
        colDeviceId,
        colModel,
        colWidth,
        colHeight,
        colScanSet,
        colBrightness,
        colTiming,
        colOperation,
        ColumnCount
    };

    // The columns with their headers, whole rows selected, nothing edited in place.
    static void SetUpList(QTreeWidget *list);
    // Appends a row for the card with its check box set as asked; the online
    // state and the outcome stay empty.
    static QTreeWidgetItem *AddCardRow(QTreeWidget *list, const TColonyCardInfo &card, bool checked);
    // Rewrites the card's reported values (model to timed switching) and
    // empties the outcome.
    static void UpdateCardRow(QTreeWidgetItem *row, const TColonyCardInfo &card);
    // The outcome of a command that failed for a card, with why: "连接失败"
    // when the server could not be reached or ended the connection, "不在线"
    // when the card is absent, offline, busy or silent.
    static QString FailureOutcome(const TProtocolResult &result);
    // `outcome` and why `result` failed, in the window's language.
    static QString OutcomeWithReason(const QString &outcome, const TProtocolResult &result);
    static bool IsChecked(const QTreeWidgetItem *row);
    static void SetChecked(QTreeWidgetItem *row, bool checked);
};
