/*
 * Turns an effect's script into the card's records and works out the size of the resulting file.
 * SetScript rebuilds the icon, element and locus lists from scratch; the size methods then count
 * those lists together with the icon and border pages, so the sizes hold only once both are
 * filled.
 */
#include "uDynamicBinaryMatrixInfo.h"

#include "MatrixBase.h"
#include "uDynamicEffect.h"

namespace {

std::uint16_t cardIcon(int icon)
{
    // NoIcon becomes 0xFFFF directly, without passing through the range check that real icon
    // numbers get.
    return icon == ScriptLocus::NoIcon ? 0xFFFF : narrowCardWord(icon, "Icon");
}

LOCUSPARADCB cardLocus(const ScriptLocus &step)
{
    LOCUSPARADCB locus = InitLocusPara(cardIcon(step.Icon));
    locus.StepX = step.StepX;
    locus.StepY = step.StepY;
    locus.IconSwitch = step.IconSwitch ? 1 : 0;
    locus.RepeatCount = narrowCardWord(step.RepeatCount, "RepeatCount");
    return locus;
}

} // namespace

void DynamicBinaryMatrixInfo::SetScript(const DynamicEffect &effect)
{
    FrameCount = narrowCardWord(effect.FrameCount, "FrameCount");
    // Called only for the range check; the narrowed counts are not kept.
    narrowCardWord(effect.Frames.size(), "Icons");
    narrowCardWord(effect.Elements.size(), "Elements");
    Icons.clear();
    for (const TLedBitmap &icon : effect.Frames)
        Icons.append(InitIcoPara(icon.width(), icon.height()));
    Elements.clear();
    Loci.clear();
    for (const ScriptElement &element : effect.Elements) {
        ELEMENTPARADCB record = InitElementPara();
        record.LocusCount = narrowCardWord(element.Loci.size(), "LocusCount");
        record.X = narrowCardPosition(element.X, "X");
        record.Y = narrowCardPosition(element.Y, "Y");
        record.Icon = cardIcon(element.Icon);
        Elements.append(record);
        QList<LOCUSPARADCB> steps;
        steps.reserve(element.Loci.size());
        for (const ScriptLocus &locus : element.Loci)
            steps.append(cardLocus(locus));
        // Appended even when the element has no steps, so that Loci[i] keeps belonging to
        // Elements[i].
        Loci.append(steps);
    }
}

std::int64_t DynamicBinaryMatrixInfo::lociCount() const
{
    std::int64_t count = 0;
    for (const QList<LOCUSPARADCB> &steps : Loci)
        count += steps.size();
    return count;
}

std::int64_t DynamicBinaryMatrixInfo::scriptSize() const
{
    return MatrixBase::GetWordListsSize(IconPages) + 12 * std::int64_t(Elements.size()) +
           8 * std::int64_t(Icons.size()) + 8 * lociCount();
}

std::int64_t DynamicBinaryMatrixInfo::computeDataSize() const
{
    return scriptSize() + MatrixBase::GetWordListsSize(BorderPages) + 34;
}

std::int64_t DynamicBinaryMatrixInfo::computeBackgroundDataSize() const
{
    // Border pages are left out here, unlike in computeDataSize.
    return scriptSize() + 18;
}
