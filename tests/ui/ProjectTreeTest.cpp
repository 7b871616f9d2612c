/*
 * Drives the main form through its commands and checks that the tree of displays, programs and
 * regions stays in step with the project behind it. Most tests build a form with makeForm, issue
 * commands as a user would, then compare node texts, project objects and the result of
 * TreeMatchesProject. Questions, messages and file names pass through m_ui, which is given its
 * answers beforehand and records what was asked or shown. Card models are written before the form
 * is made, and a handler for a modal dialog is registered before the command that opens it.
 * Commands act on the selected node, so the order of selections and additions matters throughout.
 */
#include "CardModelWriter.h"
#include "MainFormTestSupport.h"
#include "dlgMonitorSetting.h"
#include "main.h"
#include "uDialogSystemResources.h"
#include "uFrameOptionDynamicBackground.h"
#include "uFrameOptionPicture.h"
#include "uPictureRegionInfo.h"
#include "uLedFactory.h"
#include "uProgramInfo.h"
#include "uProjectTreeNode.h"
#include "uResourceHelper.h"
#include "uRegionInfo.h"
#include "uSystemConfigHandler.h"
#include "TestSupport.h"

#include <QDir>
#include <QLabel>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

namespace {

// Finds a node by its place in the tree, which after a move is no longer its place in the project.
// An index of -1 stops at the level above, and a place that does not exist gives null, since Qt
// returns null for an index out of range.
TProgramTreeNode *nodeAt(const TMainForm &form, int display, int program = -1, int region = -1)
{
    QTreeWidgetItem *node = form.treeProgramList->topLevelItem(display);
    if (node && program >= 0)
        node = node->child(program);
    // A region index needs a program index with it: without one, node is still the display here
    // and the index would pick a program.
    if (node && region >= 0)
        node = node->child(region);
    return node ? TProgramTreeNode::cast(node) : nullptr;
}

// Lists the direct children only, in tree order. The node must not be null.
QStringList childTexts(const QTreeWidgetItem *node)
{
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

} // namespace

// --- naming ------------------------------------------------------------------

struct UniqueNameCase
{
    QStringList siblings;
    QString nameTemplate;
    // The number tried first when the template has a placeholder; after that the search counts
    // from 1. Without a placeholder it plays no part in the cases below: 节目 with number 2 gives
    // 节目1.
    int number;
    QString expected;
};

// The fixture is empty because each case builds a tree of its own and needs no form.
class UniqueNameTest : public ::testing::TestWithParam<UniqueNameCase>
{
};

TEST_P(UniqueNameTest, TakesTheFirstFreeName)
{
    QTreeWidget tree;
    for (const QString &text : GetParam().siblings)
        tree.addTopLevelItem(new QTreeWidgetItem({text}));
    // A null parent makes the top-level items the siblings that names are compared with.
    EXPECT_EQ(MakeUniqueNodeName(&tree, nullptr, GetParam().nameTemplate, GetParam().number), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, UniqueNameTest,
    ::testing::Values(
        // Count + 1 is taken, then 1 is taken: 2 is free.
        UniqueNameCase{{QStringLiteral("显示屏1"), QStringLiteral("显示屏3")}, QStringLiteral("显示屏%d"), 3,
                       QStringLiteral("显示屏2")},
        UniqueNameCase{{}, QStringLiteral("显示屏%d"), 1, QStringLiteral("显示屏1")},
        UniqueNameCase{{QStringLiteral("字幕1")}, QStringLiteral("字幕%d"), 2, QStringLiteral("字幕2")},
        // A template without a placeholder ends too: the template, then template + number.
        UniqueNameCase{{}, QStringLiteral("节目"), 1, QStringLiteral("节目")},
        UniqueNameCase{{QStringLiteral("节目")}, QStringLiteral("节目"), 2, QStringLiteral("节目1")},
        UniqueNameCase{{QStringLiteral("节目"), QStringLiteral("节目1")}, QStringLiteral("节目"), 3,
                       QStringLiteral("节目2")}));

// The first copy carries no number, so the second is the one marked (2). MakeCopyNodeName only
// returns a name, which is why the test adds each result to the tree itself before asking for the
// next.
TEST(CopyName, CountsFromTwoWhenTheCopyExists)
{
    QTreeWidget tree;
    auto *program = new QTreeWidgetItem({QStringLiteral("节目")});
    tree.addTopLevelItem(program);
    const QString word = QStringLiteral("复件");
    EXPECT_EQ(MakeCopyNodeName(&tree, program, word, QStringLiteral("字幕1")), QStringLiteral("复件 字幕1"));
    program->addChild(new QTreeWidgetItem({QStringLiteral("复件 字幕1")}));
    EXPECT_EQ(MakeCopyNodeName(&tree, program, word, QStringLiteral("字幕1")), QStringLiteral("复件 (2) 字幕1"));
    program->addChild(new QTreeWidgetItem({QStringLiteral("复件 (2) 字幕1")}));
    EXPECT_EQ(MakeCopyNodeName(&tree, program, word, QStringLiteral("字幕1")), QStringLiteral("复件 (3) 字幕1"));
}

// Numbers run separately for each kind: the third region added is 字幕2, not 字幕3, because the clock
// between the two texts does not count. The regions all land in 节目1 although a region is selected
// after the first addition.
TEST_F(MainFormTest, NewNodesAreNamedPerKind)
{
    auto form = makeForm();
    form->AddProgram(true);
    form->AddRegion(rtText, true);
    form->AddRegion(rtClock, true);
    form->AddRegion(rtText, true);
    form->SelectNode(nodeAt(*form, 0));
    form->AddProgram(true);

    EXPECT_EQ(childTexts(nodeAt(*form, 0)), (QStringList{QStringLiteral("节目1"), QStringLiteral("节目2")}));
    EXPECT_EQ(childTexts(nodeAt(*form, 0, 0)),
              (QStringList{QStringLiteral("字幕1"), QStringLiteral("时钟1"), QStringLiteral("字幕2")}));
    EXPECT_TRUE(TreeMatchesProject(*form));
}

TEST_F(MainFormTest, ANewRegionIsASquareInsideTheProgramsBorder)
{
    auto form = makeForm();
    form->AddProgram(true);
    TProgramInfo *program = form->Project().at(0)->Programs().at(0);
    // A reference into the program itself, so the settings below take effect on the border that
    // AddRegion measures. They have to come first, because the place and size are worked out when
    // the region is made.
    TRegionFlashBorder &border = program->FlashBorder();
    border.SetKind(1);
    border.SetColorIndex(3);
    border.SetEnabled(true);
    const int thickness = border.GetBorderWidth();
    // With no thickness the expectations below would also hold for a region that ignores the
    // border.
    ASSERT_GT(thickness, 0);

    form->AddRegion(rtText, true);

    TRegionInfo *region = program->Regions().at(0);
    // The square takes the smaller extent less the border on both sides. A thickness of 2 would
    // give a side of 124 with its corner at (2, 2).
    const int side = std::min(1024, 128) - 2 * thickness;
    EXPECT_EQ(region->GetX(), thickness);
    EXPECT_EQ(region->GetY(), thickness);
    EXPECT_EQ(region->GetWidth(), side);
    EXPECT_EQ(region->GetHeight(), side);
}

// New regions go where they cover no other; only a full program gets one on
// its top left, over the others, and the status bar says so.
TEST_F(MainFormTest, NewRegionsGoWhereTheyCoverNoOther)
{
    CardModelEntry narrow = permissiveCardModel();
    // A width of 256 holds exactly two squares of 128 side by side, so the third region finds no
    // free place.
    narrow.MaxWidth = 256;
    writeCardModels({narrow});
    auto form = makeForm();
    form->AddProgram(true);
    TProgramInfo *program = form->Project().at(0)->Programs().at(0);
    // Reads the regions afresh at each call, so the same lambda serves before and after the third
    // addition.
    const auto places = [program] {
        QList<QRect> rects;
        for (const TRegionInfo *region : program->Regions())
            rects.append(QRect(region->GetX(), region->GetY(), region->GetWidth(), region->GetHeight()));
        return rects;
    };

    form->AddRegion(rtText, true);
    form->AddRegion(rtClock, true);
    EXPECT_EQ(places(), (QList<QRect>{QRect(0, 0, 128, 128), QRect(128, 0, 128, 128)}));
    // The status bar stays empty as long as a free place was found; only the overlapping region
    // below brings a message.
    EXPECT_TRUE(form->StatusPanel->text().isEmpty());

    form->AddRegion(rtText, true);
    EXPECT_EQ(places().last(), QRect(0, 0, 128, 128));
    EXPECT_EQ(form->StatusPanel->text(),
              QStringLiteral("节目中没有能放下128×128区域的空位，“字幕2”放在了左上角，与其他区域重叠。"));
}

namespace {

// The pictures of a display's nodes, the display first, then each program
// followed by its regions.
QList<QImage> picturesOf(const QTreeWidgetItem *display)
{
    QList<QImage> pictures;
    // A std::function rather than auto, because the lambda has to name itself to descend. It adds
    // a node before its children, which gives the order that the comparison after loading relies
    // on.
    const std::function<void(const QTreeWidgetItem *)> collect = [&](const QTreeWidgetItem *node) {
        pictures.append(node->icon(0).pixmap(16).toImage());
        for (int i = 0; i < node->childCount(); ++i)
            collect(node->child(i));
    };
    collect(display);
    return pictures;
}

} // namespace

// A display, a program and every region kind show a picture of their own,
// also when the tree is built again from the file.
TEST_F(MainFormTest, EveryKindOfNodeShowsAPictureOfItsOwn)
{
    auto form = makeForm();
    form->AddProgram(true);
    for (int kind : {rtText, rtPicture, rtClock, rtWatch, rtFlashText, rtTiming, rtTempreture}) {
        // AddRegion leaves the new region selected, so the program is selected again to add every
        // kind from the same starting point.
        form->SelectNode(nodeAt(*form, 0, 0));
        ASSERT_NE(form->AddRegion(kind, true), nullptr) << kind;
    }
    const QList<QImage> pictures = picturesOf(nodeAt(*form, 0));
    // One display, one program and seven regions.
    ASSERT_EQ(pictures.size(), 9);
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        // A node without an icon yields an empty image, whose size is not 16 by 16. This catches
        // missing pictures, which the comparison of pairs would only notice if two were missing.
        EXPECT_EQ(pictures.at(i).size(), QSize(16, 16)) << "node " << i << " has no picture";
        for (qsizetype j = 0; j < i; ++j)
            EXPECT_NE(pictures.at(i), pictures.at(j)) << "nodes " << j << " and " << i << " look alike";
    }

    ASSERT_TRUE(form->SaveProject());
    ASSERT_TRUE(form->LoadProject(form->ProjectFileName()));
    // Comparing whole lists checks the order as well: each node must get back the same picture at
    // the same place.
    EXPECT_EQ(picturesOf(nodeAt(*form, 0)), pictures);
}

// --- structure ---------------------------------------------------------------

TEST_F(MainFormTest, DeletingTheMiddleProgramRenumbersAndSelectsTheNext)
{
    auto form = makeForm();
    for (int i = 0; i < 3; ++i)
        form->AddProgram(true);
    // Kept as a pointer to recognise the program after the deletion, when its index has changed.
    // It stays valid because only the second program is deleted.
    TProgramInfo *third = form->Project().at(0)->Programs().at(2);
    form->SelectNode(nodeAt(*form, 0, 1));
    // Read now, because the node is gone by the time the question is checked.
    const QString name = nodeAt(*form, 0, 1)->text(0);
    m_ui->answers = {UiServices::Yes};

    form->DeleteSelectedNode();

    EXPECT_EQ(m_ui->questions, QStringList{QStringLiteral("确认要删除节目“%1”吗？").arg(name)});
    // Data counts from 1 and follows the project: the former third program has moved up to index
    // 1, so it now carries 2.
    EXPECT_EQ(nodeAt(*form, 0, 1)->Data, 2);
    EXPECT_EQ(form->SelectedNode(), nodeAt(*form, 0, 1));
    EXPECT_EQ(form->ProgramOfNode(form->SelectedNode()), third);
    EXPECT_TRUE(TreeMatchesProject(*form));
}

// The refusal comes before any question, so no answer is prepared and the list of questions must
// stay empty.
TEST_F(MainFormTest, TheOnlyDisplayCannotBeDeleted)
{
    auto form = makeForm();
    form->SelectNode(nodeAt(*form, 0));
    form->DeleteSelectedNode();
    ASSERT_EQ(m_ui->messages.size(), 1);
    EXPECT_EQ(m_ui->messages.at(0).text, QStringLiteral("不能删除，工程必须至少存在一个屏幕！"));
    EXPECT_TRUE(m_ui->questions.isEmpty());
    EXPECT_EQ(form->Project().count(), 1);
}

TEST_F(MainFormTest, MovingOnlyReordersTheTree)
{
    auto form = makeForm();
    form->AddProgram(true);
    for (int kind : {rtText, rtClock, rtWatch})
        form->AddRegion(kind, true);
    TProgramInfo *program = form->Project().at(0)->Programs().at(0);
    // A copy of the pointers in project order, taken before the moves, so that a reordering of the
    // regions themselves would show.
    const QList<TRegionInfo *> order(program->Regions().begin(), program->Regions().end());

    form->SelectNode(nodeAt(*form, 0, 0, 2));
    // The node goes from place 2 to 1 and then to 0.
    form->MoveSelectedNode(-1);
    form->MoveSelectedNode(-1);
    form->MoveSelectedNode(-1); // already first: nothing

    EXPECT_EQ(childTexts(nodeAt(*form, 0, 0)),
              (QStringList{QStringLiteral("表盘1"), QStringLiteral("字幕1"), QStringLiteral("时钟1")}));
    EXPECT_EQ(QList<TRegionInfo *>(program->Regions().begin(), program->Regions().end()), order);
    EXPECT_TRUE(TreeMatchesProject(*form));

    // A move and then a delete never maps a node to the wrong region.
    form->SelectNode(nodeAt(*form, 0, 0, 0)); // 表盘1, the third region
    m_ui->answers = {UiServices::Yes};
    // The selected node is first in the tree but stands for the last region in the project.
    // Deleting by tree position would remove 字幕1 instead.
    form->DeleteSelectedNode();
    EXPECT_EQ(childTexts(nodeAt(*form, 0, 0)), (QStringList{QStringLiteral("字幕1"), QStringLiteral("时钟1")}));
    EXPECT_TRUE(TreeMatchesProject(*form));
}

// One long session, in which every command starts from the state the previous ones left. The match
// is asserted after each stage so that the test stops at the command that broke it, not at a later
// one.
TEST_F(MainFormTest, TheTreeFollowsTheProjectThroughEveryCommand)
{
    auto form = makeForm();
    form->AddDisplay(true, true);
    form->SelectNode(nodeAt(*form, 0));
    form->AddProgram(true);
    form->AddRegion(rtText, true);
    form->AddRegion(rtClock, true);
    form->AddProgram(true);
    form->AddRegion(rtWatch, true);
    ASSERT_TRUE(TreeMatchesProject(*form));

    // Copy a region into the other program.
    form->SelectNode(nodeAt(*form, 0, 0, 0));
    form->CopySelectedNode();
    form->SelectNode(nodeAt(*form, 0, 1));
    form->PasteNode();
    // The copy gets its prefix even though the target program has no 字幕1 of its own.
    EXPECT_EQ(childTexts(nodeAt(*form, 0, 1)), (QStringList{QStringLiteral("表盘1"), QStringLiteral("复件 字幕1")}));
    ASSERT_TRUE(TreeMatchesProject(*form));

    // Copy a program within its display.
    form->SelectNode(nodeAt(*form, 0, 0));
    form->CopySelectedNode();
    // The copied program is still selected, and pasting on it adds a sibling at the end of the
    // display, not something inside it.
    form->PasteNode();
    EXPECT_EQ(nodeAt(*form, 0, 2)->text(0), QStringLiteral("复件 节目1"));
    EXPECT_EQ(nodeAt(*form, 0, 2)->childCount(), 2);
    ASSERT_TRUE(TreeMatchesProject(*form));

    // Move, delete, clone.
    form->SelectNode(nodeAt(*form, 0, 2));
    form->MoveSelectedNode(-1);
    // One answer for each of the two deletions below, the region's and the display's.
    m_ui->answers = {UiServices::Yes, UiServices::Yes};
    form->SelectNode(nodeAt(*form, 0, 0, 1));
    form->DeleteSelectedNode();
    ASSERT_TRUE(TreeMatchesProject(*form));
    form->SelectNode(nodeAt(*form, 0));
    form->CloneDisplay();
    // The clone goes after the two existing displays, so it has index 2. Deleting index 1
    // afterwards leaves the original and its clone, the two displays expected after loading.
    EXPECT_EQ(nodeAt(*form, 2)->text(0), QStringLiteral("复件 显示屏1"));
    ASSERT_TRUE(TreeMatchesProject(*form));
    form->SelectNode(nodeAt(*form, 1));
    form->DeleteSelectedNode();
    ASSERT_TRUE(TreeMatchesProject(*form));

    // Save and load: the tree is built again from the file.
    ASSERT_TRUE(form->SaveProject());
    ASSERT_TRUE(form->LoadProject(form->ProjectFileName()));
    EXPECT_EQ(form->Project().count(), 2);
    EXPECT_TRUE(TreeMatchesProject(*form));
}

TEST_F(MainFormTest, PasteStaysInsideOneDisplay)
{
    auto form = makeForm();
    form->AddProgram(true);
    form->AddRegion(rtText, true);
    form->CopySelectedNode();
    form->AddDisplay(true, true);
    form->AddProgram(true);
    // The current node is a program, which could take a region, but it belongs to another display
    // than the copied one.
    EXPECT_FALSE(form->CanPaste());
    form->SelectNode(nodeAt(*form, 0, 0));
    EXPECT_TRUE(form->CanPaste());
    form->SelectNode(nodeAt(*form, 0));
    EXPECT_FALSE(form->CanPaste()); // a region goes into a program
}

TEST_F(MainFormTest, RenamingADisplayRefusesDuplicatesAndMarksTheProject)
{
    auto form = makeForm();
    form->AddDisplay(true, true);
    // Saving clears the modified mark, so the checks below can tell a refused rename, which leaves
    // it clear, from an accepted one.
    ASSERT_TRUE(form->SaveProject());

    form->RenameNode(nodeAt(*form, 1), QStringLiteral("显示屏1"));
    EXPECT_EQ(nodeAt(*form, 1)->text(0), QStringLiteral("显示屏2"));
    ASSERT_EQ(m_ui->messages.size(), 1);
    EXPECT_EQ(m_ui->messages.at(0).text, QStringLiteral("屏幕名称不允许重复!"));
    EXPECT_FALSE(form->Modified());

    // An empty name is refused as well, and the node keeps its old text.
    form->RenameNode(nodeAt(*form, 1), QString());
    EXPECT_EQ(nodeAt(*form, 1)->text(0), QStringLiteral("显示屏2"));

    form->RenameNode(nodeAt(*form, 1), QStringLiteral("Hall"));
    EXPECT_EQ(form->Project().at(1)->MonitorInfo().Name(), QStringLiteral("Hall"));
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(form->FindDisplayByName(QStringLiteral("Hall")), form->Project().at(1));
}

// --- limits ------------------------------------------------------------------

class MainFormLimitTest : public MainFormTest
{
protected:
    // The base class sets up first, then the tight model is written. This still comes before any
    // form exists, because each test makes its own.
    void SetUp() override
    {
        MainFormTest::SetUp();
        CardModelEntry tight = permissiveCardModel();
        tight.MaxPrograms = 2;
        tight.MaxRegions = 3;
        tight.MaxClocks = 1;
        writeCardModels({tight});
    }
};

TEST_F(MainFormLimitTest, AdditionsBeyondTheCardModelAreRefusedWithTheLimit)
{
    auto form = makeForm();
    form->AddProgram(true);
    form->AddProgram(true);
    EXPECT_EQ(form->AddProgram(true), nullptr);
    form->SelectNode(nodeAt(*form, 0, 0));
    form->AddRegion(rtClock, true);
    // The program holds a single region at this point, so it is the clock limit that refuses, not
    // the limit of three regions.
    EXPECT_EQ(form->AddRegion(rtClock, true), nullptr);
    form->AddRegion(rtText, true);
    form->AddRegion(rtText, true);
    // One clock and two texts fill the program, so this fourth region is refused. A refused
    // addition returns null and leaves one message, which gives the three texts below in this
    // order.
    EXPECT_EQ(form->AddRegion(rtText, true), nullptr);

    QStringList texts;
    for (const auto &message : m_ui->messages)
        texts << message.text;
    EXPECT_EQ(texts, (QStringList{QStringLiteral("最大支持2个节目！"), QStringLiteral("该区域最大支持1个！"),
                                  QStringLiteral("最大支持3个区域！")}));
    EXPECT_TRUE(TreeMatchesProject(*form));
}

// Limits hold for each program on its own: after the paste the display has six regions and two
// clocks, yet nothing is refused. Counting the pasted regions twice would exceed both limits and
// bring a message.
TEST_F(MainFormLimitTest, APastedProgramCountsItsRegionsOnce)
{
    auto form = makeForm();
    form->AddProgram(true);
    form->AddRegion(rtText, true);
    form->AddRegion(rtText, true);
    form->AddRegion(rtClock, true); // three regions, one clock: at the limits
    form->SelectNode(nodeAt(*form, 0, 0));
    form->CopySelectedNode();

    form->PasteNode();

    EXPECT_TRUE(m_ui->messages.isEmpty());
    ASSERT_EQ(nodeAt(*form, 0)->childCount(), 2);
    EXPECT_EQ(nodeAt(*form, 0, 1)->childCount(), 3);
    EXPECT_TRUE(TreeMatchesProject(*form));
}

TEST_F(MainFormTest, EnableAddActionsFollowsTheCardModel)
{
    CardModelEntry textOnly = permissiveCardModel();
    textOnly.AllowPicture = false;
    textOnly.AllowClock = false;
    textOnly.AllowDynamicBackground = false;
    writeCardModels({textOnly});
    auto form = makeForm();
    EXPECT_TRUE(form->ActionAddText->isEnabled());
    EXPECT_FALSE(form->ActionAddPicture->isEnabled());
    EXPECT_FALSE(form->ActionAddClock->isEnabled());
    EXPECT_FALSE(form->ActionAddAmimateBackground->isEnabled());
    EXPECT_TRUE(form->ActionAddTiming->isEnabled());
}

// While a new project's first display is being set up there is no display,
// so no card model allows any region.
TEST_F(MainFormTest, NoDisplayCurrentAllowsNoRegion)
{
    auto form = makeForm();
    // Enabled at first, so that the disabled state seen inside the dialog is a real change.
    ASSERT_TRUE(form->ActionAddText->isEnabled());
    QList<bool> enabled;
    // NewProject does not return until the dialog closes, so the states are collected from inside
    // it and compared afterwards.
    whenModalShown<TdlgMonitorSetting>(form.get(), [&](TdlgMonitorSetting &dialog) {
        for (QAction *action : {form->ActionAddText, form->ActionAddPicture, form->ActionAddFlashText,
                                form->ActionAddClock, form->ActionAddWatch, form->ActionAddAmimateBackground})
            enabled.append(action->isEnabled());
        dialog.btnOK->click();
    });

    form->NewProject();

    // Six values are required, so the check also fails if the dialog never appeared and the list
    // stayed empty.
    EXPECT_EQ(enabled, QList<bool>(6, false));
    EXPECT_TRUE(form->ActionAddText->isEnabled());
}

// Pictures chosen in the library go into the picture-and-text region being
// edited, and its list names them by category and number, not by a path
// that does not exist; typed text is named as such, not by its file.
TEST_F(MainFormTest, LibraryPicturesGoIntoTheSelectedPictureRegion)
{
    writeCardModels({permissiveCardModel()});
    // The picture library the build made.
    ResourceHelper::setProgramFolder(TestSupport::appDir());
    // The program folder outlives the form and would carry over into later tests. The guard resets
    // it on every way out, including a failed assertion, which returns early; it needs a name, or
    // it would run at once.
    const auto ownLibraryBack = qScopeGuard([] { ResourceHelper::setProgramFolder(QString()); });
    auto form = makeForm();
    form->AddProgram(true);
    ASSERT_NE(form->AddRegion(rtPicture, true), nullptr);
    auto *region = dynamic_cast<TPictureRegionInfo *>(form->RegionOfNode(form->SelectedNode()));
    ASSERT_NE(region, nullptr);
    const QString typed = QDir(projectFolder()).filePath(QStringLiteral("qv851110.rtf"));
    writeFile(QStringLiteral("Project/qv851110.rtf"), QByteArray("{\\rtf1 typed}"));
    // The item is put straight into the region, so the frame is given the region only afterwards.
    region->AddItem(TRtfRegion::RichText, typed, false, false);
    form->frmOptionPicture->SetRegion(region);
    // Taken before the library opens, to show that the picture joins the existing region and does
    // not create another.
    const int regions = form->Project().at(0)->Programs().at(0)->Regions().count();
    whenModalShown<TDlgSystemResources>(form.get(), [](TDlgSystemResources &browser) {
        // The list counts from 0 and the shown name from 1, so item 4 appears as 第5张.
        browser.ListViewResources->item(4)->setSelected(true);
        browser.btnOK->click();
    });

    form->OpenPictureLibrary(2, QStringLiteral("箭头总汇"));

    EXPECT_EQ(form->Project().at(0)->Programs().at(0)->Regions().count(), regions);
    ASSERT_EQ(region->Items.count(), 2);
    QStringList shown;
    for (int i = 0; i < form->frmOptionPicture->ListBoxFiles->count(); ++i)
        shown.append(form->frmOptionPicture->ListBoxFiles->item(i)->text());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("输入的文本1"), QStringLiteral("图片库：箭头总汇 第5张")}));
}

