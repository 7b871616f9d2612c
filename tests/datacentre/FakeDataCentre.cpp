/*
 * Plays the data centre for tests as a TCP server on the loopback address. After start(), one
 * thread accepts connections and gives each its own thread, which cuts the byte stream into
 * fixed-size records, writes each into a journal and answers logins and data. Answers to data come
 * from the attached SimulatedCard or from the behaviour scripted for the terminal. The test's
 * thread changes scripts and reads the journal while this goes on, so the shared state is guarded
 * by m_lock, and each client has a lock of its own for writing.
 */
#include "FakeDataCentre.h"

#include "SimulatedCard.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace {

// The longest a thread waits before it looks at m_stop again, and so what keeps the joins in the
// destructor short.
constexpr int PollSliceMs = 10;

// A hang-up counts as readable, so that the caller goes on to recv, sees the end of the stream and
// stops. A timeout or a failed poll gives false, and the caller's loop tries again.
bool readable(int descriptor)
{
    pollfd watch{descriptor, POLLIN, 0};
    return ::poll(&watch, 1, PollSliceMs) > 0 && (watch.revents & (POLLIN | POLLHUP));
}

// A zero-filled text field up to its first zero byte.
QByteArray fieldText(const void *field, int size)
{
    const char *text = static_cast<const char *>(field);
    // A text that fills its field has no zero byte, so the search must stop at the field's size.
    return QByteArray(text, qsizetype(::strnlen(text, std::size_t(size))));
}

// Builds a record whose unused bytes are zero, which is what ends a short terminal id. Ids longer
// than 32 bytes are cut. The data is not cut: callers must pass no more than the record's Data can
// hold.
GprsMessage messageFrom(const QByteArray &terminalId, std::uint8_t type, const QByteArray &data)
{
    GprsMessage message{};
    std::memcpy(message.TerminalId, terminalId.constData(), std::min<std::size_t>(terminalId.size(), 32));
    message.MessageType = type;
    message.DataLength = std::uint16_t(data.size());
    std::memcpy(message.Data, data.constData(), std::size_t(data.size()));
    return message;
}

} // namespace

// One accepted connection. It owns the socket and closes it when the last shared pointer goes, so
// neither its thread nor a push can meet a descriptor that has been closed and reused.
struct FakeDataCentre::Client
{
    explicit Client(int socket) : socket(socket) {}
    ~Client() { ::close(socket); }

    // Answers come from the client's thread and pushes from the test's; the lock keeps their
    // records from mixing. MSG_NOSIGNAL keeps a peer that has gone from ending the process with
    // SIGPIPE. The result is ignored because a lost connection is noticed on the reading side.
    void write(const void *bytes, std::size_t size)
    {
        std::lock_guard lock(writeLock);
        (void)!::send(socket, bytes, size, MSG_NOSIGNAL);
    }
    void write(const GprsMessage &message) { write(&message, sizeof message); }

    const int socket;
    std::mutex writeLock;
    // What arrived for each terminal's card and is not yet a whole frame.
    QHash<QByteArray, QByteArray> pendingFrames;
};

FakeDataCentre::FakeDataCentre() = default;

FakeDataCentre::~FakeDataCentre()
{
    m_stop = true;
    // No client thread is added once the accepting thread has ended.
    if (m_acceptor.joinable())
        m_acceptor.join();
    for (std::thread &thread : m_clientThreads)
        thread.join();
    // Closed only after the join, since the accepting thread polls this descriptor until it ends.
    if (m_listener >= 0)
        ::close(m_listener);
}

// The port is left at 0, so the system picks a free one, and getsockname reads it back for the
// caller. The thread starts last, once the socket is listening. On failure the destructor still
// closes a socket that was opened.
quint16 FakeDataCentre::start()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 8) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("the fake data centre cannot listen");
    m_acceptor = std::thread([this] { acceptClients(); });
    return ntohs(address.sin_port);
}

// The card is not owned and must outlive its use by the client threads. Attaching a card leaves
// the terminal's scripted behaviour as it is.
void FakeDataCentre::attach(const QByteArray &terminalId, SimulatedCard &card)
{
    std::lock_guard lock(m_lock);
    m_terminals[terminalId].card = &card;
}

// The behaviour holds from the next data message until it is scripted again; statusValue matters
// only for StatusReport. This takes m_lock, so it must not be called with that lock held.
void FakeDataCentre::script(const QByteArray &terminalId, Behaviour behaviour, int statusValue)
{
    std::lock_guard lock(m_lock);
    Terminal &terminal = m_terminals[terminalId];
    terminal.behaviour = behaviour;
    terminal.statusValue = statusValue;
}

