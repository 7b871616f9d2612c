#pragma once

#include "uIProcessor.h"
#include "uProtocolParameterInfo.h"
#include "uProtocolResult.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class IBuffer;
class IProcessor;
class TGprsParameterInfo;
class TMonitorInfo;
struct ColonyClientInfo;

using ProtocolResultPtr = std::unique_ptr<TProtocolResult>;
// Finished frames, in sending order.
using FrameList = std::vector<std::unique_ptr<IBuffer>>;
using FrameExchange = std::function<std::unique_ptr<TProtocolResult>(const IBuffer &)>;
using PacketDone = std::function<void(int done, qint64 sentBytes)>;

// The operations on one card, or on the group server. For every frame a
// transport of the connection's kind is made, used once and freed; only
// while a file's packets go out one after another does a transport that may
// serve the next frame (IProcessor::Reusable, as a network transport whose
// frame was answered at once) serve it. Every
// operation returns a result that the caller owns; the results of operations
// on a sign carry [TMonitorInfo *] as their context, those of the connection
// test and the GPRS status query [TProtocolType, ProtocolParameterInfo *].
//
// One worker thread uses a manager at a time; Cancel may come from any other
// thread, at any moment. A cancel is final: the exchange in progress ends at
// once and every later one ends before anything is sent (status 2).
class ProtocolManager
{
public:
    using ProgressEvent = std::function<void(int done, int count, int remaining)>;

    // How many milliseconds one second of a reply delay lasts: 1000, except in
    // tests, which shorten every wait through it. Process-wide.
    static int MillisecondsPerSecond();
    static void SetMillisecondsPerSecond(int milliseconds);

    ProtocolManager();
    ~ProtocolManager();
    ProtocolManager(const ProtocolManager &) = delete;
    ProtocolManager &operator=(const ProtocolManager &) = delete;

    // Called on the worker thread after every packet of SendProgram that succeeded.
    ProgressEvent OnProgress;
    // Called on the worker thread as each sending of a frame starts to wait
    // for the reply (see ProcessorBase): a silent card costs three waits,
    // and the user is told which one runs.
    AttemptReport OnAttempt;
    // Seconds added to every wait; nonzero only while the content is saved.
    int ExtraSeconds() const { return m_extraSeconds; }

    // One frame over a new transport of that kind, waiting `seconds` (plus
    // ExtraSeconds) for each reply. Without a transport the status says why:
    // 6 for GPRS, 5 when making it raised an error, else 3; the error text
    // is the transport's reason, when it gives one.
    ProtocolResultPtr Exchange(TProtocolType kind, ProtocolParameterInfo *parameters, const IBuffer &frame,
                               int seconds);
    // Over the sign's connection with its delay. With `parseStatus`, a reply
    // is the card's status number, which becomes the status (a reply that is
    // no number raises "Error Message"); with `saveAfter`, success goes on
    // with SaveDisplayParams.
    ProtocolResultPtr ExchangeForMonitor(TMonitorInfo &monitor, const IBuffer &frame, bool parseStatus,
                                         bool saveAfter);
    // Over UDP to the group server with the client's time-out.
    ProtocolResultPtr ExchangeWithColony(const ColonyClientInfo &client, const IBuffer &frame);

    ProtocolResultPtr SetScreenState(TMonitorInfo &monitor);
    ProtocolResultPtr SetDisplayTimer(TMonitorInfo &monitor);
    ProtocolResultPtr SetDateTime(TMonitorInfo &monitor);
    ProtocolResultPtr SetBrightness(TMonitorInfo &monitor);
    ProtocolResultPtr SetBrightnessAndSave(TMonitorInfo &monitor);
    ProtocolResultPtr SaveDisplayParams(TMonitorInfo &monitor);
    // A good reply is read into the sign's display settings.
    ProtocolResultPtr QueryDisplayInfo(TMonitorInfo &monitor);
    // A good reply is read into the sign's card facts.
    ProtocolResultPtr QueryControlCard(TMonitorInfo &monitor);
    ProtocolResultPtr ClearContent(TMonitorInfo &monitor);
    ProtocolResultPtr SaveContent(TMonitorInfo &monitor);
    // Asks the card for a file; the reply's payload is the file.
    ProtocolResultPtr RequestFile(TMonitorInfo &monitor, std::uint16_t code, const QString &name);

