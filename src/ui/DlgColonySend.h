#pragma once

#include "DlgColonyRequest.h"
#include "uAutoFreeList.h"
#include "uColonyCardInfo.h"

#include <QHash>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// The card list of the group server: fetched when the dialog is shown, one
// row per card, a tick per row kept in the card's Selected.
class TDlgColonySend : public TDlgColonyRequest
{
    Q_OBJECT

public:
    explicit TDlgColonySend(QWidget *parent = nullptr);

    // The cards of the last list, in list order.
    const TAutoFreeList<TColonyCardInfo> &Cards() const { return FCards; }
    TColonyCardInfo *FindCard(const QString &id) const { return FCardsById.value(id); }

    // The cards of a card list text ("S…,M…,W…;S…"), each id once: records
    // split at ";", fields at ","; a field whose number does not read is
    // left out and named in `errors`.
    static void ParseCardList(const QString &text, TAutoFreeList<TColonyCardInfo> &cards, QStringList &errors);

    QCheckBox *chkSelectAll;
    QRadioButton *optRegularSend;
    QRadioButton *optCloneSend;
    QRadioButton *optOpenScreen;
    QRadioButton *optCloseScreen;
    QRadioButton *optTiming;
    QLabel *LabelCloneScreens;
    QComboBox *cmbCloneScreens;
    QPushButton *btnSendProtocol;
    QTreeWidget *ListViewCards;
    QPlainTextEdit *MemoNote;

protected:
    void showEvent(QShowEvent *event) override;
    void EvaluateReply(std::uint8_t command, const TProtocolResult &result) override;

private:
    void showCardList(const QString &text);
    void rowChanged(QTreeWidgetItem *row, int column);

    TAutoFreeList<TColonyCardInfo> FCards;
    QHash<QString, TColonyCardInfo *> FCardsById;
    bool FFilling = false;
};
