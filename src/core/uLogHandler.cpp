#include "uLogHandler.h"

#include "Mebibytes.h"
#include "SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <new>
#include <system_error>

namespace {

// How long the writer lets lines gather before it writes them.
constexpr std::chrono::milliseconds GatherTime{2};
// A writer that cannot keep up (a slow disk) makes those who log wait
// rather than let the waiting lines fill the memory.
constexpr qsizetype MaxQueuedBytes = 8 * MiB;

// A queued line is its time stamp, its kind, the length of its bytes and
// the bytes: text in UTF-8, or bytes the writer spells out as
// hexadecimal pairs.
constexpr qsizetype StampLength = 25;
constexpr qsizetype KindOffset = StampLength;
constexpr qsizetype LengthOffset = KindOffset + 1;
constexpr qsizetype RecordHeaderLength = LengthOffset + sizeof(qsizetype);
constexpr char TextLine = 'T';
constexpr char HexLine = 'H';

QMutex instanceLock;

std::shared_ptr<TLogHandler> &installed()
{
    static std::shared_ptr<TLogHandler> handler;
    return handler;
}

void putDigits(char *text, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        text[i] = char('0' + value % 10);
}

constexpr int MillisecondsOffset = 21;

// "[yyyy-MM-dd hh:mm:ss.zzz]", written digit by digit: the transports log
// every frame, and a formatted date costs more than the rest of the line.
void writeStamp(char *stamp, const QDate &date, const QTime &time)
{
    std::memcpy(stamp, "[0000-00-00 00:00:00.000]", StampLength);
    putDigits(stamp + 1, date.year(), 4);
    putDigits(stamp + 6, date.month(), 2);
    putDigits(stamp + 9, date.day(), 2);
    putDigits(stamp + 12, time.hour(), 2);
    putDigits(stamp + 15, time.minute(), 2);
    putDigits(stamp + 18, time.second(), 2);
    putDigits(stamp + MillisecondsOffset, time.msec(), 3);
}

// Every byte becomes its two digits and a blank, stored whole as four bytes
// from a table (the fourth overwritten by the next byte's); no blank after
// the last pair.
void appendHexPairs(QByteArray &text, QByteArrayView bytes)
{
    static const std::array<std::uint32_t, 256> pairs = [] {
        constexpr char Digits[] = "0123456789ABCDEF";
        std::array<std::uint32_t, 256> table{};
        for (std::size_t b = 0; b < table.size(); ++b) {
            const char pair[4] = {Digits[b >> 4], Digits[b & 0xF], ' ', ' '};
            std::memcpy(&table[b], pair, sizeof pair);
        }
        return table;
    }();
    const qsizetype start = text.size();
    text.resize(start + 3 * bytes.size() + 1);
    char *out = text.data() + start;
    for (const char byte : bytes) {
        std::memcpy(out, &pairs[std::uint8_t(byte)], sizeof(std::uint32_t));
        out += 3;
    }
    text.truncate(start + std::max<qsizetype>(0, 3 * bytes.size() - 1));
}

// The lines of the queued records, each ended by CR LF.
void appendLines(QByteArray &text, QByteArrayView records)
{
    while (!records.isEmpty()) {
        qsizetype length = 0;
        std::memcpy(&length, records.data() + LengthOffset, sizeof length);
        const QByteArrayView bytes = records.sliced(RecordHeaderLength, length);
        text.append(records.first(StampLength));
        if (records[KindOffset] == HexLine)
            appendHexPairs(text, bytes);
        else
            text.append(bytes);
        text.append("\r\n");
        records = records.sliced(RecordHeaderLength + length);
    }
}

} // namespace

