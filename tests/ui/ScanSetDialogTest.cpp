/*
 * Drives the scan set dialog through its controls and compares what the store holds afterwards,
 * and in places the configs.xml behind it, with the expected sets. Tests put sets into the store
 * with addScanSet(), open the dialog for an index, type or choose values and press a button. Index
 * 0 is the built-in set, added sets follow from 1, and -1 starts a new one. Expected sizes
 * therefore count the built-in set as well.
 */
#include "SignSetupTestSupport.h"

#include "DlgScanSet.h"
#include "ShippedLanguage.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

using namespace SignSetupTest;

namespace {

class ScanSetDialogTest : public Fixture
{
protected:
    std::unique_ptr<TDlgScanSet> open(int index)
    {
        auto dialog = std::make_unique<TDlgScanSet>(nullptr, index);
        dialog->show();
        return dialog;
    }

    // The positions the lists show: scan type, wrap, rows, the five flags, decoding.
    static QList<int> positions(const TDlgScanSet &dialog)
    {
        // The expected lists in the tests depend on this order. A combo box without a selected
        // entry reports -1, which is how a value that fits no entry shows up.
        QList<int> shown;
        for (const QComboBox *list : {dialog.cmbScanType, dialog.cmbWrap, dialog.cmbScanLines, dialog.cmbWinding,
                                      dialog.cmbMirror, dialog.cmbSecondaryWind, dialog.cmbDataPolarity, dialog.cmbStr,
                                      dialog.cmbDecoding})
            shown.append(list->currentIndex());
        return shown;
    }

