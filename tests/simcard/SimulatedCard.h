#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A controller card (and group server) for tests. It serves frames over a
// pseudo-terminal, whose slave path a serial transport opens as its port, and
// over UDP on 127.0.0.1. It answers every command of the protocol, puts files
// back together from their packets and keeps a journal of every frame it
// received. It can be told to misbehave: stay silent, answer late, answer only
// a given sending of a frame, put noise before a reply, split a reply, spoil a
// reply's checksum, or answer a failure status.
class SimulatedCard
{
public:
    // One frame as the card received it.
    struct Request
    {
        int code = 0;
        // Addressed to the group server rather than to a card.
        bool toServer = false;
        QByteArray payload;
        // Which sending of the same frame this was (1 for the first).
        int sending = 1;
        // The port it came from over UDP; 0 over the serial line.
        quint16 senderPort = 0;

        bool isFilePacket() const;
        // The payload as text (command texts).
        QString text() const { return QString::fromUtf8(payload); }
        // The parts of a file packet.
        QString fileName() const;
        int offset() const;
        QByteArray data() const;
        // "50 S0" for a command, "4 name@offset+length" for a file packet.
        QString summary() const;
    };

    using Match = std::function<bool(const Request &)>;

    SimulatedCard();
    ~SimulatedCard();
    SimulatedCard(const SimulatedCard &) = delete;
    SimulatedCard &operator=(const SimulatedCard &) = delete;

    // Starts serving on a new pseudo-terminal; returns the path of its slave.
    QString startSerial();
    // Starts serving on a UDP port of 127.0.0.1; returns the port.
    quint16 startUdp();
    // Serves a line of the caller's own (a data centre's link to the card's
    // terminal): `arrived` joins the bytes kept in `pending`, and the reply to
    // every complete frame goes out through `write`, on the calling thread;
    // `senderPort` is the UDP port the bytes came from (0 for other lines).
    void serve(QByteArray &pending, const QByteArray &arrived, const std::function<void(const QByteArray &)> &write,
               quint16 senderPort = 0);

    // The texts the card answers queries with.
    void setDisplayReply(const QByteArray &text);
    void setCardInfoReply(const QByteArray &text);
    void setGprsStatusReply(const QByteArray &text);
    // The card's sign parameter file, sent back when it is requested.
    void setScreenParamFile(const QByteArray &bytes);
    // The group server's answer to a request with this code (82, 84).
    void setServerReply(int code, const QByteArray &text);

    void setSilent(bool silent);
    void setReplyDelayMs(int milliseconds);
    // Answers a frame only at its n-th sending; earlier sendings stay unanswered.
    void answerOnlySending(int n);
    void setNoise(const QByteArray &noise);
    // Sends each reply in two parts with a pause between them.
    void setSplitReply(bool split);
    // The next `count` replies carry a wrong checksum.
    void corruptChecksums(int count);
    // Every reply goes out twice, as a network may duplicate a datagram.
    void setDuplicateReplies(bool duplicate);
    // Replies that went out (a duplicate counts too).
    int repliesSent() const;
    // Requests that match are answered with `payload` (a failure status, a
    // text that is no number, …) instead of their normal reply.
    void answerWhen(Match match, const QByteArray &payload);

    QList<Request> journal() const;
    // Forgets every request and file received, as a card that was just switched on.
    void clearJournal();
    // The summaries of the journal, in order.
    QStringList summaries() const;
    // The file put together from every packet received under that name.
    QByteArray file(const QString &name) const;
    QStringList fileNames() const;

    // A reply frame as the card writes it: "QVB" "0000" "0001", code, length,
    // payload, "QVE" and the checksum.
    static QByteArray replyFrame(int code, const QByteArray &payload);

private:
    void serveSerial(int master);
    void serveUdp(int socket);
    // The reply frames to the complete frames now in `pending`.
    QList<QByteArray> takeRequests(QByteArray &pending, quint16 senderPort);
    QByteArray answer(const QByteArray &frame, quint16 senderPort);
    QByteArray replyPayload(const Request &request);
    void storePacket(const Request &request);
    void deliver(const QByteArray &reply, const std::function<void(const QByteArray &)> &write);
    // Sets a part of the card's behaviour while its threads may be reading it.
    template <typename T>
    void store(T &field, T value)
    {
        std::lock_guard lock(m_lock);
        field = std::move(value);
    }

    mutable std::mutex m_lock;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
    std::vector<int> m_descriptors;

    QByteArray m_displayReply = "D2012-9-20,T8:5:3,S1,l0,L7,";
    QByteArray m_cardInfoReply = "PM8,V1.0,D1048576,d0,w0,b0,T0,I0,i0,S{0123456789AB,W1024,H128,c1,g5,";
    QByteArray m_gprsStatusReply = "PM8,W256,H64,B10,t0,A0,D1048576,";
    QByteArray m_screenParamFile;
    QHash<int, QByteArray> m_serverReplies;

    bool m_silent = false;
    int m_replyDelayMs = 0;
    int m_answeredSending = 0;
    QByteArray m_noise;
    bool m_splitReply = false;
    int m_corruptChecksums = 0;
    bool m_duplicateReplies = false;
    int m_repliesSent = 0;
    QList<std::pair<Match, QByteArray>> m_answers;

    QList<Request> m_journal;
    QByteArray m_lastFrame;
    int m_lastFrameSendings = 0;
    QHash<QString, QByteArray> m_files;
};
