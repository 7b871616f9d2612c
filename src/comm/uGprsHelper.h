#pragma once

#include "GprsClientAbi.h"

#include <QByteArray>
#include <QString>

// The GPRS data-centre client library, "libgprsdll.so" beside the program,
// and the message records it carries. The program loads the library once at
// start; each call yields 0 when the library or its entry point is missing.
// A library once loaded stays loaded until the process ends, since a reader
// that was given up on may still be inside one of its calls.
class GprsHelper2
{
public:
    GprsHelper2() = delete;

    static constexpr int MessageSize = GprsClient::MessageSize;
    static constexpr int DataSize = GprsClient::DataSize;
    static constexpr int TerminalIdSize = GprsClient::TerminalIdSize;

    // Loads the library of `folder` and looks its entry points up; what is
    // missing stays missing. Replaces what an earlier call loaded. True when
    // all five entry points were found.
    static bool LoadLibrary(const QString &folder);
    // Forgets the library, as if none had been found.
    static void UnloadLibrary();
    // Whether a library with the entry point that connects was found.
    static bool IsLoaded();

    // A connection handle: greater than 0 when connected.
    static int Init(const QString &serverIp, int serverPort);
    // 0 when the login was accepted.
    static int SendAuth(int handle, const QString &account, const QString &password);
    // Greater than 0 sent, 0 not sent at once, less than 0 the connection is broken.
    static int SendMessage(int handle, const GprsMessage &record);
    // Greater than 0 when a message was placed in `record`, 0 when none came,
    // less than 0 when the connection is broken.
    static int ReceiveMessage(int handle, GprsMessage &record);
    static int Close(int handle);

    // `bytes` at the start of a data area, the rest zero. Raises for more
    // than DataSize bytes.
    static QByteArray ToMessageData(const QByteArray &bytes);
    // The used part of the record's data. Raises when its data length is
    // larger than the data area.
    static QByteArray MessageData(const GprsMessage &record);

    // A terminal id as the record holds it: the low byte of each character.
    static QByteArray TerminalIdBytes(const QString &terminalId);
    // The record's terminal id up to its first zero byte.
    static QByteArray TerminalIdOf(const GprsMessage &record);
    // A data message of `frame` to the terminal; raises for an id or a frame
    // that does not fit the record.
    static GprsMessage MakeDataMessage(const QString &terminalId, const QByteArray &frame);
};
