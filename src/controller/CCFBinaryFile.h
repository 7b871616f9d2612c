#pragma once

#include "BinaryFileBase.h"

class TLedFactory;

// The program list file ("ALL.ccf"): per program its play schedule and the
// names of its program file and background file. Writing it names those
// files in each program, where the later files of the build find them.
class CCFBinaryFile : public BinaryFileBase
{
public:
    static constexpr int EntrySize = 52;

    explicit CCFBinaryFile(TLedFactory &display);

    // "s_p%d.pcf" and "s_p%d_b.bcf" of a program's index in its display.
    static QString pcfFileName(int programIndex);
    static QString bcfFileName(int programIndex);

protected:
    void WriteBody(IBuffer &buffer) override;
    void ReadBody(IBuffer &buffer) override;

private:
    TLedFactory &m_display;
};
