/*
 * Searches for a control card in rounds. Search starts one thread for each serial port and one for
 * the network broadcast, and FOutstanding counts the replies still due. OnSendProtocolCompleted
 * takes a usable card and cancels the other threads, or collects the error, and once the count is
 * used up showOutcome turns to the success or fail page. FSearches keeps an entry until its thread
 * object is destroyed, which comes after the reply. The dialog cannot close while entries remain,
 * so an earlier request waits in FCloseResult.
 */
#include "DlgSearchCard.h"

#include "CardFoundPage.h"
#include "DialogControls.h"
#include "LanguageHandler.h"
#include "LanguageTranslator.h"
#include "QvError.h"
#include "SlotEdge.h"
#include "uLogHandler.h"
#include "uMonitorInfo.h"
#include "uNetWorkParameterInfo.h"
#include "uProtocolHelper.h"
#include "uSendProtocolHelper.h"
#include "uSerialPortParameterInfo.h"
#include "uSerialPortProcessor.h"
#include "uUdpProcessor.h"
#include "MessageText.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Shared by all instances of the dialog. It is read when a round starts and again when a network
// card is stored in the sign, so it must not change in between.
int broadcastPort = TDlgSearchCard::BroadcastPort;

QPlainTextEdit *memo(QWidget *parent, const char *name, std::initializer_list<const char *> lines)
{
    auto *box = Named(new QPlainTextEdit(parent), name);
    box->setReadOnly(true);
    for (const char *line : lines)
        box->appendPlainText(QString::fromUtf8(line));
    // Room for the given lines plus a spare one, and 8 pixels for the frame: two lines at a
    // spacing of 16 give 16 × 3 + 8 = 56.
    box->setFixedHeight(box->fontMetrics().lineSpacing() * int(lines.size() + 1) + 8);
    return box;
}

QString serialPlaces(const QStringList &ports)
{
    return MessageText("Comm.SearchSerialPorts", "串口 %1").arg(ports.join(QStringLiteral(", ")));
}

QString networkPlace(const QString &place)
{
    return MessageText("Comm.SearchNetwork", "网络广播 %1").arg(place);
}

} // namespace

TDlgSearchCard::TDlgSearchCard(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgSearchCard"));
    setWindowTitle(QStringLiteral("查屏"));
    NotebookSearchCard = Named(new QStackedWidget(this), "NotebookSearchCard");
    NotebookSearchCard->addWidget(buildSearchingPage());
    NotebookSearchCard->addWidget(buildSuccessPage());
    NotebookSearchCard->addWidget(buildFailPage());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(NotebookSearchCard);
    setMinimumWidth(380);

    // The search starts once the dialog is on screen.
    TimerSearchCard = new QTimer(this);
    TimerSearchCard->setObjectName(QStringLiteral("TimerSearchCard"));
    TimerSearchCard->setInterval(10);
    TimerSearchCard->setSingleShot(true);
    connect(TimerSearchCard, &QTimer::timeout, this, SlotEdge::Guarded(this, &TDlgSearchCard::Search));
    FProgressClock = new QTimer(this);
    // Repeats from the start of Search until showOutcome stops it.
    FProgressClock->setInterval(200);
    connect(FProgressClock, &QTimer::timeout, this, SlotEdge::Guarded(this, &TDlgSearchCard::showProgress));

    connect(btnCancel, &QPushButton::clicked, this, SlotEdge::Guarded(this, &TDlgSearchCard::cancelClicked));
    connect(btnSearchAgain, &QPushButton::clicked, this, SlotEdge::Guarded(this, &TDlgSearchCard::btnSearchAgainClick));
    // The fail page can appear while threads are still ending; done then holds RetryResult back
    // until the last one is gone.
    connect(btnManualSetting, &QPushButton::clicked, this, SlotEdge::Guarded(this, [this] { done(RetryResult); }));
    // The sign has been written when the card answered.
    connect(btnSave, &QPushButton::clicked, this, &QDialog::reject);
    // QDialog's accept and reject both end in the virtual done, so these two buttons wait for
    // running threads as well.
    connect(btnSetMonitor, &QPushButton::clicked, this, &QDialog::accept);
    TLanguageTranslator().TranslateForm(this);
    // Leaves both buttons of the success page disabled until the caller hands over a sign.
    Set(nullptr);
}

