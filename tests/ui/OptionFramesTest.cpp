/*
 * These tests exercise the option frames without the main window: each test creates a frame, binds
 * a region or program that has no canvas, and works the controls through simulated clicks and
 * keys. Binding has to load the controls without calling a setter, and an edit has to reach the
 * object bound at that moment and no other. The second half covers the text frame through a
 * fixture that records each text the frame reports, so a test can tell an edit from a mere change
 * of binding or selection.
 */
#include "ControlTestSupport.h"
#include "DayCount.h"
#include "EasySpinEdit.h"
#include "FontControls.h"
#include "LanguageHandler.h"
#include "RichEditBox.h"
#include "TimeDifferenceControls.h"
#include "uFlashTextRegionInfo.h"
#include "uFrameOptionClock.h"
#include "uFrameOptionFlashText.h"
#include "uFrameOptionProgram.h"
#include "uFrameOptionText.h"
#include "uFrameOptionTiming.h"
#include "uFrameOptionWatch.h"
#include "uProgramInfo.h"
#include "uTextRegionInfo.h"
#include "uTimerRegionInfo.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace ControlTest;

// The frames on their own, with regions and programs that have no canvas.

namespace {

// Serves as both size arguments of the regions and programs; no expected value here depends on it.
constexpr int RegionSide = 64;

} // namespace

// With no region bound, a click on a part's box still has to switch the lists of that part, and
// only those.
TEST(FrameOptionClock, EachPartsListsFollowItsBoxEvenWithoutARegion)
{
    TFrameOptionClock frame;
    ASSERT_EQ(frame.Region(), nullptr);
    // Brings the four boxes to the checked state whatever they start from. click() is used because
    // it emits clicked() as a user's click does, which setChecked() doesn't.
    for (QCheckBox *part : {frame.chkShowDate, frame.chkShowWeek, frame.chkShowTime, frame.chkEnabledText}) {
        if (!part->isChecked())
            part->click();
    }
    EXPECT_TRUE(frame.cmbTimeFormat->isEnabled());
    // Unchecks the date. The week and time lists are looked at as well, since a frame that
    // switched all the lists together would pass the first two checks.
    frame.chkShowDate->click();
    EXPECT_FALSE(frame.cmbDateFormat->isEnabled());
    EXPECT_FALSE(frame.cmbDateColor->isEnabled());
    EXPECT_TRUE(frame.cmbWeekFormat->isEnabled());
    EXPECT_TRUE(frame.cmbTimeColor->isEnabled());
    frame.chkShowDate->click();
    EXPECT_TRUE(frame.cmbDateFormat->isEnabled());

    EXPECT_TRUE(frame.edtText->isEnabled());
    // The font colour list goes with the fixed text, so it is disabled together with the text
    // field.
    frame.chkEnabledText->click();
    EXPECT_FALSE(frame.edtText->isEnabled());
    EXPECT_FALSE(frame.cmbFontColor->isEnabled());
}

// Counts the change notices of a region while a frame binds it. Filling a control can emit the
// same signals as a user's edit, and the frame mustn't pass those on to the region.
TEST(FrameOptionClock, BindingShowsTheRegionAndCallsNoSetter)
{
    TClockRegionInfo region(nullptr, nullptr, nullptr, RegionSide, RegionSide);
    region.SetDateFormat(QStringLiteral("YY-MM"));
    region.SetWeekFormat(2);
    region.SetTimeFormat(QStringLiteral("HH時MM分"));
    region.SetDeltType(1);
    region.SetDeltHour(12);
    region.SetDeltMinute(59);
    int changes = 0;
    // Installed after the setters above, so the count holds nothing but what the binding causes.
    region.SetOnChange([&](void *) { ++changes; });

    TFrameOptionClock frame;
    frame.SetRegion(&region);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(frame.cmbDateFormat->currentIndex(), -1) << "a format outside the list selects nothing";
    EXPECT_EQ(frame.cmbWeekFormat->currentIndex(), 2);
    EXPECT_EQ(frame.cmbTimeFormat->currentText(), QStringLiteral("HH時MM分"));
    // (+) 12 h 59 min, the largest difference the lists hold.
    EXPECT_EQ(frame.TimeDifference->cmbDeltType->currentText(), QStringLiteral("(+)"));
    EXPECT_EQ(frame.TimeDifference->cmbDeltHour->currentText(), QStringLiteral("12"));
    EXPECT_EQ(frame.TimeDifference->cmbDeltMinute->currentText(), QStringLiteral("59"));
    // Hours run from 0 to 12, which makes 13 items, and minutes from 0 to 59, which makes 60.
    EXPECT_EQ(frame.TimeDifference->cmbDeltHour->count(), 13);
    EXPECT_EQ(frame.TimeDifference->cmbDeltMinute->count(), 60);
}