// Until this is called any login is accepted. A refused login gets its answer but does not end the
// connection.
void FakeDataCentre::requireLogin(const QByteArray &account, const QByteArray &password)
{
    std::lock_guard lock(m_lock);
    m_loginRequired = true;
    m_acceptedLogin = {account, password};
}

void FakeDataCentre::floodBeforeLoginAnswer(int records)
{
    std::lock_guard lock(m_lock);
    m_floodBeforeLoginAnswer = records;
}

void FakeDataCentre::push(const GprsMessage &message)
{
    pushBytes(QByteArray(reinterpret_cast<const char *>(&message), sizeof message));
}

// The bytes need not be whole records. The client list is copied first because send can block on a
// peer that does not read, and holding m_lock meanwhile would stop the other threads.
void FakeDataCentre::pushBytes(const QByteArray &bytes)
{
    std::vector<std::shared_ptr<Client>> clients;
    {
        std::lock_guard lock(m_lock);
        clients = m_clients;
    }
    for (const std::shared_ptr<Client> &client : clients)
        client->write(bytes.constData(), std::size_t(bytes.size()));
}

bool FakeDataCentre::allDelivered() const
{
    std::lock_guard lock(m_lock);
    for (const std::shared_ptr<Client> &client : m_clients) {
        int unacknowledged = 0;
        // SIOCOUTQ gives the bytes the peer's TCP has not yet acknowledged. Zero means they
        // reached the other host's socket, not that the program there has read them.
        if (::ioctl(client->socket, SIOCOUTQ, &unacknowledged) != 0 || unacknowledged > 0)
            return false;
    }
    return true;
}

void FakeDataCentre::dropConnections()
{
    std::lock_guard lock(m_lock);
    // The sockets are shut down, not closed: each client's thread still uses its descriptor, and
    // now reads the end of the stream and returns.
    for (const std::shared_ptr<Client> &client : m_clients)
        ::shutdown(client->socket, SHUT_RDWR);
}

// The lists handed out are copies of their own, not Qt's shared copies: a
// list shared with the one a client thread appends to would be detached or
// released by the test outside the lock, and Qt decides whether to grow a
// list in place by a count it reads without ordering.
QList<FakeDataCentre::Received> FakeDataCentre::journal() const
{
    std::lock_guard lock(m_lock);
    return QList<Received>(m_journal.cbegin(), m_journal.cend());
}

QList<QByteArray> FakeDataCentre::framesTo(const QByteArray &terminalId) const
{
    QList<QByteArray> frames;
    // journal() takes the lock and returns a copy, so the loop runs without it. A frame split over
    // several records appears here as several entries.
    for (const Received &received : journal()) {
        if (received.type == GprsClient::mtData && received.terminalId == terminalId)
            frames.append(received.data);
    }
    return frames;
}

QList<FakeDataCentre::Login> FakeDataCentre::logins() const
{
    std::lock_guard lock(m_lock);
    return QList<Login>(m_logins.cbegin(), m_logins.cend());
}

// Counts connections accepted so far, including ended ones, because a client stays in the list
// after its thread returns.
int FakeDataCentre::connectionCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_clients.size());
}

void FakeDataCentre::acceptClients()
{
    while (!m_stop) {
        if (!readable(m_listener))
            continue;
        const int socket = ::accept(m_listener, nullptr, nullptr);
        if (socket < 0)
            continue;
        auto client = std::make_shared<Client>(socket);
        // One lock covers both additions, so a connection that the test can count is already in
        // the list that push writes to.
        std::lock_guard lock(m_lock);
        m_clients.push_back(client);
        m_clientThreads.emplace_back([this, client] { serveClient(client); });
    }
}

void FakeDataCentre::serveClient(std::shared_ptr<Client> client)
{
    QByteArray arrived;
    char buffer[4096];
    while (!m_stop) {
        if (!readable(client->socket))
            continue;
        const ssize_t count = ::recv(client->socket, buffer, sizeof buffer, 0);
        if (count <= 0)
            return;
        arrived.append(buffer, count);
        // TCP keeps no record borders: one recv may bring part of a record or several. Whole
        // records are handled in order and the rest waits; one and a half records give one call
        // and leave half behind.
        while (arrived.size() >= GprsClient::MessageSize) {
            GprsMessage message;
            std::memcpy(&message, arrived.constData(), sizeof message);
            arrived.remove(0, GprsClient::MessageSize);
            handle(*client, message);
        }
    }
}

