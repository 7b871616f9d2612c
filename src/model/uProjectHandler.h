#pragma once

#include "Mebibytes.h"
#include "SafeFile.h"

#include <QByteArray>
#include <QString>

#include <functional>

class TLedFactoryList;

// Writes a project (every display with its programs and regions) to a ".qvp"
// file and reads one back.
//
// The file: a version byte (2), two check bytes, the number of displays as an
// unsigned 32-bit value, then the display records back to back up to the end.
// Check byte A is the XOR of the bytes at odd offsets from 3 on, check byte B
// the XOR of the bytes at even offsets from 4 on.
//
// Saving builds the whole file in memory and replaces the old file only once
// the new one is complete (SafeFile). Loading reads into new displays and
// hands them to the project only when the whole file was read.
class TProjectHandler
{
public:
    // Bytes read so far and the file's size.
    using LoadProgress = std::function<void(qsizetype done, qsizetype total)>;

    static constexpr std::uint8_t Version = 2;
    static constexpr qsizetype HeaderSize = 7;
    // Far more than the largest sign could show: a project of 100 MB already
    // holds more text than any card's memory.
    static constexpr qint64 MaxFileSize = 256 * MiB;

    // Puts the bytes in place as the whole file; raises QvError with
    // "<file>: <reason>" when that failed, leaving an old file as it was.
    using ContentWriter = std::function<void(const QString &fileName, const QByteArray &content)>;

    TProjectHandler();

    // Creates a missing folder. Raises QvError with "Comm.CreateDirFail" (and
    // the path) or "Comm.SaveProjectFail" (and the path with the system's
    // reason) when the file cannot be written, leaving an existing file as it
    // was. Every display's AfterSave runs once the file is in place.
    void SaveToFile(TLedFactoryList &list, const QString &fileName);
    // Appends the file's displays to `list`. A file that does not exist
    // changes nothing and reports nothing. Raises QvError with
    // "Comm.OpenProjectFail" (and the path with the reason: no regular file,
    // larger than MaxFileSize, …), "Comm.ErrorProjectVersion" or
    // "Comm.ErrorProjectFile", leaving `list` as it was. `progress`, when
    // given, hears how many of the file's bytes were read after each program.
    void LoadFromFile(TLedFactoryList &list, const QString &fileName, const LoadProgress &progress = {});

    // The file's bytes for `list`.
    static QByteArray ProjectBytes(const TLedFactoryList &list);
    // Reads the displays of a file's bytes into `list` (empty), all or
    // nothing. Whatever fails while reading, QvError or any other exception,
    // raises "Comm.ErrorProjectFile" (or the version error).
    static void ReadProject(const QByteArray &content, TLedFactoryList &list, const LoadProgress &progress = {});

    // Sets the two check bytes of a file's bytes (at least the header) from
    // the bytes after them.
    static void SetCheckBytes(QByteArray &content);

    // Replaces how the bytes reach the file (tests make a write fail).
    void SetContentWriter(ContentWriter writer);

private:
    ContentWriter m_contentWriter;
};

// The process-wide handler, made on first use.
TProjectHandler &GetProjectHandler();
