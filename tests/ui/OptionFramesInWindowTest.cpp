/*
 * These tests drive the option frames inside the real main window, on its default project with a
 * fixed clock. They follow data both ways: selecting a tree node binds a region or program to its
 * frame, and an edit in a control goes back to that object, its preview and the modified flag.
 * Binding has to be free of side effects, which is checked by comparing the saved project before
 * and after. Edits are checked against a clone changed through setters, so a stray write to
 * another attribute shows up as a difference in bytes. The order of steps matters: values are set
 * first, then the node is selected afresh, then the project is saved, and only then comes the
 * edit.
 */
#include "ControlTestSupport.h"
#include "DayCount.h"
#include "EasySpinEdit.h"
#include "EasySpinFloatEdit.h"
#include "FontControls.h"
#include "MainFormTestSupport.h"
#include "RichEditBox.h"
#include "ValueTextControls.h"
#include "TimeDifferenceControls.h"
#include "main.h"
#include "uFlashTextRegionInfo.h"
#include "uFrameOptionClock.h"
#include "uFrameOptionDynamicBackground.h"
#include "uFrameOptionFlashText.h"
#include "uFrameOptionProgram.h"
#include "uFrameOptionTempreture.h"
#include "uFrameOptionText.h"
#include "uFrameOptionTiming.h"
#include "uFrameOptionWatch.h"
#include "uLedFactory.h"
#include "uModelClock.h"
#include "uProgramInfo.h"
#include "uProjectTreeNode.h"
#include "uRegionPropertyPanel.h"
#include "uTempretureRegionInfo.h"
#include "uTextRegionInfo.h"
#include "uTimerRegionInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace ControlTest;

