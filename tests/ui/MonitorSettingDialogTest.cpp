/*
 * Drives the display settings dialog through its own controls against a prepared sign, a settings
 * store and, for reading back, a simulated card. The dialog is filled from the sign by Set and
 * collects edits in its Result; the sign changes only when pressOk applies that Result after the
 * dialog has closed. Most checks therefore compare three places: the controls, the Result and the
 * sign or store. Questions and messages go to scripted answers, which must be queued before the
 * click that raises them. Read-backs run while the test waits, so those tests poll the dialog
 * until it is ready or idle again.
 */
#include "SignSetupTestSupport.h"

#include "DlgScanSet.h"
#include "EasySpinEdit.h"
#include "EasySpinFloatEdit.h"
#include "HostileFiles.h"
#include "RtfReader.h"
#include "dlgMonitorSetting.h"
#include "uMonitorInfo.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

using namespace SignSetupTest;
using CommTest::Line;

namespace {

const QString InvalidSize = QStringLiteral("无效屏幕大小！");
// The sizes card model M8 takes, as the dialog states them.
const QString M8SizeRange = QStringLiteral("宽度8到2048，高度8到256，均为8的倍数，总点数不超过262144。");
// A refusal is the error line followed by the same range text that the dialog shows in its label,
// so a change to that text affects both.
const QString M8SizeRefused = InvalidSize + QLatin1Char('\n') + M8SizeRange;
const QString InvalidGamma = QStringLiteral("无效伽马校正值！");

// A sign on card model M8, one colour, 512 × 128, on the default scan set.
void signOnM8(TMonitorInfo &sign)
{
    sign.SetName(QStringLiteral("Screen1"));
    // 512 × 128 is 65,536 pixels, with both sides multiples of 8, so the untouched sign passes
    // M8's size check and a refusal comes from what a test changed.
    sign.Width = 512;
    sign.Height = 128;
    sign.ControlCardInfo().SetModel(QStringLiteral("M8"));
    sign.ControlCardInfo().SetColorCount(1);
    sign.SetScanSetIndex(0);
}

class MonitorSettingDialogTest : public Fixture
{
protected:
    // The sign is ready before a test body or a derived fixture's constructor runs. Either may
    // still change it, but before open(), which is when the dialog is filled.
    MonitorSettingDialogTest() { signOnM8(sign); }

    // The dialog is shown with show() and not exec(), so the call returns at once and the test can
    // work the controls itself. It has no parent; the caller owns it.
    std::unique_ptr<TdlgMonitorSetting> open(bool mayCancel = true)
    {
        auto dialog = std::make_unique<TdlgMonitorSetting>(nullptr, mayCancel);
        dialog->Set(sign);
        dialog->show();
        return dialog;
    }

    // OK, and the values taken into the sign as the main window takes them.
    bool pressOk(TdlgMonitorSetting &dialog)
    {
        dialog.btnOK->click();
        // Whether OK was accepted is read from the dialog having closed, so it must be visible
        // beforehand. After a refusal the sign is left alone. The Result can still be read after
        // closing because the dialog object lives on.
        if (dialog.isVisible())
            return false;
        ApplyMonitorSettings(dialog.Result(), sign);
        return true;
    }

