#pragma once

#include "BinaryFileBase.h"

#include <memory>

class BinaryMatrixInfo;
class BuildContext;
class TLedFactory;
class TProgramInfo;

// The program file ("s_p%d.pcf"): the number of the program's regions, its
// moving border and the names of its region files. Writing it names the
// region files in each region, where the container finds them.
//
// Body: region count (16-bit), the program's BORDERPARADCB (its offset
// back-patched to the first byte after the names: the border pages, or the
// end of the file without border), one 16-byte name per region, the border
// pages.
class PCFBinaryFile : public BinaryFileBase
{
public:
    static constexpr int NameSize = 16;

    // `program` is one of `display`'s programs; its description is made for
    // the build of the display's sign.
    PCFBinaryFile(const BuildContext &context, const TLedFactory &display, TProgramInfo &program);
    ~PCFBinaryFile() override;

    const BinaryMatrixInfo &MatrixInfo() const { return *m_matrixInfo; }

    // "p%d_r%d.acf" of a region's index in its program of that index.
    static QString acfFileName(int programIndex, int regionIndex);

protected:
    void WriteBody(IBuffer &buffer) override;
    void ReadBody(IBuffer &buffer) override;

private:
    TProgramInfo &m_program;
    int m_programIndex;
    std::unique_ptr<BinaryMatrixInfo> m_matrixInfo;
};
