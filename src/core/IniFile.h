#pragma once

#include "Mebibytes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// A small INI reader/writer that keeps the file as its lines: writing a value
// changes only that value's line (or adds one), so sections, comments and the
// order of keys stay as the user left them. Section and key names match
// without regard to case, as on Windows.
//
// Encoding: the file is read as UTF-8 when it is valid UTF-8 (a UTF-8 byte
// order mark is skipped), otherwise as code page 936, so files written by
// Windows editors still read; it is always written back as UTF-8 (keeping a
// byte order mark it had). CR LF or LF line ends are kept as found.
class IniFile
{
public:
    // Lists and choices of a few lines; a larger file is not read.
    static constexpr qint64 MaxFileSize = MiB;

    // Reads `fileName` when it exists; a missing or unreadable file (or one
    // that is no regular file or larger than MaxFileSize) reads as empty.
    explicit IniFile(const QString &fileName);

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // `defaultValue` when the key is missing or its value is not a decimal integer.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // The key=value lines of a section, in file order.
    QList<std::pair<QString, QString>> sectionValues(const QString &section) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    // Replaces the file with the current lines (SafeFile); false when it
    // cannot be written, leaving the old file as it was.
    bool save() const;

private:
    // The range [first, end) of a section's body lines; first == -1 when absent.
    std::pair<qsizetype, qsizetype> sectionRange(const QString &section) const;
    qsizetype findKey(const QString &section, const QString &key) const;

    QString m_fileName;
    QStringList m_lines;
    bool m_crlf = true;
    bool m_byteOrderMark = false;
};
