#include "BuildContext.h"

#include "uCardModelInfo.h"
#include "uDataConverts.h"
#include "uMonitorInfo.h"

namespace {

// The send roads take the word order from the model's single-colour record
// without grey levels, whatever colours the sign has: the order belongs to
// the card model.
std::uint8_t cardWordOrder(const TMonitorInfo &sign)
{
    return TCardModelInfoHandler::Instance().FindCardModel(sign.ControlCardInfo().Model(), 1, 0).BigEndianWords();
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
      m_filter(sign.ColorFilterSettings()),
      m_files{std::uint8_t(variants == BothWordOrders ? 1 : 0),
              std::uint8_t(variants == BothWordOrders ? 0 : cardWordOrder(sign))},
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