void FakeDataCentre::handle(Client &client, const GprsMessage &message)
{
    {
        // The entry is made before the answer is sent, so a test that has received an answer finds
        // its request in the journal. DataLength is kept as claimed, but the bytes copied stop at
        // DataSize: a claim of 65535 must not read past the record.
        std::lock_guard lock(m_lock);
        Received received{fieldText(message.TerminalId, GprsClient::TerminalIdSize),
                          message.MessageType, message.DataLength,
                          QByteArray(reinterpret_cast<const char *>(message.Data),
                                     std::min<int>(message.DataLength, GprsClient::DataSize))};
        m_journal.append(received);
    }
    if (message.MessageType == GprsClient::mtLogin)
        answerLogin(client, message);
    else if (message.MessageType == GprsClient::mtData)
        answerData(client, message);
}

void FakeDataCentre::answerLogin(Client &client, const GprsMessage &message)
{
    // The account and the password lie one after the other in the data, each in a field of
    // LoginFieldSize bytes.
    const Login login{fieldText(message.Data, GprsClient::LoginFieldSize),
                      fieldText(message.Data + GprsClient::LoginFieldSize, GprsClient::LoginFieldSize)};
    bool accepted = true;
    int flood = 0;
    {
        std::lock_guard lock(m_lock);
        m_logins.append(login);
        if (m_loginRequired)
            accepted = login.account == m_acceptedLogin.account && login.password == m_acceptedLogin.password;
        flood = m_floodBeforeLoginAnswer;
    }
    // These records arrive ahead of the login answer, so the client has to cope with data before
    // it knows whether it is logged in.
    const GprsMessage flooding = messageFrom("A1", GprsClient::mtData, QByteArray(GprsClient::DataSize, 'f'));
    for (int i = 0; i < flood; ++i)
        client.write(flooding);
    // A single byte tells the outcome: 0 for accepted, 1 for refused.
    client.write(messageFrom(QByteArray(), GprsClient::mtLoginReply, QByteArray(1, accepted ? 0 : 1)));
}

void FakeDataCentre::answerData(Client &client, const GprsMessage &message)
{
    const QByteArray terminalId = fieldText(message.TerminalId, GprsClient::TerminalIdSize);
    Terminal terminal;
    {
        std::lock_guard lock(m_lock);
        // Works on a copy, so the card is served without m_lock, and a script changed meanwhile
        // applies from the next message. A terminal never attached or scripted gives a default
        // entry.
        terminal = m_terminals.value(terminalId);
    }
    // These behaviours come before the check for a card, so they also work for a terminal without
    // one. The others need a reply from the card and are applied in sendReply.
    switch (terminal.behaviour) {
    case Behaviour::Silent:
        return;
    case Behaviour::HangUp:
        ::shutdown(client.socket, SHUT_RDWR);
        return;
    case Behaviour::StatusReport:
        client.write(messageFrom(terminalId, GprsClient::mtStatus, QByteArray(1, char(terminal.statusValue))));
        return;
    default:
        break;
    }
    if (!terminal.card) {
        client.write(messageFrom(terminalId, GprsClient::mtStatus, QByteArray(1, char(GprsClient::srNoSuchTerminal))));
        return;
    }
    const QByteArray data(reinterpret_cast<const char *>(message.Data),
                          std::min<int>(message.DataLength, GprsClient::DataSize));
    // Frames may be spread over several messages, so the incomplete part is kept for each
    // terminal. It belongs to this connection and is touched only by its thread, hence no lock.
    terminal.card->serve(client.pendingFrames[terminalId], data,
                         [&](const QByteArray &reply) { sendReply(client, terminalId, terminal, reply); });
}

void FakeDataCentre::sendReply(Client &client, const QByteArray &terminalId, const Terminal &terminal,
                               const QByteArray &reply)
{
    const QByteArray from = terminal.behaviour == Behaviour::WrongTerminal ? "X" + terminalId : terminalId;
    // A reply longer than DataSize is split over records: 2 * DataSize + 1 bytes make three, the
    // last holding one byte. An empty reply sends nothing.
    for (qsizetype offset = 0; offset < reply.size(); offset += GprsClient::DataSize) {
        GprsMessage message = messageFrom(from, GprsClient::mtData, reply.mid(offset, GprsClient::DataSize));
        // The record keeps its normal size; only its length field claims 65535 bytes.
        if (terminal.behaviour == Behaviour::OversizedLength)
            message.DataLength = 0xFFFF;
        if (terminal.behaviour == Behaviour::HalfMessage) {
            // The rest never comes, nor anything else from this terminal.
            client.write(&message, sizeof message / 2);
            // The terminal held here is a copy, so the change goes through script() to reach the
            // next message, and the return drops the remaining pieces.
            script(terminalId, Behaviour::Silent);
            return;
        }
        client.write(message);
    }
}
