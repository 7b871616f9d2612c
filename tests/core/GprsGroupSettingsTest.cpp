/*
 * Takes the GPRS group settings through their files and compares what comes back: server settings
 * in gcsettings.xml, cards and groups in gprsgroups.xml, and id filters in the binary
 * GprsFilters.dll. A test saves an object or writes a file by hand, then loads it through the
 * store or the container's own Load(). The server settings are shared by the whole process and
 * also end up in loaded cards, so the tests that use files run on a fixture that restores them.
 * The others work in memory on group ids, card lookups, status texts and the modem id rule.
 */
#include "ProgramFolder.h"
#include "QvError.h"
#include "TestSupport.h"
#include "uGprsColonyCardGroupsInfo.h"
#include "uGprsColonySettingsInfo.h"
#include "uQuorvelHelper.h"
#include "uSystemConfigHandler.h"

#include <QDomDocument>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

#include <limits>

using TestSupport::childNames;
using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

std::unique_ptr<TColonyCardInfo> card(const char *id, const char *name, int groupId)
{
    auto made = std::make_unique<TColonyCardInfo>();
    made->Id = QString::fromUtf8(id);
    made->Name = QString::fromUtf8(name);
    made->GroupId = groupId;
    return made;
}

// A program folder of its own, and the process-wide GPRS group settings put
// back afterwards.
class GprsGroupSettings : public testing::Test
{
protected:
    // The copy is taken before the program folder is set up, because members are initialised in
    // the order they are declared. It must be a value: a reference would follow the changes and
    // restore nothing.
    GprsGroupSettings() : saved(QuorvelHelper::GetGprsColonySettings()) {}
    ~GprsGroupSettings() override { QuorvelHelper::GetGprsColonySettings() = saved; }

    TSystemConfigHandler &store() { return folder.store(); }
    QString configFile(const char *name) { return store().GetConfigFolder() + QString::fromLatin1(name); }
    void writeConfig(const char *name, const QByteArray &bytes) { writeFile(configFile(name), bytes); }
    // Parses the file as it now is on disk. The tree lives in the `document` member so that the
    // returned element outlives the call; a second call replaces the tree, so fetch elements again
    // after it.
    QDomElement rootOf(const char *name)
    {
        document.setContent(readFile(configFile(name)));
        return document.documentElement();
    }

    GprsColonySettingsInfo saved;
    TestSupport::ScopedProgramFolder folder;
    QDomDocument document;
};

TEST_F(GprsGroupSettings, ServerSettingsAreWrittenAndReadBackWithoutTheFontSizes)
{
    GprsColonySettingsInfo info;
    info.Ip = QStringLiteral("10.1.2.3");
    info.Port = 7070;
    info.Account = QStringLiteral("账号");
    info.Password = QStringLiteral("secret");
    info.EnableAuthen = true;
    info.EnableAutoFillScreen = true;
    // This entry exists in memory alone: saving writes the six elements listed below and no font
    // list, so the object read back has no font sizes.
    info.FontInfos.append(GprsColonyFontInfo::Create(16, 12));
    store().SaveGprsColonySettings(info);

    EXPECT_EQ(childNames(rootOf("gcsettings.xml")),
              (QStringList{"Ip", "Port", "Account", "Password", "EnableAuthen", "EnableAutoFillScreen"}));
    GprsColonySettingsInfo read;
    store().LoadGprsColonySettings(read);
    EXPECT_EQ(read.Ip, info.Ip);
    EXPECT_EQ(read.Port, 7070);
    EXPECT_EQ(read.Account, info.Account);
    EXPECT_EQ(read.Password, info.Password);
    EXPECT_TRUE(read.EnableAuthen);
    EXPECT_TRUE(read.EnableAutoFillScreen);
    EXPECT_TRUE(read.FontInfos.isEmpty());
}

