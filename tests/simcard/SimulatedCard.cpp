/*
 * Plays the card's side of a framed request and reply protocol, over a pseudo-terminal or a
 * loopback UDP socket. Each started line has its own thread, which polls for bytes, cuts whole
 * frames out of them, records each request, stores file packets and sends back a reply. Settings,
 * journal and received files are shared by all lines and by the test's thread, with m_lock
 * guarding them while a request is answered. The destructor stops and joins the threads before it
 * closes their descriptors.
 */
#include "SimulatedCard.h"

#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

// 19 bytes of header, 3 of the end marker "QVE" and 2 checksum digits.
constexpr int FrameOverhead = 24;
// "QVB" (3), an eight-character field, the code (4) and the payload length (4), so the code starts
// at offset 11 and the length at 15.
constexpr int HeaderLength = 19;
constexpr int NameFieldLength = 16;
// Limits each wait for input, and so how long an idle thread takes to notice m_stop.
constexpr int PollSliceMs = 10;
constexpr int SplitPauseMs = 5;
constexpr int ReplyCodeOffset = 5000;

// Sums the bytes modulo 256 as two uppercase hex digits: a sum of 266 gives "0A". The cast matters
// where char is signed, since bytes from 0x80 up would otherwise be added as negative values.
QByteArray checksum(QByteArrayView bytes)
{
    unsigned sum = 0;
    for (char c : bytes)
        sum += std::uint8_t(c);
    return QByteArray::number(sum % 256, 16).toUpper().rightJustified(2, '0');
}

// Pads 51 to "0051". Values must lie within 0 to 9999 for the field to keep its width.
QByteArray fourDigits(int value)
{
    return QByteArray::number(value).rightJustified(4, '0');
}

// Codes whose payload is a file packet: files to and from a card, and the
// group server's uploads (everything it takes but the login and card list).
bool carriesFilePacket(int code, bool toServer)
{
    if (toServer)
        return code != 82 && code != 84;
    return code == 0 || code == 1 || code == 4;
}

void pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Returns false on a timeout or an error as well, which sends the serving loops back to their
// check of m_stop.
bool readable(int descriptor)
{
    pollfd watch{descriptor, POLLIN, 0};
    return ::poll(&watch, 1, PollSliceMs) > 0 && (watch.revents & POLLIN);
}

} // namespace

bool SimulatedCard::Request::isFilePacket() const
{
    // A packet needs its 16-byte name and 4-byte offset. A payload of exactly 20 bytes counts and
    // carries no data.
    return carriesFilePacket(code, toServer) && payload.size() >= NameFieldLength + 4;
}

QString SimulatedCard::Request::fileName() const
{
    QByteArray name = payload.left(NameFieldLength);
    // A shorter name ends at its first NUL; one that fills all 16 bytes has none and is taken
    // whole.
    if (const qsizetype end = name.indexOf('\0'); end >= 0)
        name.truncate(end);
    return QString::fromUtf8(name);
}

int SimulatedCard::Request::offset() const
{
    // Reads four bytes without checking the size, so call it only when isFilePacket() holds. The
    // bytes 00 04 00 00 mean 1024.
    return qFromLittleEndian<qint32>(payload.constData() + NameFieldLength);
}

QByteArray SimulatedCard::Request::data() const
{
    return payload.mid(NameFieldLength + 4);
}

QString SimulatedCard::Request::summary() const
{
    // A file packet reads like "0 a.bin@1024+512": code, name, offset and data size.
    if (isFilePacket())
        return QStringLiteral("%1 %2@%3+%4").arg(code).arg(fileName()).arg(offset()).arg(data().size());
    return QStringLiteral("%1 %2").arg(code).arg(text());
}

SimulatedCard::SimulatedCard() = default;

SimulatedCard::~SimulatedCard()
{
    // The order matters: the flag ends the loops, joining waits for any reply still being sent,
    // and only then can the descriptors be closed without a thread still using them.
    m_stop = true;
    for (std::thread &thread : m_threads)
        thread.join();
    for (int descriptor : m_descriptors)
        ::close(descriptor);
}

