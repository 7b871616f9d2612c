#pragma once

#include "uProcessorBase.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <thread>

struct GprsMessage;
class TGprsParameterInfo;

// The transport of a card with a GPRS terminal: it connects to the data-centre
// server through the client library (and logs in when the parameters ask for
// it), puts each frame into a data message to the card's terminal, and lets a
// reader thread hand the terminal's reply messages to the frame reader. The
// reader keeps reading until Close, so the replies to further sendings of a
// frame are read as well.
//
// A status report on the terminal, and the server closing the connection,
// end the exchange at once with the reason in the user's language.
//
// Close waits for the reader only for the exchange's time-out plus a margin;
// a library whose receive does not return is then given up on: the reader is
// cut off from the transport and ends on its own whenever the call returns.
class GprsProcessor : public ProcessorBase
{
public:
    // How long Close waits for the reader beyond the exchange's time-out.
    static constexpr int ReaderMarginMs = 1000;
    // The pause after a receive that brought nothing.
    static constexpr int IdlePollMs = 5;

    // Connects; raises an error that names the server's address and port and
    // the cause when it cannot be reached, and when it refuses the login. The
    // parameters are read here and not kept.
    GprsProcessor(const TGprsParameterInfo &parameters, int timeoutMs);
    ~GprsProcessor() override;

    bool Open() override;
    void Close() override;
    // The connection handle; greater than 0 while connected.
    int Handle() const { return m_handle; }

protected:
    void Transmit(const QByteArray &frame) override;

private:
    struct ReaderLink;
    static void ReceiveLoop(std::shared_ptr<ReaderLink> link, int handle);
    void MessageArrived(const GprsMessage &record);
    void DataMessageArrived(const GprsMessage &record);
    void StatusReported(std::uint8_t report);
    void ServerClosed();
    void stopReader();

    QString m_terminalId;
    QByteArray m_terminalBytes;
    int m_handle = 0;
    std::shared_ptr<ReaderLink> m_link;
    std::thread m_reader;
};
