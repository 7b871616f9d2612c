/*
 * Drives the main form through its widgets, its settings object and its display and region
 * objects, and checks that the status bar, the preview frame, the property panels and the client
 * toolbar follow. A test takes its form from makeForm() or from a fixture that also adds a text
 * region and keeps it beside the panel that edits it. The action is done on one side and read on
 * the other: a spin box is set and the region is read, or the model is changed and the labels are
 * read. Status texts and clamped values are held in tables.
 */
#include "ControlTestSupport.h"
#include "FlashBorderComboBox.h"
#include "RichEditBox.h"
#include "MainFormTestSupport.h"
#include "TestSupport.h"
#include "main.h"
#include "uFrameMonitor.h"
#include "uFrameOptionText.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"
#include "uProgramInfo.h"
#include "uProjectTreeNode.h"
#include "uRegionInfo.h"
#include "uRegionPropertyPanel.h"
#include "uSystemConfigHandler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <thread>

namespace {

// One posted code with the text and color it must produce. The test waits for both together, so a
// row passes once the label and its palette agree with it.
struct StatusCase
{
    int code;
    QString text;
    QColor color;
};

const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);

} // namespace

// --- status bar --------------------------------------------------------------

TEST_F(MainFormTest, StatusCodesPostedFromAnotherThreadAppearInOrder)
{
    // Set up before the form, so that the port list is in place when the form makes its default
    // display; code 5 below quotes that port by name.
    const ScopedSerialPorts ports({QStringLiteral("ttyUSB0")});
    auto form = makeForm();
    // The color is stated per code because it does not follow from the wording: 18 reports a
    // failed connection and is expected in blue. The last row, 0, empties the bar and puts the
    // text back to black.
    const QList<StatusCase> cases = {
        {1, QStringLiteral("正在连接控制卡，请稍候..."), Blue},
        {2, QStringLiteral("通讯测试成功！"), Blue},
        {3, QStringLiteral("通讯测试失败！"), Red},
        {4, QStringLiteral("连接控制卡成功。"), Blue},
        // The default display is on the system's first serial port.
        {5, QStringLiteral("操作失败，请检查串口ttyUSB0是否正常。"), Red},
        {6, QStringLiteral("开屏成功！"), Blue},
        {7, QStringLiteral("关屏成功！"), Blue},
        {8, QStringLiteral("设置定时开关屏成功。"), Blue},
        {16, QStringLiteral("参数回读成功。"), Blue},
        {17, QStringLiteral("连接集群服务器成功。"), Blue},
        {18, QStringLiteral("连接集群服务器失败。"), Blue},
        {19, QStringLiteral("正在连接集群服务器，请稍后..."), Blue},
        {0, QString(), Qt::black},
    };
    for (const StatusCase &entry : cases) {
        SCOPED_TRACE(entry.code);
        // The post comes from a worker and is joined before the wait, so a timeout below means
        // that the text did not arrive, not that the thread had yet to run. The assertion ends the
        // test at the first wrong row.
        std::thread post([&] { form->Settings().PostStatusMessage(entry.code); });
        post.join();
        ASSERT_TRUE(TestSupport::waitUntil("the status bar to show the posted code", [&] {
            return form->StatusPanel->text() == entry.text
                   && form->StatusPanel->palette().color(QPalette::WindowText) == entry.color;
        })) << form->StatusPanel->text().toStdString();
    }

    // A burst from a worker is shown in posting order: the last known code stays.
    std::thread burst([&] {
        // 9 and 20 have no row in the table above. 3 and 1 have texts that differ from the one for
        // 5, so posts shown in another order would leave the wrong text standing.
        for (int code : {3, 9, 1, 20, 5})
            form->Settings().PostStatusMessage(code);
    });
    // The join must come before processEvents(): a single pass of the event loop has to find the
    // five posts already made.
    burst.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("操作失败，请检查串口ttyUSB0是否正常。"));
}

