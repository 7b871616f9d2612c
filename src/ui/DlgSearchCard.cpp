#include "DlgSearchCard.h"

#include "CallMailbox.h"
#include "LanguageHandler.h"
#include "LanguageTranslator.h"
#include "QvError.h"
#include "SlotEdge.h"
#include "uLogHandler.h"
#include "uMonitorInfo.h"
#include "uProtocolHelper.h"
#include "uSendProtocolHelper.h"
#include "uSerialPortParameterInfo.h"
#include "uSerialPortProcessor.h"
#include "MessageText.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

template <class Control>
Control *named(Control *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

QLabel *label(QWidget *parent, const char *name, const char *text)
{
    return named(new QLabel(QString::fromUtf8(text), parent), name);
}

QPlainTextEdit *memo(QWidget *parent, const char *name, std::initializer_list<const char *> lines)
{
    auto *box = named(new QPlainTextEdit(parent), name);
    box->setReadOnly(true);
    for (const char *line : lines)
        box->appendPlainText(QString::fromUtf8(line));
    box->setFixedHeight(box->fontMetrics().lineSpacing() * int(lines.size() + 1) + 8);
    return box;
}

} // namespace

TDlgSearchCard::TDlgSearchCard(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgSearchCard"));
    setWindowTitle(QStringLiteral("查屏"));
    NotebookSearchCard = named(new QStackedWidget(this), "NotebookSearchCard");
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

    connect(btnCancel, &QPushButton::clicked, this, SlotEdge::Guarded(this, [this] { cancelSearches(nullptr); }));
    connect(btnSearchAgain, &QPushButton::clicked, this, SlotEdge::Guarded(this, &TDlgSearchCard::btnSearchAgainClick));
    connect(btnManualSetting, &QPushButton::clicked, this, SlotEdge::Guarded(this, [this] { done(RetryResult); }));
    // The sign has been written when the card answered.
    connect(btnSave, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSetMonitor, &QPushButton::clicked, this, &QDialog::accept);
    TLanguageTranslator().TranslateForm(this);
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
        if (search.thread)
            delete search.thread.data();
    }
}

QWidget *TDlgSearchCard::buildSearchingPage()
{
    searchingPage = named(new QWidget(this), "searchingPage");
    LabelFinding = label(searchingPage, "LabelFinding", "正在查找控制卡......");
    MemoPrompt = memo(searchingPage, "MemoPrompt",
                      {"如果您希望使用U盘更新控制卡中的信息，", "则可以取消此步，无需查找控制卡！"});
    btnCancel = named(new QPushButton(QStringLiteral("取消(&C)"), searchingPage), "btnCancel");
    auto *layout = new QVBoxLayout(searchingPage);
    layout->addWidget(LabelFinding);
    layout->addWidget(MemoPrompt);
    layout->addWidget(btnCancel, 0, Qt::AlignRight);
    return searchingPage;
}

QWidget *TDlgSearchCard::buildSuccessPage()
{
    successPage = named(new QWidget(this), "successPage");
    LabelSearchSuccess = label(successPage, "LabelSearchSuccess", "查找成功！");
    LabelType = label(successPage, "LabelType", "通讯模式：");
    txtType = label(successPage, "txtType", "");
    LabelPort = label(successPage, "LabelPort", "端口号：");
    txtPort = label(successPage, "txtPort", "");
    LabelCardType = label(successPage, "LabelCardType", "控制卡型号：");
    txtCardType = label(successPage, "txtCardType", "");
    btnSave = named(new QPushButton(QStringLiteral("保存并退出"), successPage), "btnSave");
    btnSetMonitor = named(new QPushButton(QStringLiteral("设置屏体参数"), successPage), "btnSetMonitor");
    auto *layout = new QFormLayout(successPage);
    layout->addRow(LabelSearchSuccess);
    layout->addRow(LabelType, txtType);
    layout->addRow(LabelPort, txtPort);
    layout->addRow(LabelCardType, txtCardType);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnSetMonitor);
    layout->addRow(buttons);
    return successPage;
}

