/*
 * Carries out the operations on a sign's card or the group server by building a frame, sending it
 * and turning the reply into a result. The operations on a sign go through ExchangeForMonitor,
 * those on the group server through ExchangeWithColony, and both end in Exchange, which finds or
 * makes a transport and passes it to sendThroughProcessor. Files are first cut by SplitFile and
 * then sent by sendEach, which lets a transport live on between frames. The lock covers just the
 * cancel flag and the pointer to the transport in use; the other members belong to the worker
 * thread.
 */
#include "uProtocolManager.h"

#include "BufferManager.h"
#include "ProcessorRegistry.h"
#include "QvError.h"
#include "uColonyClientInfo.h"
#include "uColonyProtocol.h"
#include "uControlCardProtocol.h"
#include "uDisplayProtocol.h"
#include "uFileProtocol.h"
#include "uLogHandler.h"
#include "uMonitorInfo.h"
#include "uNetWorkParameterInfo.h"
#include "uProtocolHelper.h"

#include <QUuid>
#include <algorithm>
#include <atomic>
#include <limits>

namespace {

constexpr int ConnectionTestSeconds = 5;
// Saving takes the card 4 seconds more for every started 102,400 bytes.
constexpr int SaveSecondsPerStep = 4;
constexpr qint64 SaveStepBytes = 1024 * 100;
constexpr int ColonyFileNameLength = 15;

std::atomic<int> millisecondsPerSecond{1000};

// The frame lengths a sign may use; anything else (a damaged project) is
// taken as the default.
int packetSizeOf(const TMonitorInfo &monitor)
{
    const int frameLength = monitor.CommunicationParameter().FrameLength();
    return frameLength == 256 || frameLength == 512 || frameLength == 1024 ? frameLength : 512;
}

// The card's status number in a reply. A number that no status byte can
// hold is a failure of its own, not its low byte.
std::uint8_t cardStatus(TProtocolResult &result)
{
    int number = 0;
    try {
        // An empty payload is no number either and ends in the same error.
        number = ProtocolHelper::BytesToInt(result.Payload);
    } catch (const QvError &) {
        throw QvError(QStringLiteral("Error Message"));
    }
    // Cutting the number to its low byte would turn 256 into 0, which is rcSuccess, and a refused
    // command would pass as accepted.
    if (number < 0 || number > 255) {
        result.ErrorText = QStringLiteral("Invalid status %1").arg(number);
        return rcNotSent;
    }
    return std::uint8_t(number);
}

// A delay read from a damaged project may be out of all proportion.
int waitMilliseconds(qint64 seconds)
{
    // The product is formed in 64 bits and clamped before it is narrowed. At 1000 milliseconds per
    // second, 2,147,484 seconds would no longer fit an int and becomes the largest int; a negative
    // delay becomes 0.
    const qint64 milliseconds = seconds * millisecondsPerSecond;
    return int(std::clamp<qint64>(milliseconds, 0, std::numeric_limits<int>::max()));
}

ProtocolResultPtr resultWithStatus(std::uint8_t status)
{
    auto result = std::make_unique<TProtocolResult>();
    result->Status = status;
    return result;
}

// `build` picks the command that the frame will hold. The frame's values come from the sign's
// DisplayInfo, so a caller sets them there before it asks for the frame.
std::unique_ptr<IBuffer> displayFrame(const TMonitorInfo &monitor, void (DisplayProtocol::*build)())
{
    DisplayProtocol protocol(pcSetDisplay, &monitor.DisplayInfo());
    (protocol.*build)();
    return protocol.ToBuffer();
}

std::unique_ptr<IBuffer> cardFrame(void (ControlCardProtocol::*build)())
{
    ControlCardProtocol protocol(pcQueryControlCard);
    (protocol.*build)();
    return protocol.ToBuffer();
}

std::unique_ptr<IBuffer> colonyFrame(const ColonyClientInfo &client, void (ColonyProtocol::*build)(const QString &))
{
    ColonyProtocol protocol(pcColonyVerify);
    (protocol.*build)(client.Password);
    return protocol.ToBuffer();
}

} // namespace