namespace {

// Matches none of the red, yellow and green entries of the colour lists, so a frame can show it
// only by adding an entry of its own, RGB(1,2,3).
const std::int32_t Unlisted = rgb(1, 2, 3);
// Yellow and Green are what items 1 and 2 of a colour list stand for in colour mode 1; item 0 is
// red. The edits below choose by index and compare with these constants.
const std::int32_t Yellow = rgb(255, 255, 0);
const std::int32_t Green = rgb(0, 255, 0);

// A font that no list shows: not installed, and smaller than the size list.
TLedFontRecord awkwardFont()
{
    // Size 4 lies just under the first entry of the size list, which is 5. Fields not set here
    // keep the defaults of the record.
    TLedFontRecord font;
    font.Name = QStringLiteral("NoSuchFont");
    font.Size = 4;
    font.Color = Unlisted;
    return font;
}

// The cast is to a reference, so a region of another type throws std::bad_cast and fails the test
// at once instead of being used as the wrong kind.
template <class Region>
Region &as(TRegionInfo &region)
{
    return dynamic_cast<Region &>(region);
}

// Gives the region of any kind with a font the awkward font.
void setAwkwardFont(TRegionInfo &region)
{
    // The pointer casts give null on a mismatch, so the first branch that fits is taken. A region
    // that fits none of them keeps its font and nothing is reported.
    if (auto *flash = dynamic_cast<TFlashTextRegionInfo *>(&region))
        flash->SetFont(awkwardFont());
    else if (auto *timer = dynamic_cast<TTimerRegionInfo *>(&region))
        timer->SetFont(awkwardFont());
    else if (auto *tempreture = dynamic_cast<TTempretureRegionInfo *>(&region))
        tempreture->SetFont(awkwardFont());
}

// Reads the font into a local copy, lets the callback alter it and hands the whole record to
// SetFont. The fields the callback leaves alone keep their awkward values, so the expected result
// of a bold edit is still NoSuchFont at size 4 in the unlisted colour.
template <class Region>
void changeFont(TRegionInfo &region, const std::function<void(TLedFontRecord &)> &change)
{
    Region &typed = as<Region>(region);
    TLedFontRecord font = typed.Font();
    change(font);
    typed.SetFont(font);
}

// QImage::copy makes a deep copy, so a picture taken before an edit can't change when the region
// is painted again.
QImage contentOf(const TRegionInfo &region)
{
    return region.Canvas()->contentBitmap().image().copy();
}

// The window on its default project with one program, on a two-colour sign
// (red, yellow and green in the colour lists), at a fixed moment.
class OptionFramesInWindowTest : public MainFormWithProgramTest
{
protected:
    // The clock goes in before the base class sets up, so that a time read through ModelClock
    // while the window and its project are created is already the fixed one. Dates are then the
    // same in each run.
    void SetUp() override
    {
        m_previousClock = ModelClock::Install([] { return QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)); });
        MainFormWithProgramTest::SetUp();
        // The mode is set on the model alone. Selecting the sign's node afterwards carries it to
        // the frames, and the program's node is selected last as the starting point of the tests.
        display()->MonitorInfo().SetColorMode(1);
        form->SelectNode(nodeOf(display()->Node));
        form->SelectNode(nodeOf(program()->Node));
    }
    // Undoes SetUp in reverse: the base class tears down while the fixed clock is still in place,
    // then the former source returns, so that later tests aren't left at 5 March 2024.
    void TearDown() override
    {
        MainFormWithProgramTest::TearDown();
        ModelClock::Install(m_previousClock);
    }

    // A static_cast makes no check at run time, so the caller must pass a node that really is a
    // TProgramTreeNode.
    static TProgramTreeNode *nodeOf(ITreeNode *node) { return static_cast<TProgramTreeNode *>(node); }
    // This and program() take the first element without looking at the count; they rely on the
    // project holding one sign with one program. Both look it up on each call and keep no pointer.
    TLedFactory *display() const { return form->Project().at(0); }
    TProgramInfo *program() const { return display()->Programs().at(0); }

    // Adds the region through the window, as a tree node, and then looks up the region behind that
    // node. The check is an EXPECT because the fatal gtest assertions can't be used in a function
    // that returns a value.
    TRegionInfo *addRegion(int kind)
    {
        TRegionInfo *region = form->RegionOfNode(form->AddRegion(kind, true));
        EXPECT_NE(region, nullptr) << "kind " << kind;
        return region;
    }
    // Selects the node afresh, so its frame binds it again.
    void reselect(ITreeNode *node)
    {
        // The detour over the sign's node makes the second call a real change of selection even
        // when the wanted node is current already. Values set on a region straight through its
        // setters reach the controls this way.
        form->SelectNode(nodeOf(display()->Node));
        form->SelectNode(nodeOf(node));
    }
    // Returns the bytes of the file that was just written. Saving also clears the modified flag,
    // so a test that wants to check the flag has to do so before it calls this.
    QByteArray savedProject()
    {
        EXPECT_TRUE(form->SaveProject());
        return readFile(form->ProjectFileName());
    }

private:
    // The source that Install replaced, kept from SetUp until TearDown puts it back.
    ModelClock::Source m_previousClock;
};

} // namespace

