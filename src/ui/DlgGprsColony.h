#pragma once

#include "uGprsColonyCardGroupsInfo.h"
#include "uProtocolResult.h"

#include <QDialog>
#include <QPointer>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QEventLoop;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class SendProtocolHelper;
class TColonyPostBinaryFilesInfo;
class TLedFactory;
class TLedFactoryList;

// The GPRS group window: the GPRS cards of the project's displays, sorted
// into named groups, and the commands that go to the ticked cards one after
// another over the GPRS transport: the program of each card's own display
// (regular send) or of one master display fitted to each card (clone send),
// screen on, screen off, the clock, and a status query that reads each card's
// facts back into the list.
//
// While a command runs the window is disabled and refuses to close; each card
// is awaited in a local event loop that its worker's completion ends, so the
// window always comes back. The cards and groups are written back when the
// window closes after a change.
class TDlgGprsColony : public QDialog
{
    Q_OBJECT

public:
    // The messages the workers send the window (as queued calls).
    static constexpr int WM_COLONY_CARD_TEXT = 2048;
    static constexpr int WM_COLONY_CARD_REPLY = 2049;
    static constexpr int WM_COLONY_SEND_END = 2050;

    // `project` is the editor's project (not owned).
    explicit TDlgGprsColony(TLedFactoryList &project, QWidget *parent = nullptr);
    ~TDlgGprsColony() override;

    bool Idle() const { return FIdle; }
    bool Modified() const { return FModified; }
    TGprsColonyCardGroupsInfo &CardGroups() { return FCardGroups; }

    // Refused while a command runs; writes the cards and groups back after a change.
    void done(int result) override;

    // --- commands ---
    void btnAddGroupClick();
    void btnDeleteGroupClick();
    void btnAddDeviceClick();
    void btnEditDeviceClick();
    void btnDeleteDeviceClick();
    void btnSendProtocolClick();

    // --- the workers' messages ---
    // The status text of a card, into the outcome of every row of that id.
    void CardText(const QString &cardId, const QString &text);
    // The reply to a single command of the window's command thread.
    void CardReply(std::uint8_t command, const TProtocolResult &result);
    // The GPRS server proved unreachable: the command stops after this card.
    void SendEnd();

    QWidget *PanelTop;
    QLabel *LabelGroups;
    QComboBox *cmbGroups;
    QPushButton *btnAddGroup;
    QPushButton *btnDeleteGroup;
    QCheckBox *chkSelectAll;
    QWidget *PanelClient;
    QTreeWidget *ListViewCards;
    QMenu *PopupMenuListView;
    QAction *mnuAddDevice;
    QAction *mnuEditDevice;
    QAction *mnuDeleteDevice;
    QAction *mnuRegularSend;
    QAction *mnuCloneSend;
    QAction *mnuOpenScreen;
    QAction *mnuCloseScreen;
    QAction *mnuTiming;
    QAction *mnuQueryStatus;
    QWidget *PanelBottom;
    QPushButton *btnAddDevice;
    QPushButton *btnEditDevice;
    QPushButton *btnDeleteDevice;
    QRadioButton *optRegularSend;
    QRadioButton *optCloneSend;
    QRadioButton *optOpenScreen;
    QRadioButton *optCloseScreen;
    QRadioButton *optTiming;
    QRadioButton *optQueryStatus;
    QLabel *LabelCloneScreens;
    QComboBox *cmbCloneScreens;
    QPushButton *btnSendProtocol;
    QWidget *PanelProgress;
    QProgressBar *ProgressBar;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildTopPanel();
    void buildClientPanel();
    void buildBottomPanel();
    void buildPopupMenu();
    void loadCardGroups();

    // The list of the cards of the selected group.
    void cmbGroupsChange();
    void fillList();
    void chkSelectAllClick();
    void rowChanged(QTreeWidgetItem *row, int column);
    void popupMenuShow();

    QList<QTreeWidgetItem *> checkedRows() const;
    TColonyCardInfo *cardOfRow(const QTreeWidgetItem *row) const;
    QTreeWidgetItem *selectedRow() const;
    QStringList groupNames() const;
    QString serialNumberOf(const QString &displayName) const;
    TLedFactory *findDisplay(const QString &name) const;
    QStringList displayNames() const;
    std::unique_ptr<TColonyCardInfo> makeCard(const QString &id, const QString &screen, int groupIndex) const;

    // The commands.
    void regularSend();
    void cloneSend();
    void sendScreenCommand(std::uint8_t command, int screenState);
    void startStatusQuery();
    void queryNextCard();
    std::unique_ptr<TColonyPostBinaryFilesInfo> buildBundle(TLedFactory &copy, const TColonyCardInfo &card,
                                                            const QStringList &cardIds);
    void sendBundle(const TColonyPostBinaryFilesInfo &bundle);
    void runCommandThread(SendProtocolHelper *helper);
    void finishCommand();

    // Writes the cards and groups; false, the changes kept, when that failed
    // and the user keeps the window open.
    bool saveCardGroups();
    void SetIdle(bool idle);
    void stepProgress();
    // A text of the window's section.
    QString classText(const char *key, const char *defaultText, const QVariantList &args = {}) const;
    void warn(const QString &text);
    void inform(const QString &text);

    TLedFactoryList &FProject;
    TGprsColonyCardGroupsInfo FCardGroups;
    bool FModified = false;
    bool FIdle = true;
    bool FStop = false;
    bool FFilling = false;
    int FQueryPosition = 0;
    QPointer<SendProtocolHelper> FHelper;
    QEventLoop *FWaitLoop = nullptr;
};
