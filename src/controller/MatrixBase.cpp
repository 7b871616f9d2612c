/*
 * Turns images into packed words for the sign of the current build and prepares a region's moving
 * border. Conversion takes its colour filter and word layout from the build context, so
 * SetBuildContext must be called first; context() raises otherwise.
 */
#include "MatrixBase.h"

#include "BuildContext.h"
#include "QvError.h"
#include "uBinaryMatrixInfo.h"
#include "uColorFilter.h"
#include "uDataConverts.h"
#include "uRegionInfo.h"
#include "uResourceHelper.h"

namespace {

// Indexed by the MatrixType value, so the order must follow the enum.
constexpr const char *TypeNames[MatrixTypeCount] = {
    "mtProgram", "mtText", "mtTeleText", "mtClock", "mtDial", "mtDynamicText", "mtDynamicBackground", "mtTiming",
    "mtLunar",   "mtTempreture",
};

} // namespace

QString MatrixTypeName(MatrixType type)
{
    const int ordinal = int(type);
    if (ordinal < 0 || ordinal >= MatrixTypeCount)
        return {};
    return QString::fromLatin1(TypeNames[ordinal]);
}

QString MatrixClassName(MatrixType type)
{
    // Drops the leading "mt": mtClock gives "ClockMatrix". A value outside the type gives just
    // "Matrix".
    return QStringLiteral("%1Matrix").arg(MatrixTypeName(type).mid(2));
}

// The default makes no description, so callers must expect null.
std::unique_ptr<BinaryMatrixInfo> MatrixBase::MakeMatrixInfo(DataBase &, int, const TLedRect &)
{
    return nullptr;
}

const BuildContext &MatrixBase::context() const
{
    if (!m_context)
        throw QvError(QStringLiteral("A matrix was asked for words before it was given a build"));
    return *m_context;
}

TUInt16DynArray MatrixBase::BitmapToWords(const TLedBitmap &image, const TLedColor &offColor, int colorCount) const
{
    return PackMatrixWords(image, offColor.Argb, context().WordLayout(colorCount));
}

TUInt16DynArrays MatrixBase::FramesToWordLists(const TLedBitmapDynArray &frames, const TLedColor &offColor,
                                               int colorCount) const
{
    // The layout depends on the build and colour count, not on the frame, so one serves the whole
    // list.
    const MatrixWordLayout layout = context().WordLayout(colorCount);
    TUInt16DynArrays lists;
    lists.reserve(frames.size());
    for (const TLedBitmap &frame : frames)
        lists.append(PackMatrixWords(frame, offColor.Argb, layout));
    return lists;
}

void MatrixBase::MakeBorderPattern(const TRegionFlashBorder &border, BinaryMatrixInfo &info, int colorCount) const
{
    int width = 0;
    int height = 0;
    if (border.Enabled()) {
        const TColorFilter &filter = context().ColorFilter();
        TLedBitmapDynArray sides =
            ResourceHelper::LoadBorderBitmaps(border.GetBorderWidth(), border.ColorIndex(), border.IsOneColor());
        if (!sides.isEmpty()) {
            // The size is read before the loop below, which moves the images out of the list.
            width = sides.first().width();
            height = sides.first().height();
        }
        TUInt16DynArrays pages;
        for (TLedBitmap &side : sides) {
            const TLedBitmap converted = filter.ConvertAtHighThreshold(std::move(side));
            pages.append(BitmapToWords(converted, filter.OffColor(), colorCount));
        }
        info.BorderPages = std::move(pages);
    }
    // A disabled border still gets its record, with width and height 0 and no pages set here.
    info.Border = InitBorderPara(width, height, border.Enabled(), border.Style(), border.Speed());
}

TLedRect MatrixBase::GetRegionContentRect(const TRegionInfo &region)
{
    return region.GetContentRect();
}