// Selects one region of each of the six kinds, then the program. Exactly one frame may show at a
// time, and the dynamic background panel comes with the program but with none of the regions.
TEST_F(OptionFramesInWindowTest, SelectingANodeShowsTheFrameOfItsKind)
{
    TRegionPropertyPanel *panel = form->PanelRegionParams;
    const QList<std::pair<int, QWidget *>> kinds{
        {rtText, form->frmOptionText},       {rtFlashText, form->frmOptionFlashText},
        {rtClock, form->frmOptionClock},     {rtWatch, form->frmOptionWatch},
        {rtTiming, form->frmOptionTiming},   {rtTempreture, form->frmOptionTempreture},
    };
    // The program's frame is in the list too, so that a region's selection which left it visible
    // would be noticed.
    QList<QWidget *> frames{form->frmOptionProgram};
    for (const auto &[kind, frame] : kinds)
        frames.append(frame);
    // Collects the visible frames instead of testing just the wanted one; comparing with a list of
    // one element also proves that the others are hidden.
    auto shownFrames = [&] {
        QList<QWidget *> shown;
        for (QWidget *frame : frames) {
            // isVisibleTo asks whether the frame would show if the panel did, so the answer
            // doesn't depend on the window being on screen.
            if (frame->isVisibleTo(panel))
                shown.append(frame);
        }
        return shown;
    };

    for (const auto &[kind, frame] : kinds) {
        reselect(addRegion(kind)->Node);
        EXPECT_EQ(shownFrames(), QList<QWidget *>{frame}) << "kind " << kind;
        EXPECT_FALSE(panel->PanelDynamicBackground->isVisibleTo(panel));
    }
    reselect(program()->Node);
    EXPECT_EQ(shownFrames(), QList<QWidget *>{form->frmOptionProgram});
    EXPECT_TRUE(panel->PanelDynamicBackground->isVisibleTo(panel));
    EXPECT_TRUE(form->frmOptionDynamicBackground->isVisibleTo(panel));
}

// Gives the regions and the program values their controls can't show exactly, saves, and then
// binds each of them once. A frame that wrote back what its control made of a value, such as a
// text cut to 25 characters, would set the modified flag or change the saved bytes.
TEST_F(OptionFramesInWindowTest, BindingAwkwardValuesLeavesTheProjectAsItWas)
{
    auto &text = as<TTextRegionInfo>(*addRegion(rtText));
    // RTF counts font sizes in half points, so \fs8 is size 4, and the colour table holds the
    // unlisted colour. The text region thus gets the same awkward font as the others.
    text.SetRtfText(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 NoSuchFont;}}{\\colortbl;\\red1\\green2\\blue3;}"
                                   "\\f0\\fs8\\cf1 Hello}"));
    text.RtfInfo.SetAlignment(7);
    auto &flash = as<TFlashTextRegionInfo>(*addRegion(rtFlashText));
    flash.SetFont(awkwardFont());
    // Thirty characters, five more than the edit field takes.
    flash.SetText(QString(30, QLatin1Char('x')));
    auto &clock = as<TClockRegionInfo>(*addRegion(rtClock));
    clock.SetFont(awkwardFont());
    // This format isn't in the date list, so the box can select no item for it.
    clock.SetDateFormat(QStringLiteral("YY-MM"));
    clock.SetWeekFormat(9);
    // The hour list of a time difference ends at 12, so 20 has no entry.
    clock.SetDeltHour(20);
    clock.SetFieldSpace(300);
    clock.SetDateColor(Unlisted);
    auto &watch = as<TWatchRegionInfo>(*addRegion(rtWatch));
    watch.SetFont(awkwardFont());
    watch.SetStyle(3);
    watch.SetMinuteTick({7, Unlisted});
    // The minute list ends at 59, so 75 has no entry.
    watch.SetDeltMinute(75);
    auto &timing = as<TTimingRegionInfo>(*addRegion(rtTiming));
    timing.SetFont(awkwardFont());
    timing.SetCountMode(2);
    timing.SetNumberColor(Unlisted);
    auto &tempreture = as<TTempretureRegionInfo>(*addRegion(rtTempreture));
    tempreture.SetFont(awkwardFont());
    tempreture.SetDelt(150.0f);
    tempreture.SetMode(2);
    program()->SetPlayMode(TProgramInfo::pmTimed);
    program()->SetPlayLength(70000);
    // Zero is the mask with no day set, so all the day boxes have to come up unchecked without
    // writing anything.
    program()->SetWeekDays(0);
    program()->SetDynamicBackgroundEnabled(true);
    program()->SetDynamicBackgroundStyle(15);
    program()->SetDynamicBackgroundSpeed(25);
    // This is the baseline, taken after the last setter. The check below it makes sure that the
    // flag starts cleared, as otherwise the later look at it would prove nothing.
    const QByteArray before = savedProject();
    ASSERT_FALSE(form->Modified());

    for (const TRegionInfo *region : program()->Regions())
        reselect(region->Node);
    reselect(program()->Node);
    // The flag has to be looked at before the project is saved again, because saving clears it.
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(savedProject(), before);

    // The frames show what their controls can of those values.
    TFrameOptionFlashText *flashFrame = form->frmOptionFlashText;
    // A font that is not installed is shown with the family drawn for it.
    QComboBox *fontNames = flashFrame->Font->cmbFontName;
    EXPECT_EQ(TFontControls::FontNameAt(fontNames, fontNames->currentIndex()), QStringLiteral("NoSuchFont"));
    // Size 4 isn't in the list, so no item is selected. The box doesn't fall back to the nearest
    // size.
    EXPECT_EQ(flashFrame->Font->cmbFontSize->currentIndex(), -1);
    // The field shows 25 of the 30 characters, while the equal bytes above prove that the region
    // still holds all of them.
    EXPECT_EQ(flashFrame->edtFlashText->text(), QString(25, QLatin1Char('x')));
    EXPECT_EQ(flashFrame->cmbFontColor->currentText(), QStringLiteral("RGB(1,2,3)"));
    // An unlisted colour is shown as it is, not replaced by the closest list entry; the same is
    // expected of the watch pens and the timing numbers.
    EXPECT_EQ(form->frmOptionClock->cmbDateColor->SelectedColor(), Unlisted);
    EXPECT_EQ(form->frmOptionWatch->PenColors[TFrameOptionWatch::MinuteTick]->SelectedColor(), Unlisted);
    EXPECT_EQ(form->frmOptionTiming->Shared->cmbNumberColor->SelectedColor(), Unlisted);
}

