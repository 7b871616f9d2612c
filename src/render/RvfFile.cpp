/*
 * Wraps a document's RTF in a checked container and unwraps it again. Writing renders the RTF
 * once, and writePair uses those same bytes for the digest, the companion's payload and the RTF
 * file. Reading runs in stages: parse checks the container, accompanies compares the digest with
 * the RTF file on disk, and readRtf fills the document. Only readCompanionOf takes the middle
 * stage; read goes straight from parse to readRtf.
 */
#include "RvfFile.h"

#include "ByteStream.h"
#include "MessageText.h"
#include "QvError.h"
#include "RichTextBudget.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "SafeFile.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <optional>

namespace {

const QByteArray Magic("QVRV");
constexpr std::uint16_t UnboundVersion = 1;
constexpr std::uint16_t BoundVersion = 2;
constexpr qsizetype DigestSize = 32;
constexpr qsizetype ChecksumSize = 2;

std::uint16_t checksum(const QByteArray &bytes)
{
    return qChecksum(QByteArrayView(bytes));
}

QByteArray digestOf(const QByteArray &rtfFile)
{
    return QCryptographicHash::hash(rtfFile, QCryptographicHash::Sha256);
}

// An empty `digest` makes a companion of the first version.
QByteArray companionBytes(const QByteArray &rtf, const QByteArray &digest)
{
    // Reserves the exact size: for 100 bytes of RTF, 4 + 2 + 32 + 4 + 100 + 2 = 144 with a digest
    // and 112 without. The fields must follow in the order parse reads them.
    ByteWriter writer(Magic.size() + 2 + digest.size() + 4 + rtf.size() + ChecksumSize);
    writer.bytes(Magic);
    writer.u16(digest.isEmpty() ? UnboundVersion : BoundVersion);
    writer.bytes(digest);
    writer.u32(std::uint32_t(rtf.size()));
    writer.bytes(rtf);
    writer.u16(checksum(rtf));
    return writer.data();
}

void save(const QString &fileName, const QByteArray &bytes)
{
    try {
        SafeFile::write(fileName, bytes);
    } catch (const QvError &error) {
        throw MessageError("Comm.SaveRtfFail", "保存RTF文件失败！", {}, error.message());
    }
}

struct Companion
{
    QByteArray digest; // empty for the first version
    QByteArray rtf;
};

// A QvError from reading and a failed check both end as nullopt, so callers cannot tell an
// unreadable file from a damaged one.
std::optional<Companion> parse(const QString &fileName)
{
    try {
        const QByteArray data = SafeFile::read(fileName, RtfReader::MaxFileSize);
        ByteReader reader(data, QString());
        if (reader.bytes(Magic.size()) != Magic)
            return std::nullopt;
        Companion companion;
        const std::uint16_t version = reader.u16();
        if (version == BoundVersion)
            companion.digest = reader.bytes(DigestSize);
        else if (version != UnboundVersion)
            return std::nullopt;
        companion.rtf = reader.bytes(reader.checkedCount(reader.u32()));
        // The checksum covers the RTF alone. A changed digest passes here and is caught by
        // accompanies.
        if (reader.u16() != checksum(companion.rtf) || !reader.atEnd())
            return std::nullopt;
        return companion;
    } catch (const QvError &) {
        return std::nullopt;
    }
}

// An exceeded budget leaves as an exception, so both public readers can throw as well as return
// false.
bool readRtf(const QByteArray &rtf, QTextDocument &document)
{
    try {
        RtfReader::read(rtf, document);
        return true;
    } catch (const RichTextBudget::Exceeded &) {
        throw; // the RTF file holds the same document: refused as well
    } catch (const QvError &) {
        return false;
    }
}

// Whether the RTF file is the one the companion was written with.
bool accompanies(const Companion &companion, const QString &rtfFileName)
{
    if (companion.digest.isEmpty())
        return true; // the first version cannot tell
    try {
        return digestOf(SafeFile::read(rtfFileName, RtfReader::MaxFileSize)) == companion.digest;
    } catch (const QvError &) {
        return false;
    }
}

} // namespace

namespace RvfFile {

QString companionOf(const QString &rtfFileName)
{
    return rtfFileName + QStringLiteral(".rvf");
}

void writePair(const QTextDocument &document, const QString &rtfFileName)
{
    const QByteArray rtf = RtfWriter::write(document);
    // The companion must go first: in the other order, a cut between the saves could leave an old
    // version 1 companion, which accompanies accepts unchecked, beside the new RTF.
    save(companionOf(rtfFileName), companionBytes(rtf, digestOf(rtf)));
    save(rtfFileName, rtf);
}

bool readCompanionOf(const QString &rtfFileName, QTextDocument &document)
{
    const QString fileName = companionOf(rtfFileName);
    if (!QFileInfo::exists(fileName))
        return false;
    const std::optional<Companion> companion = parse(fileName);
    // The digest is compared before readRtf runs, so a mismatch leaves the document untouched.
    return companion && accompanies(*companion, rtfFileName) && readRtf(companion->rtf, document);
}

void write(const QTextDocument &document, const QString &fileName)
{
    save(fileName, companionBytes(RtfWriter::write(document), {}));
}

bool read(const QString &fileName, QTextDocument &document)
{
    const std::optional<Companion> companion = parse(fileName);
    return companion && readRtf(companion->rtf, document);
}

} // namespace RvfFile