QString SimulatedCard::startSerial()
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    // The card keeps the slave open so that the line survives the transport
    // closing it, and raw so that nothing is echoed or translated before the
    // transport sets its own line settings.
    termios settings{};
    ::tcgetattr(slave, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(slave, TCSANOW, &settings);
    m_descriptors.push_back(master);
    m_descriptors.push_back(slave);
    // The thread serves the master end; the returned name is the slave device, which the transport
    // opens.
    m_threads.emplace_back([this, master] { serveSerial(master); });
    return QString::fromLocal8Bit(name);
}

quint16 SimulatedCard::startUdp()
{
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    // The port stays 0, so the system picks a free one at bind and getsockname reads it back.
    // Several cards can thus run at once.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("UDP socket of the simulated card failed");
    m_descriptors.push_back(socket);
    m_threads.emplace_back([this, socket] { serveUdp(socket); });
    return ntohs(address.sin_port);
}

void SimulatedCard::serveSerial(int master)
{
    // Lives across reads, because a frame may arrive in several pieces.
    QByteArray pending;
    char buffer[4096];
    // The `!` uses the result of write, since GCC can still warn about an ignored result behind a
    // plain cast to void.
    const auto write = [master](const QByteArray &bytes) { (void)!::write(master, bytes.constData(), bytes.size()); };
    while (!m_stop) {
        if (!readable(master))
            continue;
        const ssize_t count = ::read(master, buffer, sizeof buffer);
        if (count <= 0) {
            // Keeps the loop from spinning when poll reports input but read yields nothing.
            pause(PollSliceMs);
            continue;
        }
        serve(pending, QByteArray(buffer, count), write);
    }
}

void SimulatedCard::serveUdp(int socket)
{
    QByteArray pending;
    // Larger than any UDP payload, so no datagram is cut short.
    QByteArray buffer(65536, '\0');
    while (!m_stop) {
        if (!readable(socket))
            continue;
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        const ssize_t count =
            ::recvfrom(socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr *>(&sender), &length);
        if (count <= 0)
            continue;
        // Holds the sender's address by value, so each reply goes back to where the datagram that
        // completed the request came from.
        const auto write = [socket, sender](const QByteArray &bytes) {
            ::sendto(socket, bytes.constData(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&sender),
                     sizeof sender);
        };
        serve(pending, buffer.first(count), write, ntohs(sender.sin_port));
    }
}

void SimulatedCard::serve(QByteArray &pending, const QByteArray &arrived,
                          const std::function<void(const QByteArray &)> &write, quint16 senderPort)
{
    pending.append(arrived);
    // All complete frames are journalled and answered before the first reply is written. Delivery
    // runs outside the lock, so a slow reply does not block the test's calls.
    for (const QByteArray &reply : takeRequests(pending, senderPort))
        deliver(reply, write);
}

// Takes every complete frame off the front of `pending`, skipping bytes that
// do not start one and frames that fail their checks, as a card does.
QList<QByteArray> SimulatedCard::takeRequests(QByteArray &pending, quint16 senderPort)
{
    QList<QByteArray> replies;
    for (;;) {
        const qsizetype start = pending.indexOf("QVB");
        if (start < 0) {
            // The last two bytes may be the "QV" of a marker whose "B" has yet to arrive.
            pending = pending.right(2);
            return replies;
        }
        pending.remove(0, start);
        if (pending.size() < FrameOverhead)
            return replies;
        bool ok = false;
        const int length = pending.mid(15, 4).toInt(&ok);
        if (!ok) {
            // Dropping just the "Q" makes the next search find a later marker, even one inside the
            // rejected bytes.
            pending.remove(0, 1);
            continue;
        }
        if (pending.size() < length + FrameOverhead)
            return replies;
        const QByteArray frame = pending.left(length + FrameOverhead);
        // The checksum covers everything from "QVB" through "QVE". With a payload of 3 bytes that
        // is 25 of the frame's 27.
        const bool intact = frame.mid(HeaderLength + length, 3) == "QVE"
            && frame.right(2) == checksum(QByteArrayView(frame).first(HeaderLength + length + 3));
        if (!intact) {
            pending.remove(0, 1);
            continue;
        }
        pending.remove(0, frame.size());
        if (QByteArray reply = answer(frame, senderPort); !reply.isEmpty())
            replies.append(reply);
    }
}

