#include "BuildContext.h"

#include "uDataConverts.h"
#include "uMonitorInfo.h"

namespace {

TColorFilter filterOf(const TMonitorInfo &sign)
{
    TColorFilter filter;
    filter.applySettings({sign.ColorMode() + 1, sign.GreyLevel(), sign.Threshold()});
    return filter;
}

MatrixWordLayout wordsOf(const TMonitorInfo &sign)
{
    MatrixWordLayout layout;
    layout.GreyLevels = ScreenInfo::GetGreyLevels(sign);
    layout.Gamma = sign.Gamma;
    layout.ByteSamples = MatrixWordLayout::isByteSampleModel(sign.ControlCardInfo().Model());
    return layout;
}

} // namespace

BuildContext::BuildContext(const TMonitorInfo &sign, Variants variants)
    : m_sign(sign),
      m_filter(filterOf(sign)),
      m_files{std::uint8_t(variants == BothWordOrders ? 1 : 0),
              std::uint8_t(variants == BothWordOrders ? 0 : sign.GetCardModelInfo().BigEndianWords())},
      m_allowsDynamicBackground(sign.GetCardModelInfo().AllowDynamicBackground()),
      m_colorCount(ScreenInfo::GetColorCount(sign)),
      m_words(wordsOf(sign))
{
}

MatrixWordLayout BuildContext::WordLayout(int colorCount) const
{
    MatrixWordLayout layout = m_words;
    layout.ColorCount = colorCount;
    return layout;
}
