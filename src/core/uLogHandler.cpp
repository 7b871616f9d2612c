#include "uLogHandler.h"

#include "AnsiCodec.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QMutex instanceLock;

std::shared_ptr<TLogHandler> &installed()
{
    static std::shared_ptr<TLogHandler> handler;
    return handler;
}

QString hexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

TLogHandler::TLogHandler(const QString &rootFolder, Clock clock) : m_clock(std::move(clock))
{
    const QDir logs(QDir(rootFolder).filePath(QStringLiteral("logs")));
    m_fileName = logs.filePath(m_clock().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log"));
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
    QMutexLocker locker(&m_lock);
    if (!m_file.isOpen())
        return;
    const QString stamp = m_clock().toString(QStringLiteral("[yyyy-MM-dd hh:mm:ss.zzz]"));
    m_file.write(AnsiCodec::encode(stamp + text) + QByteArrayLiteral("\r\n"));
}

void TLogHandler::WriteHexLine(const QByteArray &bytes)
{
    WriteLine(hexText(bytes));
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
