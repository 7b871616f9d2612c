/*
 * Judges a file to import in two steps: first by what the file system says of it, then by a
 * signature or part names in its content. Read runs Check first and passes the same limit on to
 * SafeFile::read. CheckOfficeDocument works on bytes already in memory and uses the name only for
 * the suffix and the message.
 */
#include "ImportSource.h"

#include "MessageText.h"
#include "QvError.h"
#include "SafeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <quazip/quazip.h>

#include <algorithm>

namespace ImportSource {

namespace {

// The signature that starts every compound file (.doc, .xls).
const QByteArray CompoundFileSignature = QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");

// Whether `bytes` are a zip file with a content-types part and a part in
// `folder` (the main part of a document of that kind lives there).
bool isPackageWithPartsIn(const QByteArray &bytes, const QString &folder)
{
    // QBuffer needs an array it may change, hence the copy, which shares its data with `bytes`.
    // The order of declaration matters: `zip` is destroyed first, while the buffer it reads still
    // exists.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    const QStringList names = zip.getFileNameList();
    // Names only, nothing unpacked: an .xlsx renamed to .docx has parts in xl/ but none in word/,
    // so it fails.
    return names.contains(QStringLiteral("[Content_Types].xml")) &&
           std::any_of(names.begin(), names.end(), [&](const QString &name) { return name.startsWith(folder); });
}

bool isCompoundFileOrRtf(const QByteArray &bytes)
{
    return bytes.startsWith(CompoundFileSignature) || bytes.startsWith("{\\rtf");
}

} // namespace

void Check(const QString &fileName)
{
    const QFileInfo file(fileName);
    if (!file.isFile() || !file.isReadable())
        throw MessageError("Comm.ImportFileUnreadable", "无法读取文件：%s", {QDir::toNativeSeparators(fileName)});
    // A file of exactly MaxSize still passes.
    if (file.size() > MaxSize)
        throw MessageError("Comm.ImportFileTooLarge", "文件太大（%d MB）：最多可导入%d MB的文件。",
                           {WholeMiB(file.size()), WholeMiB(MaxSize)});
}

QByteArray Read(const QString &fileName)
{
    Check(fileName);
    return SafeFile::read(fileName, MaxSize);
}

void CheckOfficeDocument(const QByteArray &bytes, const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    bool fits = true;
    if (suffix == QLatin1String("docx"))
        fits = isPackageWithPartsIn(bytes, QStringLiteral("word/"));
    else if (suffix == QLatin1String("xlsx"))
        fits = isPackageWithPartsIn(bytes, QStringLiteral("xl/"));
    else if (suffix == QLatin1String("doc") || suffix == QLatin1String("xls"))
        fits = isCompoundFileOrRtf(bytes);
    if (!fits)
        throw MessageError("Comm.OfficeDocumentDamaged", "“%s”已损坏或不是此类文档。",
                           {QFileInfo(fileName).fileName()});
}

} // namespace ImportSource
