#include "CCFBinaryFile.h"

#include "DataStructBinaryWriter.h"
#include "uDataConverts.h"
#include "uLedFactory.h"

CCFBinaryFile::CCFBinaryFile(TLedFactory &display)
    : BinaryFileBase("CCF", 2 + std::int64_t(EntrySize) * display.Programs().count()), m_display(display)
{
}

QString CCFBinaryFile::pcfFileName(int programIndex)
{
    return QString::asprintf("s_p%d.pcf", programIndex);
}

QString CCFBinaryFile::bcfFileName(int programIndex)
{
    return QString::asprintf("s_p%d_b.bcf", programIndex);
}

namespace {

// A timed program plays from its start to its end on its week days, any other
// for its fixed length (0: in turn with the others).
SCHEDULEPARADCB makeSchedule(const TProgramInfo &program)
{
    SCHEDULEPARADCB schedule;
    if (!IsTimedProgram(program)) {
        schedule.Seconds = GetFixedPlaySeconds(program);
        return schedule;
    }
    // The card takes the whole week-day mask in place of a single day.
    const std::uint8_t weekDays = GetWeekDayBits(program);
    schedule.Timed = 1;
    schedule.Start = MakeDateTimePara(program.GetStartTime(), weekDays, program.GetStartTime());
    schedule.End = MakeDateTimePara(program.GetEndTime(), weekDays, program.GetEndTime());
    return schedule;
}

} // namespace

void CCFBinaryFile::WriteBody(IBuffer &buffer)
{
    const TProgramList &programs = m_display.Programs();
    buffer.PutWord(narrowCardWord(programs.count(), "ProgramCount"));
    for (int i = 0; i < programs.count(); ++i) {
        TProgramInfo &program = *programs.at(i);
        DataStructBinaryWriter::WriteSchedulePara(buffer, makeSchedule(program));
        program.PcfFileName = pcfFileName(i);
        program.BcfFileName = bcfFileName(i);
        DataStructBinaryWriter::WriteFixedName(buffer, program.PcfFileName);
        DataStructBinaryWriter::WriteFixedName(buffer, program.BcfFileName);
    }
}

void CCFBinaryFile::ReadBody(IBuffer &)
{
    raiseSystemNotImplemented();
}
