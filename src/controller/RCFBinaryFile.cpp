#include "RCFBinaryFile.h"

#include "DataStructBinaryWriter.h"
#include "QvError.h"

namespace {

std::unique_ptr<IBuffer> buildWithWordOrder(IBinaryFile &file, std::uint8_t bigEndianWords)
{
    BinaryFilesManager::SettingsGuard wordOrder(GetBinaryFilesManager(), 1, bigEndianWords);
    return file.MakeBuffer();
}

} // namespace

RCFBinaryFile::RCFBinaryFile(bool makeBothVariants)
    : BinaryFileBase("RCF", 2), m_makeBothVariants(makeBothVariants)
{
}

void RCFBinaryFile::AddMemberFile(IBinaryFile &file, const QString &name)
{
    if (!m_makeBothVariants) {
        AddMemberBuffer(file.MakeBuffer(), name);
        return;
    }
    AddMemberBuffer(buildWithWordOrder(file, 1), name);
    std::unique_ptr<IBuffer> second = buildWithWordOrder(file, 0);
    second->Flip();
    m_secondMembers.push_back(std::move(second));
}

void RCFBinaryFile::AddMemberBuffer(std::unique_ptr<IBuffer> buffer, const QString &name)
{
    buffer->Flip();
    setLength(Length() + buffer->Size() + EntrySize);
    m_members.push_back(std::move(buffer));
    m_names.append(name);
}

std::int64_t RCFBinaryFile::GetContentSize() const
{
    std::int64_t size = 0;
    for (const std::unique_ptr<IBuffer> &member : m_members)
        size += member->Size();
    return size;
}

void RCFBinaryFile::WriteBody(IBuffer &buffer)
{
    const Buffers &members = m_makeBothVariants && UseSecondMembers ? m_secondMembers : m_members;
    if (members.size() != std::size_t(m_names.size()))
        throw QvError(QStringLiteral("RCF file: %1 members, %2 names").arg(members.size()).arg(m_names.size()));

    buffer.PutWord(narrowCardWord(m_names.size(), "FileCount"));
    QList<int> entryPositions;
    for (const QString &name : m_names) {
        entryPositions.append(buffer.Position());
        DataStructBinaryWriter::WriteFileEntry(buffer, InitFileEntryPara(DataStructBinaryWriter::ToFixedName(name)));
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        PatchOffset(buffer, entryPositions.at(qsizetype(i)));
        const std::unique_ptr<IBuffer> view = members[i]->Duplicate();
        view->Rewind();
        buffer.PutBuffer(*view);
    }
}

void RCFBinaryFile::ReadBody(IBuffer &)
{
    raiseNotImplemented();
}