int ProtocolManager::MillisecondsPerSecond()
{
    return millisecondsPerSecond;
}

void ProtocolManager::SetMillisecondsPerSecond(int milliseconds)
{
    millisecondsPerSecond = milliseconds;
}

ProtocolManager::ProtocolManager() = default;

ProtocolManager::~ProtocolManager() = default;

std::unique_ptr<IProcessor> ProtocolManager::MakeProcessor(TProtocolType kind, ProtocolParameterInfo *parameters,
                                                           bool &constructFailed, QString &failure, int timeoutMs)
{
    // The lookup stands outside the try block, so an error it raises goes to Exchange and
    // constructFailed stays false. An unregistered kind thus ends as rcSendError, not as
    // rcProcessorError.
    const ProcessorFactory factory = ProcessorRegistry::Find(ProcessorRegistry::ClassNameOf(int(kind)));
    std::unique_ptr<IProcessor> processor;
    try {
        processor = factory(parameters, timeoutMs);
    } catch (const QvError &error) {
        constructFailed = true;
        failure = error.message();
        return nullptr;
    }
    // A transport that was made but does not open leaves constructFailed false; Exchange relies on
    // that to tell the two failures apart. The reason is copied out before the transport is freed
    // on return.
    if (!processor->Open()) {
        failure = processor->ErrorText();
        return nullptr;
    }
    return processor;
}

ProtocolResultPtr ProtocolManager::Exchange(TProtocolType kind, ProtocolParameterInfo *parameters,
                                            const IBuffer &frame, int seconds)
{
    // Checked before a transport is looked for, so that after a cancel no connection is opened for
    // the remaining steps of a longer operation. The status is a failure, which also stops
    // sendEach and SendProgram.
    if (cancelled())
        return resultWithStatus(rcNoReply);
    bool constructFailed = false;
    QString failure;
    // Widened before the addition, so that a huge delay plus the extra seconds cannot overflow an
    // int ahead of the clamp.
    const int timeoutMs = waitMilliseconds(qint64(seconds) + m_extraSeconds);
    std::unique_ptr<IProcessor> processor = keptTransport(kind, parameters, timeoutMs);
    try {
        if (!processor)
            processor = MakeProcessor(kind, parameters, constructFailed, failure, timeoutMs);
    } catch (const QvError &) {
        // An unregistered kind: no transport, like one that cannot be opened.
    }
    if (processor) {
        ProtocolResultPtr result = sendThroughProcessor(*processor, frame);
        // Outside sendEach the flag is off and the transport is freed on return. By then
        // sendThroughProcessor has withdrawn its pointer, so Cancel can no longer reach it.
        if (m_keepTransports && processor->Reusable()) {
            m_kept = std::move(processor);
            m_keptKind = kind;
            m_keptParameters = parameters;
        }
        return result;
    }
    // GPRS is tested first, so a GPRS transport whose making raised an error still reports
    // rcConnectFail.
    ProtocolResultPtr result = resultWithStatus(kind == TProtocolType::Gprs ? rcConnectFail
                                                : constructFailed           ? rcProcessorError
                                                                            : rcSendError);
    result->ErrorText = failure;
    return result;
}

std::unique_ptr<IProcessor> ProtocolManager::keptTransport(TProtocolType kind, ProtocolParameterInfo *parameters,
                                                           int timeoutMs)
{
    // Moved out before the checks, so that a transport that does not match or does not open again
    // is freed on return and m_kept is left empty. Exchange puts it back after the next send if it
    // is still reusable.
    std::unique_ptr<IProcessor> kept = std::move(m_kept);
    if (!kept || kind != m_keptKind || parameters != m_keptParameters || !kept->Open())
        return nullptr;
    // The transport still has the wait of its previous exchange, and this one may ask for another.
    kept->SetTimeout(timeoutMs);
    return kept;
}