    // The store as a new start reads it from configs.xml.
    QList<TScanSetInfo> reloaded()
    {
        // A second handler on the same folder gets its sets from the file, so a change that stayed
        // in the memory of store() would not show here.
        TSystemConfigHandler reader(QDir(store().GetAppFolder()).absolutePath());
        reader.LoadScanSetInfos();
        return reader.ScanSets();
    }
};

bool same(const TScanSetInfo &a, const TScanSetInfo &b)
{
    // The name and the default flag are compared separately, so that a difference in either one
    // counts whatever Equals() covers.
    return a.Equals(b) && a.Name == b.Name && a.DefaultTemplate == b.DefaultTemplate;
}

TEST_F(ScanSetDialogTest, TheBuiltInSetIsShownAndCannotBeChanged)
{
    const auto dialog = open(0);
    EXPECT_EQ(dialog->edtScanSetName->text(), QStringLiteral("ScanSetName1"));
    EXPECT_EQ(positions(*dialog), (QList<int>{2, 1, 4, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(dialog->cmbScanType->currentText(), QStringLiteral("1/4扫描"));
    EXPECT_EQ(dialog->cmbWinding->currentText(), QStringLiteral("下蛇形"));
    EXPECT_FALSE(dialog->chkJiaoTi->isChecked());
    // Both the fields and the OK button are locked, so the built-in set can be looked at but not
    // stored.
    EXPECT_FALSE(dialog->PanelParams->isEnabled());
    EXPECT_FALSE(dialog->btnOK->isEnabled());
}

TEST_F(ScanSetDialogTest, ANewSetAtTheFirstPositionsIsTheSimplestScan)
{
    const auto dialog = open(-1);
    EXPECT_EQ(dialog->edtScanSetName->text(), QString());
    EXPECT_EQ(positions(*dialog), (QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0}));
    typeInto(dialog->edtScanSetName, QStringLiteral("Plain"));
    dialog->btnOK->click();

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(store().ScanSets().size(), 2);
    // The set gets the values behind the entries, not their positions: with every list at 0 the
    // first three numbers are 1, 1 and 4. The decoding is 0 and no control bit is set.
    EXPECT_TRUE(same(store().ScanSets().at(1), TScanSetInfo::Create(QStringLiteral("Plain"), 1, 1, 4, 0, 0, 1, false)));
}

TEST_F(ScanSetDialogTest, EveryControlWritesItsField)
{
    const auto dialog = open(-1);
    typeInto(dialog->edtScanSetName, QStringLiteral("All"));
    choose(dialog->cmbScanType, 4);
    choose(dialog->cmbWrap, 2);
    choose(dialog->cmbScanLines, 3);
    for (QComboBox *flag : {dialog->cmbWinding, dialog->cmbMirror, dialog->cmbSecondaryWind, dialog->cmbDataPolarity,
                            dialog->cmbStr})
        choose(flag, 1);
    dialog->chkJiaoTi->click();
    choose(dialog->cmbDecoding, 3);
    dialog->btnOK->click();

    ASSERT_EQ(store().ScanSets().size(), 2);
    // Position 4 of the scan type stands for 16. The five flags set the five highest bits of a
    // 16-bit word, 0x8000 to 0x0800, which add up to 0xF800, and the check box adds 32. The
    // decoding is stored as its position, 3.
    EXPECT_TRUE(same(store().ScanSets().at(1),
                     TScanSetInfo::Create(QStringLiteral("All"), 16, 8, 16, 0xF800 | 32, 3, 1, false)));
}

// What the lists cannot show, the bits without a control and the colour count
// stay as they are when the user changes nothing; the default flag stays too.
TEST_F(ScanSetDialogTest, AnUntouchedSetIsStoredAsItWas)
{
    // The values 3, 6, 12 and 7 match no entry, so those four lists show -1. Of the control bits
    // just 0x8000 has a list, the winding one; 0x0400 and 0x0001 have no control and must survive
    // the OK click.
    const TScanSetInfo odd = TScanSetInfo::Create(QStringLiteral("odd"), 3, 6, 12, 0x8000 | 0x0400 | 0x0001, 7, 2, false);
    addScanSet(odd);
    // Taken after addScanSet() and before the dialog opens, so the comparison at the end covers
    // exactly what the OK click does to the file.
    const QByteArray before = TestSupport::readFile(configFolder() + QStringLiteral("configs.xml"));
    const auto dialog = open(1);
    EXPECT_EQ(positions(*dialog), (QList<int>{-1, -1, -1, 1, 0, 0, 0, 0, -1}));

    dialog->btnOK->click();

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(same(store().ScanSets().at(1), odd));
    EXPECT_EQ(TestSupport::readFile(configFolder() + QStringLiteral("configs.xml")), before);
}

TEST_F(ScanSetDialogTest, ChangingOneFlagKeepsTheOtherBits)
{
    addScanSet(TScanSetInfo::Create(QStringLiteral("odd"), 4, 16, 8, 0x8000 | 0x0400, 0, 1, false));
    const auto dialog = open(1);
    choose(dialog->cmbWinding, 0);
    choose(dialog->cmbMirror, 1);
    dialog->btnOK->click();
    // Winding off clears 0x8000 and mirror on sets 0x4000, so 0x8400 becomes 0x4400. The bit
    // 0x0400 belongs to no list and is carried over.
    EXPECT_EQ(store().ScanSets().at(1).BitControl, 0x4000 | 0x0400);
}

struct NameCase
{
    const char *name;
    int edited;  // −1: a new set
    QString typed;
    QString message; // empty: accepted
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScanSetNames : public ScanSetDialogTest, public testing::WithParamInterface<NameCase>
{
};

// Every set keeps a name of its own, so that no list can show two sets alike.
TEST_P(ScanSetNames, AreGivenAndUnique)
{
    const NameCase &c = GetParam();
    // These become indexes 1 and 2, so a row that edits 2 edits B.
    addScanSet(TScanSetInfo::Create(QStringLiteral("A"), 2, 8, 16, 0, 0, 1, false));
    addScanSet(TScanSetInfo::Create(QStringLiteral("B"), 8, 4, 8, 0, 0, 1, false));
    // A copy from before the click, against which a refused name must leave the store unchanged.
    const QList<TScanSetInfo> before = store().ScanSets();
    const auto dialog = open(c.edited);

    typeInto(dialog->edtScanSetName, c.typed);
    dialog->btnOK->click();

    EXPECT_EQ(messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    // An accepted name closes the dialog; a refused one leaves it open for another try.
    EXPECT_EQ(dialog->isVisible(), !c.message.isEmpty());
    if (!c.message.isEmpty()) {
        ASSERT_EQ(store().ScanSets().size(), before.size());
        for (int i = 0; i < before.size(); ++i)
            EXPECT_TRUE(same(store().ScanSets().at(i), before.at(i))) << i;
    }
}

// Three spaces count as no name. A set that keeps its own name is accepted, so the set being
// edited is left out of the comparison.
INSTANTIATE_TEST_SUITE_P(
    Table, ScanSetNames,
    testing::Values(NameCase{"NewWithAnotherSetsName", -1, QStringLiteral("A"), QStringLiteral("配置名称“A”已存在！")},
                    NameCase{"NewWithTheBuiltInSetsName", -1, QStringLiteral("ScanSetName1"),
                             QStringLiteral("配置名称“ScanSetName1”已存在！")},
                    NameCase{"NewWithoutAName", -1, QStringLiteral("   "), QStringLiteral("配置名称不能为空！")},
                    NameCase{"EditedToTheOthersName", 2, QStringLiteral("A"), QStringLiteral("配置名称“A”已存在！")},
                    NameCase{"EditedToNoName", 2, QString(), QStringLiteral("配置名称不能为空！")},
                    NameCase{"EditedKeepingItsOwnName", 2, QStringLiteral("B"), QString()},
                    NameCase{"NewWithAFreeName", -1, QStringLiteral(" C "), QString()}));

TEST_F(ScanSetDialogTest, ANameIsComparedWithTheCaptionsShownToo)
{
    // The built-in set is stored as ScanSetName1 but is shown under a translated caption in this
    // language. Typing that caption must clash although no stored name equals it.
    const TestSupport::ScopedShippedLanguage english(1033);
    ASSERT_TRUE(english.loaded());
    const auto dialog = open(-1);
    typeInto(dialog->edtScanSetName, QStringLiteral("Standard scan set"));
    dialog->btnOK->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("A scan set named 'Standard scan set' already exists!")});
}

TEST_F(ScanSetDialogTest, EditingTheSecondOfTwoSetsAndReloadingKeepsBothRight)
{
    // The twins differ in nothing but their names, so an edit that looked up its set by the other
    // values could change the wrong one.
    const TScanSetInfo first = TScanSetInfo::Create(QStringLiteral("Twin 1"), 2, 8, 16, 0, 0, 1, false);
    const TScanSetInfo second = TScanSetInfo::Create(QStringLiteral("Twin 2"), 2, 8, 16, 0, 0, 1, false);
    addScanSet(first);
    addScanSet(second);
    const auto dialog = open(2);
    typeInto(dialog->edtScanSetName, QStringLiteral("Twin 2b"));
    choose(dialog->cmbScanType, 4);
    dialog->btnOK->click();
    ASSERT_FALSE(dialog->isVisible());

    // Read back from the file: the edited set has its new name and scan type 16, while its twin
    // still has 2.
    const QList<TScanSetInfo> stored = reloaded();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_TRUE(same(stored.at(1), first));
    EXPECT_TRUE(same(stored.at(2), TScanSetInfo::Create(QStringLiteral("Twin 2b"), 16, 8, 16, 0, 0, 1, false)));
}

TEST_F(ScanSetDialogTest, AStoreThatCannotBeWrittenSaysSoAndKeepsTheDialogOpen)
{
    // A folder in place of the file makes the write fail, since a folder cannot be opened for
    // writing.
    QFile::remove(configFolder() + QStringLiteral("configs.xml"));
    ASSERT_TRUE(QDir().mkpath(configFolder() + QStringLiteral("configs.xml")));
    const auto dialog = open(-1);
    typeInto(dialog->edtScanSetName, QStringLiteral("C"));
    dialog->btnOK->click();

    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().at(0).startsWith(QStringLiteral("保存扫描方式设置失败："))) << messages().at(0).toStdString();
    // The refused set must not stay behind in memory either; just the built-in one is left.
    EXPECT_EQ(store().ScanSets().size(), 1);
}

TEST_F(ScanSetDialogTest, CancelStoresNothing)
{
    const auto dialog = open(-1);
    typeInto(dialog->edtScanSetName, QStringLiteral("C"));
    dialog->btnCancel->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(store().ScanSets().size(), 1);
}

} // namespace