TEST_F(GprsGroupSettings, FontSizesAreReadWhenHeightAndSizeAreBothPositive)
{
    // Of the five entries three survive: b has height 0 and c has a size that is no number.
    // Heights may repeat, and the first entry wins, so 16 gives 12 and not 14. Since c was
    // dropped, 32 falls back to DefaultFontSize. The tag names a to e play no part.
    writeConfig("gcsettings.xml", "<GprsColonySettingsInfo><Ip>1.2.3.4</Ip><GprsColonyFontInfos>"
                                  "<a><Height>16</Height><Size>12</Size></a>"
                                  "<b><Height>0</Height><Size>9</Size></b>"
                                  "<c><Height>32</Height><Size>x</Size></c>"
                                  "<d><Height>16</Height><Size>14</Size></d>"
                                  "<e><Height>24</Height><Size>18</Size></e>"
                                  "</GprsColonyFontInfos></GprsColonySettingsInfo>");
    GprsColonySettingsInfo read;
    store().LoadGprsColonySettings(read);
    ASSERT_EQ(read.FontInfos.size(), 3);
    EXPECT_EQ(read.GetFontSize(16), 12);
    EXPECT_EQ(read.GetFontSize(24), 18);
    EXPECT_EQ(read.GetFontSize(32), GprsColonySettingsInfo::DefaultFontSize);
    EXPECT_EQ(read.Port, 0);
}

TEST_F(GprsGroupSettings, AMissingOrDamagedSettingsFileLeavesTheValues)
{
    // The same object is loaded twice: first with no file there, then from one that ends inside an
    // open element. Neither load may clear it, so a caller can set values first and load over
    // them.
    GprsColonySettingsInfo read;
    read.Ip = QStringLiteral("kept");
    store().LoadGprsColonySettings(read);
    writeConfig("gcsettings.xml", "<GprsColonySettingsInfo><Ip>");
    store().LoadGprsColonySettings(read);
    EXPECT_EQ(read.Ip, QStringLiteral("kept"));
}