    // The card query over a connection of its own (the connection test); the
    // caller reads the reply. Each wait lasts `seconds`, or the test's own
    // 5 seconds when it is 0.
    ProtocolResultPtr GetControlCardInfo(TProtocolType kind, ProtocolParameterInfo *parameters, int seconds = 0);
    ProtocolResultPtr QueryGprsCardStatus(TGprsParameterInfo &parameters);

    // The file in packets of frames `packetSize` bytes long: each carries
    // packetSize − 44 bytes of the file, and a last packet shorter than that
    // always comes (an empty one when the size is a multiple of it). Records
    // packetSize as the current packet size.
    static FrameList SplitFile(const QByteArray &bytes, const QString &name, bool serverFrame, int packetSize,
                               std::uint16_t code);
    // The file in packets of the sign's frame length; stops at the first
    // packet that fails and returns its result, else the last one's.
    ProtocolResultPtr SendFile(std::uint16_t code, TMonitorInfo &monitor, const QByteArray &bytes,
                               const QString &name);
    ProtocolResultPtr SendBufferAsFile(TMonitorInfo &monitor, std::uint16_t code, const QString &name,
                                       const IBuffer &buffer);
    // Screen off, clear, every file in packets, save (with 4 seconds more per
    // started 102,400 bytes), screen on. The first failure ends it with its result.
    ProtocolResultPtr SendProgram(std::uint16_t code, TMonitorInfo &monitor, const QList<QByteArray> &files,
                                  const QStringList &names);
    ProtocolResultPtr SendProgramBuffers(TMonitorInfo &monitor, std::uint16_t code, const QStringList &names,
                                         const QList<const IBuffer *> &buffers);
    // The last step of the last SendProgram that the card accepted: from
    // ScreenOff until ScreenOn its sign is dark, and from Cleared on it has
    // lost its old content.
    enum class ProgramStage { None, ScreenOff, Cleared, Saved, ScreenOn };
    ProgramStage LastProgramStage() const { return m_programStage; }
    // The sign was left dark by a SendProgram that failed.
    bool LeftSignDark() const
    {
        return m_programStage != ProgramStage::None && m_programStage != ProgramStage::ScreenOn;
    }

    ProtocolResultPtr ColonyVerify(const ColonyClientInfo &client);
    ProtocolResultPtr ColonyGetCardList(const ColonyClientInfo &client);
    // Uploads the bytes under a new name made from a GUID.
    ProtocolResultPtr ColonySendData(const ColonyClientInfo &client, const QByteArray &bytes, std::uint16_t code);
    ProtocolResultPtr ColonySendFile(const ColonyClientInfo &client, std::uint16_t code, const QByteArray &bytes,
                                     const QString &name);

    void Cancel();
    void DoProgress(int done, int count, int remaining);

private:
    // Null when the transport cannot be made or opened; `failure` then says why.
    std::unique_ptr<IProcessor> MakeProcessor(TProtocolType kind, ProtocolParameterInfo *parameters,
                                              bool &constructFailed, QString &failure, int timeoutMs);
    // The kept transport when it may serve a frame to that place, opened; null otherwise.
    std::unique_ptr<IProcessor> keptTransport(TProtocolType kind, ProtocolParameterInfo *parameters, int timeoutMs);
    ProtocolResultPtr sendThroughProcessor(IProcessor &processor, const IBuffer &frame);
    // Sends frame after frame; the first that fails ends it with its result,
    // otherwise the last one's result is returned.
    ProtocolResultPtr sendEach(const FrameList &frames, const FrameExchange &exchange,
                               const PacketDone &packetDone = {});
    ProtocolResultPtr saveContentOf(TMonitorInfo &monitor, qint64 totalBytes);
    bool cancelled();

    std::mutex m_processorLock;
    IProcessor *m_processor = nullptr;
    // While a file's frames go out: the transport of the last exchange, while
    // it may serve the next frame to its place.
    bool m_keepTransports = false;
    std::unique_ptr<IProcessor> m_kept;
    TProtocolType m_keptKind = TProtocolType::SerialPort;
    ProtocolParameterInfo *m_keptParameters = nullptr;
    bool m_cancelled = false;
    int m_extraSeconds = 0;
    ProgramStage m_programStage = ProgramStage::None;
};