namespace {

// One row of the table for region edits. The edit goes through the window to the real region,
// expected goes through the setters to a clone, and both must end in the same bytes.
struct RegionEdit
{
    const char *name;
    // Passed to addRegion, so it also settles which frame the edit finds bound.
    int kind;
    // Further values of the region before it is bound.
    std::function<void(TRegionInfo &)> prepare;
    // What the user does in the window.
    std::function<void(TMainForm &)> edit;
    // The same change made through the region's setters.
    std::function<void(TRegionInfo &)> expected;
};

} // namespace

// Runs each edit on a fresh region that carries the awkward font. If a frame wrote its whole state
// back instead of the one value touched, the unlisted name, size or colour would be lost and the
// bytes would differ from the clone's.
TEST_F(OptionFramesInWindowTest, AnEditWritesOnlyTheAttributeItTouches)
{
    const auto none = [](TRegionInfo &) {};
    const QList<RegionEdit> cases = {
        {"clock bold", rtClock, none, [](TMainForm &f) { f.frmOptionClock->Font->ToolButtonBold->click(); },
         [](TRegionInfo &r) { changeFont<TClockRegionInfo>(r, [](TLedFontRecord &font) { font.Bold = 1; }); }},
        {"flash-text size", rtFlashText, none,
         [](TMainForm &f) {
             // The item is looked up by its text, so the case doesn't depend on where the list
             // begins. With 5 as first entry, 20 is item 15.
             QComboBox *sizes = f.frmOptionFlashText->Font->cmbFontSize;
             chooseItem(sizes, sizes->findText(QStringLiteral("20")));
         },
         [](TRegionInfo &r) { changeFont<TFlashTextRegionInfo>(r, [](TLedFontRecord &font) { font.Size = 20; }); }},
        {"timing font colour", rtTiming, none,
         [](TMainForm &f) { chooseItem(f.frmOptionTiming->Shared->cmbFontColor, 1); },
         [](TRegionInfo &r) { changeFont<TTimingRegionInfo>(r, [](TLedFontRecord &font) { font.Color = Yellow; }); }},
        {"temperature font name", rtTempreture, none,
         [](TMainForm &f) { chooseItem(f.frmOptionTempreture->Shared->Font->cmbFontName, 0); },
         [](TRegionInfo &r) {
             // Item 0 of the box is compared with the first name TFontControls gives, so the case
             // holds whatever fonts the machine has.
             changeFont<TTempretureRegionInfo>(
                 r, [](TLedFontRecord &font) { font.Name = TFontControls::FontNames().first(); });
         }},
        {"watch minute-tick colour", rtWatch, [](TRegionInfo &r) { as<TWatchRegionInfo>(r).SetMinuteTick({1, Unlisted}); },
         [](TMainForm &f) { chooseItem(f.frmOptionWatch->PenColors[TFrameOptionWatch::MinuteTick], 2); },
         [](TRegionInfo &r) { as<TWatchRegionInfo>(r).SetMinuteTick({1, Green}); }},
        {"watch hour-hand width", rtWatch, [](TRegionInfo &r) { as<TWatchRegionInfo>(r).SetHourLine({3, Unlisted}); },
         [](TMainForm &f) { f.frmOptionWatch->PenWidths[TFrameOptionWatch::HourLine]->stepDown(); },
         [](TRegionInfo &r) { as<TWatchRegionInfo>(r).SetHourLine({2, Unlisted}); }},
        {"clock date hidden", rtClock, none, [](TMainForm &f) { f.frmOptionClock->chkShowDate->click(); },
         [](TRegionInfo &r) { as<TClockRegionInfo>(r).SetShowDate(0); }},
        {"clock date format", rtClock, none, [](TMainForm &f) { chooseItem(f.frmOptionClock->cmbDateFormat, 3); },
         [](TRegionInfo &r) {
             // Picking item 3 is expected to leave both the index and the format string in the
             // region, so the clone gets both.
             as<TClockRegionInfo>(r).DateFormatIndex = 3;
             as<TClockRegionInfo>(r).SetDateFormat(QStringLiteral("YYYY年MM月DD日"));
         }},
        {"clock fixed text", rtClock, [](TRegionInfo &r) { as<TClockRegionInfo>(r).SetEnabledText(1); },
         [](TMainForm &f) { typeChar(f.frmOptionClock->edtText, QLatin1Char('Z')); },
         [](TRegionInfo &r) { as<TClockRegionInfo>(r).SetText(QStringLiteral("Z")); }},
        {"watch time difference", rtWatch, none,
         [](TMainForm &f) { chooseItem(f.frmOptionWatch->TimeDifference->cmbDeltHour, 5); },
         [](TRegionInfo &r) { as<TWatchRegionInfo>(r).SetDeltHour(5); }},
        {"timing fixed text off ends its own line", rtTiming,
         [](TRegionInfo &r) {
             // Both flags are set before binding, so the click on the box switches the fixed text
             // off rather than on.
             as<TTimingRegionInfo>(r).SetEnabledText(1);
             as<TTimingRegionInfo>(r).SetTwoLine(1);
         },
         [](TMainForm &f) { f.frmOptionTiming->Shared->chkEnabledText->click(); },
         [](TRegionInfo &r) {
             // One click changes two values here: without a fixed text there is nothing to put on
             // a line of its own, so the two-line flag falls as well.
             as<TTimingRegionInfo>(r).SetEnabledText(0);
             as<TTimingRegionInfo>(r).SetTwoLine(0);
         }},
        {"timing counts up", rtTiming, none, [](TMainForm &f) { f.frmOptionTiming->optCountUp->click(); },
         [](TRegionInfo &r) { as<TTimingRegionInfo>(r).SetCountMode(1); }},
        {"timing target date", rtTiming, none,
         [](TMainForm &f) { f.frmOptionTiming->DestDate->setDate(QDate(2030, 1, 2)); },
         [](TRegionInfo &r) {
             // The day changes, the time of day stays.
             auto &timing = as<TTimingRegionInfo>(r);
             // The target is a single number for day and time together, so the new day has to be
             // joined with the time taken from the old target. The clone still holds that old
             // target, because the edit runs on the real region only.
             timing.SetDestDateTime(DayCount::fromDateTime(QDate(2030, 1, 2), DayCount::toTime(timing.DestDateTime())));
         }},
        {"temperature correction", rtTempreture, none,
         [](TMainForm &f) { f.frmOptionTempreture->edtDelt->stepUp(); },
         [](TRegionInfo &r) { as<TTempretureRegionInfo>(r).SetDelt(0.1f); }},
        {"temperature unit colour", rtTempreture, none,
         [](TMainForm &f) { chooseItem(f.frmOptionTempreture->Shared->cmbUnitColor, 2); },
         [](TRegionInfo &r) { as<TTempretureRegionInfo>(r).SetUnitColor(Green); }},
        {"flash text typed", rtFlashText, none,
         [](TMainForm &f) { typeChar(f.frmOptionFlashText->edtFlashText, QLatin1Char('Q')); },
         [](TRegionInfo &r) { as<TFlashTextRegionInfo>(r).SetText(QStringLiteral("Q")); }},
    };
    for (const RegionEdit &c : cases) {
        SCOPED_TRACE(c.name);
        TRegionInfo *region = addRegion(c.kind);
        // The font and the values from prepare go in before the node is selected again, so the
        // frame is bound to the final state. Set after binding, they wouldn't be what the frame
        // has loaded.
        setAwkwardFont(*region);
        c.prepare(*region);
        reselect(region->Node);
        // Saving clears the modified flag that adding the region set, so the check after the edit
        // speaks for the edit alone.
        ASSERT_TRUE(form->SaveProject());
        const QByteArray before = region->SaveToBytes();
        // The clone is compared before it is changed. That way a difference found later comes from
        // the edit and not from an incomplete copy.
        std::unique_ptr<TRegionInfo> twin = region->Clone();
        ASSERT_EQ(twin->SaveToBytes(), before);
        c.expected(*twin);

        c.edit(*form);
        // Without this check, an edit that did nothing would pass whenever the expected change did
        // nothing either.
        EXPECT_NE(region->SaveToBytes(), before);
        // Compares all the saved bytes, so a second attribute written along the way fails the case
        // as surely as a wrong value.
        EXPECT_EQ(region->SaveToBytes(), twin->SaveToBytes());
        EXPECT_TRUE(form->Modified());
        twin.reset();
        // DeleteSelectedNode works on the selection, so the region's node is made current first.
        // Removing the region lets the next case start from a program without leftovers.
        form->SelectNode(nodeOf(region->Node));
        // The answer is put in place before the call, since deleting asks for confirmation and the
        // test can't respond while it runs.
        m_ui->answers = {UiServices::Yes};
        form->DeleteSelectedNode();
    }
}

