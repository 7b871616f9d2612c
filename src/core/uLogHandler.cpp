#include "uLogHandler.h"

#include "AnsiCodec.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

QMutex instanceLock;

std::shared_ptr<TLogHandler> &installed()
{
    static std::shared_ptr<TLogHandler> handler;
    return handler;
}

// "[yyyy-MM-dd hh:mm:ss.zzz]", written digit by digit: the transports log
// every frame, and a formatted date costs more than the rest of the line.
QByteArray stampOf(const QDate &date, const QTime &time)
{
    char stamp[] = "[0000-00-00 00:00:00.000]";
    const auto put = [&stamp](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            stamp[at + i] = char('0' + value % 10);
    };
    put(1, date.year(), 4);
    put(6, date.month(), 2);
    put(9, date.day(), 2);
    put(12, time.hour(), 2);
    put(15, time.minute(), 2);
    put(18, time.second(), 2);
    put(21, time.msec(), 3);
    return QByteArray(stamp, sizeof stamp - 1);
}

} // namespace

TLogHandler::TLogHandler(const QString &rootFolder, Clock clock) : m_clock(std::move(clock))
{
    const QDir logs(QDir(rootFolder).filePath(QStringLiteral("logs")));
    const QDateTime started = m_clock ? m_clock() : QDateTime::currentDateTime();
    m_fileName = logs.filePath(started.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log"));
    if (!logs.mkpath(QStringLiteral(".")))
        return;
    m_file.setFileName(m_fileName);
    // Unbuffered: every write goes straight to the system, so nothing waits in
    // our memory when the program dies.
    m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

TLogHandler::~TLogHandler()
{
    QMutexLocker locker(&m_lock);
    m_file.close();
}

void TLogHandler::WriteLine(const QString &text)
{
    writeEncodedLine(AnsiCodec::encode(text));
}

void TLogHandler::WriteHexLine(const QByteArray &bytes)
{
    // Hexadecimal digits are the same bytes in every code page. Every byte
    // becomes its two digits and a blank, stored whole as four bytes from a
    // table (the fourth overwritten by the next byte's): the transports log
    // every frame.
    static const std::array<std::uint32_t, 256> pairs = [] {
        constexpr char Digits[] = "0123456789ABCDEF";
        std::array<std::uint32_t, 256> table{};
        for (std::size_t b = 0; b < table.size(); ++b) {
            const char text[4] = {Digits[b >> 4], Digits[b & 0xF], ' ', ' '};
            std::memcpy(&table[b], text, sizeof text);
        }
        return table;
    }();
    QByteArray hex(3 * bytes.size() + 1, Qt::Uninitialized);
    char *out = hex.data();
    for (const char byte : bytes) {
        std::memcpy(out, &pairs[std::uint8_t(byte)], sizeof(std::uint32_t));
        out += 3;
    }
    hex.truncate(std::max<qsizetype>(0, 3 * bytes.size() - 1)); // no blank after the last pair
    writeEncodedLine(hex);
}

void TLogHandler::writeEncodedLine(const QByteArray &text)
{
    QMutexLocker locker(&m_lock);
    if (!m_file.isOpen())
        return;
    QByteArray line = stampNow();
    line.reserve(line.size() + text.size() + 2);
    line += text;
    line += "\r\n";
    m_file.write(line);
}

// Working out the local time of a moment costs more than the rest of a
// line: the system clock's is worked out once a second, the milliseconds
// added to it. A change of the offset from UTC falls on a whole second.
QByteArray TLogHandler::stampNow() const
{
    if (m_clock) {
        const QDateTime now = m_clock();
        return stampOf(now.date(), now.time());
    }
    thread_local qint64 knownSecond = -1;
    thread_local QDate knownDate;
    thread_local QTime knownTime;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = now - now % 1000;
    if (second != knownSecond) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(second);
        knownSecond = second;
        knownDate = local.date();
        knownTime = local.time();
    }
    return stampOf(knownDate, knownTime.addMSecs(int(now - second)));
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
