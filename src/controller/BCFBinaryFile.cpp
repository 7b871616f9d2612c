/*
 * Writes a dynamic background: a fixed head with the counts and two table offsets, then the script
 * those offsets lead to. WriteBody passes the positions of the two offsets to WriteScript, which
 * DynamicTextACFBinaryFile also calls behind a head of its own, so a change to the script's layout
 * changes both kinds of file.
 */
#include "BCFBinaryFile.h"

#include "ClassCast.h"
#include "DataStructBinaryWriter.h"
#include "uDynamicBinaryMatrixInfo.h"

namespace {

const DynamicBinaryMatrixInfo &describedBy(const BinaryMatrixInfo *description)
{
    const auto *info = ClassCast<const DynamicBinaryMatrixInfo>(description);
    if (!info)
        throw QvError(QStringLiteral("动态背景二进制模型参数没有设置"));
    return *info;
}

void requireSameCount(qsizetype entries, qsizetype lists, const char *what)
{
    if (entries != lists)
        throw QvError(QStringLiteral("Dynamic script: %1 %2 records for %3 lists")
                          .arg(entries)
                          .arg(QLatin1String(what))
                          .arg(lists));
}

// Written as 1, as the card's files have it, until patched.
int putPlaceholder(IBuffer &buffer)
{
    const int position = buffer.Position();
    buffer.PutInt(1);
    return position;
}

} // namespace

BCFBinaryFile::BCFBinaryFile(const BinaryMatrixInfo *description)
    : BinaryFileBase("BCF", 0), m_info(describedBy(description))
{
    setLength(m_info.DataSize);
}

void BCFBinaryFile::WriteBody(IBuffer &buffer)
{
    buffer.PutWord(0);
    buffer.PutWord(m_info.FrameCount);
    buffer.PutWord(narrowCardWord(m_info.Elements.size(), "Elements"));
    buffer.PutWord(narrowCardWord(m_info.Icons.size(), "Icons"));
    buffer.PutByte(m_info.Speed);
    // The flash text region has its StayTime in this place; here the byte stays zero.
    buffer.PutByte(0);
    const int elementTable = putPlaceholder(buffer);
    const int iconTable = putPlaceholder(buffer);
    WriteScript(*this, buffer, m_info, elementTable, iconTable);
}

void BCFBinaryFile::WriteScript(const BinaryFileBase &file, IBuffer &buffer, const DynamicBinaryMatrixInfo &info,
                                int elementTable, int iconTable)
{
    // Both checks come before the tables, since the loops below index the noted offsets by list: 3
    // elements with 2 loci lists raise here.
    requireSameCount(info.Elements.size(), info.Loci.size(), "element");
    requireSameCount(info.Icons.size(), info.IconPages.size(), "icon");
    PatchOffset(buffer, elementTable);
    QList<int> elementOffsets;
    for (const ELEMENTPARADCB &element : info.Elements) {
        elementOffsets.append(buffer.Position());
        DataStructBinaryWriter::WriteElementPara(buffer, element);
    }
    PatchOffset(buffer, iconTable);
    QList<int> iconOffsets;
    for (const ICOPARADCB &icon : info.Icons) {
        iconOffsets.append(buffer.Position());
        DataStructBinaryWriter::WriteIcoPara(buffer, icon);
    }
    // Loci wait until both tables are complete, which keeps the table records adjacent. If element
    // 0 has three loci, element 1's offset points three locus records further on; an empty list
    // writes nothing, so its offset equals that of whatever follows.
    for (qsizetype i = 0; i < info.Loci.size(); ++i) {
        PatchOffset(buffer, elementOffsets.at(i));
        for (const LOCUSPARADCB &locus : info.Loci.at(i))
            DataStructBinaryWriter::WriteLocusPara(buffer, locus);
    }
    file.WritePages(buffer, iconOffsets, nullptr, info.IconPages);
}

void BCFBinaryFile::ReadBody(IBuffer &)
{
    raiseNotImplemented();
}
