#pragma once

#include "MatrixWords.h"
#include "uDataDefines.h"

#include <QString>

#include <cstdint>
#include <memory>

class BinaryMatrixInfo;
class BuildContext;
class DataBase;
class TMonitorInfo;
class TRegionFlashBorder;
class TRegionInfo;

// What a card does not take is pictures: every region and program reaches it
// as bit matrices made by the maker of its matrix type. A maker returns a
// matrix description (BinaryMatrixInfo) that a card-file writer consumes.

// The maker of a type is the class "%sMatrix" with the type's name less "mt".
enum MatrixType : int {
    mtProgram = 0,
    mtText = 1,
    mtTeleText = 2,
    mtClock = 3,
    mtDial = 4,
    mtDynamicText = 5,
    mtDynamicBackground = 6,
    mtTiming = 7,
    mtLunar = 8,
    mtTempreture = 9,
};
inline constexpr int MatrixTypeCount = 10;

// "mtProgram" … "mtTempreture"; empty for a value outside the type.
QString MatrixTypeName(MatrixType type);
// The maker's class name: "ProgramMatrix" for mtProgram.
QString MatrixClassName(MatrixType type);

class IMatrix
{
public:
    IMatrix() = default;
    virtual ~IMatrix() = default;
    IMatrix(const IMatrix &) = delete;
    IMatrix &operator=(const IMatrix &) = delete;

    // Source is the region, or the program for programs and dynamic
    // backgrounds; colorCount the sign's colour planes (1 … 3); rect the
    // sign's screen rectangle. A new description the caller owns, or null.
    virtual std::unique_ptr<BinaryMatrixInfo> MakeMatrixInfo(DataBase &source, int colorCount,
                                                             const TLedRect &rect) = 0;
    // The build the next descriptions are made for: its sign, colour filter
    // and word layout (not owned).
    virtual void SetBuildContext(const BuildContext *context) = 0;
};

// What every maker shares: the conversion of images into words for the
// build's sign, the moving-border pattern and the region's content rectangle.
class MatrixBase : public IMatrix
{
public:
    std::unique_ptr<BinaryMatrixInfo> MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &rect) override;
    void SetBuildContext(const BuildContext *context) override { m_context = context; }

    // The words of one image for the build's sign; a pixel of offColor
    // lights nothing.
    TUInt16DynArray BitmapToWords(const TLedBitmap &image, const TLedColor &offColor, int colorCount) const;
    TUInt16DynArrays FramesToWordLists(const TLedBitmapDynArray &frames, const TLedColor &offColor,
                                       int colorCount) const;

    // The border record and, when the border is on, its four pages (the strip
    // of each side through the build's colour filter at its high threshold).
    void MakeBorderPattern(const TRegionFlashBorder &border, BinaryMatrixInfo &info, int colorCount) const;

    // The region's rectangle less the border's thickness on every side when
    // the border is on.
    static TLedRect GetRegionContentRect(const TRegionInfo &region);

    // Byte sizes of word data: 2 per word.
    static std::int64_t GetWordListSize(const TUInt16DynArray &list) { return 2 * std::int64_t(list.size()); }
    // Lists of words or pages.
    template <typename Page>
    static std::int64_t GetWordListsSize(const QList<Page> &lists)
    {
        std::int64_t size = 0;
        for (const Page &list : lists)
            size += 2 * std::int64_t(list.size());
        return size;
    }

protected:
    // The build set last; raises when none was set.
    const BuildContext &context() const;

private:
    const BuildContext *m_context = nullptr;
};
