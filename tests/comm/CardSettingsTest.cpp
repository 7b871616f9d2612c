/*
 * Checks, through a table of cases, how the settings kept for a sign change once a command has
 * gone to its card. A case alters a copy of the kept settings and gets back a command byte;
 * CardSettings::KeepSent then merges the copy into the kept settings, guided by that byte and by
 * whether the card took the command. In these cases the state field ends at 1 for a setting taken
 * and 2 for one refused, while a screen switched by hand gives 0 both ways.
 */
#include "CardCommand.h"

#include "uMonitorInfo.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// What the project's sign keeps after a command: the command windows and the
// command line keep it through the same road, so a setting the card did not
// take is still written by the next USB export.
struct KeepCase
{
    const char *name;
    std::function<std::uint8_t(TDisplayInfo &)> prepare;
    bool succeeded;
    // The expected answer of KeepSent: a refused brightness gives true because it still waits for
    // the USB export, a refused screen switch gives false.
    bool pending;
    std::function<void(const TMonitorInfo &kept)> expect;
};

class CardSettingsKeep : public ::testing::TestWithParam<KeepCase>
{
};

TEST_P(CardSettingsKeep, TheProjectKeepsWhatWasSent)
{
    const KeepCase &c = GetParam();
    // These values differ from what the brightness and hand-switch cases send, so a merge that did
    // too little or too much shows.
    TMonitorInfo kept;
    kept.DisplayInfo().SetBrightness(3);
    kept.DisplayInfo().SetTimedOnEnabled(1);
    kept.DisplayInfo().SetTimedOffEnabled(1);
    kept.DisplayInfo().SetOnMask(TDisplayInfo::TimedMask);
    kept.DisplayInfo().SetOffMask(TDisplayInfo::TimedMask);
    TMonitorInfo sent;
    // The case changes the copy alone, so whatever differs in kept afterwards came from KeepSent.
    sent.Assign(kept);
    const std::uint8_t command = c.prepare(sent.DisplayInfo());

    EXPECT_EQ(CardSettings::KeepSent(command, sent, kept, c.succeeded), c.pending);
    c.expect(kept);
}

// The fraction is the part of the day: .5 is 12:00 and .75 is 18:00. Both have an exact binary
// form, so EXPECT_EQ needs no tolerance.
const double Noon = 46000.5;
const double Evening = 46000.75;

INSTANTIATE_TEST_SUITE_P(
    Table, CardSettingsKeep,
    ::testing::Values(
        KeepCase{"BrightnessTaken", [](TDisplayInfo &s) { return CardSettings::SetBrightness(s, false, 9); }, true,
                 false,
                 [](const TMonitorInfo &kept) {
                     EXPECT_EQ(kept.DisplayInfo().Brightness(), 9);
                     EXPECT_EQ(kept.DisplayInfo().AutoBrightness(), 0);
                     EXPECT_EQ(kept.BrightnessState, 1);
                 }},
        KeepCase{"BrightnessRefused", [](TDisplayInfo &s) { return CardSettings::SetBrightness(s, true, 9); }, false,
                 true,
                 [](const TMonitorInfo &kept) {
                     EXPECT_EQ(kept.DisplayInfo().Brightness(), 9) << "the value chosen waits for the USB export";
                     EXPECT_EQ(kept.DisplayInfo().AutoBrightness(), 1);
                     EXPECT_EQ(kept.BrightnessState, 2);
                 }},
        KeepCase{"ClockRefused", [](TDisplayInfo &s) { return CardSettings::SetClock(s, Noon); }, false, true,
                 [](const TMonitorInfo &kept) {
                     EXPECT_EQ(kept.DisplayInfo().CardDateTime(), Noon);
                     EXPECT_EQ(kept.ClockState, 2);
                 }},
        KeepCase{"TimerTaken", [](TDisplayInfo &s) { return CardSettings::SetTimedSwitching(s, Noon, Evening); },
                 true, false,
                 [](const TMonitorInfo &kept) {
                     EXPECT_EQ(kept.DisplayInfo().OnTime(), Noon);
                     EXPECT_EQ(kept.DisplayInfo().OffTime(), Evening);
                     EXPECT_EQ(kept.DisplayInfo().TimedOnEnabled(), 1);
                     EXPECT_EQ(kept.OnOffState, 1);
                 }},
        KeepCase{"ScreenSwitchedByHand",
                 [](TDisplayInfo &s) {
                     // Clears both enable flags in the copy first; the byte returned is that of
                     // SwitchScreen, so one KeepSent call has to carry over both changes.
                     CardSettings::EndTimedSwitching(s);
                     return CardSettings::SwitchScreen(s, 1);
                 },
                 true, false,
                 [](const TMonitorInfo &kept) {
                     EXPECT_EQ(kept.DisplayInfo().TimedOnEnabled(), 0) << "a switch by hand ends the timed switching";
                     EXPECT_EQ(kept.DisplayInfo().TimedOffEnabled(), 0);
                     EXPECT_EQ(kept.DisplayInfo().OnMask(), TDisplayInfo::TimedMask) << "the masks keep the choice";
                     EXPECT_EQ(kept.OnOffState, 0);
                 }},
        KeepCase{"ScreenSwitchRefused",
                 [](TDisplayInfo &s) {
                     CardSettings::EndTimedSwitching(s);
                     return CardSettings::SwitchScreen(s, 0);
                 },
                 false, false,
                 [](const TMonitorInfo &kept) {
                     // The flags were cleared in the copy here too, so a 1 shows that they were
                     // not merged.
                     EXPECT_EQ(kept.DisplayInfo().TimedOnEnabled(), 1) << "a switch the card did not make changes nothing";
                     EXPECT_EQ(kept.OnOffState, 0);
                 }}),
    [](const ::testing::TestParamInfo<KeepCase> &info) { return std::string(info.param.name); });

} // namespace