// A program's dynamic background can be switched on only where its display's
// card model shows one.
TEST_F(MainFormTest, TheDynamicBackgroundFrameFollowsTheCardModel)
{
    CardModelEntry withoutBackground = permissiveCardModel(QStringLiteral("T1"));
    withoutBackground.AllowDynamicBackground = false;
    writeCardModels({withoutBackground, permissiveCardModel(QStringLiteral("T2"))});
    auto form = makeForm();
    form->AddProgram(true);
    // The new display uses T1, the first model written, which does not allow the background.
    EXPECT_FALSE(form->frmOptionDynamicBackground->isEnabled());

    // This changes the display's data without going through a form command. Selecting the display
    // and then the program again makes the frame follow the new model.
    form->Project().at(0)->MonitorInfo().ControlCardInfo().SetModel(QStringLiteral("T2"));
    form->SelectNode(nodeAt(*form, 0));
    form->SelectNode(nodeAt(*form, 0, 0));
    EXPECT_TRUE(form->frmOptionDynamicBackground->isEnabled());
}

// --- project commands --------------------------------------------------------

TEST_F(MainFormTest, AFailedOpenKeepsTheCurrentProject)
{
    auto form = makeForm();
    form->AddProgram(true);
    ASSERT_TRUE(form->SaveProject());
    // The length is given because the data contains zero bytes, which would otherwise end it after
    // the first byte.
    writeFile(QStringLiteral("Project/broken.qvp"), QByteArray("\x01\x00\x00", 3));
    m_ui->openFileName = QDir(projectFolder()).filePath(QStringLiteral("broken.qvp"));

    form->OpenProject();

    EXPECT_EQ(m_ui->messages.size(), 1);
    EXPECT_EQ(form->ProjectFileName(), defaultProject());
    // The remembered project must not change either, or the next start would turn to the broken
    // file.
    EXPECT_EQ(form->Settings().GetLastProjectFileName(), defaultProject());
    EXPECT_EQ(form->Project().at(0)->Programs().count(), 1);
    EXPECT_TRUE(TreeMatchesProject(*form));
}