TDlgSearchCard::~TDlgSearchCard()
{
    // Threads still running (the owner frees the dialog regardless, as when
    // the program ends) are stopped and waited for; their replies, queued for
    // this dialog, go with it.
    cancelSearches(nullptr);
    // Taken out first: each thread freed here removes itself from FSearches.
    for (SearchThread &search : std::exchange(FSearches, {})) {
        // The vector taken out lives until the loop is over, so the parameters outlast the thread
        // that works on them. The pointer is null for a thread object that is already gone.
        if (search.thread)
            delete search.thread.data();
    }
}

QWidget *TDlgSearchCard::buildSearchingPage()
{
    searchingPage = Named(new QWidget(this), "searchingPage");
    LabelFinding = NamedLabel(searchingPage, "LabelFinding", QString::fromUtf8("正在查找控制卡......"));
    MemoPrompt = memo(searchingPage, "MemoPrompt",
                      {"如果您希望使用U盘更新控制卡中的信息，", "则可以取消此步，无需查找控制卡！"});
    LabelTrying = NamedLabel(searchingPage, "LabelTrying", QString());
    LabelTrying->setWordWrap(true);
    ProgressSearch = Named(new QProgressBar(searchingPage), "ProgressSearch");
    ProgressSearch->setTextVisible(false);
    btnCancel = Named(new QPushButton(QStringLiteral("取消(&C)"), searchingPage), "btnCancel");
    auto *layout = new QVBoxLayout(searchingPage);
    layout->addWidget(LabelFinding);
    layout->addWidget(LabelTrying);
    layout->addWidget(ProgressSearch);
    layout->addWidget(MemoPrompt);
    layout->addWidget(btnCancel, 0, Qt::AlignRight);
    return searchingPage;
}

QWidget *TDlgSearchCard::buildSuccessPage()
{
    // Serves just to hand over the pointers; the widgets stay alive in the page after it goes out
    // of scope.
    const CardFoundPage found(this,
                              {"successPage", "LabelSearchSuccess", "LabelType", "txtType", "LabelPort", "txtPort",
                               "LabelCardType", "txtCardType"},
                              "查找成功！");
    successPage = found.page;
    LabelSearchSuccess = found.headline;
    LabelType = found.typeCaption;
    txtType = found.type;
    LabelPort = found.portCaption;
    txtPort = found.port;
    LabelCardType = found.cardCaption;
    txtCardType = found.card;
    btnSave = found.save;
    btnSetMonitor = found.setMonitor;
    return successPage;
}

QWidget *TDlgSearchCard::buildFailPage()
{
    failPage = Named(new QWidget(this), "failPage");
    LabelSearchFail = NamedLabel(failPage, "LabelSearchFail", QString::fromUtf8("查找失败！"));
    LabelPortErrors = NamedLabel(failPage, "LabelPortErrors", QString());
    LabelPortErrors->setWordWrap(true);
    // Stays hidden unless showOutcome has errors to list.
    LabelPortErrors->hide();
    LabelTried = NamedLabel(failPage, "LabelTried", QString());
    LabelTried->setWordWrap(true);
    btnSearchAgain = Named(new QPushButton(QStringLiteral("重新搜索"), failPage), "btnSearchAgain");
    MemoIncDelayRetry = memo(failPage, "MemoIncDelayRetry", {"系统将自动增大时延后", "再次尝试扫描所有端口"});
    btnManualSetting = Named(new QPushButton(QStringLiteral("自定义"), failPage), "btnManualSetting");
    MemoManualSetInfo = memo(failPage, "MemoManualSetInfo", {"手工指定通讯参数"});
    auto *layout = new QGridLayout(failPage);
    layout->addWidget(LabelSearchFail, 0, 0, 1, 2);
    layout->addWidget(LabelTried, 1, 0, 1, 2);
    layout->addWidget(LabelPortErrors, 2, 0, 1, 2);
    layout->addWidget(btnSearchAgain, 3, 0);
    layout->addWidget(MemoIncDelayRetry, 3, 1);
    layout->addWidget(btnManualSetting, 4, 0);
    layout->addWidget(MemoManualSetInfo, 4, 1);
    layout->setColumnStretch(1, 1);
    return failPage;
}

