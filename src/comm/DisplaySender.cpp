/*
 * Carries a display's content to its card and tells the caller how each step went. Run() takes the
 * card's lock and enters sendContent(), which queries the card, sends the sign parameters, builds
 * and checks the content and transfers it as a program. Early returns in sendContent() go through
 * ended(), which records the ending, and stopped(), which words it. The cancel flag is polled
 * between steps, while the manager's own cancel stops an exchange under way. SendBundle() is a
 * separate path for group sends: it shares the lock and the text helpers but no object state.
 */
#include "DisplaySender.h"

#include "ColonyPostBinaryFilesInfo.h"
#include "IBuffer.h"
#include "MessageText.h"
#include "ProtocolFailText.h"
#include "RCFBinaryFile.h"
#include "SCFBinaryFile.h"
#include "SharedLock.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"
#include "uProtocolBase.h"
#include "uSystemConfigHandler.h"

namespace {

// The sentence around the reason closes with its own stop, so the reason goes in without one.
QString sendFailure(const QString &reason)
{
    return MessageText("Comm.SendDataFileFail", "发送失败，错误原因：%s。", {WithoutClosingStop(reason)});
}

// The pointers own nothing: `members` must outlive the list, as the built content in sendContent()
// does.
QList<const IBuffer *> buffersOf(const RCFBinaryFile::Buffers &members)
{
    QList<const IBuffer *> buffers;
    for (const std::unique_ptr<IBuffer> &member : members)
        buffers.append(member.get());
    return buffers;
}

} // namespace

DisplaySender::DisplaySender(TLedFactory &display, Callbacks callbacks)
    : m_display(display), m_callbacks(std::move(callbacks)), m_sign(MakeWorkingSign(display.MonitorInfo()))
{
    m_manager.OnAttempt = m_callbacks.Attempt;
}

// Defined here, where TMonitorInfo is a complete type, which the unique_ptr member needs to delete
// it; the header only declares the class.
DisplaySender::~DisplaySender() = default;

void DisplaySender::Cancel()
{
    m_cancelled = true;
    m_manager.Cancel();
}

bool DisplaySender::Run()
{
    try {
        // Lives until sendContent() has returned, so the lock spans the query, both transfers and
        // the build between them.
        CardLock card(m_sign->CommunicationParameter());
        return takeCard(card) && sendContent();
    } catch (...) {
        m_end = m_cancelled ? Ending::Cancelled : Ending::Error;
        status(transferFailure(DescribeCurrentException()));
    }
    return false;
}

bool DisplaySender::takeCard(CardLock &card)
{
    const int limitMs = CardLock::WaitSeconds * ProtocolManager::MillisecondsPerSecond();
    // Lets a Cancel() during the wait end it, as no exchange runs yet that the manager could stop.
    const auto stop = [this] { return m_cancelled.load(); };
    switch (card.Take(limitMs, stop, [this](const QString &text) { status(text); })) {
    case SharedLock::Outcome::Taken:
        return true;
    case SharedLock::Outcome::Busy:
        return ended(Ending::CardBusy, card.BusyText());
    case SharedLock::Outcome::Stopped:
        return ended(Ending::Cancelled, QString());
    case SharedLock::Outcome::Unavailable:
        break;
    }
    return false;
}

// LeftSignDark() decides whether there is anything to say; the stage only picks the wording,
// screen switched off or old content cleared.
QString DisplaySender::signStateText(const ProtocolManager &manager)
{
    if (!manager.LeftSignDark())
        return QString();
    return manager.LastProgramStage() == ProtocolManager::ProgramStage::ScreenOff
               ? MessageText("Comm.SendLeftScreenOff", "显示屏现在是黑的：发送失败时控制卡已经关闭了屏幕。重新发送即可恢复。")
               : MessageText("Comm.SendLeftSignDark", "显示屏现在是黑的：发送失败时控制卡已经清除了原有内容。重新发送即可恢复。");
}

QString DisplaySender::WithSignState(const QString &failure, const ProtocolManager &manager)
{
    return WithSignState(failure, signStateText(manager));
}

QString DisplaySender::WithSignState(const QString &failure, const QString &signState)
{
    if (signState.isEmpty())
        return failure;
    // Sentences of Chinese follow each other without a blank.
    const bool closedByIdeographicStop = failure.endsWith(QChar(0x3002));
    // A failure ending in the ideographic stop is followed directly; one ending in a Latin full
    // stop gets a blank, as in "Sending failed. The sign is dark."
    return failure + (closedByIdeographicStop ? QString() : QStringLiteral(" ")) + signState;
}

DisplaySender::BundleOutcome DisplaySender::SendBundle(const TColonyPostBinaryFilesInfo &bundle,
                                                       const std::function<void(const QString &text)> &waiting)
{
    BundleOutcome outcome;
    TMonitorInfo &sign = *bundle.Monitor;
    CardLock card(sign.CommunicationParameter());
    const int limitMs = CardLock::WaitSeconds * ProtocolManager::MillisecondsPerSecond();
    // The empty stop function leaves no way to cancel this wait; limitMs bounds it.
    if (card.Take(limitMs, {}, waiting) != SharedLock::Outcome::Taken) {
        outcome.End = BundleOutcome::Ending::CardBusy;
        outcome.Note = card.BusyText();
        return outcome;
    }
    ProtocolManager manager;
    outcome.Result = manager.SendFile(pcScreenParamFile, sign, bundle.ScfBytes, QStringLiteral("ALL.SCF"));
    if (outcome.Result->Status != rcSuccess) {
        outcome.End = BundleOutcome::Ending::SignParametersFailed;
        return outcome;
    }
    outcome.Result = manager.SendProgram(pcProgramFile, sign, bundle.FileBytes, bundle.FileNames);
    if (outcome.Result->Status != rcSuccess) {
        outcome.End = BundleOutcome::Ending::ProgramFailed;
        // The dark sign comes from the program transfer, so the parameter failure above carries no
        // note.
        outcome.Note = signStateText(manager);
        return outcome;
    }
    // Only a failed step leaves its result in the outcome.
    outcome.Result.reset();
    return outcome;
}

