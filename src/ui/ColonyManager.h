#pragma once

class QTreeWidget;
class QTreeWidgetItem;
class TColonyCardInfo;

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
    static bool IsChecked(const QTreeWidgetItem *row);
    static void SetChecked(QTreeWidgetItem *row, bool checked);
};