QByteArray SimulatedCard::answer(const QByteArray &frame, quint16 senderPort)
{
    // Held to the end, since replyPayload and storePacket use the shared members without locking.
    // Matches given to answerWhen therefore run under this lock.
    std::lock_guard lock(m_lock);
    Request request;
    request.senderPort = senderPort;
    request.code = frame.mid(11, 4).toInt();
    request.toServer = frame.mid(3, 8) == "00000001";
    request.payload = frame.mid(HeaderLength, frame.size() - FrameOverhead);
    // Counts identical frames in a row, over all lines together: A, A, B, A gives 1, 2, 1, 1.
    m_lastFrameSendings = frame == m_lastFrame ? m_lastFrameSendings + 1 : 1;
    // A copy of the card's own: sharing the receiving thread's buffer would
    // leave its last release to another line's thread, inside Qt's code,
    // where the thread sanitizer cannot see the reference count order it.
    m_lastFrame = QByteArray(frame.constData(), frame.size());
    request.sending = m_lastFrameSendings;
    m_journal.append(request);
    // Code 1 asks for a file instead of bringing one; replyPayload answers it with the screen
    // parameters.
    if (request.isFilePacket() && request.code != 1)
        storePacket(request);
    // Comes after the journal and the storing, so an unanswered request is still recorded.
    if (m_silent || (m_answeredSending > 0 && request.sending != m_answeredSending))
        return QByteArray();
    QByteArray reply = replyFrame(request.code + ReplyCodeOffset, replyPayload(request));
    if (m_corruptChecksums > 0) {
        --m_corruptChecksums;
        // Turns "0" into "1" and any other digit into "0", so the checksum is certain to differ.
        // Only replies really made use up the count.
        reply[reply.size() - 1] = reply.back() == '0' ? '1' : '0';
    }
    return m_noise + reply;
}

QByteArray SimulatedCard::replyPayload(const Request &request)
{
    // Rules from answerWhen come first, in the order they were added, then server replies, then
    // the defaults by code.
    for (const auto &[match, payload] : m_answers) {
        if (match(request))
            return payload;
    }
    if (request.toServer && m_serverReplies.contains(request.code))
        return m_serverReplies.value(request.code);
    switch (request.code) {
    case 1: return m_screenParamFile;
    case 51: return m_displayReply;
    case 54: return request.text().startsWith(QLatin1String("P,W,")) ? m_gprsStatusReply : m_cardInfoReply;
    default: return "0";
    }
}

void SimulatedCard::storePacket(const Request &request)
{
    // Creates the entry if needed, so a packet without data still leaves an empty file.
    QByteArray &file = m_files[request.fileName()];
    const QByteArray data = request.data();
    // Widened before adding, so a large offset cannot overflow int.
    const qsizetype end = qsizetype(request.offset()) + data.size();
    // Packets may come in any order: gaps are filled with zero bytes and a repeated packet
    // overwrites its own range. Data of 512 bytes at offset 1024 of a new file makes it 1536 long.
    if (file.size() < end)
        file.resize(end, '\0');
    file.replace(request.offset(), data.size(), data);
}