void TDlgSearchCard::Set(TMonitorInfo *monitor)
{
    // takeCard writes into this sign when a reply arrives, and FCardInfo then points into it, so
    // the sign must outlive the search and any use of FoundCard.
    FMonitor = monitor;
    // Without a sign there is nothing to store a card in.
    btnSave->setEnabled(monitor != nullptr);
    btnSetMonitor->setEnabled(monitor != nullptr);
}

void TDlgSearchCard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored, and must not begin a new search. Neither may a second show while threads run or
    // after a card was found.
    if (!event->spontaneous() && FSearches.empty() && !FCardInfo)
        TimerSearchCard->start();
}

void TDlgSearchCard::done(int result)
{
    if (!MayClose()) {
        // Remembered for OnSendProtocolThreadTerminate, which closes with it once FSearches is
        // empty. Escape during three searches stores Rejected and closes when the third entry
        // goes; a second request before that replaces the first.
        FCloseResult = result;
        cancelClicked();
        return;
    }
    QDialog::done(result);
}

void TDlgSearchCard::SetBroadcastPortForSearch(int port)
{
    broadcastPort = port;
}

QStringList TDlgSearchCard::SearchedPlaces() const
{
    QStringList places;
    if (!FSerialPlaces.isEmpty())
        places.append(serialPlaces(FSerialPlaces));
    places.append(networkPlace(FNetworkPlace));
    return places;
}

void TDlgSearchCard::cancelClicked()
{
    if (FSearches.empty())
        return;
    // Set before the threads are told to stop, so errors in the replies that follow are not listed
    // as port errors.
    FCancelled = true;
    btnCancel->setEnabled(false);
    LabelFinding->setText(MessageText("Comm.SearchCancelling", "正在取消查找..."));
    // This asks the threads to stop and returns. The page changes later, when their replies have
    // been counted.
    cancelSearches(nullptr);
}

// --- searching ------------------------------------------------------------------

void TDlgSearchCard::Search()
{
    NotebookSearchCard->setCurrentWidget(searchingPage);
    FPortErrors.clear();
    LabelPortErrors->hide();
    FCancelled = false;
    btnCancel->setEnabled(true);
    LabelFinding->setText(MessageText("Comm.SearchFinding", "正在查找控制卡......"));
    QStringList ports;
    GetSerialPortNames(ports);
    // Both places must be filled in before SearchedPlaces is called for the label below; the fail
    // page reads them again at the end of the round.
    FSerialPlaces = ports;
    FNetworkPlace = QStringLiteral("%1:%2").arg(QLatin1String(UdpProcessor::BroadcastAddress)).arg(broadcastPort);
    LabelTrying->setText(MessageText("Comm.SearchTrying", "正在尝试：%1").arg(SearchedPlaces().join(QStringLiteral("; "))));
    // One reply for each port and one for the broadcast, so two ports make 3. Set before any
    // thread starts, because each reply counts it down.
    FOutstanding = int(ports.size()) + 1;
    FLongestWaitMs = 0;
    // An empty range makes the bar show a busy animation until a thread has told its waiting time.
    ProgressSearch->setRange(0, 0);
    FSearchStarted.start();
    FProgressClock->start();
    TLogHandler::Log(QStringLiteral("Search card, port count: %1").arg(ports.size()));
    for (const QString &port : std::as_const(ports))
        searchPort(port);
    searchNetwork();
}

void TDlgSearchCard::searchPort(const QString &portName)
{
    TLogHandler::Log(QStringLiteral("Search card, port Name: %1").arg(portName));
    auto parameters = std::make_unique<TSerialPortParameterInfo>();
    parameters->SetPortName(portName);
    startSearch(TProtocolType::SerialPort, std::move(parameters), portName);
}

// A card wired to the computer, or on its network segment, answers the
// broadcast of the direct connection.
void TDlgSearchCard::searchNetwork()
{
    TLogHandler::Log(QStringLiteral("Search card, network: %1").arg(FNetworkPlace));
    auto parameters = std::make_unique<TNetWorkParameterInfo>();
    parameters->SetBroadcast();
    parameters->SetPort(broadcastPort);
    startSearch(TProtocolType::DirectUdp, std::move(parameters), FNetworkPlace);
}