TLogHandler::TLogHandler(const QString &rootFolder, Clock clock) : m_clock(std::move(clock))
{
    const QDir logs(QDir(rootFolder).filePath(QStringLiteral("logs")));
    const QDateTime started = m_clock ? m_clock() : QDateTime::currentDateTime();
    m_fileName = logs.filePath(started.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log"));
    if (!logs.mkpath(QStringLiteral(".")))
        return;
    // Unbuffered: the writer's batches are all the buffering there is.
    m_file = SafeFile::openRegularForAppend(m_fileName);
    if (!m_file)
        return;
    try {
        m_writer = std::thread([this] { writeQueuedLines(); });
        m_open = true;
    } catch (const std::system_error &) {
        m_file.reset(); // no thread to write: the program goes on without its log
    }
}

TLogHandler::~TLogHandler()
{
    {
        std::lock_guard lock(m_lock);
        m_closing = true;
    }
    m_wakeWriter.notify_one();
    if (m_writer.joinable())
        m_writer.join();
}

// UTF-8, whatever the text: a line converted to the ANSI code page stood
// out as mojibake among the others for anyone reading the log, and lost
// every character that code page lacks.
void TLogHandler::WriteLine(const QString &text)
{
    if (m_open)
        queueLine(TextLine, text.toUtf8());
}

// Hexadecimal digits are plain ASCII; the writer
// spells them out, so that the thread that logs a frame only copies it.
void TLogHandler::WriteHexLine(const QByteArray &bytes)
{
    queueLine(HexLine, bytes);
}

// Only a writer that waits for lines is woken: the lines of a burst cost
// those who log no system call.
void TLogHandler::queueLine(char kind, QByteArrayView bytes)
{
    if (!m_open)
        return;
    std::unique_lock lock(m_lock);
    const qsizetype start = m_queue.size();
    const qsizetype length = bytes.size();
    try {
        m_queue.resize(start + RecordHeaderLength + length);
    } catch (const std::bad_alloc &) {
        return; // lost, as on a full disk: logging never fails the one who logs
    }
    char *record = m_queue.data() + start;
    writeStampNow(record);
    record[KindOffset] = kind;
    std::memcpy(record + LengthOffset, &length, sizeof length);
    if (length > 0)
        std::memcpy(record + RecordHeaderLength, bytes.data(), length);
    m_queuedBytes += RecordHeaderLength + length;
    if (m_queue.size() >= MaxQueuedBytes) {
        waitUntilWritten(lock);
        return;
    }
    const bool wake = m_writerIdle;
    m_writerIdle = false;
    lock.unlock();
    if (wake)
        m_wakeWriter.notify_one();
}

void TLogHandler::Flush()
{
    std::unique_lock lock(m_lock);
    waitUntilWritten(lock);
}

void TLogHandler::waitUntilWritten(std::unique_lock<std::mutex> &lock)
{
    const qint64 queued = m_queuedBytes;
    if (m_writtenBytes >= queued)
        return;
    m_flushWanted = true;
    m_wakeWriter.notify_one();
    m_wrote.wait(lock, [&] { return m_writtenBytes >= queued; });
}

// The records and the queue trade places, so that neither (nor the text)
// is allocated again once they have grown to a burst's size.
void TLogHandler::writeQueuedLines()
{
    QByteArray records;
    QByteArray text;
    std::unique_lock lock(m_lock);
    for (;;) {
        m_writerIdle = true;
        m_wakeWriter.wait(lock, [this] { return !m_queue.isEmpty() || m_closing; });
        m_writerIdle = false;
        if (m_queue.isEmpty())
            return; // closing, and everything written
        m_wakeWriter.wait_for(lock, GatherTime, [this] { return m_flushWanted || m_closing; });
        m_flushWanted = false;
        records.swap(m_queue);
        const qint64 queued = m_queuedBytes;
        lock.unlock();
        writeBatch(records, text);
        lock.lock();
        m_writtenBytes = queued;
        m_wrote.notify_all();
    }
}

void TLogHandler::writeBatch(QByteArray &records, QByteArray &text) noexcept
{
    try {
        text.resize(0);
        appendLines(text, records);
        records.resize(0);
        m_file->write(text);
    } catch (...) {
        // No memory for the lines: they are lost, and what they took is given back.
        records = QByteArray();
        text = QByteArray();
    }
}

// Working out the local time of a moment, and even the date's digits, cost
// more than the rest of a line: the system clock's stamp is worked out once
// a second, and only its milliseconds are written for each line. A change of
// the offset from UTC falls on a whole second.
void TLogHandler::writeStampNow(char *stamp) const
{
    if (m_clock) {
        const QDateTime now = m_clock();
        writeStamp(stamp, now.date(), now.time());
        return;
    }
    thread_local qint64 knownSecond = -1;
    thread_local char knownStamp[StampLength];
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = now - now % 1000;
    if (second != knownSecond) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(second);
        writeStamp(knownStamp, local.date(), local.time());
        knownSecond = second;
    }
    std::memcpy(stamp, knownStamp, StampLength);
    putDigits(stamp + MillisecondsOffset, int(now - second), 3);
}

std::shared_ptr<TLogHandler> TLogHandler::Instance()
{
    QMutexLocker locker(&instanceLock);
    if (!installed())
        installed() = std::make_shared<TLogHandler>(QCoreApplication::applicationDirPath());
    return installed();
}

std::shared_ptr<TLogHandler> TLogHandler::Install(std::shared_ptr<TLogHandler> handler)
{
    QMutexLocker locker(&instanceLock);
    std::swap(installed(), handler);
    return handler;
}

void TLogHandler::Log(const QString &text)
{
    Instance()->WriteLine(text);
}

void TLogHandler::LogText(const QString &text)
{
    Instance()->WriteLine(text);
}

void TLogHandler::LogBytes(const QByteArray &bytes)
{
    Instance()->WriteHexLine(bytes);
}

void TLogHandler::LogHexBytes(const void *data, qsizetype count)
{
    Instance()->WriteHexLine(QByteArray::fromRawData(static_cast<const char *>(data), count));
}
