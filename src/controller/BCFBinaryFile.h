#pragma once

#include "BinaryFileBase.h"

class BinaryMatrixInfo;
class DynamicBinaryMatrixInfo;

// A program's dynamic background ("BCF"): the script the card plays behind
// the program's regions. Its Length is the description's DataSize.
//
// Body: 0, frame count, element count, icon count (16-bit each), speed and 0
// (bytes), the offsets of the element and icon tables (32-bit placeholders),
// then the script as WriteScript lays it out.
class BCFBinaryFile : public BinaryFileBase
{
public:
    // Raises "动态背景二进制模型参数没有设置" without a description and the
    // invalid-cast error for a description of another class.
    explicit BCFBinaryFile(const BinaryMatrixInfo *description);

    // The script of a flash-text or background file: every element's record,
    // every icon's record, each element's loci (in element order, without
    // separators) and each icon's words, patching the two table placeholders,
    // the elements' and the icons' offsets on the way; the icons' words in
    // the word order of `file`, the file being written.
    static void WriteScript(const BinaryFileBase &file, IBuffer &buffer, const DynamicBinaryMatrixInfo &info,
                            int elementTable, int iconTable);

protected:
    void WriteBody(IBuffer &buffer) override;
    // Raises "NotImplemented".
    void ReadBody(IBuffer &buffer) override;

private:
    const DynamicBinaryMatrixInfo &m_info;
};