void TDlgSearchCard::startSearch(TProtocolType kind, std::unique_ptr<ProtocolParameterInfo> parameters,
                                 const QString &place)
{
    SendProtocolArgs args;
    args.Kind = kind;
    // A bare pointer to an object that FSearches takes over below. Moving the unique_ptr does not
    // move the object, so the address stays valid for the thread.
    args.Parameters = parameters.get();
    // Each repeated search waits longer for a slow card.
    args.Seconds = FDelaySetting;
    // Created without a parent, so the dialog's child cleanup does not delete it; the destructor
    // does that for threads still listed.
    auto *thread = new SendProtocolHelper(nullptr, scTestConnection, args);
    // The reply is evaluated on the GUI thread, always before the thread is
    // freed (which is queued there after it). The tries tell how long the
    // search may take at most; the bar shows how much of that has passed.
    thread->ReplyTo(
        this,
        [this, thread](std::uint8_t command, const TProtocolResult &result) {
            TLogHandler::Log(QStringLiteral("OnSendProtocolCompleted, resultcode: %1").arg(result.Status));
            OnSendProtocolCompleted(thread, command, result);
        },
        [this](const SendAttempt &attempt) {
            // Keeps the longest time among all threads: 3 tries of 6000 ms raise it to 18000, and
            // a shorter search leaves it there. The cast makes the product 64 bits wide.
            FLongestWaitMs = std::max(FLongestWaitMs, qint64(attempt.Attempts) * attempt.WaitMs);
        });
    // Freed on this thread once it has ended: its port may go then.
    connect(thread, &QObject::destroyed, this,
            SlotEdge::Guarded(this, [this, thread] { OnSendProtocolThreadTerminate(thread); }));
    // Listed before the start, so a reply finds its entry. The pointer is stored twice because the
    // QPointer is already null when destroyed is emitted, while id can still be compared.
    FSearches.push_back({thread, thread, kind, std::move(parameters), place});
    thread->start();
}

void TDlgSearchCard::OnSendProtocolCompleted(SendProtocolHelper *sender, std::uint8_t command,
                                             const TProtocolResult &result)
{
    // Counted before the lookup and whatever the result, since the end of the round depends on the
    // number of replies.
    --FOutstanding;
    const SearchThread *search = findSearch(sender);
    if (!search)
        return;
    if (result.Status == rcSuccess && command == scTestConnection) {
        // A reply that cannot be read returns false and the round goes on, leaving the other
        // places their chance.
        if (takeCard(result, *search)) {
            cancelSearches(sender);
            // Ends the round now instead of waiting for the cancelled threads. Replies that still
            // come in take the count below zero, which passes the test below as well.
            FOutstanding = 0;
        }
    } else if (!result.ErrorText.isEmpty() && !FCancelled) {
        // A port that cannot be opened says why; the user sees it if no card is found.
        TLogHandler::Log(QStringLiteral("Search card, port %1: %2").arg(search->place, result.ErrorText));
        FPortErrors.append(result.ErrorText);
    }
    if (FOutstanding > 0)
        return;
    showOutcome();
}

void TDlgSearchCard::showOutcome()
{
    FProgressClock->stop();
    // A card that was found takes precedence over Cancel; FCancelled merely picks the headline of
    // the fail page.
    if (FCardInfo) {
        NotebookSearchCard->setCurrentWidget(successPage);
        return;
    }
    LabelSearchFail->setText(FCancelled ? MessageText("Comm.SearchCancelled", "查找已取消。")
                                        : MessageText("Comm.SearchFailed", "查找失败！"));
    // FDelaySetting is raised when the next round begins, so here it is still the wait this round
    // used.
    LabelTried->setText(MessageText("Comm.SearchTried", "已尝试（每次等待 %1 秒）：%2")
                            .arg(FDelaySetting)
                            .arg(SearchedPlaces().join(QStringLiteral("; "))));
    LabelPortErrors->setText(FPortErrors.join(QLatin1Char('\n')));
    LabelPortErrors->setVisible(!FPortErrors.isEmpty());
    NotebookSearchCard->setCurrentWidget(failPage);
}