namespace {

// The counterpart of RegionEdit for the program. It has no kind and no prepare step, because all
// the cases work on the one program of the project.
struct ProgramEdit
{
    const char *name;
    std::function<void(TMainForm &)> edit;
    std::function<void(TProgramInfo &)> expected;
};

} // namespace

// Applies each edit to the program through the window and the same change to a clone through
// setters, then compares the bytes. The program is kept from case to case, so each one starts with
// what the earlier ones left behind.
TEST_F(OptionFramesInWindowTest, AProgramEditWritesOnlyTheValueItTouches)
{
    // The order of the rows counts: timed play is on before the start and end are edited, and the
    // background is on before its speed and style are chosen. The speed counts from one, so item 9
    // stores 10, whereas the style is the item's index, so item 11 stores 11.
    const QList<ProgramEdit> cases = {
        {"fixed length", [](TMainForm &f) { f.frmOptionProgram->optPlayModeHeart->click(); },
         [](TProgramInfo &p) { p.SetPlayMode(TProgramInfo::pmFixedLength); }},
        {"timed, Monday off",
         [](TMainForm &f) {
             f.frmOptionProgram->optPlayModeSetTime->click();
             // The index of a day box is also its bit number. Box 1 is Monday with the value 1 <<
             // 1 = 2, so the expected mask is all days with that bit cleared.
             f.frmOptionProgram->WeekDays[1]->click();
         },
         [](TProgramInfo &p) {
             p.SetPlayMode(TProgramInfo::pmTimed);
             p.SetWeekDays(TProgramInfo::AllWeekDays & ~2);
         }},
        {"start date", [](TMainForm &f) { f.frmOptionProgram->dtStart->setDate(QDate(2030, 1, 2)); },
         [](TProgramInfo &p) {
             // The date picker may replace the day only; the time of day is carried over from the
             // present start.
             p.SetStartTime(DayCount::fromDateTime(QDate(2030, 1, 2), DayCount::toTime(p.GetStartTime())));
         }},
        {"end time", [](TMainForm &f) { f.frmOptionProgram->timeEnd->setTime(QTime(21, 30, 15, 500)); },
         [](TProgramInfo &p) {
             // The picker is given 21:30:15.500 and the program is expected to hold 21:30:15: the
             // milliseconds are dropped and the day stays.
             p.SetEndTime(DayCount::fromDateTime(DayCount::toDate(p.GetEndTime()), QTime(21, 30, 15)));
         }},
        {"dynamic background on",
         [](TMainForm &f) { f.frmOptionDynamicBackground->chkEnabledDynamicBackground->click(); },
         [](TProgramInfo &p) { p.SetDynamicBackgroundEnabled(true); }},
        {"dynamic background speed",
         [](TMainForm &f) { chooseItem(f.frmOptionDynamicBackground->cmbDynamicBackgroundSpeed, 9); },
         [](TProgramInfo &p) { p.SetDynamicBackgroundSpeed(10); }},
        {"dynamic background style",
         [](TMainForm &f) { chooseItem(f.frmOptionDynamicBackground->cmbDynamicBackgroundStyle, 11); },
         [](TProgramInfo &p) { p.SetDynamicBackgroundStyle(11); }},
    };
    for (const ProgramEdit &c : cases) {
        SCOPED_TRACE(c.name);
        // Binds the program again, so the controls show the state the case before has left.
        reselect(program()->Node);
        ASSERT_TRUE(form->SaveProject());
        // Baseline and clone are taken anew for each case, since the program has changed since the
        // last one.
        const QByteArray before = program()->SaveToBytes();
        std::unique_ptr<TProgramInfo> twin = program()->Clone();
        c.expected(*twin);

        c.edit(*form);
        EXPECT_NE(program()->SaveToBytes(), before);
        EXPECT_EQ(program()->SaveToBytes(), twin->SaveToBytes());
        EXPECT_TRUE(form->Modified());
    }
}

