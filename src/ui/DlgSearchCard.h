#pragma once

#include "uControlCardInfo.h"
#include "uProtocolManager.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class SendProtocolHelper;
class TMonitorInfo;
class TSerialPortParameterInfo;

// Looks for a card on every serial port at once, one command thread per
// port, and writes the port and the facts of the first card that answers into
// the sign it was handed (the selected display's). Without a sign it still
// searches and shows what it found, but offers nothing to store it in.
//
// Replies are evaluated on the GUI thread, one at a time, each before the end
// of its thread is; the dialog cannot be closed while a search thread runs.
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

    // Refused while a search thread runs.
    void done(int result) override;

    QStackedWidget *NotebookSearchCard = nullptr;
    QWidget *searchingPage = nullptr;
    QLabel *LabelFinding = nullptr;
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
    QPushButton *btnSearchAgain = nullptr;
    QPlainTextEdit *MemoIncDelayRetry = nullptr;
    QPushButton *btnManualSetting = nullptr;
    QPlainTextEdit *MemoManualSetInfo = nullptr;
    QTimer *TimerSearchCard = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // One running search: its thread and the port it works on, which lives
    // until the thread has ended (TSendProtocolHelperParams).
    struct SearchThread
    {
        SendProtocolHelper *id;
        QPointer<SendProtocolHelper> thread;
        std::unique_ptr<TSerialPortParameterInfo> parameters;
    };

    QWidget *buildSearchingPage();
    QWidget *buildSuccessPage();
    QWidget *buildFailPage();

    void Search();
    void searchPort(const QString &portName);
    void OnSendProtocolCompleted(SendProtocolHelper *sender, std::uint8_t command, const TProtocolResult &result);
    bool takeCard(const TProtocolResult &result, const QString &portName);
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
};
