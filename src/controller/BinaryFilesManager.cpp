/*
 * Keeps the process-wide card-file switches and changes them for the lifetime of a guard object.
 * SettingsGuard saves both values before setting new ones and puts them back on destruction, also
 * when an exception ends the scope. Nested guards must therefore end in reverse order.
 */
#include "BinaryFilesManager.h"

#include "uMonitorInfo.h"

BinaryFilesManager::SettingsGuard::SettingsGuard(BinaryFilesManager &manager, std::uint8_t makeBothVariants,
                                                 std::uint8_t bigEndianWords)
    : m_manager(manager),
      m_savedMakeBothVariants(manager.MakeBothVariants),
      m_savedBigEndianWords(manager.BigEndianWords)
{
    manager.MakeBothVariants = makeBothVariants;
    manager.BigEndianWords = bigEndianWords;
}

BinaryFilesManager::SettingsGuard::~SettingsGuard()
{
    m_manager.MakeBothVariants = m_savedMakeBothVariants;
    m_manager.BigEndianWords = m_savedBigEndianWords;
}

BinaryFilesManager &GetBinaryFilesManager()
{
    static BinaryFilesManager manager;
    return manager;
}

namespace {

TColorFilterSettings colorSettingsOf(const TMonitorInfo &sign)
{
    // ColorMode counts from 0, so mode 0 means one colour.
    return TColorFilterSettings{sign.ColorMode() + 1, sign.GreyLevel(), sign.Threshold()};
}

} // namespace

BuildSettings::BuildSettings(const TMonitorInfo &sign, Variants variants)
    : m_files(GetBinaryFilesManager(), variants == BothWordOrders ? 1 : 0,
              variants == BothWordOrders ? 0 : sign.GetCardModelInfo().BigEndianWords()),
      m_colors(GetColorFilter(), colorSettingsOf(sign))
{
}