// The transport is published for Cancel only while it is in use, and taken
// back under the same lock before it is freed, so a cancel from another
// thread never reaches a freed transport and never gets lost.
ProtocolResultPtr ProtocolManager::sendThroughProcessor(IProcessor &processor, const IBuffer &frame)
{
    {
        std::lock_guard lock(m_processorLock);
        // A cancel that came after the check in Exchange found no published transport to stop. It
        // is passed on here, before Send starts.
        if (m_cancelled)
            processor.Cancel();
        m_processor = &processor;
    }
    struct Unpublish
    {
        ProtocolManager &manager;
        // Runs when Send returns and also when it raises an error, so the pointer never outlives
        // the transport that the caller frees.
        ~Unpublish()
        {
            std::lock_guard lock(manager.m_processorLock);
            manager.m_processor = nullptr;
        }
    } unpublish{*this};
    // Set before each send, so a kept transport reports to the current OnAttempt as well.
    processor.SetAttemptReport(OnAttempt);
    return processor.Send(frame);
}

bool ProtocolManager::cancelled()
{
    std::lock_guard lock(m_processorLock);
    return m_cancelled;
}

void ProtocolManager::Cancel()
{
    // The lock is held during the transport's own Cancel, which keeps the worker from freeing it
    // meanwhile. That Cancel must not call back into this manager's Cancel, as the mutex is not
    // recursive.
    std::lock_guard lock(m_processorLock);
    m_cancelled = true;
    if (m_processor)
        m_processor->Cancel();
}

ProtocolResultPtr ProtocolManager::ExchangeForMonitor(TMonitorInfo &monitor, const IBuffer &frame, bool parseStatus,
                                                      bool saveAfter)
{
    const TCommunicationParameter &connection = monitor.CommunicationParameter();
    ProtocolResultPtr result =
        Exchange(connection.CommunicationType(), monitor.GetProtocolParameter(), frame, connection.Delay());
    // Two levels of success meet here: the transport's status says that a valid reply came, and
    // the card's number in that reply then replaces it. A reply of "0" stays rcSuccess; a reply of
    // "3" becomes status 3, the same value as rcSendError.
    if (parseStatus && result->Status == rcSuccess)
        result->Status = cardStatus(*result);
    // SaveDisplayParams comes back into this method with saveAfter false, so it nests one level
    // deep. Its result replaces the first one, so a failed save is reported as the failure of the
    // whole operation even though the card took the setting.
    if (result->Status == rcSuccess && saveAfter)
        result = SaveDisplayParams(monitor);
    result->Context = {&monitor};
    return result;
}

ProtocolResultPtr ProtocolManager::ExchangeWithColony(const ColonyClientInfo &client, const IBuffer &frame)
{
    TNetWorkParameterInfo server(client.Ip, client.Port);
    return Exchange(TProtocolType::Udp, &server, frame, client.TimeoutSeconds);
}

ProtocolResultPtr ProtocolManager::SetScreenState(TMonitorInfo &monitor)
{
    return ExchangeForMonitor(monitor, *displayFrame(monitor, &DisplayProtocol::BuildScreenState), true, false);
}

ProtocolResultPtr ProtocolManager::SetDisplayTimer(TMonitorInfo &monitor)
{
    return ExchangeForMonitor(monitor, *displayFrame(monitor, &DisplayProtocol::BuildTimer), true, true);
}

ProtocolResultPtr ProtocolManager::SetDateTime(TMonitorInfo &monitor)
{
    return ExchangeForMonitor(monitor, *displayFrame(monitor, &DisplayProtocol::BuildDateTime), true, true);
}

ProtocolResultPtr ProtocolManager::SetBrightness(TMonitorInfo &monitor)
{
    return ExchangeForMonitor(monitor, *displayFrame(monitor, &DisplayProtocol::BuildBrightness), true, false);
}