// New starts an unnamed project: the saved one stays as the save question
// left it, whatever its name.
struct NewProjectCase
{
    const char *name;
    // Where the project lives before New; empty: the default project.
    const char *fileName;
    UiServices::Answer saveAnswer;
    // The number of programs in the saved project when it is opened again. One is saved before New
    // and one is not, so Yes keeps 2 and No keeps 1.
    int programsKept;
};

// GoogleTest finds this by argument type and prints the case by name instead of as raw bytes. It
// has to stay in the namespace of the struct.
void PrintTo(const NewProjectCase &c, std::ostream *os) { *os << c.name; }

// MainFormTest already brings in the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring the base in a second time.
class NewProjectTest : public MainFormTest, public testing::WithParamInterface<NewProjectCase>
{
};

TEST_P(NewProjectTest, LeavesTheSavedProjectAsTheSaveQuestionLeftIt)
{
    const NewProjectCase &c = GetParam();
    auto form = makeForm();
    // Taken before SaveProjectAs, to show later that work on another file leaves the default
    // project untouched.
    const QByteArray defaultBytes = readFile(defaultProject());
    if (*c.fileName)
        ASSERT_TRUE(form->SaveProjectAs(QDir(projectFolder()).filePath(QString::fromLatin1(c.fileName))));
    const QString saved = form->ProjectFileName();
    form->AddProgram(true);
    ASSERT_TRUE(form->SaveProject());
    // This program is left unsaved, which is what makes New ask.
    form->AddProgram(true);
    m_ui->answers = {c.saveAnswer};
    whenModalShown<TdlgMonitorSetting>(form.get(), [](TdlgMonitorSetting &dialog) { dialog.btnOK->click(); });

    form->NewProject();

    EXPECT_EQ(m_ui->questions.size(), 1);
    EXPECT_TRUE(form->ProjectFileName().isEmpty());
    EXPECT_EQ(form->Project().count(), 1);
    EXPECT_TRUE(TreeMatchesProject(*form));
    // An unnamed project must not leave an empty place between two separators in the title.
    EXPECT_FALSE(form->windowTitle().contains(QStringLiteral(" -  - "))) << form->windowTitle().toStdString();
    if (*c.fileName)
        EXPECT_EQ(readFile(defaultProject()), defaultBytes);
    // The first form is destroyed before the second starts, so what the second shows comes from
    // what was stored. It opens the saved project, because the unnamed one was never remembered.
    form.reset();
    auto reopened = makeForm();
    EXPECT_EQ(reopened->ProjectFileName(), saved);
    ASSERT_EQ(reopened->Project().count(), 1);
    EXPECT_EQ(reopened->Project().at(0)->Programs().count(), c.programsKept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewProjectTest,
    testing::Values(NewProjectCase{"DefaultSaved", "", UiServices::Yes, 2},
                    NewProjectCase{"DefaultNotSaved", "", UiServices::No, 1},
                    NewProjectCase{"OtherSaved", "other.qvp", UiServices::Yes, 2},
                    NewProjectCase{"OtherNotSaved", "other.qvp", UiServices::No, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainFormTest, SavingANewProjectAsksForItsName)
{
    auto form = makeForm();
    const QByteArray defaultBytes = readFile(defaultProject());
    whenModalShown<TdlgMonitorSetting>(form.get(), [](TdlgMonitorSetting &dialog) { dialog.btnOK->click(); });
    form->NewProject();

    EXPECT_FALSE(form->SaveProject()); // the name dialog cancelled
    EXPECT_TRUE(form->ProjectFileName().isEmpty());

    m_ui->saveFileName = QDir(projectFolder()).filePath(QStringLiteral("fresh.qvp"));
    ASSERT_TRUE(form->SaveProject());
    EXPECT_EQ(form->ProjectFileName(), m_ui->saveFileName);
    EXPECT_FALSE(readFile(m_ui->saveFileName).isEmpty());
    // Neither the cancelled save nor the named one may write to the project that was open before
    // New.
    EXPECT_EQ(readFile(defaultProject()), defaultBytes);
}

TEST_F(MainFormTest, RenamingInPlaceGoesThroughTheRenameRules)
{
    auto form = makeForm();
    form->show();
    form->AddProgram(true);
    TProgramInfo *program = form->Project().at(0)->Programs().at(0);

    form->mnuTreeProgramListRename->trigger();
    // Qt places the in-place editor inside the tree's viewport, so it can be found there as a
    // child once the rename action has run on the selected program.
    auto *editor = form->treeProgramList->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Morning"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    QApplication::processEvents(); // the delegate commits on a queued call

    // The program and its node each hold the name, so both are checked: the edit has to reach the
    // project and not only the tree.
    EXPECT_EQ(program->GetName(), QStringLiteral("Morning"));
    EXPECT_EQ(nodeAt(*form, 0, 0)->text(0), QStringLiteral("Morning"));
    EXPECT_TRUE(TreeMatchesProject(*form));
}