// A refill empties the colour boxes, so the frame has to select the colours of the bound region
// again, adding them where the new list lacks them. The region itself must come through unchanged.
TEST(FrameOptionClock, ChangingTheColourModeRefillsTheListsAndShowsTheRegionsColoursAgain)
{
    TClockRegionInfo region(nullptr, nullptr, nullptr, RegionSide, RegionSide);
    region.SetDateColor(rgb(255, 255, 0));
    region.SetTimeColor(rgb(1, 2, 3));
    TFrameOptionClock frame;
    // The mode is set before binding, so the lists are filled by the time the region's colours are
    // looked up in them.
    frame.SetColorMode(1);
    frame.SetRegion(&region);
    EXPECT_EQ(itemsOf(*frame.cmbDateColor),
              (QStringList{QStringLiteral("clRed"), QStringLiteral("clYellow"), QStringLiteral("clLime")}));
    EXPECT_EQ(frame.cmbDateColor->SelectedColor(), rgb(255, 255, 0));
    // A colour the list lacks is added, so the box shows the real colour.
    EXPECT_EQ(frame.cmbTimeColor->currentText(), QStringLiteral("RGB(1,2,3)"));

    frame.SetColorMode(1); // the same mode: nothing is refilled
    // Three listed colours and the added RGB(1,2,3) make four. A refill that kept the old entries,
    // or a second adding of the same colour, would change the count.
    EXPECT_EQ(frame.cmbTimeColor->count(), 4);

    // Mode 0 keeps red alone, so yellow is no longer a listed colour and returns as the added
    // entry RGB(255,255,0) instead of clYellow.
    frame.SetColorMode(0);
    EXPECT_EQ(itemsOf(*frame.cmbDateColor), (QStringList{QStringLiteral("clRed"), QStringLiteral("RGB(255,255,0)")}));
    EXPECT_EQ(frame.cmbDateColor->SelectedColor(), rgb(255, 255, 0));
    EXPECT_EQ(frame.cmbTimeColor->SelectedColor(), rgb(1, 2, 3));
    // The refill passes through other selections on its way, and none of them may be written to
    // the region.
    EXPECT_EQ(region.DateColor(), rgb(255, 255, 0));
}

// The region starts with 24 characters. The b is the 25th and still fits, the c would be the 26th
// and is refused, so the text ends in a single b.
TEST(FrameOptionFlashText, TypingBeyondTwentyFiveCharactersIsRefused)
{
    TFlashTextRegionInfo region(nullptr, nullptr, nullptr, RegionSide, RegionSide);
    region.SetText(QString(24, QLatin1Char('a')));
    TFrameOptionFlashText frame;
    frame.SetRegion(&region);
    typeChar(frame.edtFlashText, QLatin1Char('b'));
    typeChar(frame.edtFlashText, QLatin1Char('c'));
    EXPECT_EQ(region.Text(), QString(24, QLatin1Char('a')) + QLatin1Char('b'));
}

// Binding null lets go of the region but doesn't clear the controls. Edits made in them afterwards
// have no target, which is tried with a typed character, a list and a button.
TEST(FrameOptionFlashText, AfterUnbindingAnEditReachesNoRegion)
{
    TFlashTextRegionInfo region(nullptr, nullptr, nullptr, RegionSide, RegionSide);
    region.SetText(QStringLiteral("abc"));
    const QByteArray before = region.SaveToBytes();
    TFrameOptionFlashText frame;
    frame.SetRegion(&region);
    frame.SetRegion(nullptr);
    EXPECT_EQ(frame.edtFlashText->text(), QStringLiteral("abc")) << "the controls stay as they are";
    typeChar(frame.edtFlashText, QLatin1Char('d'));
    chooseItem(frame.Font->cmbFontSize, 3);
    frame.Font->ToolButtonBold->click();
    EXPECT_EQ(region.SaveToBytes(), before);
}