TEST_F(GprsGroupSettings, CardsAndGroupsRoundTripWithTheGroupServerAsEveryCardsServer)
{
    GprsColonySettingsInfo &server = QuorvelHelper::GetGprsColonySettings();
    server.Ip = QStringLiteral("192.168.5.5");
    server.Port = 6000;
    server.Account = QStringLiteral("group");
    server.Password = QStringLiteral("pw");
    server.EnableAuthen = true;

    TGprsColonyCardGroupsInfo groups;
    auto first = card("1001", "Screen1", 1);
    first->Model = QStringLiteral("M8");
    first->Width = 128;
    first->Height = 32;
    first->ScanSetIndex = 2;
    first->CommunicationType = 3;
    first->BrightValue = -1;
    first->IsTimingSwitchScreen = 1;
    first->Capcity = 2048;
    first->Selected = 1;
    first->GprsParameter().SetIp(QStringLiteral("9.9.9.9"));
    groups.AddCard(std::move(first));
    groups.AddCard(card("1002", "屏幕2", 0));
    // AddGroup() picks the ids itself, so North becomes 1, the group that card 1001 already names,
    // and the next one becomes 2.
    groups.AddGroup(QStringLiteral("North"));
    groups.AddGroup(QStringLiteral("南"));
    store().SaveGprsColonyCardGroups(groups);

    const QDomElement root = rootOf("gprsgroups.xml");
    EXPECT_EQ(root.tagName(), QStringLiteral("GprsGroups"));
    const QDomElement stored = root.firstChildElement("ColonyCardInfos").firstChildElement("ColonyCardInfo");
    EXPECT_EQ(childNames(stored),
              (QStringList{"Id", "GroupId", "Name", "Model", "Width", "Height", "ScanSetIndex", "CommunicationType",
                           "BrightValue", "IsTimingSwitchScreen", "Capcity", "Selected", "GprsParameter"}));
    EXPECT_EQ(childNames(stored.firstChildElement("GprsParameter")),
              (QStringList{"ModemId", "Ip", "Port", "Account", "Password", "EnableAuth"}));
    // Saving also refreshes the store's list of names; LoadColonyCardNames() has not been called
    // here.
    EXPECT_EQ(store().ColonyCardNames(), (QStringList{"Screen1", "屏幕2"}));

    TGprsColonyCardGroupsInfo read;
    read.Load();
    ASSERT_EQ(read.Cards.count(), 2);
    const TColonyCardInfo &c = *read.Cards.at(0);
    EXPECT_EQ(c.Id, QStringLiteral("1001"));
    EXPECT_EQ(c.GroupId, 1);
    EXPECT_EQ(c.Name, QStringLiteral("Screen1"));
    EXPECT_EQ(c.Model, QStringLiteral("M8"));
    EXPECT_EQ(std::tuple(c.Width, c.Height, c.ScanSetIndex, c.CommunicationType, c.BrightValue,
                         c.IsTimingSwitchScreen, c.Capcity, int(c.Selected)),
              std::tuple(128, 32, 2, 3, -1, 1, 2048, 1));
    EXPECT_EQ(c.GprsParameter().ModemId(), QStringLiteral("1001"));
    EXPECT_EQ(c.GprsParameter().Ip(), QStringLiteral("192.168.5.5"));
    EXPECT_EQ(c.GprsParameter().Port(), 6000);
    EXPECT_EQ(c.GprsParameter().Account(), QStringLiteral("group"));
    EXPECT_EQ(c.GprsParameter().Password(), QStringLiteral("pw"));
    EXPECT_TRUE(c.GprsParameter().EnableAuth());
    EXPECT_EQ(read.Cards.at(1)->Name, QStringLiteral("屏幕2"));
    ASSERT_EQ(read.Groups.size(), 2);
    EXPECT_EQ(read.Groups[1].Id, 2);
    EXPECT_EQ(read.Groups[1].Name, QStringLiteral("南"));
    EXPECT_EQ(read.FindCardById(QStringLiteral("1002")), read.Cards.at(1));
    EXPECT_EQ(read.FindCardByName(QStringLiteral("Screen1")), read.Cards.at(0));
}

TEST_F(GprsGroupSettings, CardsWithoutStoredParametersKeepTheDefaultsAndBadNumbersTheirDefaults)
{
    QuorvelHelper::GetGprsColonySettings().Ip = QStringLiteral("192.168.5.5");
    // Card 7 has no GroupId and card 8 an unreadable one, and both end at -1, while a bad or
    // absent Width or Capcity gives 0. Neither card has a GprsParameter element, so the server
    // address set above must not reach them. The group without an Id gets 0, not the next free
    // number.
    writeConfig("gprsgroups.xml", "<GprsGroups><ColonyCardInfos>"
                                  "<ColonyCardInfo><Id>7</Id><Name>A</Name><Width>w</Width><Capcity>x</Capcity></ColonyCardInfo>"
                                  "<ColonyCardInfo><Id>8</Id><GroupId>n</GroupId><Name>B</Name></ColonyCardInfo>"
                                  "</ColonyCardInfos><ColonyCardGroupInfos><G><Name>only a name</Name></G>"
                                  "</ColonyCardGroupInfos></GprsGroups>");
    TGprsColonyCardGroupsInfo read;
    read.Load();
    ASSERT_EQ(read.Cards.count(), 2);
    const TGprsParameterInfo defaults;
    for (const TColonyCardInfo *c : read.Cards) {
        EXPECT_EQ(c->GroupId, -1);
        EXPECT_EQ(c->Width, 0);
        EXPECT_EQ(c->Capcity, 0);
        EXPECT_EQ(c->GprsParameter().SaveToBytes(), defaults.SaveToBytes());
    }
    ASSERT_EQ(read.Groups.size(), 1);
    EXPECT_EQ(read.Groups[0].Id, 0);
}