    TMonitorInfo sign;
};

// --- filling and OK without a change ------------------------------------------

struct AwkwardSign
{
    const char *name;
    // Gets the store as well as the sign, because a sign can only select a scan set that the store
    // already holds.
    std::function<void(TSystemConfigHandler &, TMonitorInfo &)> setUp;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures.
// Without it a struct of this kind is printed as raw bytes.
void PrintTo(const AwkwardSign &c, std::ostream *os)
{
    *os << c.name;
}

class UntouchedOk : public MonitorSettingDialogTest, public testing::WithParamInterface<AwkwardSign>
{
};

// Values the controls cannot show as they are stay as they are: filling the
// dialog reports no change and OK writes nothing.
TEST_P(UntouchedOk, LeavesTheSignByteForByte)
{
    // The case is set up before the change counter is attached and before the bytes are taken, so
    // that only the dialog's own doing is counted and compared.
    GetParam().setUp(store(), sign);
    int changes = 0;
    sign.SetOnChange([&changes](void *) { ++changes; });
    const QByteArray before = sign.SaveToBytes();

    const auto dialog = open();
    // Checked once before OK and again after it, which tells a change made while filling from one
    // made while applying the Result.
    EXPECT_EQ(changes, 0) << "filling the dialog changed the sign";
    ASSERT_TRUE(pressOk(*dialog)) << messages().join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(sign.SaveToBytes(), before);
    EXPECT_EQ(changes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UntouchedOk,
    testing::Values(
        AwkwardSign{"GammaBetweenTheEditsSteps",
                    [](TSystemConfigHandler &, TMonitorInfo &s) {
                        // 2.35 falls between two steps of the gamma edit. Writing back the value
                        // as displayed would alter the sign, so an edit the user has not touched
                        // must not count as input.
                        s.Gamma = 2.35f;
                        s.AdvancedPanelVisible = 1;
                    }},
        AwkwardSign{"TuningValuesBeyondTheEdits",
                    [](TSystemConfigHandler &, TMonitorInfo &s) {
                        // An edit limits what it displays to its own range. These values lie
                        // outside it, and the limited ones must not replace them in the sign.
                        s.SetThreshold(300);
                        s.DotFrequency = 30;
                        s.LineBlanking = 400;
                        s.InterlaceControl = -5;
                    }},
        AwkwardSign{"CardFactsAsTheCardReportedThem",
                    [](TSystemConfigHandler &, TMonitorInfo &s) {
                        s.ControlCardInfo().SetModel(QStringLiteral("M16"));
                        s.SetColorMode(2);
                        s.SetGreyLevel(2);
                        s.ControlCardInfo().SetColorCount(3);
                        // The card facts hold 256 as a number of levels, while the sign and the
                        // dialog use code 2 for the same thing. OK must not overwrite the reported
                        // number with the code.
                        s.ControlCardInfo().SetGreyLevel(256);
                        s.ControlCardInfo().SetVersion(QStringLiteral("2.5"));
                    }},
        AwkwardSign{"TwoColoursWithGreyLevels",
                    [](TSystemConfigHandler &, TMonitorInfo &s) {
                        s.ControlCardInfo().SetModel(QStringLiteral("M32"));
                        s.SetColorMode(1);
                        s.SetGreyLevel(1);
                    }},
        AwkwardSign{"TheSecondScanSet",
                    [](TSystemConfigHandler &store, TMonitorInfo &s) {
                        // Adding takes -1 as the index since there is no entry to replace. The
                        // built-in set is at 0, so the new one lands at 1, which the sign then
                        // selects.
                        store.SaveScanSetInfo(TScanSetInfo::Create(QStringLiteral("other"), 2, 8, 16, 3, 1, 1, false),
                                              -1, TSystemConfigHandler::ssmAdd);
                        s.SetScanSetIndex(1);
                    }},
        AwkwardSign{"AFullSizeSign", [](TSystemConfigHandler &, TMonitorInfo &s) {
                        // 2048 × 128 is exactly 262,144 pixels, the most M8 takes, so the limit
                        // itself has to be accepted.
                        s.Width = 2048;
                        s.Height = 128;
                    }}));

TEST_F(MonitorSettingDialogTest, ShowsTheSign)
{
    sign.ControlCardInfo().SetModel(QStringLiteral("M16"));
    sign.SetColorMode(2);
    sign.SetGreyLevel(2);
    sign.Width = 1024;
    addScanSet(TScanSetInfo::Create(QStringLiteral("other"), 2, 8, 16, 3, 1, 1, false));
    sign.SetScanSetIndex(1);

    const auto dialog = open();

    EXPECT_EQ(dialog->cmbCardModel->currentText(), QStringLiteral("M16"));
    EXPECT_EQ(dialog->cmbMonitorColorMode->count(), 3);
    EXPECT_EQ(dialog->cmbMonitorColorMode->currentIndex(), 2);
    EXPECT_EQ(dialog->cmbMonitorColorGrayed->currentIndex(), 2);
    EXPECT_EQ(dialog->edtMonitorWidth->value(), 1024);
    // The edit's maximum follows the chosen model: 4096 for M16, where M8 stops at 2048.
    EXPECT_EQ(dialog->edtMonitorWidth->maximum(), 4096);
    EXPECT_EQ(dialog->cmbBoardType->currentText(), QStringLiteral("other"));
    EXPECT_TRUE(dialog->btnDeleteScanSetInfo->isEnabled());
    EXPECT_TRUE(dialog->PanelAdvancedParams->isHidden());
    EXPECT_EQ(dialog->btnAdvanced->text(), QStringLiteral("︾"));
    EXPECT_EQ(dialog->LabelAdvanced->text(), QStringLiteral("展开高级参数"));
}

TEST_F(MonitorSettingDialogTest, ANewSignWithoutSizeOrModelStartsAt512By128OnTheFirstModel)
{
    TMonitorInfo fresh;
    // An empty model name and a size of zero are what make the dialog fall back to its defaults. A
    // sign of its own is used because the fixture's already has both.
    fresh.ControlCardInfo().SetModel(QString());
    fresh.Width = 0;
    fresh.Height = 0;
    TdlgMonitorSetting dialog(nullptr, false);
    dialog.Set(fresh);
    dialog.show();

    EXPECT_EQ(dialog.edtMonitorWidth->value(), 512);
    EXPECT_EQ(dialog.edtMonitorHeight->value(), 128);
    EXPECT_EQ(dialog.cmbCardModel->currentText(), QStringLiteral("M8"));
    EXPECT_EQ(dialog.cmbBoardType->currentIndex(), 0);
    dialog.btnOK->click();
    EXPECT_FALSE(dialog.isVisible());
    // The defaults have to be in the Result too, not just on display: nobody edited a control, yet
    // OK must deliver 512 and M8.
    EXPECT_EQ(dialog.Result().Width, 512);
    EXPECT_EQ(dialog.Result().CardModel, QStringLiteral("M8"));
    EXPECT_EQ(dialog.Result().ScanSetIndex, 0);
    EXPECT_EQ(GetCardModelName(dialog.CardModelInfo()), QStringLiteral("M8"));
}

// The notes of the card model chosen and of the advanced parameters, in the
// language of the texts; a model without notes shows none.
TEST_F(MonitorSettingDialogTest, ShowsTheNotesOfTheModelAndOfTheAdvancedParameters)
{
    // The file name joins the model and the language tag. Both files are written before open(), so
    // that they are there when the dialog looks for them.
    TestSupport::writeFile(configFolder() + QStringLiteral("M8_zh-CN.rtf"), "{\\rtf1\\ansi M8 notes\\par}");
    TestSupport::writeFile(configFolder() + QStringLiteral("parms_zh-CN.rtf"), "{\\rtf1\\ansi Timing notes\\par}");
    const auto dialog = open();
    EXPECT_TRUE(dialog->edtCardParams->toPlainText().contains(QStringLiteral("M8 notes")));
    EXPECT_TRUE(dialog->edtCardAdvancedParams->toPlainText().contains(QStringLiteral("Timing notes")));

    // isVisibleTo asks whether the box would show together with the dialog, so the answer depends
    // on the box and the widgets between the two, not on the dialog being on screen.
    EXPECT_TRUE(dialog->edtCardParams->isVisibleTo(dialog.get()));

    // M16 has no notes file here. The old text must go, and the box and its label with it, or M8's
    // notes would appear to describe M16.
    choose(dialog->cmbCardModel, dialog->cmbCardModel->findText(QStringLiteral("M16")));
    EXPECT_TRUE(dialog->edtCardParams->toPlainText().isEmpty());
    EXPECT_FALSE(dialog->edtCardParams->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->LabelCardParams->isVisibleTo(dialog.get()));
}

// No card ships notes: the dialog shows no empty boxes for them, with the
// advanced parameters open or closed.
TEST_F(MonitorSettingDialogTest, WithoutNotesNoNoteBoxShows)
{
    const auto dialog = open();
    // The first pass sees the advanced panel closed, the click opens it, and the second pass sees
    // it open. The second is the telling one for the advanced notes, which a closed panel could
    // hide anyway.
    for (int click = 0; click < 2; ++click) {
        EXPECT_FALSE(dialog->edtCardParams->isVisibleTo(dialog.get()));
        EXPECT_FALSE(dialog->LabelCardParams->isVisibleTo(dialog.get()));
        EXPECT_FALSE(dialog->edtCardAdvancedParams->isVisibleTo(dialog.get()));
        dialog->btnAdvanced->click();
    }
}

// --- sizes, colours and gamma -----------------------------------------------------

TEST_F(MonitorSettingDialogTest, SizesBecomeMultiplesOfEightWhenTheEditIsLeftAndOnOk)
{
    const auto dialog = open();
    typeInto(dialog->edtMonitorWidth, QStringLiteral("100"));
    // While typing, the Result takes the number as it is. Rounding at each keystroke would get in
    // the way of entering longer numbers, so 100 becomes 96 (12 × 8) only when the edit is left.
    EXPECT_EQ(dialog->Result().Width, 100);
    ControlTest::leaveField(dialog->edtMonitorWidth);
    EXPECT_EQ(dialog->edtMonitorWidth->value(), 96);

    // This edit is not left before OK is pressed, so OK has to do the rounding itself: 77 becomes
    // 72.
    typeInto(dialog->edtMonitorHeight, QStringLiteral("77"));
    ASSERT_TRUE(pressOk(*dialog));
    EXPECT_EQ(sign.Width, 96);
    EXPECT_EQ(sign.Height, 72);
}

TEST_F(MonitorSettingDialogTest, RefusesSizesTheCardCannotTake)
{
    struct Case
    {
        int width, height;
        bool accepted;
    };
    // M8: 2048 × 256 at most, 262,144 pixels at most.
    const Case cases[] = {
        {4, 128, false}, {512, 4, false}, {8, 8, true}, {2048, 128, true}, {2048, 136, false}, {1024, 256, true},
    };
    for (const Case &c : cases) {
        // The scripted dialogs are shared by all rounds, so earlier messages are dropped. The sign
        // needs no reset: the loop presses OK without applying the Result, and each new dialog
        // starts at 512 × 128.
        m_ui->messages.clear();
        const auto dialog = open();
        typeInto(dialog->edtMonitorWidth, QString::number(c.width));
        typeInto(dialog->edtMonitorHeight, QString::number(c.height));
        dialog->btnOK->click();
        EXPECT_EQ(!dialog->isVisible(), c.accepted) << c.width << " x " << c.height;
        EXPECT_EQ(messages(), c.accepted ? QStringList() : QStringList{M8SizeRefused}) << c.width << " x " << c.height;
    }
}

// Rounding 4 down to a multiple of 8 would leave 0: the width typed stays,
// and OK refuses it naming the sizes the card takes.
TEST_F(MonitorSettingDialogTest, AWidthBelowTheSmallestStaysAsTypedAndOkSaysWhy)
{
    const auto dialog = open();
    typeInto(dialog->edtMonitorWidth, QStringLiteral("4"));
    ControlTest::leaveField(dialog->edtMonitorWidth);
    EXPECT_EQ(dialog->edtMonitorWidth->value(), 4);
    EXPECT_EQ(dialog->Result().Width, 4);

    dialog->btnOK->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(messages(), QStringList{M8SizeRefused});
}

// The dialog states the sizes of the model and colours chosen, so that a size
// rounded down to a multiple of 8 does not come as a surprise.
TEST_F(MonitorSettingDialogTest, ShowsTheSizesTheChosenModelTakes)
{
    const auto dialog = open();
    EXPECT_EQ(dialog->LabelSizeRange->text(), M8SizeRange);
    EXPECT_TRUE(dialog->LabelSizeRange->isVisible());

    // For M16 too the total is a limit of its own: 4096 × 512 would be 2,097,152 pixels, twice
    // what is allowed.
    choose(dialog->cmbCardModel, dialog->cmbCardModel->findText(QStringLiteral("M16")));
    EXPECT_EQ(dialog->LabelSizeRange->text(),
              QStringLiteral("宽度8到4096，高度8到512，均为8的倍数，总点数不超过1048576。"));
}

TEST_F(MonitorSettingDialogTest, FullColourTakes256GreyLevelsAndTheOthersNone)
{
    sign.ControlCardInfo().SetModel(QStringLiteral("M16"));
    const auto dialog = open();

    // Only the colours are chosen; the grey levels have to follow by themselves, in the Result as
    // well as in their combo box.
    choose(dialog->cmbMonitorColorMode, 2);
    EXPECT_EQ(dialog->Result().GreyLevel, 2);
    EXPECT_EQ(dialog->cmbMonitorColorGrayed->currentIndex(), 2);
    EXPECT_EQ(dialog->CardModelInfo().GreyCode(), 2) << "the 256-level record, not the model's first";

    // Going back to one colour must also take the grey code back to 0, or the pair would match no
    // record for one colour without grey levels.
    choose(dialog->cmbMonitorColorMode, 0);
    EXPECT_EQ(dialog->Result().GreyLevel, 0);
    ASSERT_TRUE(pressOk(*dialog));
    EXPECT_EQ(sign.ColorMode(), 0);
}

TEST_F(MonitorSettingDialogTest, ColoursAModelHasNoRecordForFallBackToItsFirstRecord)
{
    const auto dialog = open();
    choose(dialog->cmbCardModel, dialog->cmbCardModel->findText(QStringLiteral("M32")));

    // M32 has only two colours with 32 grey levels.
    EXPECT_EQ(dialog->Result().ColorMode, 1);
    EXPECT_EQ(dialog->Result().GreyLevel, 1);
    EXPECT_EQ(dialog->cmbMonitorColorMode->currentIndex(), 1);
    ASSERT_TRUE(pressOk(*dialog));
    EXPECT_EQ(sign.ControlCardInfo().Model(), QStringLiteral("M32"));
    // The colour mode counts from 0 and the card's colour count from 1, so mode 1 is stored as two
    // colours.
    EXPECT_EQ(sign.ControlCardInfo().ColorCount(), 2);
    EXPECT_EQ(sign.ControlCardInfo().GreyLevel(), 1);
    EXPECT_EQ(sign.GreyLevel(), 1);
}

TEST_F(MonitorSettingDialogTest, AModelOfSmallerLimitsCutsTheSize)
{
    sign.ControlCardInfo().SetModel(QStringLiteral("M16"));
    // 4096 × 64 suits M16 but is twice as wide as M8 allows. The width is cut as soon as the model
    // is chosen, without waiting for OK.
    sign.Width = 4096;
    sign.Height = 64;
    const auto dialog = open();
    choose(dialog->cmbCardModel, dialog->cmbCardModel->findText(QStringLiteral("M8")));
    EXPECT_EQ(dialog->Result().Width, 2048);
    EXPECT_EQ(dialog->edtMonitorWidth->maximum(), 2048);
}

TEST_F(MonitorSettingDialogTest, AnImpossibleModelAndColoursKeepTheDialogOpenSilently)
{
    sign.SetColorMode(2); // M8 has no full colour
    const auto dialog = open();
    // Filling the dialog keeps the impossible pair, unlike choosing a model in the combo box,
    // which falls back to that model's first record. OK then finds no record for the pair and
    // refuses without a message.
    dialog->btnOK->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(MonitorSettingDialogTest, GammaIsCheckedOnlyWhileTheAdvancedParametersShow)
{
    sign.Gamma = 7.0f;
    const auto dialog = open();
    // OK is pressed without applying the Result, so the sign still holds 7.0 for the second
    // dialog.
    dialog->btnOK->click();
    EXPECT_FALSE(dialog->isVisible()) << "hidden: not checked";

    const auto shown = open();
    // Opening the panel is the one difference from the first dialog; the same gamma is now checked
    // and refused.
    shown->btnAdvanced->click();
    EXPECT_EQ(shown->btnAdvanced->text(), QStringLiteral("︽"));
    EXPECT_EQ(shown->LabelAdvanced->text(), QStringLiteral("收起高级参数"));
    shown->btnOK->click();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(messages(), QStringList{InvalidGamma});

    typeInto(shown->edtGammaReviseValue, QStringLiteral("2.5"));
    ASSERT_TRUE(pressOk(*shown));
    EXPECT_FLOAT_EQ(sign.Gamma, 2.5f);
}

TEST_F(MonitorSettingDialogTest, TheFirstDisplayOfAnEmptyProjectClosesOnlyWithOk)
{
    const auto dialog = open(false);
    // With cancelling ruled out, reject() has to leave the dialog open. OK remains the way out and
    // gives Accepted.
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
    dialog->btnOK->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    const auto cancellable = open(true);
    cancellable->reject();
    EXPECT_FALSE(cancellable->isVisible());
}

// --- scan sets ----------------------------------------------------------------------

TEST_F(MonitorSettingDialogTest, TheBuiltInScanSetCannotBeDeleted)
{
    const auto dialog = open();
    EXPECT_EQ(dialog->cmbBoardType->currentIndex(), 0);
    EXPECT_FALSE(dialog->btnDeleteScanSetInfo->isEnabled());
}

TEST_F(MonitorSettingDialogTest, AScanSetAddedInItsDialogIsSelected)
{
    const auto dialog = open();
    // The answer is registered before the click, because the click does not return until the scan
    // set dialog has closed. Registered later, it would never get its turn.
    whenModalShown<TDlgScanSet>(dialog.get(), [](TDlgScanSet &scanSet) {
        typeInto(scanSet.edtScanSetName, QStringLiteral("Mine"));
        // The combo box index is not the stored value: entry 3 is saved as scan type 8, as checked
        // below.
        choose(scanSet.cmbScanType, 3);
        scanSet.btnOK->click();
    });
    dialog->btnAddScanSetInfo->click();

    // A set added by hand is in the store before OK is pressed in the settings dialog, unlike a
    // set read from a card, which waits for OK.
    ASSERT_EQ(store().ScanSets().size(), 2);
    EXPECT_EQ(store().ScanSets().at(1).ScanType, 8);
    EXPECT_EQ(dialog->cmbBoardType->currentText(), QStringLiteral("Mine"));
    ASSERT_TRUE(pressOk(*dialog));
    EXPECT_EQ(sign.ScanSetIndex(), 1);
}

TEST_F(MonitorSettingDialogTest, AnEditedScanSetKeepsItsPlaceUnderItsNewName)
{
    addScanSet(TScanSetInfo::Create(QStringLiteral("A"), 2, 8, 16, 0, 0, 1, false));
    sign.SetScanSetIndex(1);
    const auto dialog = open();
    whenModalShown<TDlgScanSet>(dialog.get(), [](TDlgScanSet &scanSet) {
        typeInto(scanSet.edtScanSetName, QStringLiteral("B"));
        scanSet.btnOK->click();
    });
    dialog->btnEditScanSetInfo->click();

    // Signs refer to a scan set by its index. Editing therefore replaces the entry in place;
    // removing it and adding it again could leave a sign pointing at another set.
    EXPECT_EQ(dialog->cmbBoardType->itemText(1), QStringLiteral("B"));
    EXPECT_EQ(dialog->cmbBoardType->currentIndex(), 1);
    EXPECT_EQ(store().ScanSets().at(1).Name, QStringLiteral("B"));
}

struct DeletionCase
{
    const char *name;
    // The store holds the built-in set, A and B; or, without the built-in
    // set, a set that can be deleted first.
    bool builtInFirst;
    // An index into the list of three sets before the deletion, whereas selectedAfter is one into
    // the two that remain.
    int deleted;
    int selectedAfter;
};

void PrintTo(const DeletionCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScanSetDeletion : public MonitorSettingDialogTest, public testing::WithParamInterface<DeletionCase>
{
};

// Deleting keeps a valid selection: the set before the deleted one, or the
// one that followed when the first was deleted.
TEST_P(ScanSetDeletion, SelectsANeighbour)
{
    const DeletionCase &c = GetParam();
    // The built-in set cannot be deleted, so to test deleting entry 0 it is turned into an
    // ordinary set: a copy is renamed, loses its template mark and is saved back over index 0.
    if (!c.builtInFirst) {
        TScanSetInfo first = store().ScanSets().at(0);
        first.Name = QStringLiteral("first");
        first.DefaultTemplate = false;
        ASSERT_TRUE(store().SaveScanSetInfo(first, 0, TSystemConfigHandler::ssmModify));
    }
    addScanSet(TScanSetInfo::Create(QStringLiteral("A"), 2, 8, 16, 0, 0, 1, false));
    addScanSet(TScanSetInfo::Create(QStringLiteral("B"), 8, 4, 8, 0, 0, 1, false));
    const auto dialog = open();
    choose(dialog->cmbBoardType, c.deleted);
    // Read before the deletion, since afterwards the combo box shows the neighbour, while the
    // question must name the deleted set.
    const QString name = dialog->cmbBoardType->currentText();
    // Scripted questions answer No once their answers run out, so the Yes has to be queued before
    // the click.
    m_ui->answers = {UiServices::Yes};

    dialog->btnDeleteScanSetInfo->click();

    EXPECT_EQ(m_ui->questions, QStringList{QStringLiteral("确认要删除单元板类型“%1”吗？").arg(name)});
    EXPECT_EQ(store().ScanSets().size(), 2);
    EXPECT_EQ(dialog->cmbBoardType->count(), 2);
    EXPECT_EQ(dialog->cmbBoardType->currentIndex(), c.selectedAfter);
    // The Result must follow the combo box, or OK would store an index that is out of range or
    // belongs to another set.
    EXPECT_EQ(dialog->Result().ScanSetIndex, c.selectedAfter);
    EXPECT_TRUE(pressOk(*dialog));
}

// With three sets, deleting 2 selects 1 and deleting 1 selects 0. Deleting 0 leaves no set before
// it, so index 0 stays selected and now means the set that followed.
INSTANTIATE_TEST_SUITE_P(Table, ScanSetDeletion,
                         testing::Values(DeletionCase{"TheLast", true, 2, 1}, DeletionCase{"OneInTheMiddle", true, 1, 0},
                                         DeletionCase{"TheFirst", false, 0, 0}));

TEST_F(MonitorSettingDialogTest, ASetIsDeletedOnlyOnYes)
{
    addScanSet(TScanSetInfo::Create(QStringLiteral("A"), 2, 8, 16, 0, 0, 1, false));
    const auto dialog = open();
    choose(dialog->cmbBoardType, 1);
    // No answer is queued, so the scripted question returns No and both the store and the combo
    // box keep their two sets.
    dialog->btnDeleteScanSetInfo->click();
    EXPECT_EQ(store().ScanSets().size(), 2);
    EXPECT_EQ(dialog->cmbBoardType->count(), 2);
}

// --- read-back --------------------------------------------------------------------------

class ReadBack : public MonitorSettingDialogTest
{
protected:
    ReadBack()
    {
        // Connects the fixture's sign, already set up by the base class, to the simulated card
        // over UDP. Tests of another kind of connection change it afterwards.
        CommTest::connectToCard(sign.CommunicationParameter(), card, Line::Udp);
        // The card's parameters, on a scan set the store does not know.
        addScanSet(TScanSetInfo::Create(QStringLiteral("card's"), 8, 4, 16, 0x4000, 2, 2, false));
        // A second sign describes what the card holds. Its values differ from those of the
        // fixture's sign, so a value found in the dialog later shows where it came from.
        TMonitorInfo cardSign;
        cardSign.Width = 256;
        cardSign.Height = 64;
        cardSign.SetColorMode(1);
        cardSign.InterlaceControl = 1;
        cardSign.DotFrequency = 3;
        cardSign.LineBlanking = 40;
        cardSign.SetScanSetIndex(1);
        // The file has to be built while the scan set is still in the store, because the sign
        // knows the set only by its index. Once the file is made the set can go.
        card.setScreenParamFile(screenParamFileOf(cardSign));
        // Copied by value, since deleting removes the entry from the list it was read from. With
        // the set gone, the store no longer knows what the card's file describes.
        const TScanSetInfo cardsScanSet = store().ScanSets().at(1);
        EXPECT_TRUE(store().SaveScanSetInfo(cardsScanSet, 1, TSystemConfigHandler::ssmDelete));
        card.setCardInfoReply("PM8,V3.1,D2097152,S{CARD0000000001,c2,g0,");
    }

    // Presses "参数回读" and waits for the dialog to be ready again.
    bool readBack(TdlgMonitorSetting &dialog)
    {
        dialog.btnReadParams->click();
        // The click only starts the read-back, so directly after it the dialog must be busy with
        // OK disabled. The result is false when the wait runs out, which callers have to assert
        // before they look at any values.
        EXPECT_FALSE(dialog.Ready());
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        return waitUntil("the read-back to end", [&] { return dialog.Ready(); });
    }

    SimulatedCard card;
};

// The card's values fill the dialog; the sign, its card facts and the
// settings store take them only on OK.
TEST_F(ReadBack, TheCardsParametersReachTheDialogAndOnOkTheSign)
{
    const QByteArray before = sign.SaveToBytes();
    const auto dialog = open();
    ASSERT_TRUE(readBack(*dialog));

    // The list also tells how far a read-back came: unusable card facts give {1, 5} and an
    // unusable parameter file gives {1, 1, 5}.
    EXPECT_EQ(statuses(), (QList<int>{1, 1, 16}));
    EXPECT_EQ(sign.SaveToBytes(), before) << "nothing reaches the sign before OK";
    EXPECT_EQ(store().ScanSets().size(), 1) << "nor the settings store";
    EXPECT_TRUE(dialog->btnOK->isEnabled());
    EXPECT_EQ(dialog->edtMonitorWidth->value(), 256);
    EXPECT_EQ(dialog->cmbMonitorColorMode->currentIndex(), 1);
    // The combo box offers the card's set beside the built-in one although the store still has a
    // single entry. Delete stays disabled for it, since there is nothing stored to delete.
    EXPECT_EQ(dialog->cmbBoardType->count(), 2);
    EXPECT_EQ(dialog->cmbBoardType->currentIndex(), 1);
    EXPECT_EQ(dialog->cmbBoardType->currentText(), QStringLiteral("未知扫描 1"));
    EXPECT_FALSE(dialog->btnDeleteScanSetInfo->isEnabled());

    ASSERT_TRUE(pressOk(*dialog));
    EXPECT_EQ(sign.Width, 256);
    EXPECT_EQ(sign.Height, 64);
    EXPECT_EQ(sign.ColorMode(), 1);
    EXPECT_EQ(sign.DotFrequency, 3);
    EXPECT_EQ(sign.LineBlanking, 40);
    EXPECT_EQ(sign.InterlaceControl, 1);
    EXPECT_EQ(sign.ControlCardInfo().Version(), QStringLiteral("3.1"));
    // The card's scan set is stored under a new name and selected.
    ASSERT_EQ(store().ScanSets().size(), 2);
    EXPECT_EQ(store().ScanSets().at(1).Name, QStringLiteral("未知扫描 1"));
    EXPECT_EQ(store().ScanSets().at(1).ScanType, 8);
    EXPECT_EQ(sign.ScanSetIndex(), 1);
}

// Escape after a read-back: the sign, its connection and the store are as
// they were.
TEST_F(ReadBack, ADialogLeftWithoutOkChangesNothing)
{
    const QByteArray before = sign.SaveToBytes();
    // Answering Yes to the address question makes the test stricter: even an address the user
    // agreed to must be dropped when the dialog is left without OK.
    m_ui->answers = {UiServices::Yes};
    const auto dialog = open();
    ASSERT_TRUE(readBack(*dialog));
    dialog->reject();
    ASSERT_FALSE(dialog->isVisible());

    EXPECT_EQ(sign.SaveToBytes(), before);
    EXPECT_EQ(store().ScanSets().size(), 1);
}

struct AddressCase
{
    const char *name;
    UiServices::Answer answer;
    bool takesCardsAddress;
};

void PrintTo(const AddressCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReadBackAddress : public ReadBack, public testing::WithParamInterface<AddressCase>
{
};

// The card reports another network address than the one that reached it:
// the sign's connection takes it only when the user says so.
TEST_P(ReadBackAddress, IsTakenOnlyWhenTheUserAgrees)
{
    TNetWorkParameterInfo reached;
    // A copy of its own, because the sign's parameters may change on OK and the old address is
    // still needed for the comparison after that.
    reached.Assign(sign.CommunicationParameter().NetWorkParameter());
    // The card's file was built from a sign whose network settings were never touched, so a
    // default object holds the same address and port.
    const TNetWorkParameterInfo reported; // the card's own, as its parameter file holds it
    ASSERT_NE(reported.Ip(), reached.Ip());
    m_ui->answers = {GetParam().answer};
    const auto dialog = open();
    ASSERT_TRUE(readBack(*dialog));
    ASSERT_EQ(m_ui->questions.size(), 1);
    const QString question = m_ui->questions.at(0);
    EXPECT_TRUE(question.contains(QStringLiteral("%1:%2").arg(reported.Ip()).arg(reported.Port())))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("%1:%2").arg(reached.Ip()).arg(reached.Port())))
        << question.toStdString();
    // Saying Yes merely records the choice. The connection must still be the one that reached the
    // card until OK applies the Result.
    EXPECT_EQ(sign.CommunicationParameter().NetWorkParameter().Ip(), reached.Ip()) << "not before OK";

    ASSERT_TRUE(pressOk(*dialog));
    const TNetWorkParameterInfo &now = sign.CommunicationParameter().NetWorkParameter();
    const TNetWorkParameterInfo &expected = GetParam().takesCardsAddress ? reported : reached;
    EXPECT_EQ(now.Ip(), expected.Ip());
    EXPECT_EQ(now.Port(), expected.Port());
}

INSTANTIATE_TEST_SUITE_P(Table, ReadBackAddress,
                         testing::Values(AddressCase{"Yes", UiServices::Yes, true},
                                         AddressCase{"No", UiServices::No, false}),
                         [](const auto &info) { return std::string(info.param.name); });

struct UnusableReply
{
    const char *name;
    std::function<void(SimulatedCard &)> misbehave;
    // The exact text expected. Left empty, only the common opening of the message is checked.
    QString message;
    QList<int> statuses;
};

void PrintTo(const UnusableReply &c, std::ostream *os)
{
    *os << c.name;
}

class UnusableReadBack : public ReadBack, public testing::WithParamInterface<UnusableReply>
{
};

// A reply that cannot be read ends the read-back as failed with a message and
// leaves the dialog usable; the size stays as it was.
TEST_P(UnusableReadBack, FailsAndLeavesTheDialogUsable)
{
    const UnusableReply &c = GetParam();
    // Overrides what the fixture's constructor gave the card, so it must come before the
    // read-back; whatever a case leaves alone still answers properly.
    c.misbehave(card);
    const auto dialog = open();
    ASSERT_TRUE(readBack(*dialog));

    EXPECT_EQ(statuses(), c.statuses);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().at(0).startsWith(QStringLiteral("控制卡的回复无法识别："))) << messages().at(0).toStdString();
    if (!c.message.isEmpty()) {
        EXPECT_EQ(messages().at(0), c.message);
    }
    EXPECT_EQ(sign.Width, 512);
    EXPECT_TRUE(dialog->btnReadParams->isEnabled());
    EXPECT_TRUE(dialog->cmbCardModel->isEnabled());
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
}

// Each case spoils one reply. The cut-short file passes its length of 12 explicitly, because its
// data contains zero bytes and a plain C string would end at the first of them.
INSTANTIATE_TEST_SUITE_P(
    Table, UnusableReadBack,
    testing::Values(
        UnusableReply{"CardFactsWithABadNumber", [](SimulatedCard &card) { card.setCardInfoReply("Dabc"); },
                      QStringLiteral("控制卡的回复无法识别：“abc”不是有效的数值！"), {1, 5}},
        UnusableReply{"ParametersWithoutColours",
                      [](SimulatedCard &card) {
                          TMonitorInfo cardSign;
                          cardSign.SetScanSetIndex(0);
                          // Starts from a complete file and clears a single byte, so that the
                          // colour count is the one thing wrong with it.
                          QByteArray file = screenParamFileOf(cardSign);
                          file[10 + 24] = 0; // no colour count
                          card.setScreenParamFile(file);
                      },
                      QStringLiteral("控制卡的回复无法识别：控制卡参数中的颜色数 0 无效。"), {1, 1, 5}},
        UnusableReply{"ACutShortParameterFile",
                      [](SimulatedCard &card) { card.setScreenParamFile(QByteArray("SCF\x01\x10\0\0\0\0\0\x40\0", 12)); },
                      QString(), {1, 1, 5}}));

TEST_F(ReadBack, APortThatCannotBeOpenedIsNamedWithTheReason)
{
    const QString port = QStringLiteral("/nonexistent/ttyQV0");
    // Switches the sign from the fixture's UDP connection to a serial port whose path does not
    // exist, so the read-back fails on opening the port and the card is never asked.
    sign.CommunicationParameter().SetCommunicationType(TProtocolType::SerialPort);
    sign.CommunicationParameter().SerialPortParameter().SetPortName(port);
    const auto dialog = open();
    ASSERT_TRUE(readBack(*dialog));

    EXPECT_EQ(statuses(), (QList<int>{1, 5}));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().at(0).contains(port)) << messages().at(0).toStdString();
    EXPECT_TRUE(messages().at(0).contains(QStringLiteral("没有这个设备")))
        << messages().at(0).toStdString();
}

struct BuiltInSetCase
{
    const char *name;
    std::function<void(SimulatedCard &)> setUpCard;
    QList<int> statuses;
};

void PrintTo(const BuiltInSetCase &c, std::ostream *os)
{
    *os << c.name;
}

class BuiltInSetAfterReadBack : public ReadBack, public testing::WithParamInterface<BuiltInSetCase>
{
};

// Whatever a read-back ends with, the built-in scan set selected cannot be
// deleted: enabling the controls again does not enable its delete button.
TEST_P(BuiltInSetAfterReadBack, CannotBeDeleted)
{
    GetParam().setUpCard(card);
    const auto dialog = open();
    // These two checks establish the starting state. Without them, a button still disabled at the
    // end would say nothing about what enabling the controls does to it.
    ASSERT_EQ(dialog->cmbBoardType->currentIndex(), 0);
    ASSERT_FALSE(dialog->btnDeleteScanSetInfo->isEnabled());
    ASSERT_TRUE(readBack(*dialog));

    EXPECT_EQ(statuses(), GetParam().statuses);
    EXPECT_EQ(dialog->cmbBoardType->currentIndex(), 0);
    EXPECT_TRUE(dialog->btnReadParams->isEnabled());
    EXPECT_FALSE(dialog->btnDeleteScanSetInfo->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Table, BuiltInSetAfterReadBack,
                         testing::Values(BuiltInSetCase{"TheCardIsOnTheBuiltInSet",
                                                        [](SimulatedCard &card) {
                                                            TMonitorInfo cardSign;
                                                            // The card uses the set stored at index 0, so the
                                                            // read-back recognises it: no unknown set is added
                                                            // and the selection stays at 0.
                                                            cardSign.SetScanSetIndex(0);
                                                            card.setScreenParamFile(screenParamFileOf(cardSign));
                                                        },
                                                        {1, 1, 16}},
                                         BuiltInSetCase{"TheReadBackFails",
                                                        [](SimulatedCard &card) { card.setCardInfoReply("Dabc"); },
                                                        {1, 5}}),
                         [](const auto &info) { return std::string(info.param.name); });

struct StopReadingCase
{
    const char *name;
    bool mayCancel;
    // Closes the dialog (false) or presses its stop button (true).
    bool stopButton;
    // Whether the dialog is gone afterwards. Rejecting one that may not be cancelled still ends
    // the read-back but leaves the dialog open.
    bool closes;
};

void PrintTo(const StopReadingCase &c, std::ostream *os)
{
    *os << c.name;
}

class StoppedReadBack : public ReadBack, public testing::WithParamInterface<StopReadingCase>
{
};

// Reading back from a card that does not answer costs three waits of 6 s;
// a close or the stop button ends it at once. The dialog closes when it
// may, and the sign stays as it was.
TEST_P(StoppedReadBack, EndsAtOnce)
{
    const StopReadingCase &c = GetParam();
    // With seconds at their real length, three waits of 6 s take 18 s, so an end within 3 s can
    // only come from the stop and not from the time-outs.
    const CommTest::ScopedTimeUnit realSeconds(CommTest::RealSecondMs);
    card.setSilent(true);
    const QByteArray before = sign.SaveToBytes();
    const auto dialog = open(c.mayCancel);
    // The button is looked up by its object name, so renaming it breaks this test at run time, not
    // at compile time.
    auto *stop = dialog->findChild<QPushButton *>(QStringLiteral("btnStopCommand"));
    ASSERT_NE(stop, nullptr);
    EXPECT_FALSE(stop->isVisible());
    dialog->btnReadParams->click();
    // The silent card still records what reaches it. Waiting for that entry makes sure the stop
    // hits a read-back in the middle of waiting for a reply, not one that has yet to begin.
    ASSERT_TRUE(waitUntil("the read-back to reach the card", [&] { return !card.journal().isEmpty(); }));
    EXPECT_TRUE(stop->isVisible());
    EXPECT_TRUE(stop->isEnabled());

    QElapsedTimer stopping;
    stopping.start();
    if (c.stopButton)
        stop->click();
    else
        dialog->reject();
    // Ending and closing are checked apart: the dialog must become idle in all three cases,
    // whether or not it then closes.
    ASSERT_TRUE(waitUntil("the stopped read-back to end", [&] { return dialog->Idle(); }, 3000));
    EXPECT_LT(stopping.elapsed(), 3000);
    EXPECT_EQ(!dialog->isVisible(), c.closes);
    EXPECT_FALSE(stop->isVisible());
    if (!c.closes) {
        EXPECT_TRUE(dialog->btnReadParams->isEnabled()) << "usable again";
    }
    EXPECT_EQ(sign.SaveToBytes(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, StoppedReadBack,
                         testing::Values(StopReadingCase{"ClosedByTheUser", true, false, true},
                                         StopReadingCase{"ClosedWhereItMayNotBe", false, false, false},
                                         StopReadingCase{"ByTheStopButton", true, true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// Each parameter makes one kind of unreadable notes file and says whether it is refused for its
// size or for not being a regular file.
class HostileNotes : public MonitorSettingDialogTest, public testing::WithParamInterface<TestSupport::HostileFile>
{
};

} // namespace

// Notes are what the program folder holds: one that is no file to read
// is refused at once, and the box says why.
TEST_P(HostileNotes, AreRefusedSayingWhy)
{
    const QString notes = configFolder() + QStringLiteral("M8_zh-CN.rtf");
    ASSERT_TRUE(GetParam().make(notes));
    // Declared outside the inner block so that the dialog outlives the watchdog, which covers only
    // the opening, where the notes are read.
    std::unique_ptr<TdlgMonitorSetting> dialog;
    {
        const TestSupport::FifoWatchdog watchdog(notes, "the sign's dialog");
        dialog = open();
    }
    EXPECT_TRUE(dialog->edtCardParams->toPlainText().isEmpty());
    const QString shown = QDir::toNativeSeparators(notes);
    // The two refusals have different texts. The 64 MB is written out here, while the oversized
    // file is made from RtfReader::MaxFileSize, so a new limit needs a new text as well.
    const QString why = GetParam().oversized
                            ? QStringLiteral("文件“%1”太大：最多可读取64 MB。").arg(shown)
                            : QStringLiteral("“%1”不是普通文件（而是文件夹、设备或管道），不能读取。").arg(shown);
    // The reason goes into the placeholder and the text stays empty, so it cannot be taken for
    // notes. Unlike a model without notes, the box remains visible to show it.
    EXPECT_EQ(dialog->edtCardParams->placeholderText(), why);
    EXPECT_TRUE(dialog->edtCardParams->isVisibleTo(dialog.get()));
}

INSTANTIATE_TEST_SUITE_P(Table, HostileNotes, testing::ValuesIn(TestSupport::hostileFiles(RtfReader::MaxFileSize)),
                         [](const auto &info) { return std::string(info.param.name); });