// Clicks to opposite sides are counted apart and not set off against each other: two to the left
// and one to the right give {2, 0, 1, 0}.
TEST(FrameOptionWatch, MoveButtonsCountClicksAndPlusCentres)
{
    TWatchRegionInfo region(nullptr, nullptr, nullptr, RegionSide, RegionSide);
    TFrameOptionWatch frame;
    frame.SetRegion(&region);
    // The move buttons are enabled only while the fixed text is on, and click() on a disabled
    // button does nothing, so the box has to be ticked first.
    frame.chkEnabledText->click();
    frame.btnTextLeft->click();
    frame.btnTextLeft->click();
    frame.btnTextRight->click();
    EXPECT_EQ(region.TextOffset(), (TTextOffset{2, 0, 1, 0}));
    // Centring clears all the counts in one go, the left and the right one included.
    frame.btnTextCenter->click();
    EXPECT_EQ(region.TextOffset(), TTextOffset{});
}

// The box starts unticked, so the first click enables the controls and the second disables them.
// No region is needed for this.
TEST(FrameOptionWatch, FixedTextBoxSwitchesTheTextControlsAndTheMoveButtons)
{
    TFrameOptionWatch frame;
    const QList<QWidget *> controls{frame.edtText,    frame.cmbFontColor, frame.btnTextLeft,  frame.btnTextUp,
                                    frame.btnTextRight, frame.btnTextDown, frame.btnTextCenter};
    frame.chkEnabledText->click();
    for (QWidget *control : controls)
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    frame.chkEnabledText->click();
    for (QWidget *control : controls)
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
}

// Three steps up are more than the limit of one pixel allows for two of the pens, while the hour
// hand goes on to 4 and so shows that the limit isn't common to all.
TEST(FrameOptionWatch, SecondHandAndMinuteTicksStayAtMostOnePixelWide)
{
    TWatchRegionInfo region(nullptr, nullptr, nullptr, RegionSide, RegionSide);
    // Starts at width 0, so the first step is a real change and the other two are stopped. The
    // colour 255 must survive the width edits, which is why the whole pen is compared below.
    region.SetMinuteTick({0, 255});
    TFrameOptionWatch frame;
    frame.SetRegion(&region);
    for (int step = 0; step < 3; ++step) {
        frame.PenWidths[TFrameOptionWatch::MinuteTick]->stepUp();
        frame.PenWidths[TFrameOptionWatch::SecondLine]->stepUp();
        frame.PenWidths[TFrameOptionWatch::HourLine]->stepUp();
    }
    EXPECT_EQ(region.MinuteTick(), (TWatchPen{1, 255}));
    EXPECT_EQ(region.SecondLine().Width, 1);
    EXPECT_EQ(region.HourLine().Width, 4);
}

// Each picker writes its own part of the target and keeps the other's: the date first, then the
// time, with 10:20:30.999 cut to 10:20:30.
TEST(FrameOptionTiming, TheTargetIsTakenToTheWholeSecondFromBothPickers)
{
    TTimingRegionInfo region(nullptr, nullptr, nullptr, RegionSide, RegionSide);
    TFrameOptionTiming frame;
    frame.Bind(&region);
    frame.DestDate->setDate(QDate(2031, 7, 9));
    frame.DestTime->setTime(QTime(10, 20, 30, 999));
    EXPECT_EQ(region.DestDateTime(), DayCount::fromDateTime(QDate(2031, 7, 9), QTime(10, 20, 30)));

    // Binding another region writes to neither.
    TTimingRegionInfo other(nullptr, nullptr, nullptr, RegionSide, RegionSide);
    // Read before binding, so that a write made while the pickers are loaded with the new target
    // would show up.
    const double otherTarget = other.DestDateTime();
    frame.Bind(&other);
    // Loading the pickers for the second region makes their values change. Had the frame still
    // been tied to the first region, it would have received the other's target.
    EXPECT_EQ(region.DestDateTime(), DayCount::fromDateTime(QDate(2031, 7, 9), QTime(10, 20, 30)));
    EXPECT_EQ(other.DestDateTime(), otherTarget);
}

