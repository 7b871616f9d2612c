#pragma once

#include "GprsClientAbi.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class SimulatedCard;

// A GPRS data-centre server for tests, on 127.0.0.1: the shipped client
// library connects to it. Data messages to a terminal reach the simulated card
// attached under that terminal id, and the card's replies come back as data
// messages from the terminal. Per terminal it can be told to misbehave.
class FakeDataCentre
{
public:
    enum class Behaviour {
        Relay,           // the card answers
        StatusReport,    // a status report with the scripted value instead
        WrongTerminal,   // the card answers, under another terminal id
        OversizedLength, // the card's reply with the data length 0xFFFF
        Silent,          // nothing comes back
        HalfMessage,     // half of the reply's record, then nothing
        HangUp,          // the server ends the client's connection instead
    };

    // One message as the centre received it.
    struct Received
    {
        QByteArray terminalId;
        int type = 0;
        int dataLength = 0;
        QByteArray data;
    };

    struct Login
    {
        QByteArray account;
        QByteArray password;
    };

    FakeDataCentre();
    ~FakeDataCentre();
    FakeDataCentre(const FakeDataCentre &) = delete;
    FakeDataCentre &operator=(const FakeDataCentre &) = delete;

    // Starts listening; returns the port.
    quint16 start();

    // The card behind the terminal (not owned; it must outlive the centre).
    void attach(const QByteArray &terminalId, SimulatedCard &card);
    void script(const QByteArray &terminalId, Behaviour behaviour, int statusValue = 0);
    // Only this login is accepted; without it every login is.
    void requireLogin(const QByteArray &account, const QByteArray &password);
    // Before it answers a login, the centre sends this many data records
    // (as a server that floods its clients).
    void floodBeforeLoginAnswer(int records);
    // Sends the message, or any bytes, to every client connected now.
    void push(const GprsMessage &message);
    void pushBytes(const QByteArray &bytes);
    // Every byte sent to the clients is in their hands: none waits in a
    // socket's send queue for the client's acknowledgement.
    bool allDelivered() const;
    // Ends every client's connection from the server's side.
    void dropConnections();

    QList<Received> journal() const;
    // The data messages to the terminal, in order.
    QList<QByteArray> framesTo(const QByteArray &terminalId) const;
    QList<Login> logins() const;
    int connectionCount() const;

private:
    struct Client;
    struct Terminal
    {
        SimulatedCard *card = nullptr;
        Behaviour behaviour = Behaviour::Relay;
        int statusValue = 0;
    };

    void acceptClients();
    void serveClient(std::shared_ptr<Client> client);
    void handle(Client &client, const GprsMessage &message);
    void answerLogin(Client &client, const GprsMessage &message);
    void answerData(Client &client, const GprsMessage &message);
    void sendReply(Client &client, const QByteArray &terminalId, const Terminal &terminal, const QByteArray &reply);

    mutable std::mutex m_lock;
    std::atomic<bool> m_stop{false};
    int m_listener = -1;
    std::thread m_acceptor;
    std::vector<std::thread> m_clientThreads;
    std::vector<std::shared_ptr<Client>> m_clients;
    QHash<QByteArray, Terminal> m_terminals;
    bool m_loginRequired = false;
    int m_floodBeforeLoginAnswer = 0;
    Login m_acceptedLogin;
    QList<Received> m_journal;
    QList<Login> m_logins;
};