ProtocolResultPtr ProtocolManager::SetBrightnessAndSave(TMonitorInfo &monitor)
{
    return ExchangeForMonitor(monitor, *displayFrame(monitor, &DisplayProtocol::BuildBrightness), true, true);
}

ProtocolResultPtr ProtocolManager::SaveDisplayParams(TMonitorInfo &monitor)
{
    return ExchangeForMonitor(monitor, *displayFrame(monitor, &DisplayProtocol::BuildSave), true, false);
}

ProtocolResultPtr ProtocolManager::QueryDisplayInfo(TMonitorInfo &monitor)
{
    // The payload is the settings text and no status number, so it must not go through cardStatus,
    // which would raise an error on it.
    ProtocolResultPtr result =
        ExchangeForMonitor(monitor, *displayFrame(monitor, &DisplayProtocol::BuildQuery), false, false);
    // After a failed exchange the sign's settings keep their former values.
    if (result->Status == rcSuccess)
        monitor.DisplayInfo().ParseReplyText(ProtocolHelper::BytesToText(result->Payload));
    return result;
}

ProtocolResultPtr ProtocolManager::QueryControlCard(TMonitorInfo &monitor)
{
    ProtocolResultPtr result =
        ExchangeForMonitor(monitor, *cardFrame(&ControlCardProtocol::BuildQueryCardInfo), false, false);
    if (result->Status == rcSuccess)
        monitor.ControlCardInfo().ParseReplyText(ProtocolHelper::BytesToText(result->Payload));
    return result;
}

ProtocolResultPtr ProtocolManager::ClearContent(TMonitorInfo &monitor)
{
    return ExchangeForMonitor(monitor, *cardFrame(&ControlCardProtocol::BuildClearContent), true, false);
}

ProtocolResultPtr ProtocolManager::SaveContent(TMonitorInfo &monitor)
{
    return ExchangeForMonitor(monitor, *cardFrame(&ControlCardProtocol::BuildSaveContent), true, false);
}

ProtocolResultPtr ProtocolManager::RequestFile(TMonitorInfo &monitor, std::uint16_t code, const QString &name)
{
    // The request is itself a file packet, with offset 0 and no data; the name and the code tell
    // what is wanted.
    FileProtocol request(code, 0, QByteArray(), name);
    return ExchangeForMonitor(monitor, *request.ToBuffer(), false, false);
}

ProtocolResultPtr ProtocolManager::GetControlCardInfo(TProtocolType kind, ProtocolParameterInfo *parameters,
                                                      int seconds)
{
    TLogHandler::Log(QStringLiteral("GetControlCardInfo start."));
    // A negative number of seconds also takes the default.
    ProtocolResultPtr result = Exchange(kind, parameters, *cardFrame(&ControlCardProtocol::BuildQueryCardInfo),
                                        seconds > 0 ? seconds : ConnectionTestSeconds);
    result->Context = {kind, parameters};
    TLogHandler::Log(QStringLiteral("GetControlCardInfo end."));
    return result;
}

ProtocolResultPtr ProtocolManager::QueryGprsCardStatus(TGprsParameterInfo &parameters)
{
    // The context stores this pointer in a std::any, which gives a value back only under its exact
    // type. Storing a TGprsParameterInfo pointer would make a caller's cast to
    // ProtocolParameterInfo * fail.
    ProtocolParameterInfo *common = &parameters;
    ProtocolResultPtr result = Exchange(TProtocolType::Gprs, common,
                                        *cardFrame(&ControlCardProtocol::BuildQueryGprsStatus), ConnectionTestSeconds);
    result->Context = {TProtocolType::Gprs, common};
    return result;
}