// Binds two programs in turn and edits only the second, so boxes left over from the first, or
// clicks that reach it, would be noticed.
TEST(FrameOptionProgram, WeekDayBoxesFollowEachBoundProgram)
{
    TProgramInfo everyDay(nullptr, RegionSide, RegionSide);
    everyDay.SetPlayMode(TProgramInfo::pmTimed);
    TProgramInfo noDay(nullptr, RegionSide, RegionSide);
    noDay.SetPlayMode(TProgramInfo::pmTimed);
    noDay.SetWeekDays(0);
    TFrameOptionProgram frame;
    // The frame must be visible before anything is clicked, because a hidden one writes nothing to
    // its program.
    frame.show();
    frame.Bind(&everyDay);
    for (QCheckBox *day : frame.WeekDays)
        EXPECT_TRUE(day->isChecked());
    frame.Bind(&noDay);
    for (QCheckBox *day : frame.WeekDays)
        EXPECT_FALSE(day->isChecked());

    frame.WeekDays[1]->click(); // Monday
    frame.WeekDays[6]->click(); // Saturday
    // The index of a box is its bit number: box 1 gives 1 << 1 = 2 and box 6 gives 1 << 6 = 64, so
    // the mask is 66.
    EXPECT_EQ(noDay.GetWeekDays(), 2 | 64);
    EXPECT_EQ(everyDay.GetWeekDays(), TProgramInfo::AllWeekDays);
}

// Goes through the three play modes and checks which controls each enables: none of the two groups
// at first, the interval for a fixed length, the time panel for timed play.
TEST(FrameOptionProgram, ThePlayModeEnablesOnlyItsOwnControls)
{
    TProgramInfo program(nullptr, RegionSide, RegionSide);
    TFrameOptionProgram frame;
    frame.show();
    frame.Bind(&program);
    // Gathers the enabled widgets at any depth under the time panel. isEnabled() is also false for
    // a child whose parent is disabled, so it makes no difference whether the panel or each
    // control is switched.
    auto timeControlsEnabled = [&] {
        QStringList enabled;
        for (QWidget *control : frame.PanelSetTimeParams->findChildren<QWidget *>()) {
            if (control->isEnabled())
                enabled << control->objectName();
        }
        return enabled.size();
    };
    EXPECT_FALSE(frame.edtHeartInterval->isEnabled());
    EXPECT_EQ(timeControlsEnabled(), 0);

    frame.optPlayModeHeart->click();
    EXPECT_EQ(program.GetPlayMode(), TProgramInfo::pmFixedLength);
    EXPECT_TRUE(frame.edtHeartInterval->isEnabled());
    EXPECT_EQ(timeControlsEnabled(), 0);

    // Changing over must enable the time panel and disable the interval again, so the count has to
    // equal the number of all widgets in the panel.
    frame.optPlayModeSetTime->click();
    EXPECT_EQ(program.GetPlayMode(), TProgramInfo::pmTimed);
    EXPECT_FALSE(frame.edtHeartInterval->isEnabled());
    EXPECT_EQ(timeControlsEnabled(), frame.PanelSetTimeParams->findChildren<QWidget *>().size());
}

// The clicks still toggle the controls of a hidden frame, but the program has to keep its
// sequential mode and its full set of days.
TEST(FrameOptionProgram, AHiddenFrameWritesNothing)
{
    TProgramInfo program(nullptr, RegionSide, RegionSide);
    TFrameOptionProgram frame;
    frame.Bind(&program);
    frame.hide();
    frame.optPlayModeHeart->click();
    frame.WeekDays[0]->click();
    EXPECT_EQ(program.GetPlayMode(), TProgramInfo::pmSequential);
    EXPECT_EQ(program.GetWeekDays(), TProgramInfo::AllWeekDays);
}

