#include "BuildContext.h"
#include "ProgramFolder.h"
#include "uMonitorInfo.h"

#include <gtest/gtest.h>

namespace {

CardModelEntry record(int colorCount, int greyLevels, bool bigEndianWords, bool dynamicBackground)
{
    CardModelEntry entry;
    entry.Name = QStringLiteral("MX");
    entry.MaxWidth = 1024;
    entry.MaxHeight = 256;
    entry.MaxPixels = 1024 * 256;
    entry.ColorCount = colorCount;
    entry.GreyLevels = greyLevels;
    entry.MemorySize = 1024;
    entry.BigEndianWords = bigEndianWords;
    entry.AllowDynamicBackground = dynamicBackground;
    return entry;
}

struct SignCase
{
    const char *name;
    std::uint8_t colorMode;
    std::uint8_t greyLevel;
    bool dynamicBackground;
};

} // namespace

// The word order belongs to the card model: a send takes it from the model's
// single-colour record without grey levels, whatever the sign's colours. The
// dynamic background follows the record of the sign's colours and grey
// levels, as the window's commands do.
TEST(BuildContext, TheWordOrderIsTheModelsSingleColourRecordsAndTheBackgroundTheSignsRecords)
{
    TestSupport::ScopedProgramFolder folder;
    ASSERT_TRUE(folder.isValid());
    // The single-colour record is not the first of its model.
    ASSERT_TRUE(folder.writeCardModels({record(2, 0, false, true), record(1, 0, true, false),
                                        record(3, 32, false, true)},
                                       0x5A));
    const SignCase cases[] = {
        {"one colour", 0, 0, false},
        {"two colours", 1, 0, true},
        {"full colour, 32 grey levels", 2, 1, true},
    };
    for (const SignCase &c : cases) {
        SCOPED_TRACE(c.name);
        TMonitorInfo sign;
        sign.SetColorMode(c.colorMode);
        sign.SetGreyLevel(c.greyLevel);
        sign.ControlCardInfo().SetModel(QStringLiteral("MX"));
        const BuildContext send(sign, BuildContext::CardWordOrder);
        EXPECT_EQ(send.Files().MakeBothVariants, 0);
        EXPECT_EQ(send.Files().BigEndianWords, 1);
        EXPECT_EQ(send.AllowsDynamicBackground(), c.dynamicBackground);
        const BuildContext usbExport(sign, BuildContext::BothWordOrders);
        EXPECT_EQ(usbExport.Files().MakeBothVariants, 1);
        EXPECT_EQ(usbExport.AllowsDynamicBackground(), c.dynamicBackground);
    }
}