// A code posted with a detail text. `progress` picks the call: PostStatusMessage shows the detail
// in place of the code's own text, while PostStatusProgress puts it after that text and a space,
// as the row for code 1 shows. The color still comes from the code.
struct StatusDetailCase
{
    const char *name;
    int code;
    bool progress;
    QString detail;
    QString text;
    QColor color;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
// messages instead of the bytes of the struct.
void PrintTo(const StatusDetailCase &c, std::ostream *os)
{
    *os << c.name;
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base beside the one that MainFormTest already has.
class StatusDetails : public MainFormTest, public testing::WithParamInterface<StatusDetailCase>
{
};

// A card command's window tells more than the code: what it did, why it
// failed, which try of the connection runs.
TEST_P(StatusDetails, AreShownInThePlaceOfThePlainText)
{
    const StatusDetailCase &c = GetParam();
    // No display is made: the expected texts are built from the code and the detail, without a
    // port or an address.
    auto form = makeForm(false);
    std::thread post([&] {
        if (c.progress)
            form->Settings().PostStatusProgress(c.code, c.detail);
        else
            form->Settings().PostStatusMessage(c.code, c.detail);
    });
    post.join();
    ASSERT_TRUE(TestSupport::waitUntil("the status bar to show the text", [&] { return form->StatusPanel->text() == c.text; }))
        << form->StatusPanel->text().toStdString();
    EXPECT_EQ(form->StatusPanel->palette().color(QPalette::WindowText), c.color);
}

// The last argument turns the case's name into the test's suffix. GoogleTest requires suffixes
// that are unique and made of letters, digits or underscores, so `name` must keep to that.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusDetails,
    testing::Values(
        StatusDetailCase{"WhatTheCommandDid", 4, false, QStringLiteral("控制卡的时钟已设为2024-02-29 08:09:10。"),
                         QStringLiteral("控制卡的时钟已设为2024-02-29 08:09:10。"), Blue},
        StatusDetailCase{"WhyItFailed", 5, false, QStringLiteral("操作失败（127.0.0.1:5005）：控制卡没有回应。"),
                         QStringLiteral("操作失败（127.0.0.1:5005）：控制卡没有回应。"), Red},
        StatusDetailCase{"WhichTryRuns", 1, true, QStringLiteral("第2次尝试（共3次），最多还需9秒"),
                         QStringLiteral("正在连接控制卡，请稍候... 第2次尝试（共3次），最多还需9秒"), Blue}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainFormTest, UnknownStatusCodesChangeNothing)
{
    // Without a display, code 5 has no connection to name and gives the general text about port or
    // network. That red text is put up first, so that an unknown code which cleared or recolored
    // the bar would show. ShowStatus is called directly, so no wait is needed.
    auto form = makeForm(false);
    form->ShowStatus(5);
    for (int code : {10, 20, -1})
        form->ShowStatus(code);
    EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("操作失败，请检查串口或网络是否正常。"));
    EXPECT_EQ(form->StatusPanel->palette().color(QPalette::WindowText), Red);
}

namespace {

// `port` is written to the serial settings even in the network and GPRS rows, so a text built from
// the wrong settings would quote ttyUSB0. `port` is read as Latin-1 and `text` as UTF-8, since the
// expected texts are Chinese.
struct CommandFailureCase
{
    const char *name;
    TProtocolType connection;
    const char *port;
    const char *text;
};

void PrintTo(const CommandFailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class CommandFailures : public MainFormTest, public testing::WithParamInterface<CommandFailureCase>
{
};

} // namespace

TEST_P(CommandFailures, NameThePortAddressOrTerminalThatWasTried)
{
    const CommandFailureCase &c = GetParam();
    auto form = makeForm();
    TCommunicationParameter &connection = form->CurrentLedFactory()->MonitorInfo().CommunicationParameter();
    connection.SetCommunicationType(c.connection);
    connection.SerialPortParameter().SetPortName(QString::fromLatin1(c.port));
    connection.NetWorkParameter().SetIp(QStringLiteral("127.0.0.1"));
    connection.NetWorkParameter().SetPort(5005);
    connection.GprsParameter().SetModemId(QStringLiteral("1001"));
    form->ShowStatus(TSystemConfigHandler::scCommandFailed);
    EXPECT_EQ(form->StatusPanel->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(form->StatusPanel->palette().color(QPalette::WindowText), Red);
}

// The empty port name has a row of its own because its text is a different sentence, not the usual
// one with a gap where the name would stand.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandFailures,
    testing::Values(CommandFailureCase{"SerialPort", TProtocolType::SerialPort, "ttyUSB0",
                                       "操作失败，请检查串口ttyUSB0是否正常。"},
                    CommandFailureCase{"SerialPortNotSet", TProtocolType::SerialPort, "", "操作失败：屏幕没有设置串口。"},
                    CommandFailureCase{"Network", TProtocolType::Udp, "ttyUSB0",
                                       "操作失败，请检查127.0.0.1:5005是否正常。"},
                    CommandFailureCase{"Gprs", TProtocolType::Gprs, "ttyUSB0", "操作失败，请检查GPRS终端1001是否正常。"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainFormTest, TheStatusBarGivesALongTextTheWholeWindowWidth)
{
    auto form = makeForm();
    form->resize(1028, 665);
    form->show();
    // Qt lays out widgets when a LayoutRequest event is delivered. Sending the pending ones here
    // brings the panel to its final width without running the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_GT(form->StatusPanel->width(), 900) << "not a panel of 300 pixels";
}

TEST_F(MainFormTest, DeletingAScanSetRenumbersTheDisplays)
{
    auto form = makeForm();
    form->AddDisplay(true, true);
    form->AddDisplay(true, true);
    // A copy of the first scan set, stored twice more under new names, so that the three displays
    // can each use a different index.
    TScanSetInfo scanSet = form->Settings().ScanSets().at(0);
    for (const char *name : {"second", "third"}) {
        scanSet.Name = QString::fromLatin1(name);
        ASSERT_TRUE(form->Settings().SaveScanSetInfo(scanSet, 0, TSystemConfigHandler::ssmAdd));
    }
    for (int i = 0; i < 3; ++i)
        form->Project().at(i)->MonitorInfo().SetScanSetIndex(i);
    // Saving clears the modified flag, so the check at the end shows that ScanSetDeleted set it.
    ASSERT_TRUE(form->SaveProject());

    // The displays use 0, 1 and 2. Removing 1 leaves the first alone, sends the display that used
    // it back to 0, and moves 2 down to 1 because the list has become shorter: 0, 0, 1.
    form->ScanSetDeleted(1);

    QList<int> indexes;
    for (TLedFactory *display : form->Project())
        indexes << display->MonitorInfo().ScanSetIndex();
    EXPECT_EQ(indexes, (QList<int>{0, 0, 1}));
    EXPECT_TRUE(form->Modified());
}

// --- preview -----------------------------------------------------------------

TEST_F(MainFormTest, ThePreviewIsTheSignTimesTheZoom)
{
    auto form = makeForm();
    TFrameMonitor *frame = form->FrameMonitor();
    // Each step starts from the zoom the previous one left. 5 and 0 are refused and keep the size
    // in force: after 2 the panel stays 2048 × 256, after 4 it stays 4096 × 512. The frame is 16
    // pixels larger than the panel both ways.
    const struct
    {
        int zoom;
        QSize panel;
    } steps[] = {{1, {1024, 128}}, {2, {2048, 256}}, {5, {2048, 256}}, {4, {4096, 512}}, {0, {4096, 512}},
                 {1, {1024, 128}}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.zoom);
        frame->SetZoom(step.zoom);
        EXPECT_EQ(frame->PanelProgramMonitor->size(), step.panel);
        EXPECT_EQ(frame->size(), step.panel + QSize(16, 16));
    }
}

// A display without a program shows its sign unlit, at its size.
TEST_F(MainFormTest, ADisplayWithoutAProgramShowsItsSignUnlit)
{
    auto form = makeForm();
    ASSERT_TRUE(form->Project().at(0)->Programs().isEmpty());
    form->show();
    TFrameMonitor *frame = form->FrameMonitor();
    frame->SetZoom(2);
    const QImage shown = frame->grab().toImage();
    // The panel's place within the grabbed frame image. QRect::bottomRight() is the last pixel
    // inside the rectangle, so the three sampled points lie on the sign, while one pixel up and
    // left of its corner lies on the surrounding frame.
    const QRect panel(frame->PanelProgramMonitor->pos(), QSize(2048, 256));
    ASSERT_EQ(frame->PanelProgramMonitor->size(), panel.size());
    for (const QPoint at : {panel.topLeft(), panel.center(), panel.bottomRight()})
        EXPECT_EQ(shown.pixel(at), qRgb(68, 68, 68)) << at.x() << ", " << at.y();
    EXPECT_EQ(shown.pixel(panel.topLeft() - QPoint(1, 1)), qRgb(192, 192, 192)) << "the frame around it";
}

TEST_F(MainFormTest, AProgramIsShownAtTheFramesZoom)
{
    auto form = makeForm();
    form->AddProgram(true);
    form->FrameMonitor()->SetZoom(3);
    // The zoom is changed while the first program is shown, and the display is selected before the
    // second is added. The new program must take over 3 from the frame, which makes its canvas
    // 3072 wide, and the first canvas must be hidden.
    form->SelectNode(form->treeProgramList->topLevelItem(0));
    form->AddProgram(true);
    TProgramInfo *second = form->Project().at(0)->Programs().at(1);
    EXPECT_EQ(form->FrameMonitor()->ProgramIndex, 1);
    EXPECT_EQ(second->Zoom(), 3);
    EXPECT_EQ(second->Canvas()->width(), 1024 * 3);
    EXPECT_FALSE(form->Project().at(0)->Programs().at(0)->Canvas()->isVisible());
}

TEST_F(MainFormTest, SelectingAnotherDisplaysRegionSwitchesThePreview)
{
    auto form = makeForm();
    form->AddProgram(true);
    form->AddDisplay(true, true);
    form->AddProgram(true);
    form->AddProgram(true);
    form->AddRegion(rtText, true);
    form->AddRegion(rtText, true);
    TLedFactory *second = form->Project().at(1);
    // Adding the second display and its contents moved the preview there. Going back to the first,
    // and asserting it, makes the later selection a real change of display.
    form->SelectNode(form->treeProgramList->topLevelItem(0));
    ASSERT_EQ(form->FrameMonitor()->Display, form->Project().at(0));

    // The tree holds displays, then programs, then regions: this is the first region of the second
    // program of the second display. One selection has to switch the frame's display, its program
    // index and the selected region.
    form->SelectNode(form->treeProgramList->topLevelItem(1)->child(1)->child(0));

    EXPECT_EQ(form->FrameMonitor()->Display, second);
    EXPECT_EQ(form->FrameMonitor()->ProgramIndex, 1);
    EXPECT_TRUE(second->Programs().at(1)->Regions().at(0)->IsSelected());
    EXPECT_FALSE(second->Programs().at(1)->Regions().at(1)->IsSelected());
    EXPECT_EQ(form->CurrentLedFactory(), second);
}

// --- property panel ----------------------------------------------------------

class PropertyPanelTest : public MainFormWithProgramTest
{
protected:
    // The base class makes `form` with a program, so it must run first. AddRegion leaves the new
    // region's node selected, which is how the region is found. When the assertion fails,
    // GoogleTest skips the test body, so the tests need not check for null.
    void SetUp() override
    {
        MainFormWithProgramTest::SetUp();
        form->AddRegion(rtText, true);
        region = form->RegionOfNode(form->SelectedNode());
        ASSERT_NE(region, nullptr);
        panel = form->PanelRegionParams;
    }

    TRegionInfo *region = nullptr;
    TRegionPropertyPanel *panel = nullptr;
};

TEST_F(PropertyPanelTest, GeometryEditsAreClampedAndShownAsKept)
{
    // A 60 × 60 region in a 1024 × 128 program area, then narrowed to the case
    // of a 60-wide region in a 256-wide area.
    TLedFactory *display = form->Project().at(0);
    // The width goes straight into the model, and the frame is then given the display again. A
    // 60-wide region in 256 columns can start at 196 at most (256 − 60), so 300 becomes 196 in
    // both the region and the spin box.
    display->MonitorInfo().Width = 256;
    form->FrameMonitor()->SetDisplay(display, -1, -1, true);
    panel->edtRegionWidth->setValue(60);
    ASSERT_EQ(region->GetWidth(), 60);

    panel->edtRegionX->setValue(300);

    EXPECT_EQ(region->GetX(), 196);
    EXPECT_EQ(panel->edtRegionX->value(), 196);
}

// A position or size that does not fit is changed to one that does, and the
// status bar says what it became; one that fits is taken without a word.
TEST_F(PropertyPanelTest, AValueThatDoesNotFitIsChangedWithANote)
{
    // `typed` is what the user enters, `kept` what the region and the field must hold afterwards;
    // an empty `note` means that nothing is said. The limits are 128 − 50 = 78 for Y and 1024 −
    // 100 = 924 for X, and a value exactly on its limit counts as fitting.
    struct Case
    {
        const char *name;
        QSpinBox *field;
        int typed;
        int kept;
        QString note;
    };
    // A 100 × 50 region at (0, 0) of the 1024 × 128 display.
    const Case cases[] = {
        {"Y", panel->edtRegionY, 100, 78, QStringLiteral("Y坐标100超出显示屏，已改为78。")},
        {"Height", panel->edtRegionHeight, 200, 128, QStringLiteral("高度200超出显示屏，已改为128。")},
        {"X", panel->edtRegionX, 1000, 924, QStringLiteral("X坐标1000超出显示屏，已改为924。")},
        {"Width", panel->edtRegionWidth, 2000, 1024, QStringLiteral("宽度2000超出显示屏，已改为1024。")},
        {"YThatFits", panel->edtRegionY, 78, 78, QString()},
        {"HeightThatFits", panel->edtRegionHeight, 128, 128, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from the same geometry, because one edit moves the limits of another:
        // with the height at 128, no Y but 0 would fit.
        region->BaseInfo().SetX(0);
        region->BaseInfo().SetY(0);
        region->BaseInfo().SetWidth(100);
        region->BaseInfo().SetHeight(50);
        // The panel is filled again so that its fields hold the reset values. QSpinBox signals a
        // change only when the value differs, and a field still at 78 from an earlier row would
        // ignore 78. Clearing the status keeps an earlier note from passing for this row's.
        form->ShowRegionProperties(region);
        form->ShowStatus(0);

        // QSpinBox cuts a value to its own maximum silently. For the note to quote 2000, the
        // field's range has to reach beyond the display.
        c.field->setValue(c.typed);

        EXPECT_EQ(c.field->value(), c.kept);
        EXPECT_EQ(form->StatusPanel->text(), c.note);
    }
    EXPECT_EQ(region->GetHeight(), 128);
    EXPECT_EQ(region->GetY(), 0);
}

// Return in the text region's editor starts no new line, and says why.
TEST_F(PropertyPanelTest, ReturnInTheTextSaysThatTheRegionShowsOneLine)
{
    TRichEditBox *editor = form->frmOptionText->edtRegionText;
    ControlTest::typeChar(editor, QLatin1Char('A'));
    // Typing a letter says nothing, so the message found later comes from the Return key.
    EXPECT_TRUE(form->StatusPanel->text().isEmpty());

    ControlTest::pressKey(editor, Qt::Key_Return, QStringLiteral("\r"));

    EXPECT_EQ(editor->GetPlainText(), QStringLiteral("A"));
    EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("字幕区域只显示一行文字，回车不会另起一行。"));
}

TEST_F(PropertyPanelTest, EveryControlWritesItsOwnField)
{
    // `act` works the control and `read` asks the region, so the edit has to pass through the
    // panel's handlers. The rows share one region without a reset, as each reads back just the
    // field it has set.
    struct Edit
    {
        const char *name;
        std::function<void()> act;
        std::function<int()> read;
        int expected;
    };
    // Speeds are stored from 1 while list positions start at 0, so position 6 gives speed 7 and
    // position 2 gives border speed 3. Display mode, display style and border style are stored as
    // the list position itself.
    const Edit edits[] = {
        {"Height", [&] { panel->edtRegionHeight->setValue(40); }, [&] { return region->GetHeight(); }, 40},
        {"Y", [&] { panel->edtRegionY->setValue(7); }, [&] { return region->GetY(); }, 7},
        {"DisplayMode", [&] { panel->cmbDisplayMode->setCurrentIndex(12); },
         [&] { return region->DisplayInfo().GetDisplayMode(); }, 12},
        {"DisplayStyle", [&] { panel->cmbDisplayStyle->setCurrentIndex(5); },
         [&] { return region->DisplayInfo().GetDisplayStyle(); }, 5},
        {"Speed", [&] { panel->cmbSpeed->setCurrentIndex(6); }, [&] { return region->DisplayInfo().GetSpeed(); }, 7},
        {"StayTime", [&] { panel->edtDisplayDelay->setValue(9); },
         [&] { return region->DisplayInfo().GetStayTime(); }, 9},
        {"BorderSpeed", [&] { panel->cmbFlashBorderSpeed->setCurrentIndex(2); },
         [&] { return region->FlashBorder().Speed(); }, 3},
        {"BorderStyle", [&] { panel->cmbFlashBorderDirection->setCurrentIndex(4); },
         [&] { return region->FlashBorder().Style(); }, 4},
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.act();
        EXPECT_EQ(edit.read(), edit.expected);
    }
}

TEST_F(PropertyPanelTest, TheBorderCheckBoxSwitchesTheBorderAndItsControls)
{
    // Kind and color are chosen while the border is still off. Ticking the box must then apply
    // them, and enable the color list of the chosen kind but not the other.
    panel->optFlashBorderFlashColor->setChecked(true);
    panel->cmbFlashBorderFlashColor->setCurrentIndex(2);
    panel->chkFlashBorderEnabled->click();
    EXPECT_TRUE(region->FlashBorder().Enabled());
    EXPECT_EQ(region->FlashBorder().Kind(), 2);
    EXPECT_EQ(region->FlashBorder().ColorIndex(), 2);
    EXPECT_TRUE(panel->cmbFlashBorderFlashColor->isEnabled());
    EXPECT_FALSE(panel->cmbFlashBorderOneColor->isEnabled());

    panel->chkFlashBorderEnabled->click();
    EXPECT_FALSE(region->FlashBorder().Enabled());
    // The casts give the list a single element type, which the compiler needs to deduce it from
    // radio buttons and combo boxes.
    for (QWidget *control : {static_cast<QWidget *>(panel->optFlashBorderOneColor),
                             static_cast<QWidget *>(panel->optFlashBorderFlashColor),
                             static_cast<QWidget *>(panel->cmbFlashBorderOneColor),
                             static_cast<QWidget *>(panel->cmbFlashBorderFlashColor),
                             static_cast<QWidget *>(panel->cmbFlashBorderSpeed),
                             static_cast<QWidget *>(panel->cmbFlashBorderDirection)})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
}

TEST_F(PropertyPanelTest, AnEmptiedNameComesBackFromTheRegion)
{
    panel->edtRegionName->setText(QString());
    // setText() does not emit editingFinished(), so the test emits it to stand for leaving the
    // field. An empty name is refused and the old one shown again; a real one reaches both the
    // region and the tree.
    emit panel->edtRegionName->editingFinished();
    EXPECT_EQ(panel->edtRegionName->text(), QStringLiteral("字幕1"));
    EXPECT_EQ(form->SelectedNode()->text(0), QStringLiteral("字幕1"));

    panel->edtRegionName->setText(QStringLiteral("Headline"));
    emit panel->edtRegionName->editingFinished();
    EXPECT_EQ(region->GetName(), QStringLiteral("Headline"));
    EXPECT_EQ(form->SelectedNode()->text(0), QStringLiteral("Headline"));
}

TEST_F(PropertyPanelTest, FillingThePanelNeverWritesBack)
{
    // The values bypass the panel, and saving clears the modified flag. Selecting the display and
    // then the region makes the panel fill itself anew: speed 12 appears at position 11 and mode
    // 30 at position 30. The combo boxes change while this happens, and that must not count as an
    // edit.
    region->DisplayInfo().SetSpeed(12);
    region->DisplayInfo().SetDisplayMode(30);
    ASSERT_TRUE(form->SaveProject());

    form->SelectNode(form->treeProgramList->topLevelItem(0));
    form->SelectNode(form->treeProgramList->topLevelItem(0)->child(0)->child(0));

    EXPECT_EQ(panel->cmbSpeed->currentIndex(), 11);
    EXPECT_EQ(panel->cmbDisplayMode->currentIndex(), 30);
    EXPECT_FALSE(form->Modified());
}

TEST_F(PropertyPanelTest, SpeedListsMarkTheFastestAndSlowest)
{
    for (QComboBox *combo : {panel->cmbSpeed, panel->cmbFlashBorderSpeed}) {
        // Positions 0 to 19 stand for speeds 1 to 20, and a higher number is slower.
        ASSERT_EQ(combo->count(), 20);
        EXPECT_EQ(combo->itemText(0), QStringLiteral("1(最快)"));
        EXPECT_EQ(combo->itemText(19), QStringLiteral("20(最慢)"));
    }
    EXPECT_EQ(panel->cmbDisplayMode->count(), 53);
}

TEST_F(MainFormTest, AProgramBorderSwitchedOnMovesItsRegionsInside)
{
    auto form = makeForm();
    form->AddProgram(true);
    form->AddRegion(rtText, true);
    TProgramInfo *program = form->Project().at(0)->Programs().at(0);
    TRegionInfo *region = program->Regions().at(0);
    ASSERT_EQ(region->GetX(), 0);
    // With the program's node selected, the shared border controls act on the program's border and
    // not on the region's.
    form->SelectNode(form->treeProgramList->topLevelItem(0)->child(0));

    form->PanelRegionParams->chkFlashBorderEnabled->click();

    const int thickness = program->FlashBorder().GetBorderWidth();
    // A thickness of 0 would let the position checks below pass for a region that had not moved.
    // With a thickness of 1, the region must start at (1, 1) and end no further right than 1023.
    ASSERT_GT(thickness, 0);
    EXPECT_TRUE(program->FlashBorder().Enabled());
    EXPECT_EQ(region->GetX(), thickness);
    EXPECT_EQ(region->GetY(), thickness);
    EXPECT_LE(region->GetX() + region->GetWidth(), 1024 - thickness);
    EXPECT_TRUE(form->Modified());
}

TEST_F(MainFormTest, ADisplayShowsItsSignInformation)
{
    const ScopedSerialPorts ports({QStringLiteral("ttyUSB0")});
    auto form = makeForm();
    TLedFactory *display = form->Project().at(0);
    // Changed before the display is selected, so the panel must read 96 from the model when it is
    // filled.
    display->MonitorInfo().Height = 96;
    form->SelectNode(form->treeProgramList->topLevelItem(0));

    const TMonitorParamsPanel *info = form->PanelMonitorParams;
    // The form is not shown here, so isVisible() would be false throughout. isVisibleTo() tells
    // whether the widget would appear if the form did.
    EXPECT_TRUE(info->isVisibleTo(form.get()));
    EXPECT_FALSE(form->ScrollBoxRegionParams->isVisibleTo(form.get()));
    EXPECT_EQ(info->txtCardModel->text(), QStringLiteral("T1"));
    EXPECT_EQ(info->txtMonitorWidth->text(), QStringLiteral("1024"));
    EXPECT_EQ(info->txtMonitorHeight->text(), QStringLiteral("96"));
    EXPECT_EQ(info->txtMonitorColorMode->text(), display->MonitorInfo().GetColorModeName());
    EXPECT_EQ(info->txtMonitorConnectMode->text(), QStringLiteral("串口"));
    EXPECT_EQ(info->lblMonitorConnectPort->text(), QStringLiteral("端口："));
    EXPECT_EQ(info->txtMonitorConnectPort->text(), QStringLiteral("ttyUSB0"));
}

// What the user checks when the card does not answer: its address, not only the port.
TEST_F(MainFormTest, ANetworkDisplayShowsItsAddress)
{
    auto form = makeForm();
    TCommunicationParameter &connection = form->Project().at(0)->MonitorInfo().CommunicationParameter();
    connection.SetCommunicationType(TProtocolType::Udp);
    connection.NetWorkParameter().SetIp(QStringLiteral("192.168.1.100"));
    connection.NetWorkParameter().SetPort(5005);
    // The connection's setters are called on the model, so the panel is refreshed by hand. For a
    // network connection the caption changes from port to address, and the field joins the IP and
    // the port number.
    form->ShowDisplayInfo();

    const TMonitorParamsPanel *info = form->PanelMonitorParams;
    EXPECT_EQ(info->lblMonitorConnectPort->text(), QStringLiteral("地址："));
    EXPECT_EQ(info->txtMonitorConnectPort->text(), QStringLiteral("192.168.1.100:5005"));
}

TEST_F(MainFormTest, ARegionShowsItsPageAndTheKindsPanels)
{
    auto form = makeForm();
    form->AddProgram(true);
    // A program has no pages and no position of its own, so the page label is empty and the
    // geometry group hidden, while the border group stays.
    EXPECT_TRUE(form->LabelRegionPage->text().isEmpty());
    EXPECT_FALSE(form->PanelRegionParams->GroupBoxBaseInfo->isVisibleTo(form.get()));
    EXPECT_TRUE(form->PanelRegionParams->GroupBoxFlashBorder->isVisibleTo(form.get()));

    form->AddRegion(rtFlashText, true);
    EXPECT_EQ(form->LabelRegionPage->text(), QStringLiteral("第1页 / 共1页"));
    const TRegionPropertyPanel *panel = form->PanelRegionParams;
    EXPECT_TRUE(panel->GroupBoxBaseInfo->isVisibleTo(form.get()));
    EXPECT_TRUE(panel->cmbDisplayStyle->isVisibleTo(form.get()));
    EXPECT_FALSE(panel->cmbDisplayMode->isVisibleTo(form.get()));

    // Each added region becomes the selected one, so the panel changes with its kind. The clock
    // hides the display group, and the text region after it checks that the group comes back, now
    // with the mode list instead of the style list.
    form->AddRegion(rtClock, true);
    EXPECT_FALSE(panel->GroupBoxDisplayInfo->isVisibleTo(form.get()));

    form->AddRegion(rtText, true);
    EXPECT_TRUE(panel->GroupBoxDisplayInfo->isVisibleTo(form.get()));
    EXPECT_TRUE(panel->cmbDisplayMode->isVisibleTo(form.get()));
    EXPECT_FALSE(panel->cmbDisplayStyle->isVisibleTo(form.get()));
}

// --- client toolbar -----------------------------------------------------------

TEST_F(MainFormTest, TheZoomButtonsHaveIconsOfTheirOwn)
{
    auto form = makeForm();
    // Renders a button's icon to an image, so that icons are compared by their pixels. A missing
    // button gives a null image, which the assertion below reports for the zoom buttons.
    auto picture = [&](const char *name) {
        const auto *button = form->ToolBarClient->findChild<QToolButton *>(QString::fromLatin1(name));
        return button ? button->icon().pixmap(20).toImage() : QImage();
    };
    const char *zoom[] = {"ToolButtonZoomInit", "ToolButtonZoomOut", "ToolButtonZoomIn"};
    const char *others[] = {"ToolButtonRegionLeft", "ToolButtonRegionRight", "ToolButtonRegionTop",
                            "ToolButtonRegionBottom", "ToolButtonLastRegionPage", "ToolButtonNextRegionPage"};
    for (const char *name : zoom) {
        const QImage own = picture(name);
        ASSERT_FALSE(own.isNull()) << name;
        for (const char *other : zoom) {
            // Both pointers come from the same array, so comparing addresses is enough to skip a
            // button's comparison with itself.
            if (other != name) {
                EXPECT_NE(own, picture(other)) << name << " and " << other;
            }
        }
        for (const char *other : others) {
            EXPECT_NE(own, picture(other)) << name << " and " << other;
        }
    }
}