// From 5 to 500 in steps of one there are 500 - 5 + 1 = 496 sizes.
TEST(FontControls, SizeListRunsFromFiveToTheLargestSize)
{
    const QStringList sizes = TFontControls::FontSizes();
    ASSERT_EQ(sizes.size(), 496);
    EXPECT_EQ(sizes.first(), QStringLiteral("5"));
    EXPECT_EQ(sizes.last(), QStringLiteral("500"));
}

// --- the text frame ---------------------------------------------------------

namespace {

// Binds an empty text region to the text frame and records every report. Tests that need other
// content bind a region of their own in its place.
class FrameOptionTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The callback is set before the region is bound, so a report wrongly sent during binding
        // would be recorded too.
        frame.OnChange = [this](const IRichTextEditor &editor) { reported.append(editor.GetPlainText()); };
        frame.SetRegionInfo(&region);
    }

    TRichEditBox *editor() { return frame.edtRegionText; }
    // Sends one key at a time, so each character is an edit of its own and the frame reports once
    // for each.
    void type(const QString &text)
    {
        for (const QChar c : text)
            typeChar(editor(), c);
    }

    // Declared before the frame and therefore destroyed after it, since members are destroyed in
    // reverse order.
    TTextRegionInfo region{nullptr, nullptr, nullptr, RegionSide, RegionSide};
    TFrameOptionText frame;
    // The full plain text at each report, not just the character added, in the order the reports
    // came in.
    QStringList reported;
};

} // namespace

// An empty region has no format to show, so the editor takes the font name and size from the
// language handler, red as its colour and left as its alignment.
TEST_F(FrameOptionTextTest, BindingAnEmptyRegionLeavesAnEmptyEditorWithTheDefaultFont)
{
    EXPECT_TRUE(editor()->document()->isEmpty());
    EXPECT_TRUE(frame.ToolButtonLeft->isChecked());
    const TLanguageHandler &language = TLanguageHandler::Instance();
    EXPECT_EQ(editor()->SelectionFontName(), language.GetDefaultFontName());
    EXPECT_EQ(frame.Font->cmbFontSize->currentText(), QString::number(language.GetDefaultFontSize()));
    EXPECT_EQ(editor()->SelectionColor(), rgb(255, 0, 0));
    EXPECT_TRUE(reported.isEmpty()) << "binding reports no edit";
}

// The refused Return leaves the text as it was and causes no report, so two reports come from
// three keys: A and then AB.
TEST_F(FrameOptionTextTest, EnterInsertsNothingAndEveryKeyIsReported)
{
    type(QStringLiteral("A"));
    pressKey(editor(), Qt::Key_Return, QStringLiteral("\r"));
    type(QStringLiteral("B"));
    EXPECT_EQ(editor()->GetPlainText(), QStringLiteral("AB"));
    EXPECT_EQ(reported, (QStringList{QStringLiteral("A"), QStringLiteral("AB")}));
}

// Qt gives the main key and the keypad key different codes. Both have to be refused, and each must
// call the handler exactly once, while an ordinary letter doesn't call it.
TEST_F(FrameOptionTextTest, ReturnAndEnterAreToldAsRefusedLineBreaks)
{
    int refused = 0;
    frame.OnLineBreakRefused = [&refused] { ++refused; };
    type(QStringLiteral("A"));
    EXPECT_EQ(refused, 0);
    pressKey(editor(), Qt::Key_Return, QStringLiteral("\r"));
    pressKey(editor(), Qt::Key_Enter, QStringLiteral("\r"));
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(editor()->GetPlainText(), QStringLiteral("A"));
}