QWidget *TDlgSearchCard::buildFailPage()
{
    failPage = named(new QWidget(this), "failPage");
    LabelSearchFail = label(failPage, "LabelSearchFail", "查找失败！");
    LabelPortErrors = label(failPage, "LabelPortErrors", "");
    LabelPortErrors->setWordWrap(true);
    LabelPortErrors->hide();
    btnSearchAgain = named(new QPushButton(QStringLiteral("重新搜索"), failPage), "btnSearchAgain");
    MemoIncDelayRetry = memo(failPage, "MemoIncDelayRetry", {"系统将自动增大时延后", "再次尝试扫描所有端口"});
    btnManualSetting = named(new QPushButton(QStringLiteral("自定义"), failPage), "btnManualSetting");
    MemoManualSetInfo = memo(failPage, "MemoManualSetInfo", {"手工指定通讯参数"});
    auto *layout = new QGridLayout(failPage);
    layout->addWidget(LabelSearchFail, 0, 0, 1, 2);
    layout->addWidget(LabelPortErrors, 1, 0, 1, 2);
    layout->addWidget(btnSearchAgain, 2, 0);
    layout->addWidget(MemoIncDelayRetry, 2, 1);
    layout->addWidget(btnManualSetting, 3, 0);
    layout->addWidget(MemoManualSetInfo, 3, 1);
    layout->setColumnStretch(1, 1);
    return failPage;
}

void TDlgSearchCard::Set(TMonitorInfo *monitor)
{
    FMonitor = monitor;
    // Without a sign there is nothing to store a card in.
    btnSave->setEnabled(monitor != nullptr);
    btnSetMonitor->setEnabled(monitor != nullptr);
}

void TDlgSearchCard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous() && FSearches.empty() && !FCardInfo)
        TimerSearchCard->start();
}

void TDlgSearchCard::done(int result)
{
    if (!MayClose())
        return;
    QDialog::done(result);
}

// --- searching ------------------------------------------------------------------

void TDlgSearchCard::Search()
{
    NotebookSearchCard->setCurrentWidget(searchingPage);
    FPortErrors.clear();
    LabelPortErrors->hide();
    QStringList ports;
    GetSerialPortNames(ports);
    if (ports.isEmpty()) {
        NotebookSearchCard->setCurrentWidget(failPage);
        return;
    }
    FOutstanding = int(ports.size());
    TLogHandler::Log(QStringLiteral("Search card, port count: %1").arg(ports.size()));
    for (const QString &port : std::as_const(ports))
        searchPort(port);
}

void TDlgSearchCard::searchPort(const QString &portName)
{
    TLogHandler::Log(QStringLiteral("Search card, port Name: %1").arg(portName));
    auto parameters = std::make_unique<TSerialPortParameterInfo>();
    parameters->SetPortName(portName);
    SendProtocolArgs args;
    args.Kind = TProtocolType::SerialPort;
    args.Parameters = parameters.get();
    // Each repeated search waits longer for a slow card.
    args.Seconds = FDelaySetting;
    auto *thread = new SendProtocolHelper(nullptr, scTestConnection, args);
    auto *mailbox = new CallMailbox(this);
    // Runs on the search thread: the reply is evaluated on the GUI thread,
    // always before the thread is freed (which is queued there after it).
    thread->OnComplete = [this, mailbox](SendProtocolHelper *sender, std::uint8_t command,
                                         ProtocolResultPtr result) {
        TLogHandler::Log(QStringLiteral("OnSendProtocolCompleted, resultcode: %1").arg(result->Status));
        std::shared_ptr<TProtocolResult> reply(std::move(result));
        mailbox->Post([this, mailbox, sender, command, reply] {
            mailbox->deleteLater();
            OnSendProtocolCompleted(sender, command, *reply);
        });
    };
    // Freed on this thread once it has ended: its port may go then.
    connect(thread, &QObject::destroyed, this,
            SlotEdge::Guarded(this, [this, thread] { OnSendProtocolThreadTerminate(thread); }));
    FSearches.push_back({thread, thread, std::move(parameters)});
    thread->start();
}