FrameList ProtocolManager::SplitFile(const QByteArray &bytes, const QString &name, bool serverFrame, int packetSize,
                                     std::uint16_t code)
{
    SetPacketSize(packetSize);
    const int chunk = ProtocolHelper::PayloadSize(packetSize);
    // A chunk of zero would keep the loop below at the same offset for ever and make the remainder
    // a division by zero.
    if (chunk <= 0)
        throw QvError(QStringLiteral("Invalid packet size %1").arg(packetSize));
    FrameList frames;
    const auto append = [&](qsizetype offset) {
        FileProtocol packet(code, std::int32_t(offset), bytes.mid(offset, chunk), name);
        packet.SetServerFrame(serverFrame);
        frames.push_back(packet.ToBuffer());
    };
    // With frames of 512 bytes a chunk is 468. A file of 1000 bytes gives packets at 0, 468 and
    // 936, the last with 64 bytes; one of 936 bytes gives two full packets and an empty one at
    // 936. An empty file skips the loop and still gives one empty packet, so the list is never
    // empty.
    for (qsizetype offset = 0; offset < bytes.size(); offset += chunk)
        append(offset);
    // The card takes a packet shorter than a chunk as the end of the file.
    if (bytes.size() % chunk == 0)
        append(bytes.size());
    return frames;
}

ProtocolResultPtr ProtocolManager::SendFile(std::uint16_t code, TMonitorInfo &monitor, const QByteArray &bytes,
                                            const QString &name)
{
    const FrameList frames = SplitFile(bytes, name, false, packetSizeOf(monitor), code);
    // The card answers each packet with a status number, so a packet it refuses stops the file
    // just as a lost reply does.
    return sendEach(frames, [&](const IBuffer &frame) { return ExchangeForMonitor(monitor, frame, true, false); });
}

ProtocolResultPtr ProtocolManager::SendBufferAsFile(TMonitorInfo &monitor, std::uint16_t code, const QString &name,
                                                    const IBuffer &buffer)
{
    return SendFile(code, monitor, BufferManager::BufferToBytes(buffer), name);
}

ProtocolResultPtr ProtocolManager::SendProgram(std::uint16_t code, TMonitorInfo &monitor, const QList<QByteArray> &files,
                                               const QStringList &names)
{
    // Checked before the first command, while the sign still shows its old content.
    if (files.size() != names.size())
        throw QvError(QStringLiteral("SendProgram: %1 files, %2 names").arg(files.size()).arg(names.size()));
    m_programStage = ProgramStage::None;
    // The frame is built from DisplayInfo, so the state has to be set there before SetScreenState
    // is called.
    monitor.DisplayInfo().SetScreenState(0);
    ProtocolResultPtr result = SetScreenState(monitor);
    if (result->Status != rcSuccess)
        return result;
    // The stage moves on just after the card has accepted a step, so when a later step fails it
    // still tells what has been done to the sign.
    m_programStage = ProgramStage::ScreenOff;
    result = ClearContent(monitor);
    if (result->Status != rcSuccess)
        return result;
    m_programStage = ProgramStage::Cleared;
    qint64 total = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QByteArray &file = files[i];
        total += file.size();
        // The packets are counted for each file alone, so `done` starts again at 1 with the next
        // file.
        const FrameList frames = SplitFile(file, names[i], false, packetSizeOf(monitor), code);
        result = sendEach(
            frames, [&](const IBuffer &frame) { return ExchangeForMonitor(monitor, frame, true, false); },
            [&](int done, qint64 sent) { DoProgress(done, int(frames.size()), int(file.size() - sent)); });
        if (result->Status != rcSuccess)
            return result;
    }
    // The total counts the files' own bytes, without the frames around them. With no files it is 0
    // and an empty content is saved.
    result = saveContentOf(monitor, total);
    if (result->Status != rcSuccess)
        return result;
    m_programStage = ProgramStage::Saved;
    monitor.DisplayInfo().SetScreenState(1);
    // When this last command fails the stage stays Saved, and LeftSignDark reports a sign that has
    // its new content but shows nothing.
    result = SetScreenState(monitor);
    if (result->Status == rcSuccess)
        m_programStage = ProgramStage::ScreenOn;
    return result;
}

