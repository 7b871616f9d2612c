#pragma once

#include "uControlCardInfo.h"
#include "uProtocolManager.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class SendProtocolHelper;
class ProtocolParameterInfo;
class TMonitorInfo;

// Looks for a card on every serial port and, by a broadcast, on the network at
// once, one command thread per place, and writes the connection and the facts
// of the first card that answers into the sign it was handed (the selected
// display's). Without a sign it still searches and shows what it found, but
// offers nothing to store it in. While it searches it names the places it
// tries and shows how far the wait has gone; when nothing answered it names
// them again with the wait it gave each.
//
// Replies are evaluated on the GUI thread, one at a time, each before the end
// of its thread is. Cancel, Escape and the close box stop every search at
// once; a close then happens as soon as the threads have ended.
class TDlgSearchCard : public QDialog
{
    Q_OBJECT

public:
    // The window message a search thread's reply stands for.
    static constexpr int WM_SEARCH_CARD_REPLY = 2048;
    // The dialog's result when the user wants to set the connection by hand.
    static constexpr int RetryResult = 4;
    // The reply delay of the first search, and the longest a repeated search takes.
    static constexpr int FirstDelay = 6;
    static constexpr int LongestDelay = 18;
    // The port the network search broadcasts to.
    static constexpr int BroadcastPort = 8888;

    explicit TDlgSearchCard(QWidget *parent = nullptr);
    ~TDlgSearchCard() override;

    // The sign a card found is written into (not owned); null for none.
    void Set(TMonitorInfo *monitor);

    // The seconds each search waits for a reply, raised by each "重新搜索".
    int DelaySetting() const { return FDelaySetting; }
    bool MayClose() const { return FSearches.empty(); }
    // The facts of the card found; null before one answered.
    const TControlCardInfo *FoundCard() const { return FCardInfo; }
    QString FoundPort() const { return FPort; }
    // Where the last search looked, as shown to the user.
    QStringList SearchedPlaces() const;

    // While a search thread runs, stops the search and closes once every
    // thread has ended.
    void done(int result) override;

    // The port the network search broadcasts to; tests point it at a
    // simulated card (with the broadcast itself sent to 127.0.0.1).
    static void SetBroadcastPortForSearch(int port);

    QStackedWidget *NotebookSearchCard = nullptr;
    QWidget *searchingPage = nullptr;
    QLabel *LabelFinding = nullptr;
    // The serial ports and the network address being tried.
    QLabel *LabelTrying = nullptr;
    // How much of the longest wait has passed.
    QProgressBar *ProgressSearch = nullptr;
    QPlainTextEdit *MemoPrompt = nullptr;
    QPushButton *btnCancel = nullptr;
    QWidget *successPage = nullptr;
    QLabel *LabelSearchSuccess = nullptr;
    QLabel *LabelType = nullptr;
    QLabel *txtType = nullptr;
    QLabel *LabelPort = nullptr;
    QLabel *txtPort = nullptr;
    QLabel *LabelCardType = nullptr;
    QLabel *txtCardType = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnSetMonitor = nullptr;
    QWidget *failPage = nullptr;
    QLabel *LabelSearchFail = nullptr;
    // What went wrong on the ports, as far as known: a port that could not be
    // opened, a reply that could not be read.
    QLabel *LabelPortErrors = nullptr;
    // The ports and address that were tried, and the wait each was given.
    QLabel *LabelTried = nullptr;
    QPushButton *btnSearchAgain = nullptr;
    QPlainTextEdit *MemoIncDelayRetry = nullptr;
    QPushButton *btnManualSetting = nullptr;
    QPlainTextEdit *MemoManualSetInfo = nullptr;
    QTimer *TimerSearchCard = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // One running search: its thread, the connection kind it tries and the
    // parameters it works on, which live until the thread has ended.
    struct SearchThread
    {
        SendProtocolHelper *id;
        QPointer<SendProtocolHelper> thread;
        TProtocolType kind;
        std::unique_ptr<ProtocolParameterInfo> parameters;
        // The port name, or the address and port, as the user reads it.
        QString place;
    };

    QWidget *buildSearchingPage();
    QWidget *buildSuccessPage();
    QWidget *buildFailPage();

    void Search();
    void searchPort(const QString &portName);
    void searchNetwork();
    void startSearch(TProtocolType kind, std::unique_ptr<ProtocolParameterInfo> parameters, const QString &place);
    void OnSendProtocolCompleted(SendProtocolHelper *sender, std::uint8_t command, const TProtocolResult &result);
    bool takeCard(const TProtocolResult &result, const SearchThread &search);
    void storeConnection(const SearchThread &search);
    void showOutcome();
    void showProgress();
    void cancelClicked();
    void cancelSearches(const SendProtocolHelper *except);
    void OnSendProtocolThreadTerminate(SendProtocolHelper *sender);
    void btnSearchAgainClick();
    SearchThread *findSearch(const SendProtocolHelper *sender);

    TMonitorInfo *FMonitor = nullptr;
    std::vector<SearchThread> FSearches;
    int FOutstanding = 0;
    // The sign's card facts, or the dialog's own without a sign.
    TControlCardInfo FOwnCard;
    const TControlCardInfo *FCardInfo = nullptr;
    QString FPort;
    int FDelaySetting = FirstDelay;
    QStringList FPortErrors;
    QStringList FSerialPlaces;
    QString FNetworkPlace;
    bool FCancelled = false;
    // The result a close asked for while the search ran.
    std::optional<int> FCloseResult;
    QTimer *FProgressClock = nullptr;
    QElapsedTimer FSearchStarted;
    // The longest a search of this round may take, in ms, as its tries tell.
    qint64 FLongestWaitMs = 0;
};