void TDlgSearchCard::OnSendProtocolCompleted(SendProtocolHelper *sender, std::uint8_t command,
                                             const TProtocolResult &result)
{
    --FOutstanding;
    const SearchThread *search = findSearch(sender);
    const QString portName = search ? search->parameters->PortName() : QString();
    if (result.Status == rcSuccess && command == scTestConnection) {
        if (takeCard(result, portName)) {
            cancelSearches(sender);
            FOutstanding = 0;
        }
    } else if (!result.ErrorText.isEmpty()) {
        // A port that cannot be opened says why; the user sees it if no card is found.
        TLogHandler::Log(QStringLiteral("Search card, port %1: %2").arg(portName, result.ErrorText));
        FPortErrors.append(result.ErrorText);
    }
    if (FOutstanding > 0)
        return;
    if (FCardInfo) {
        NotebookSearchCard->setCurrentWidget(successPage);
    } else {
        LabelPortErrors->setText(FPortErrors.join(QLatin1Char('\n')));
        LabelPortErrors->setVisible(!FPortErrors.isEmpty());
        NotebookSearchCard->setCurrentWidget(failPage);
    }
}

// The card that answered on the port becomes the search's card and the
// sign's; false, after logging why, for a reply that cannot be read.
bool TDlgSearchCard::takeCard(const TProtocolResult &result, const QString &portName)
{
    TControlCardInfo &card = FMonitor ? FMonitor->ControlCardInfo() : FOwnCard;
    try {
        ProtocolHelper::ReadCardFacts(result.Payload, card);
    } catch (...) {
        const QString reason = QStringLiteral("%1: %2").arg(portName, DescribeCurrentException());
        TLogHandler::Log(QStringLiteral("Search card, reply not usable on ") + reason);
        FPortErrors.append(reason);
        return false;
    }
    FCardInfo = &card;
    FPort = portName;
    txtType->setText(TLanguageHandler::Instance().GetProtocolName(int(TProtocolType::SerialPort)));
    txtPort->setText(portName);
    txtCardType->setText(card.Model());
    if (FMonitor) {
        TCommunicationParameter &connection = FMonitor->CommunicationParameter();
        connection.SerialPortParameter().SetPortName(portName);
        connection.SetCommunicationType(TProtocolType::SerialPort);
        if (FDelaySetting > FirstDelay)
            FMonitor->SetUseDefaultParams(false);
        connection.SetDelay(FDelaySetting);
    }
    return true;
}

void TDlgSearchCard::cancelSearches(const SendProtocolHelper *except)
{
    for (SearchThread &search : FSearches) {
        if (search.id != except && search.thread)
            search.thread->Cancel();
    }
}

void TDlgSearchCard::OnSendProtocolThreadTerminate(SendProtocolHelper *sender)
{
    TLogHandler::Log(QStringLiteral("OnSendProtocolThreadTerminate"));
    FSearches.erase(std::remove_if(FSearches.begin(), FSearches.end(),
                                   [sender](const SearchThread &search) { return search.id == sender; }),
                    FSearches.end());
}

TDlgSearchCard::SearchThread *TDlgSearchCard::findSearch(const SendProtocolHelper *sender)
{
    const auto found = std::find_if(FSearches.begin(), FSearches.end(),
                                    [sender](const SearchThread &search) { return search.id == sender; });
    return found == FSearches.end() ? nullptr : &*found;
}

void TDlgSearchCard::btnSearchAgainClick()
{
    FDelaySetting = std::min(FDelaySetting + FirstDelay, LongestDelay);
    Search();
}