// The card needs longer to save more content; the extra time applies to this
// one exchange only.
ProtocolResultPtr ProtocolManager::saveContentOf(TMonitorInfo &monitor, qint64 totalBytes)
{
    struct ExtraTime
    {
        int &seconds;
        // Also runs when the exchange raises an error; otherwise the longer wait would stay for
        // the following exchanges.
        ~ExtraTime() { seconds = 0; }
    } extraTime{m_extraSeconds};
    // Rounds up to whole steps: 102,400 bytes make 1 step and 4 seconds, 102,401 bytes make 2
    // steps and 8 seconds, and 0 bytes add nothing. Exchange adds this to the sign's own delay.
    m_extraSeconds = SaveSecondsPerStep * int((totalBytes + SaveStepBytes - 1) / SaveStepBytes);
    return SaveContent(monitor);
}

ProtocolResultPtr ProtocolManager::SendProgramBuffers(TMonitorInfo &monitor, std::uint16_t code,
                                                      const QStringList &names, const QList<const IBuffer *> &buffers)
{
    QList<QByteArray> files;
    for (const IBuffer *buffer : buffers)
        files.append(BufferManager::BufferToBytes(*buffer));
    return SendProgram(code, monitor, files, names);
}

ProtocolResultPtr ProtocolManager::ColonyVerify(const ColonyClientInfo &client)
{
    // The group server's replies are not read as status numbers. Success here means that a valid
    // reply came; what it says is in the payload, for the caller to read.
    return ExchangeWithColony(client, *colonyFrame(client, &ColonyProtocol::BuildVerify));
}

ProtocolResultPtr ProtocolManager::ColonyGetCardList(const ColonyClientInfo &client)
{
    return ExchangeWithColony(client, *colonyFrame(client, &ColonyProtocol::BuildCardListRequest));
}

ProtocolResultPtr ProtocolManager::ColonySendData(const ColonyClientInfo &client, const QByteArray &bytes,
                                                  std::uint16_t code)
{
    // "{XXXXXXXX-XXXX-": brace, 8 digits, hyphen, 4 digits, hyphen.
    const QString name = QUuid::createUuid().toString().toUpper().left(ColonyFileNameLength);
    return ColonySendFile(client, code, bytes, name);
}

ProtocolResultPtr ProtocolManager::ColonySendFile(const ColonyClientInfo &client, std::uint16_t code,
                                                  const QByteArray &bytes, const QString &name)
{
    // The frame length is fixed at 512 here and does not depend on a sign's settings, so each full
    // packet carries 468 bytes of the file.
    const FrameList frames = SplitFile(bytes, name, true, GetColonyPacketSize(), code);
    return sendEach(frames, [&](const IBuffer &frame) { return ExchangeWithColony(client, frame); });
}

// A file's frames go to one place one after another, so a transport that
// may serve the next frame is kept for it, until the last frame.
ProtocolResultPtr ProtocolManager::sendEach(const FrameList &frames, const FrameExchange &exchange,
                                            const PacketDone &packetDone)
{
    struct KeepTransports
    {
        ProtocolManager &manager;
        explicit KeepTransports(ProtocolManager &manager) : manager(manager) { manager.m_keepTransports = true; }
        // Runs after the last frame, after a failed one and when an exchange raises an error, so
        // no transport stays open once the file is done.
        ~KeepTransports()
        {
            manager.m_keepTransports = false;
            manager.m_kept.reset();
        }
    } keep(*this);
    // Stays null for an empty list. SplitFile gives at least one frame, which is why SendProgram
    // can read the status without a check.
    ProtocolResultPtr result;
    qint64 sent = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        result = exchange(*frames[i]);
        if (result->Status != rcSuccess)
            break;
        sent += frames[i]->Size();
        // Reached just for packets that succeeded; a failed one has left the loop with its result.
        if (packetDone)
            packetDone(int(i + 1), sent);
    }
    return result;
}

void ProtocolManager::DoProgress(int done, int count, int remaining)
{
    // Calling an empty std::function raises an error, so a manager without a progress handler
    // skips the call.
    if (OnProgress)
        OnProgress(done, count, remaining);
}