QString DisplaySender::transferFailure(const QString &reason) const
{
    return WithSignState(sendFailure(reason), m_manager);
}

bool DisplaySender::sendContent()
{
    status(MessageText("Comm.ProtocolTestStart", "正在连接控制卡，请稍候..."));
    // The reply fills m_sign, from which the capacity check below reads; the display's own sign
    // gets the facts only through CardFactsRead.
    if (const ProtocolResultPtr query = m_manager.QueryControlCard(*m_sign); query->Status != rcSuccess)
        return ended(Ending::ExchangeFailed, ProtocolFailText(*m_sign, query.get()), query->Status);
    if (m_callbacks.CardFactsRead)
        m_callbacks.CardFactsRead(m_sign->ControlCardInfo());
    if (m_cancelled)
        return ended(Ending::Cancelled, QString());

    status(MessageText("Comm.MakingMonitorFile", "正在生成屏参文件..."));
    const std::unique_ptr<IBuffer> signFile = MakeSignParameterBuffer(*m_sign);
    status(MessageText("Comm.SendingMonitorFile", "正在发送屏参文件..."));
    ProtocolResultPtr result =
        m_manager.SendBufferAsFile(*m_sign, pcScreenParamFile, QStringLiteral("ALL.SCF"), *signFile);
    // No program transfer has started yet, so this failure uses sendFailure() and adds no word
    // about a dark sign.
    if (result->Status != rcSuccess)
        return ended(Ending::ExchangeFailed, sendFailure(ProtocolFailureReason(*result)), result->Status);

    status(MessageText("Comm.MakingDataFile", "正在生成内容数据..."));
    const std::unique_ptr<RCFBinaryFile> built = m_callbacks.BuildContent
                                                     ? m_callbacks.BuildContent(m_display)
                                                     : std::make_unique<RCFBinaryFile>(m_display, BuildContext::CardWordOrder);
    const RCFBinaryFile &content = *built;
    if (m_cancelled)
        return ended(Ending::Cancelled, QString());
    if (!content.LeftOutBackgrounds().isEmpty() && m_callbacks.BackgroundsLeftOut) {
        m_callbacks.BackgroundsLeftOut(content.LeftOutBackgrounds());
        if (m_cancelled)
            return ended(Ending::Cancelled, QString());
    }
    // A content size equal to the capacity still passes.
    if (m_sign->ControlCardInfo().Capacity() < content.GetContentSize())
        return ended(Ending::TooLarge, MessageText("Comm.DataFileOutofCapacity", "发送失败，发送的内容大小超出卡得剩余容量。"));

    status(MessageText("Comm.SendingDataFile", "内容数据准备完毕，开始发送..."));
    const std::uint8_t screenBefore = m_sign->DisplayInfo().ScreenState();
    // Attached for the program transfer only, so the parameter file reports no progress.
    m_manager.OnProgress = m_callbacks.Progress;
    result = m_manager.SendProgramBuffers(*m_sign, pcProgramFile, content.Names(), buffersOf(content.Members()));
    m_manager.OnProgress = nullptr;
    // Comes before the status check, since a failed transfer can also have changed the screen.
    reportScreenState(screenBefore);
    if (result->Status != rcSuccess)
        return ended(Ending::ExchangeFailed, transferFailure(ProtocolFailureReason(*result)), result->Status);
    m_end = Ending::Sent;
    status(MessageText("Comm.SendDataFileSuccess", "发送成功。"));
    return true;
}

bool DisplaySender::ended(Ending ending, const QString &failure, std::uint8_t status)
{
    m_end = m_cancelled ? Ending::Cancelled : ending;
    // Holds rcSuccess when the caller names no status, as for a busy card or content that is too
    // large.
    m_failedStatus = status;
    return stopped(failure);
}

// A cancel is told as such, whatever the step it ended, and so is a sign
// that the program transfer left dark: it switches the screen off and clears
// the old content before the new one is in.
bool DisplaySender::stopped(const QString &failure)
{
    if (!m_cancelled) {
        status(failure);
        return false;
    }
    status(MessageText("Comm.SendCancelled", "发送已取消。"));
    if (m_manager.LeftSignDark()) {
        status(m_manager.LastProgramStage() == ProtocolManager::ProgramStage::ScreenOff
                   ? MessageText("Comm.CancelLeftScreenOff", "显示屏已被关闭：可以用“软件开关屏”打开它，或重新发送。")
                   : MessageText("Comm.CancelLeftDark",
                                 "控制卡中原来的节目已被清除：在下次发送成功之前，显示屏不显示任何内容。"));
    }
    return false;
}

void DisplaySender::status(const QString &text) const
{
    if (m_callbacks.Status)
        m_callbacks.Status(text);
}

// The transfer switches the screen off first and on again after saving; a
// failure between leaves it off.
void DisplaySender::reportScreenState(std::uint8_t before) const
{
    const std::uint8_t after = m_sign->DisplayInfo().ScreenState();
    // Only the two ends are compared, so a transfer that switched the screen off and on again
    // reports nothing, while a sign that began at 1 and ended at 0 reports 0.
    if (after != before && m_callbacks.ScreenStateChanged)
        m_callbacks.ScreenStateChanged(after);
}