// With no groups file the container ends up empty, unlike the server settings, which keep their
// values when their file is missing.
TEST_F(GprsGroupSettings, LoadingReplacesWhatTheContainerHeld)
{
    TGprsColonyCardGroupsInfo groups;
    groups.AddCard(card("1", "old", 0));
    groups.AddGroup(QStringLiteral("old"));
    groups.Load();
    EXPECT_TRUE(groups.Cards.isEmpty());
    EXPECT_TRUE(groups.Groups.isEmpty());
    EXPECT_EQ(groups.FindCardById(QStringLiteral("1")), nullptr);
}

struct NextIdCase
{
    QList<int> ids;
    int next;
};

class NextGroupId : public testing::TestWithParam<NextIdCase>
{
};

TEST_P(NextGroupId, IsTheSmallestFreeIdFromOne)
{
    TGprsColonyCardGroupsInfo groups;
    // Appended directly, because AddGroup() chooses ids itself and would leave no gaps to find.
    for (int id : GetParam().ids)
        groups.Groups.append({id, QString::number(id)});
    EXPECT_EQ(groups.NextGroupId(), GetParam().next);
}

// In {1, 2, 4} the first gap is 3, and {2, 3} gives 1 because counting starts there. Id 0 means no
// group, so in {0, 1} it is passed over and the answer is 2.
INSTANTIATE_TEST_SUITE_P(Table, NextGroupId,
                         testing::Values(NextIdCase{{1, 2, 4}, 3}, NextIdCase{{}, 1}, NextIdCase{{2, 3}, 1},
                                         NextIdCase{{0, 1}, 2}));

TEST(GprsCardGroups, GroupLookupsAndDeletionMoveTheCardsToNoGroup)
{
    TGprsColonyCardGroupsInfo groups;
    groups.AddGroup(QStringLiteral("one"));
    groups.AddGroup(QStringLiteral("two"));
    groups.AddGroup(QStringLiteral("three"));
    groups.AddCard(card("a", "A", 2));
    groups.AddCard(card("b", "B", 1));
    groups.AddCard(card("c", "C", 2));

    // Ids and positions are different things: group 3 stands at position 2, and position 1 holds
    // id 2. Position -1, as for no selection, gives -1, but 3 is past the end and raises an error.
    EXPECT_EQ(groups.IndexOfGroup(3), 2);
    EXPECT_EQ(groups.FindGroupIndex(9), -1);
    EXPECT_EQ(groups.GroupIdAt(1), 2);
    EXPECT_EQ(groups.GroupIdAt(-1), -1);
    EXPECT_NE(TestSupport::errorOf([&] { groups.GroupIdAt(3); }), QString());

    groups.DeleteGroup(2);
    EXPECT_EQ(groups.Groups.size(), 2);
    EXPECT_EQ(groups.IndexOfGroup(2), -1);
    EXPECT_EQ(groups.FindCardById("a")->GroupId, 0);
    EXPECT_EQ(groups.FindCardById("b")->GroupId, 1);
    EXPECT_EQ(groups.FindCardById("c")->GroupId, 0);
    // The freed id 2 is handed out again at once. Had cards a and c kept it when their group was
    // deleted, they would now turn up in the new group.
    groups.AddGroup(QStringLiteral("again"));
    EXPECT_EQ(groups.Groups.last().Id, 2);
}

// This lookup respects case, unlike the store's list of card names. The name leads to one card,
// and removing that card does not pass the name on: card 2 is then found by its id alone.
TEST(GprsCardGroups, TheFirstCardOfANameWinsAndRemovingItForgetsTheName)
{
    TGprsColonyCardGroupsInfo groups;
    groups.AddCard(card("1", "Same", 0));
    groups.AddCard(card("2", "Same", 0));
    EXPECT_EQ(groups.FindCardByName("Same")->Id, QStringLiteral("1"));
    EXPECT_EQ(groups.FindCardByName("same"), nullptr);

    groups.RemoveCard(QStringLiteral("1"));
    EXPECT_EQ(groups.Cards.count(), 1);
    EXPECT_EQ(groups.FindCardByName("Same"), nullptr);
    EXPECT_EQ(groups.FindCardById("2")->Name, QStringLiteral("Same"));
    groups.RemoveCard(QStringLiteral("nobody"));
    EXPECT_EQ(groups.Cards.count(), 1);
}