void SimulatedCard::deliver(const QByteArray &reply, const std::function<void(const QByteArray &)> &write)
{
    int delay = 0;
    bool split = false;
    int copies = 1;
    {
        // Copies the settings once, so that the lock is free during the pauses and both copies of
        // a reply are sent the same way.
        std::lock_guard lock(m_lock);
        delay = m_replyDelayMs;
        split = m_splitReply;
        copies = m_duplicateReplies ? 2 : 1;
    }
    if (delay > 0)
        pause(delay);
    for (int copy = 0; copy < copies; ++copy) {
        if (!split) {
            write(reply);
        } else {
            const qsizetype half = reply.size() / 2;
            write(reply.left(half));
            pause(SplitPauseMs);
            write(reply.mid(half));
        }
        // Counted after the write, once per copy, so a duplicated reply adds 2.
        std::lock_guard lock(m_lock);
        ++m_repliesSent;
    }
}

QByteArray SimulatedCard::replyFrame(int code, const QByteArray &payload)
{
    // Code 5051 with payload "0" gives "QVB00000001505100010QVE" and then the checksum.
    QByteArray frame = "QVB00000001" + fourDigits(code) + fourDigits(int(payload.size())) + payload + "QVE";
    return frame + checksum(frame);
}

void SimulatedCard::setDisplayReply(const QByteArray &text)
{
    store(m_displayReply, text);
}

void SimulatedCard::setCardInfoReply(const QByteArray &text)
{
    store(m_cardInfoReply, text);
}

void SimulatedCard::setGprsStatusReply(const QByteArray &text)
{
    store(m_gprsStatusReply, text);
}

void SimulatedCard::setScreenParamFile(const QByteArray &bytes)
{
    store(m_screenParamFile, bytes);
}

void SimulatedCard::setServerReply(int code, const QByteArray &text)
{
    std::lock_guard lock(m_lock);
    m_serverReplies.insert(code, text);
}

void SimulatedCard::setSilent(bool silent)
{
    store(m_silent, silent);
}

void SimulatedCard::setReplyDelayMs(int milliseconds)
{
    store(m_replyDelayMs, milliseconds);
}

void SimulatedCard::setDuplicateReplies(bool duplicate)
{
    store(m_duplicateReplies, duplicate);
}

int SimulatedCard::repliesSent() const
{
    std::lock_guard lock(m_lock);
    return m_repliesSent;
}

void SimulatedCard::answerOnlySending(int n)
{
    // With 2, the first sending stays unanswered and its first repeat gets the reply; 0 answers
    // every sending.
    store(m_answeredSending, n);
}

void SimulatedCard::setNoise(const QByteArray &noise)
{
    store(m_noise, noise);
}

void SimulatedCard::setSplitReply(bool split)
{
    store(m_splitReply, split);
}

void SimulatedCard::corruptChecksums(int count)
{
    store(m_corruptChecksums, count);
}

void SimulatedCard::answerWhen(Match match, const QByteArray &payload)
{
    std::lock_guard lock(m_lock);
    m_answers.append({std::move(match), payload});
}

void SimulatedCard::clearJournal()
{
    std::lock_guard lock(m_lock);
    // The count of repeated sendings is kept, so a frame repeated after clearing goes on from its
    // old number.
    m_journal.clear();
    m_files.clear();
}

// Copies made inside the lock share no list or bytes with the card's own:
// Qt's copy-on-write asks whether data is shared with a load the race
// detector cannot order, so a list the card thread grows later must never be
// one the test still holds.
QList<SimulatedCard::Request> SimulatedCard::journal() const
{
    std::lock_guard lock(m_lock);
    return QList<Request>(m_journal.cbegin(), m_journal.cend());
}

QStringList SimulatedCard::summaries() const
{
    QStringList summaries;
    // Works on the copy from journal(), so the texts are built without holding the lock.
    for (const Request &request : journal())
        summaries.append(request.summary());
    return summaries;
}

QByteArray SimulatedCard::file(const QString &name) const
{
    std::lock_guard lock(m_lock);
    // A name that was never stored gives an empty array and adds no entry.
    const QByteArray received = m_files.value(name);
    return QByteArray(received.constData(), received.size());
}

QStringList SimulatedCard::fileNames() const
{
    std::lock_guard lock(m_lock);
    return m_files.keys();
}