void TDlgSearchCard::showProgress()
{
    // No thread has reported a try yet, so the busy animation stays.
    if (FLongestWaitMs <= 0)
        return;
    // Set again on each tick, because a thread may report a longer wait during the round.
    ProgressSearch->setRange(0, int(FLongestWaitMs));
    // Capped at the range: after 20000 ms of an expected 18000 the bar stands full at 18000.
    ProgressSearch->setValue(int(std::min(FSearchStarted.elapsed(), FLongestWaitMs)));
}

// The card that answered becomes the search's card and the sign's; false,
// after logging why, for a reply that cannot be read.
bool TDlgSearchCard::takeCard(const TProtocolResult &result, const SearchThread &search)
{
    // Without a sign the facts go into the dialog's own object, so the success page and FoundCard
    // work the same either way.
    TControlCardInfo &card = FMonitor ? FMonitor->ControlCardInfo() : FOwnCard;
    try {
        ProtocolHelper::ReadCardFacts(result.Payload, card);
    } catch (...) {
        const QString reason = QStringLiteral("%1: %2").arg(search.place, DescribeCurrentException());
        TLogHandler::Log(QStringLiteral("Search card, reply not usable on ") + reason);
        FPortErrors.append(reason);
        return false;
    }
    // Set after the reply was read without an exception, so a non-null FCardInfo means that a card
    // was found; showEvent and showOutcome rely on it.
    FCardInfo = &card;
    FPort = search.place;
    txtType->setText(TLanguageHandler::Instance().GetProtocolName(int(search.kind)));
    txtPort->setText(search.place);
    txtCardType->setText(card.Model());
    if (FMonitor)
        storeConnection(search);
    return true;
}

void TDlgSearchCard::storeConnection(const SearchThread &search)
{
    TCommunicationParameter &connection = FMonitor->CommunicationParameter();
    if (search.kind == TProtocolType::SerialPort) {
        connection.SerialPortParameter().SetPortName(search.place);
    } else {
        connection.ResetNetworkDefaults();
        // Follows the reset, so the port the card answered on is the one that remains.
        connection.NetWorkParameter().SetPort(broadcastPort);
    }
    connection.SetCommunicationType(search.kind);
    // True after at least one repeated search, when the delay is 12 or 18 instead of 6. In the
    // first round the sign's setting is left alone.
    if (FDelaySetting > FirstDelay)
        FMonitor->SetUseDefaultParams(false);
    connection.SetDelay(FDelaySetting);
}

void TDlgSearchCard::cancelSearches(const SendProtocolHelper *except)
{
    for (SearchThread &search : FSearches) {
        // A null except matches no entry and so stops every search. Entries stay in the list, to
        // be removed when their threads are destroyed.
        if (search.id != except && search.thread)
            search.thread->Cancel();
    }
}

void TDlgSearchCard::OnSendProtocolThreadTerminate(SendProtocolHelper *sender)
{
    TLogHandler::Log(QStringLiteral("OnSendProtocolThreadTerminate"));
    // The sender is being destroyed, so its address is compared and never followed. Erasing the
    // entry also frees the parameters, which the thread no longer needs.
    FSearches.erase(std::remove_if(FSearches.begin(), FSearches.end(),
                                   [sender](const SearchThread &search) { return search.id == sender; }),
                    FSearches.end());
    if (FSearches.empty()) {
        // The exchange empties the request, so it is carried out once. QDialog::done is called
        // directly because nothing is left to wait for.
        if (const std::optional<int> result = std::exchange(FCloseResult, std::nullopt))
            QDialog::done(*result);
    }
}

TDlgSearchCard::SearchThread *TDlgSearchCard::findSearch(const SendProtocolHelper *sender)
{
    // The pointer returned leads into the vector and holds until FSearches is next changed; null
    // means the entry is gone.
    const auto found = std::find_if(FSearches.begin(), FSearches.end(),
                                    [sender](const SearchThread &search) { return search.id == sender; });
    return found == FSearches.end() ? nullptr : &*found;
}

void TDlgSearchCard::btnSearchAgainClick()
{
    // Successive rounds wait 6, 12 and 18 seconds, and further repeats stay at 18.
    FDelaySetting = std::min(FDelaySetting + FirstDelay, LongestDelay);
    Search();
}