TEST(GprsCardGroups, RemovingTheSecondCardOfANameKeepsTheFirstFoundByName)
{
    TGprsColonyCardGroupsInfo groups;
    groups.AddCard(card("1", "Same", 0));
    groups.AddCard(card("2", "Same", 0));
    groups.RemoveCard(QStringLiteral("2"));
    ASSERT_NE(groups.FindCardByName("Same"), nullptr);
    EXPECT_EQ(groups.FindCardByName("Same")->Id, QStringLiteral("1"));
}

TEST(ColonyCardStatus, EveryKnownTagSetsItsFieldAndTheRestIsSkipped)
{
    TColonyCardInfo c;
    // P sets Model, W Width, H Height, t ScanSetIndex, B BrightValue, A IsTimingSwitchScreen and D
    // Capcity, while X is unknown. The second P has no value and must not wipe the M8 already
    // read, and the closing comma adds nothing.
    c.ParseStatusText(QStringLiteral("PM8,W128,H32,t0,B15,A1,D2048,X9,P,"));
    EXPECT_EQ(c.Model, QStringLiteral("M8"));
    EXPECT_EQ(std::tuple(c.Width, c.Height, c.ScanSetIndex, c.BrightValue, c.IsTimingSwitchScreen, c.Capcity),
              std::tuple(128, 32, 0, 15, 1, 2048));
}

TEST(ColonyCardStatus, TagsAreCaseSensitive)
{
    TColonyCardInfo c;
    c.ParseStatusText(QStringLiteral("w99,h99,T3,b1,pX"));
    EXPECT_EQ(std::tuple(c.Width, c.Height, c.ScanSetIndex, c.BrightValue), std::tuple(0, 0, 0, 0));
    EXPECT_EQ(c.Model, QString());
}

// Parsing is all or nothing. PM8 and W128 are good and come before the bad Hxx, yet neither may
// reach the card, and D5 after it is not applied either.
TEST(ColonyCardStatus, AValueThatIsNoNumberLeavesTheCardAsItWas)
{
    TColonyCardInfo c;
    c.Model = QStringLiteral("old");
    c.Width = 64;
    EXPECT_NE(TestSupport::errorOf([&] { c.ParseStatusText(QStringLiteral("PM8,W128,Hxx,D5")); }), QString());
    EXPECT_EQ(c.Model, QStringLiteral("old"));
    EXPECT_EQ(c.Width, 64);
    EXPECT_EQ(c.Capcity, 0);
}

// The whole name has to match, so "Screen" does not find Screen1. Renaming changes the list in
// memory and the file together, which the fresh Load() shows, and the card keeps its place in the
// order.
TEST_F(GprsGroupSettings, CardNamesAreMatchedAndRenamedRegardlessOfCase)
{
    writeConfig("gprsgroups.xml", "<GprsGroups><ColonyCardInfos>"
                                  "<ColonyCardInfo><Id>1</Id><Name>Screen1</Name></ColonyCardInfo>"
                                  "<ColonyCardInfo><Id>2</Id><Name>Other</Name></ColonyCardInfo>"
                                  "</ColonyCardInfos></GprsGroups>");
    store().LoadColonyCardNames();
    EXPECT_TRUE(store().IsColonyCardName(QStringLiteral("screen1")));
    EXPECT_FALSE(store().IsColonyCardName(QStringLiteral("Screen")));

    EXPECT_TRUE(store().RenameColonyCard(QStringLiteral("screen1"), QStringLiteral("Hall")));
    EXPECT_EQ(store().ColonyCardNames(), (QStringList{"Hall", "Other"}));
    EXPECT_FALSE(store().IsColonyCardName(QStringLiteral("Screen1")));
    TGprsColonyCardGroupsInfo read;
    read.Load();
    EXPECT_EQ(read.FindCardById("1")->Name, QStringLiteral("Hall"));

    EXPECT_FALSE(store().RenameColonyCard(QStringLiteral("Nobody"), QStringLiteral("X")));
}

