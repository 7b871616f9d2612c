/*
 * Binds five functions of a library loaded at run time and converts between Qt values and message
 * records. LoadLibrary fills one table of entry points under a mutex; each forwarding call copies
 * the table and calls through the copy with the mutex released, so a slow receive on one thread
 * does not hold up a send or close on another. The record helpers use none of this state and work
 * without a library.
 */
#include "uGprsHelper.h"

#include "AnsiCodec.h"
#include "QvError.h"

#include <QDir>
#include <QLibrary>
#include <QMutex>

#include <cstring>
#include <list>

namespace {

struct EntryPoints
{
    GprsInitFunction init = nullptr;
    GprsSendAuthFunction sendAuth = nullptr;
    GprsSendFunction send = nullptr;
    GprsReceiveFunction receive = nullptr;
    GprsCloseFunction close = nullptr;
};

QMutex libraryLock;
EntryPoints entryPoints;

// Every library ever loaded, kept loaded until the process ends.
std::list<QLibrary> &loadedLibraries()
{
    // A list, since a QLibrary can be neither copied nor moved; a new entry leaves the earlier
    // ones in place.
    static std::list<QLibrary> libraries;
    return libraries;
}

EntryPoints current()
{
    QMutexLocker locker(&libraryLock);
    return entryPoints;
}

template <typename Function>
Function resolve(QLibrary &library, const char *name)
{
    // Null when the library has no such symbol. The cast checks nothing, so Function must match
    // the exported signature.
    return reinterpret_cast<Function>(library.resolve(name));
}

} // namespace

bool GprsHelper2::LoadLibrary(const QString &folder)
{
    QMutexLocker locker(&libraryLock);
    // Cleared before the load, so a failed one leaves no entry point of the earlier library
    // behind.
    entryPoints = EntryPoints();
    QLibrary &library = loadedLibraries().emplace_back(
        QDir(folder).absoluteFilePath(QString::fromLatin1(GprsClient::LibraryFileName)));
    if (!library.load()) {
        loadedLibraries().pop_back();
        return false;
    }
    entryPoints.init = resolve<GprsInitFunction>(library, GprsClient::InitName);
    entryPoints.sendAuth = resolve<GprsSendAuthFunction>(library, GprsClient::SendAuthName);
    entryPoints.send = resolve<GprsSendFunction>(library, GprsClient::SendName);
    entryPoints.receive = resolve<GprsReceiveFunction>(library, GprsClient::ReceiveName);
    entryPoints.close = resolve<GprsCloseFunction>(library, GprsClient::CloseName);
    // False undoes nothing: with only close missing, the other four stay callable and IsLoaded
    // tells true.
    return entryPoints.init && entryPoints.sendAuth && entryPoints.send && entryPoints.receive && entryPoints.close;
}

void GprsHelper2::UnloadLibrary()
{
    QMutexLocker locker(&libraryLock);
    // Only the pointers go; the library stays mapped, so a call already running through a copied
    // table can finish.
    entryPoints = EntryPoints();
}

bool GprsHelper2::IsLoaded()
{
    return current().init != nullptr;
}

int GprsHelper2::Init(const QString &serverIp, int serverPort)
{
    const EntryPoints library = current();
    if (!library.init)
        return 0;
    return library.init(1, 0, AnsiCodec::encode(serverIp).constData(), serverPort, 0);
}

int GprsHelper2::SendAuth(int handle, const QString &account, const QString &password)
{
    const EntryPoints library = current();
    if (!library.sendAuth)
        return 0;
    return library.sendAuth(handle, AnsiCodec::encode(account).constData(), AnsiCodec::encode(password).constData());
}

int GprsHelper2::SendMessage(int handle, const GprsMessage &record)
{
    const EntryPoints library = current();
    return library.send ? library.send(handle, &record) : 0;
}

int GprsHelper2::ReceiveMessage(int handle, GprsMessage &record)
{
    const EntryPoints library = current();
    return library.receive ? library.receive(handle, &record) : 0;
}

int GprsHelper2::Close(int handle)
{
    const EntryPoints library = current();
    return library.close ? library.close(handle) : 0;
}

QByteArray GprsHelper2::ToMessageData(const QByteArray &bytes)
{
    if (bytes.size() > DataSize)
        throw QvError(QStringLiteral("A GPRS message holds at most %1 bytes, not %2").arg(DataSize).arg(bytes.size()));
    QByteArray data(DataSize, '\0');
    std::memcpy(data.data(), bytes.constData(), std::size_t(bytes.size()));
    return data;
}

QByteArray GprsHelper2::MessageData(const GprsMessage &record)
{
    // Checked first, since a larger length would read past the record's data area.
    if (record.DataLength > DataSize)
        throw QvError(QStringLiteral("GPRS message data length %1 exceeds %2").arg(record.DataLength).arg(DataSize));
    return QByteArray(reinterpret_cast<const char *>(record.Data), record.DataLength);
}

QByteArray GprsHelper2::TerminalIdBytes(const QString &terminalId)
{
    QByteArray bytes;
    // U+0041 gives 0x41, while U+4E2D keeps only 0x2D, so different ids can give equal bytes.
    for (const QChar c : terminalId)
        bytes.append(char(c.unicode() & 0xFF));
    return bytes;
}

QByteArray GprsHelper2::TerminalIdOf(const GprsMessage &record)
{
    // An id that fills the whole field has no zero byte after it, hence the bounded search.
    return QByteArray(record.TerminalId, qsizetype(::strnlen(record.TerminalId, TerminalIdSize)));
}

GprsMessage GprsHelper2::MakeDataMessage(const QString &terminalId, const QByteArray &frame)
{
    const QByteArray id = TerminalIdBytes(terminalId);
    if (id.size() > TerminalIdSize)
        throw QvError(QStringLiteral("GPRS terminal id \"%1\" is longer than %2 characters")
                          .arg(terminalId)
                          .arg(TerminalIdSize));
    // Refuses an oversized frame before its length is narrowed to 16 bits below.
    const QByteArray data = ToMessageData(frame);
    GprsMessage record{};
    std::memcpy(record.TerminalId, id.constData(), std::size_t(id.size()));
    record.MessageType = GprsClient::mtData;
    // The frame's own length, since data is padded to DataSize: a 24-byte frame records 24.
    record.DataLength = std::uint16_t(frame.size());
    std::memcpy(record.Data, data.constData(), std::size_t(data.size()));
    return record;
}
