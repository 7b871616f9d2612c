#pragma once

#include "GprsClientAbi.h"
#include "GprsRecordReader.h"

#include <atomic>
#include <mutex>

// One TCP connection to the data-centre server. Records go out and come in
// whole; a record that arrives in pieces is kept until it is complete. One
// thread may send while another receives; close() may come from any thread
// and ends a receive that is waiting. The socket is released with the object,
// so a call still running on another thread never meets a reused descriptor.
class GprsConnection
{
public:
    // Connects to the numeric address and port, waiting at most timeoutMs;
    // null when that fails, with the system's error number in `error`
    // (EINVAL for an address or port it cannot use).
    static GprsConnection *connectTo(const char *address, int port, int timeoutMs, int &error);
    ~GprsConnection();
    GprsConnection(const GprsConnection &) = delete;
    GprsConnection &operator=(const GprsConnection &) = delete;

    // The record's size when it went out; 0 when no byte of it could go out
    // within timeoutMs; less than 0 when the connection is broken or closed,
    // or when the record claims more data than it holds (nothing goes out
    // then, and the connection stays usable).
    int send(const GprsMessage &message, int timeoutMs);
    // The record's size when one was placed in `message`; 0 when none came
    // within waitMs; less than 0 when the connection is broken or closed.
    int receive(GprsMessage &message, int waitMs);
    // Sends the login and waits at most timeoutMs for its answer: 0 accepted,
    // 1 refused, 2 not answered, less than 0 broken. Other records that come
    // meanwhile are kept for receive, up to GprsRecordReader::MaxKeptRecords:
    // a server that sends more breaks the connection.
    int login(const char *account, const char *password, int timeoutMs);
    void close();

private:
    GprsConnection(int socket, int wake);
    // Reads what has arrived, waiting at most waitMs for something; false
    // when the connection is broken or closed.
    bool readSome(int waitMs);
    void markBroken();

    const int m_socket;
    // Readable once the connection is closed: wakes every wait at once.
    const int m_wake;
    std::atomic<bool> m_closed{false};
    std::mutex m_sendLock;
    std::mutex m_receiveLock;
    GprsRecordReader m_reader;
};
