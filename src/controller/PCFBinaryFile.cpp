/*
 * Construction finds the program's index in the display and makes its matrix description, from
 * which the file length is set; WriteBody later writes the body from that same description. The
 * region count is read at both stages, so regions must not be added or removed in between. Reading
 * is not implemented.
 */
#include "PCFBinaryFile.h"

#include "BuildContext.h"
#include "DataStructBinaryWriter.h"
#include "ProgramMatrix.h"
#include "QvError.h"
#include "uBinaryMatrixInfo.h"
#include "uDataConverts.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"

namespace {

std::unique_ptr<BinaryMatrixInfo> programDescription(const BuildContext &context, TProgramInfo &program)
{
    ProgramMatrix matrix;
    matrix.SetBuildContext(&context);
    return matrix.MakeMatrixInfo(program, context.ColorCount(), context.Sign().GetScreenRect());
}

int indexIn(const TLedFactory &display, const TProgramInfo &program)
{
    const int index = display.Programs().indexOf(&program);
    if (index < 0)
        throw QvError(QStringLiteral("PCF file: the program is not one of the display's"));
    return index;
}

} // namespace

PCFBinaryFile::PCFBinaryFile(const BuildContext &context, const TLedFactory &display, TProgramInfo &program)
    : BinaryFileBase("PCF", 0),
      m_program(program),
      m_programIndex(indexIn(display, program)),
      m_matrixInfo(programDescription(context, program))
{
    // Three regions add 3 × 16 = 48 bytes of names to the description's size.
    setLength(m_matrixInfo->DataSize + std::int64_t(NameSize) * program.Regions().count());
}

// Defined here because the header only declares BinaryMatrixInfo, and unique_ptr cannot delete an
// incomplete type.
PCFBinaryFile::~PCFBinaryFile() = default;

QString PCFBinaryFile::acfFileName(int programIndex, int regionIndex)
{
    return QString::asprintf("p%d_r%d.acf", programIndex, regionIndex);
}

void PCFBinaryFile::WriteBody(IBuffer &buffer)
{
    const TRegionList &regions = m_program.Regions();
    buffer.PutWord(narrowCardWord(regions.count(), "RegionCount"));
    const int borderPosition = buffer.Position();
    DataStructBinaryWriter::WriteBorderPara(buffer, m_matrixInfo->Border);
    for (int j = 0; j < regions.count(); ++j) {
        TRegionInfo &region = *regions.at(j);
        // Both indices count from 0: the third region of the first program becomes "p0_r2.acf".
        region.AcfFileName = acfFileName(m_programIndex, j);
        DataStructBinaryWriter::WriteFixedName(buffer, region.AcfFileName);
    }
    // Must stay between the last name and the pages, since the offset patched in is where the
    // pages begin.
    PatchOffset(buffer, borderPosition);
    WriteWordLists(buffer, m_matrixInfo->BorderPages);
}

void PCFBinaryFile::ReadBody(IBuffer &)
{
    raiseNotImplemented();
}