TEST_F(GprsGroupSettings, WithoutAGroupsFileNoNameIsACardAndNothingIsRenamed)
{
    store().LoadColonyCardNames();
    EXPECT_TRUE(store().ColonyCardNames().isEmpty());
    EXPECT_FALSE(store().RenameColonyCard(QStringLiteral("A"), QStringLiteral("B")));
    EXPECT_FALSE(QFile::exists(configFile("gprsgroups.xml")));
}

// Builds a filter file: one check byte, the record count as four little-endian bytes, then the
// records, the first filled with 'a', the next with 'b'. The count is separate from the number of
// records so that the header can disagree with the content. The check byte is the XOR of all bytes
// after it.
QByteArray filterFile(std::int32_t count, int records, bool rightCheckByte = true)
{
    QByteArray body(4, '\0');
    qToLittleEndian(count, body.data());
    for (int i = 0; i < records; ++i)
        body.append(QByteArray(TGprsIdFilterManager::RecordSize, char('a' + i)));
    std::uint8_t check = 0;
    for (char byte : body)
        check ^= std::uint8_t(byte);
    // Flipping all eight bits gives a value that cannot match; filterFile(0, 0, false) is FF
    // followed by four zero bytes.
    return char(rightCheckByte ? check : check ^ 0xFF) + body;
}

struct FilterCase
{
    const char *name;
    QByteArray file;
    int loaded;
};

// WithParamInterface adds just the parameter; TestWithParam would bring in testing::Test a second
// time beside the one from GprsGroupSettings.
class GprsFilterFile : public GprsGroupSettings, public testing::WithParamInterface<FilterCase>
{
};

TEST_P(GprsFilterFile, LoadsNoMoreRecordsThanItHolds)
{
    writeConfig("GprsFilters.dll", GetParam().file);
    store().LoadGprsIdFilters();
    const QList<QByteArray> &filters = store().GprsIdFilters().Filters();
    ASSERT_EQ(filters.size(), GetParam().loaded);
    for (int i = 0; i < filters.size(); ++i)
        EXPECT_EQ(filters[i], QByteArray(TGprsIdFilterManager::RecordSize, char('a' + i)));
}

