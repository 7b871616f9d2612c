#pragma once

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

// Appends time-stamped lines to one log file per program run:
// <root>/logs/yyyymmdd.log, named after the day the handler was created. A run
// that passes midnight keeps its first file; a later run on the same day
// appends to it. Lines are "[yyyy-mm-dd hh:mm:ss.zzz]text" + CR LF in code page
// 936, each handed to the system in one unbuffered write so that a crash loses
// nothing already logged. Any thread may log; a mutex keeps lines whole.
// When the folder or file cannot be written, logging is silently skipped.
class TLogHandler
{
public:
    using Clock = std::function<QDateTime()>;

    // `rootFolder` is the program's root folder; the clock gives "now" (local
    // time), the system's clock when none is given.
    explicit TLogHandler(const QString &rootFolder, Clock clock = {});
    ~TLogHandler();

    TLogHandler(const TLogHandler &) = delete;
    TLogHandler &operator=(const TLogHandler &) = delete;

    void WriteLine(const QString &text);
    // One line of the bytes as upper-case hexadecimal pairs separated by blanks.
    void WriteHexLine(const QByteArray &bytes);

    QString FileName() const { return m_fileName; }
    bool IsOpen() const { return m_file.isOpen(); }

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
    // The line's text in the log's code page, after its time stamp.
    void writeEncodedLine(const QByteArray &text);
    QByteArray stampNow() const;

    QMutex m_lock;
    QString m_fileName;
    QFile m_file;
    Clock m_clock;
};