namespace {

// A row needs no expected value here: the picture just has to differ after the edit.
struct PreviewEdit
{
    int kind;
    std::function<void(TMainForm &)> edit;
};

} // namespace

// Follows an edit one step further than the tests above, into the picture on the region's canvas.
// The regions aren't deleted between the cases, and the checks after the loop rely on that.
TEST_F(OptionFramesInWindowTest, AnEditReachesTheRegionAndRepaintsThePreview)
{
    const QList<PreviewEdit> cases = {
        {rtText, [](TMainForm &f) {
             // Two characters are typed, so that the final check sees the second one added after
             // the first rather than replacing it.
             typeChar(f.frmOptionText->edtRegionText, QLatin1Char('A'));
             typeChar(f.frmOptionText->edtRegionText, QLatin1Char('B'));
         }},
        {rtFlashText, [](TMainForm &f) { typeChar(f.frmOptionFlashText->edtFlashText, QLatin1Char('W')); }},
        {rtClock, [](TMainForm &f) { f.frmOptionClock->chkShowTime->click(); }},
        {rtWatch, [](TMainForm &f) { chooseItem(f.frmOptionWatch->PenColors[TFrameOptionWatch::HourLine], 1); }},
        {rtTiming, [](TMainForm &f) { f.frmOptionTiming->chkShowSecond->click(); }},
        {rtTempreture, [](TMainForm &f) { f.frmOptionTempreture->optFahrenheit->click(); }},
    };
    for (const PreviewEdit &c : cases) {
        SCOPED_TRACE(c.kind);
        TRegionInfo *region = addRegion(c.kind);
        reselect(region->Node);
        ASSERT_TRUE(form->SaveProject());
        // Taken after binding and saving, so a repaint caused by the selection can't pass for the
        // effect of the edit.
        const QImage before = contentOf(*region);
        c.edit(*form);
        EXPECT_NE(contentOf(*region), before);
        EXPECT_TRUE(form->Modified());
    }
    // The text case is the first row and no region is removed, so its region is still at index 0.
    // What was typed has to be in the plain text and in the RTF alike.
    const auto &text = as<TTextRegionInfo>(*program()->Regions().at(0));
    EXPECT_EQ(text.PlainText(), QStringLiteral("AB"));
    EXPECT_TRUE(text.Rtf().contains(QStringLiteral("AB")));
}