// The result is the smaller of the stated count and the whole records held: 1000 stated with one
// held gives 1, and so does 1 stated with three held. The largest 32-bit count times the record
// size does not fit in 32 bits, so sizes cannot be worked out from it in that type. The 30 zeros
// leave the XOR unchanged, so that case gets past the check byte.
INSTANTIATE_TEST_SUITE_P(
    Table, GprsFilterFile,
    testing::Values(FilterCase{"HeaderOnly", filterFile(0, 0), 0},
                    FilterCase{"WrongCheckByte", filterFile(0, 0, false), 0},
                    FilterCase{"TwoRecords", filterFile(2, 2), 2},
                    FilterCase{"FewerThanStated", filterFile(1000, 1), 1},
                    FilterCase{"HugeCount", filterFile(std::numeric_limits<std::int32_t>::max(), 0), 0},
                    FilterCase{"NegativeCount", filterFile(-5, 2), 0},
                    FilterCase{"FewerStatedThanHeld", filterFile(1, 3), 1},
                    FilterCase{"HalfARecordAtTheEnd", filterFile(2, 1) + QByteArray(30, '\0'), 1},
                    FilterCase{"ShorterThanTheHeader", QByteArray("\0\0\0", 3), 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GprsGroupSettings, FilterFilesThatAreDevicesFifosOrOversizedGiveNoFiltersAtOnce)
{
    writeConfig("GprsFilters.dll", filterFile(2, 2));
    store().LoadGprsIdFilters();
    ASSERT_EQ(store().GprsIdFilters().Filters().size(), 2);

    // Zeros after the records change neither the check byte nor the count;
    // the file is refused for its size alone (sparse, it takes no room).
    QFile padded(configFile("GprsFilters.dll"));
    ASSERT_TRUE(padded.resize(TGprsIdFilterManager::MaxFileSize + 1));
    store().LoadGprsIdFilters();
    EXPECT_TRUE(store().GprsIdFilters().Filters().isEmpty()) << "the filters of an earlier load are gone too";
    // A file of exactly the maximum size is still accepted. This load also refills the filters, so
    // the next check shows them being dropped again.
    ASSERT_TRUE(padded.resize(TGprsIdFilterManager::MaxFileSize));
    store().LoadGprsIdFilters();
    EXPECT_EQ(store().GprsIdFilters().Filters().size(), 2);

    ASSERT_TRUE(padded.remove());
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero further down has no
    // end, so a loader that simply read them would hang here.
    ASSERT_TRUE(TestSupport::makeFifo(configFile("GprsFilters.dll")));
    store().LoadGprsIdFilters();
    EXPECT_TRUE(store().GprsIdFilters().Filters().isEmpty());

    ASSERT_TRUE(QFile::remove(configFile("GprsFilters.dll")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), configFile("GprsFilters.dll")));
    store().LoadGprsIdFilters();
    EXPECT_TRUE(store().GprsIdFilters().Filters().isEmpty());
}

// One LoadSettings() call fills three places: the shared server settings, the list of card names
// and the id filters.
TEST_F(GprsGroupSettings, LoadingSettingsReadsTheGroupFilesToo)
{
    writeConfig("gcsettings.xml", "<GprsColonySettingsInfo><Ip>5.6.7.8</Ip><Port>99</Port></GprsColonySettingsInfo>");
    writeConfig("gprsgroups.xml", "<GprsGroups><ColonyCardInfos><ColonyCardInfo><Name>Screen1</Name>"
                                  "</ColonyCardInfo></ColonyCardInfos></GprsGroups>");
    writeConfig("GprsFilters.dll", filterFile(2, 2));
    ASSERT_TRUE(store().LoadSettings());
    EXPECT_EQ(QuorvelHelper::GetGprsColonySettings().Ip, QStringLiteral("5.6.7.8"));
    EXPECT_EQ(QuorvelHelper::GetGprsColonySettings().Port, 99);
    EXPECT_EQ(store().ColonyCardNames(), QStringList{"Screen1"});
    EXPECT_EQ(store().GprsIdFilters().Filters().size(), 2);
}

struct ModemIdCase
{
    const char *id;
    bool valid;
};

class ModemIdRule : public testing::TestWithParam<ModemIdCase>
{
};

// The limit is inclusive: 15 digits pass and 16 fail. An empty id is allowed, and "ÄB" fails
// although both are letters, so a Unicode letter test would be too wide.
TEST_P(ModemIdRule, AllowsUpToFifteenDigitsAndAsciiLetters)
{
    EXPECT_EQ(TGprsParameterInfo::IsValidModemId(QString::fromUtf8(GetParam().id)), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Table, ModemIdRule,
                         testing::Values(ModemIdCase{"", true}, ModemIdCase{"123456789012345", true},
                                         ModemIdCase{"AbcXYZ09", true}, ModemIdCase{"1234567890123456", false},
                                         ModemIdCase{"12-34", false}, ModemIdCase{"12 34", false},
                                         ModemIdCase{"终端1", false}, ModemIdCase{"ÄB", false}));

} // namespace
