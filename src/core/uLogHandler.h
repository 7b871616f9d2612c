#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

class QFile;

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Appends time-stamped lines to one log file per program run:
// <root>/logs/yyyymmdd.log, named after the day the handler was created. A run
// that passes midnight keeps its first file; a later run on the same day
// appends to it. Lines are "[yyyy-mm-dd hh:mm:ss.zzz]text" + CR LF in UTF-8,
// stamped when they are logged and kept in the order in which they were
// logged. Any thread may log; a mutex keeps lines whole.
//
// A thread of the log's own spells the lines out and hands them to the
// system, in one write for all that gathered over a couple of milliseconds:
// the transports log every frame, and a write for each line took as long as
// the frame's exchange with the card. Those who log only copy the line's
// bytes. A crash therefore loses at most the lines of the last moments.
// When the folder or file cannot be written, or the log's name is no regular
// file (a FIFO, a device, a folder), logging is silently skipped; lines that
// cannot be written (a full disk) are lost. The log never makes the program
// wait or end.
class TLogHandler
{
public:
    using Clock = std::function<QDateTime()>;

    // `rootFolder` is the program's root folder; the clock gives "now" (local
    // time), the system's clock when none is given.
    explicit TLogHandler(const QString &rootFolder, Clock clock = {});
    // Writes the lines still waiting, then closes the file.
    ~TLogHandler();

    TLogHandler(const TLogHandler &) = delete;
    TLogHandler &operator=(const TLogHandler &) = delete;

    void WriteLine(const QString &text);
    // One line of the bytes as upper-case hexadecimal pairs separated by blanks.
    void WriteHexLine(const QByteArray &bytes);
    // Returns once every line logged before the call is in the file.
    void Flush();

    QString FileName() const { return m_fileName; }
    bool IsOpen() const { return m_open; }

    // The process-wide log. Created on first use in the executable's folder
    // unless one was installed before; the settings store installs one on the
    // program's root folder.
    static std::shared_ptr<TLogHandler> Instance();
    // Installs `handler` as the process-wide log and returns the previous one.
    static std::shared_ptr<TLogHandler> Install(std::shared_ptr<TLogHandler> handler);

    static void Log(const QString &text);
    static void LogText(const QString &text);
    static void LogBytes(const QByteArray &bytes);
    static void LogHexBytes(const void *data, qsizetype count);

private:
    // Queues a line of `kind` with the time stamp of now.
    void queueLine(char kind, QByteArrayView bytes);
    // "[yyyy-mm-dd hh:mm:ss.zzz]" of now into the 25 bytes at `stamp`.
    void writeStampNow(char *stamp) const;
    // Wakes the writer at once and waits until it wrote what is queued now.
    void waitUntilWritten(std::unique_lock<std::mutex> &lock);
    // The writer thread: hands the queued lines to the system until the log closes.
    void writeQueuedLines();
    // Spells out the records as lines and writes them; a batch that fails on
    // its way is lost.
    void writeBatch(QByteArray &records, QByteArray &text) noexcept;

    std::mutex m_lock;
    // Wakes the writer: lines to write, a flush or the end.
    std::condition_variable m_wakeWriter;
    // Tells those who wait for the writer that it wrote.
    std::condition_variable m_wrote;
    // The lines logged and not yet written, as records (see the source).
    QByteArray m_queue;
    // Bytes ever queued and ever written: a flush waits for the second to
    // reach what the first was.
    qint64 m_queuedBytes = 0;
    qint64 m_writtenBytes = 0;
    bool m_writerIdle = false;
    bool m_flushWanted = false;
    bool m_closing = false;
    QString m_fileName;
    // Set once, by the constructor; the file itself is the writer's.
    bool m_open = false;
    std::unique_ptr<QFile> m_file;
    Clock m_clock;
    std::thread m_writer;
};