// A frame keeps a pointer to the region it shows. Once the region is deleted the pointer must be
// null, or the next refill of the lists would read freed memory.
TEST_F(OptionFramesInWindowTest, AFrameForgetsARegionThatWasDeleted)
{
    TRegionInfo *clock = addRegion(rtClock);
    reselect(clock->Node);
    m_ui->answers = {UiServices::Yes};
    form->DeleteSelectedNode();
    ASSERT_TRUE(program()->Regions().isEmpty());
    EXPECT_EQ(form->frmOptionClock->Region(), nullptr);

    // A new colour mode refills the lists and shows the bound region again.
    display()->MonitorInfo().SetColorMode(0);
    // Selecting the sign's node passes the new mode on to the frames, among them the clock frame
    // that has just lost its region.
    form->SelectNode(nodeOf(display()->Node));
    // Mode 0 lists red alone. A second entry would mean that the frame had added an unlisted
    // colour for a region it should no longer know.
    EXPECT_EQ(form->frmOptionClock->cmbDateColor->count(), 1);
}

// The command is started from a selected region and has to move the selection up to the program,
// show both of its frames and light the highlight, all without changing the project.
TEST_F(OptionFramesInWindowTest, TheBackgroundCommandSelectsTheProgramAndPointsToItsFrame)
{
    TRegionPropertyPanel *panel = form->PanelRegionParams;
    QLabel *highlight = form->frmOptionDynamicBackground->ImageLight;
    reselect(addRegion(rtClock)->Node);
    ASSERT_TRUE(form->ActionAddAmimateBackground->isEnabled());
    // Clears the flag set by adding the region, so that a modified project afterwards could only
    // come from the command.
    ASSERT_TRUE(form->SaveProject());

    form->ActionAddAmimateBackground->trigger();
    EXPECT_EQ(form->treeProgramList->currentItem(), nodeOf(program()->Node));
    EXPECT_TRUE(form->frmOptionProgram->isVisibleTo(panel));
    EXPECT_TRUE(form->frmOptionDynamicBackground->isVisibleTo(panel));
    EXPECT_TRUE(highlight->isVisibleTo(panel));
    EXPECT_FALSE(form->Modified()) << "the command only points; the check box turns the background on";

    // The highlight belongs to the command and not to the frame's normal look, so moving on to
    // another node must take it away.
    reselect(program()->Regions().at(0)->Node);
    EXPECT_FALSE(highlight->isVisibleTo(panel));
}