// The clipboard offers italic HTML and plain text side by side. The frame has to take the plain
// one, drop its line ends and give it the bold format found at the cursor.
TEST_F(FrameOptionTextTest, PastingInsertsThePlainTextWithoutItsLineEndsInTheSurroundingFormat)
{
    TTextRegionInfo bold(nullptr, nullptr, nullptr, RegionSide, RegionSide);
    bold.SetRtfText(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\b Hi}"));
    frame.SetRegionInfo(&bold);
    // The cursor goes behind the bold Hi, so that is the format the pasted text has to pick up.
    editor()->moveCursor(QTextCursor::End);
    // The clipboard takes ownership in setMimeData, so the object isn't deleted here.
    auto *clip = new QMimeData;
    clip->setHtml(QStringLiteral("<i>there</i>"));
    // Holds both a CR LF pair and a lone LF, so the two forms of line end are covered.
    clip->setText(QStringLiteral("there\r\n\n"));
    QGuiApplication::clipboard()->setMimeData(clip);

    frame.mnuEditorPaste->trigger();
    EXPECT_EQ(editor()->GetPlainText(), QStringLiteral("Hithere"));
    EXPECT_EQ(editor()->textCursor().position(), 7);
    QTextCursor last(editor()->document());
    // charFormat() describes the character before the cursor, so position 7 gives the last letter
    // of Hithere, which came from the clipboard.
    last.setPosition(7);
    EXPECT_EQ(last.charFormat().fontWeight(), QFont::Bold);
    EXPECT_FALSE(last.charFormat().fontItalic());
    EXPECT_EQ(reported.last(), QStringLiteral("Hithere"));
}

// With nothing selected, a change of colour or weight must leave the text already there alone and
// hold for the next character typed.
TEST_F(FrameOptionTextTest, AFontChangeWithoutSelectionAppliesToWhatIsTypedNext)
{
    // Yellow is item 1 only in mode 1, so the mode has to be set before the item is chosen.
    frame.SetColorMode(1);
    type(QStringLiteral("a"));
    chooseItem(frame.cmbFontColor, 1); // yellow
    frame.Font->ToolButtonBold->click();
    type(QStringLiteral("b"));
    QTextCursor cursor(editor()->document());
    // Position 1 describes the a, typed before the change: still red and not bold. Position 2
    // describes the b, which must be yellow and bold.
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);
    cursor.setPosition(2);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(255, 255, 0));
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
}

// Checks both directions: a button writes the alignment to the region and the editor, and binding
// a region that is already centred presses the matching button.
TEST_F(FrameOptionTextTest, AlignmentButtonsWriteTheRegionsAlignment)
{
    type(QStringLiteral("Hi"));
    frame.ToolButtonCenter->click();
    EXPECT_EQ(region.RtfInfo.Alignment(), taCenter);
    EXPECT_EQ(editor()->alignment(), Qt::AlignHCenter);
    frame.ToolButtonRight->click();
    EXPECT_EQ(region.RtfInfo.Alignment(), taRightJustify);

    TTextRegionInfo centred(nullptr, nullptr, nullptr, RegionSide, RegionSide);
    centred.RtfInfo.SetAlignment(taCenter);
    frame.SetRegionInfo(&centred);
    EXPECT_TRUE(frame.ToolButtonCenter->isChecked());
}

// The controls follow the selected text, and neither binding nor selecting may count as an edit.
TEST_F(FrameOptionTextTest, TheListsShowTheFormatOfTheSelection)
{
    TTextRegionInfo styled(nullptr, nullptr, nullptr, RegionSide, RegionSide);
    // RTF counts sizes in half points and \expndtw in twentieths of a point, so \fs40 is shown as
    // 20 and \expndtw60 as a spacing of 3.
    styled.SetRtfText(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue255;}"
                                     "\\f0\\fs40\\cf1\\i\\expndtw60 Big}"));
    frame.SetRegionInfo(&styled);
    // Selecting everything makes the controls load the format of the whole text, which is uniform
    // here.
    editor()->selectAll();
    EXPECT_EQ(TFontControls::FontNameAt(frame.Font->cmbFontName, frame.Font->cmbFontName->currentIndex()),
              QStringLiteral("Arial"));
    EXPECT_EQ(frame.Font->cmbFontSize->currentText(), QStringLiteral("20"));
    EXPECT_TRUE(frame.Font->ToolButtonItalic->isChecked());
    EXPECT_FALSE(frame.Font->ToolButtonBold->isChecked());
    EXPECT_EQ(frame.cmbFontColor->SelectedColor(), rgb(0, 0, 255));
    EXPECT_EQ(frame.edtWordSpace->value(), 3);
    EXPECT_TRUE(reported.isEmpty());
}
