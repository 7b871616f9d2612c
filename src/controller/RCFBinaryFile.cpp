#include "RCFBinaryFile.h"

#include "ACFBinaryFile.h"
#include "BCFBinaryFile.h"
#include "CCFBinaryFile.h"
#include "DataStructBinaryWriter.h"
#include "LanguageHandler.h"
#include "PCFBinaryFile.h"
#include "QvError.h"
#include "TypeMatrixPickerManager.h"
#include "uBinaryMatrixInfo.h"
#include "uDataConverts.h"
#include "uLedFactory.h"

namespace {

std::unique_ptr<IBuffer> buildWithWordOrder(IBinaryFile &file, std::uint8_t bigEndianWords)
{
    BinaryFilesManager::SettingsGuard wordOrder(GetBinaryFilesManager(), 1, bigEndianWords);
    return file.MakeBuffer();
}

// How a region kind reaches the card: its matrix maker and its region file.
struct RegionFileKind
{
    MatrixType matrixType;
    std::unique_ptr<BinaryFileBase> (*makeFile)(const BinaryMatrixInfo *description);
};

template <typename File>
std::unique_ptr<BinaryFileBase> makeFile(const BinaryMatrixInfo *description)
{
    return std::make_unique<File>(description);
}

RegionFileKind regionFileKind(RegionType kind)
{
    switch (kind) {
    case rtText: return {mtText, makeFile<TeleTextACFBinaryFile>};
    case rtPicture: return {mtTeleText, makeFile<TeleTextACFBinaryFile>};
    case rtClock: return {mtClock, makeFile<ClockACFBinaryFile>};
    case rtWatch: return {mtDial, makeFile<DialACFBinaryFile>};
    case rtFlashText: return {mtDynamicText, makeFile<DynamicTextACFBinaryFile>};
    case rtTiming: return {mtTiming, makeFile<TimingACFBinaryFile>};
    case rtTempreture: return {mtTempreture, makeFile<TempretureACFBinaryFile>};
    }
    throw QvError(TLanguageHandler::Instance().GetMessage(QStringLiteral("Comm.UnsupportedRegionKind"),
                                                          QStringLiteral("不支持的区域类型。")));
}

std::unique_ptr<BinaryMatrixInfo> describe(MatrixType type, DataBase &source, const TLedFactory &display)
{
    const TMonitorInfo &sign = display.MonitorInfo();
    return GetTypeMatrixPickerManager().MakeMatrixInfo(type, source, sign, sign.GetScreenRect(),
                                                       ScreenInfo::GetColorCount(sign));
}

} // namespace

RCFBinaryFile::RCFBinaryFile(bool makeBothVariants)
    : BinaryFileBase("RCF", 2), m_makeBothVariants(makeBothVariants)
{
}

RCFBinaryFile::RCFBinaryFile(TLedFactory &display, BuildSettings::Variants variants)
    : RCFBinaryFile(variants == BuildSettings::BothWordOrders)
{
    const BuildSettings settings(display.MonitorInfo(), variants);
    BuildMembers(display);
}

void RCFBinaryFile::BuildMembers(TLedFactory &display)
{
    // The program list names the program files and each program file its
    // region files, so each is built before the files it names.
    display.CcfFileName = QStringLiteral("ALL.ccf");
    CCFBinaryFile programList(display);
    AddMemberFile(programList, display.CcfFileName);
    for (TProgramInfo *program : display.Programs()) {
        PCFBinaryFile programFile(display, *program);
        AddMemberFile(programFile, program->PcfFileName);
        if (program->GetDynamicBackgroundEnabled())
            addBackgroundFile(display, *program);
        for (TRegionInfo *region : program->Regions()) {
            if (!region->Empty)
                addRegionFile(display, *region);
        }
    }
}

void RCFBinaryFile::addBackgroundFile(const TLedFactory &display, TProgramInfo &program)
{
    const std::unique_ptr<BinaryMatrixInfo> description = describe(mtDynamicBackground, program, display);
    if (!description)
        return;
    BCFBinaryFile file(description.get());
    AddMemberFile(file, program.BcfFileName);
}

void RCFBinaryFile::addRegionFile(const TLedFactory &display, TRegionInfo &region)
{
    const RegionFileKind kind = regionFileKind(region.Kind);
    const std::unique_ptr<BinaryMatrixInfo> description = describe(kind.matrixType, region, display);
    const std::unique_ptr<BinaryFileBase> file = kind.makeFile(description.get());
    AddMemberFile(*file, region.AcfFileName);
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
