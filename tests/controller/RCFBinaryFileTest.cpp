#include "CardFileTestSupport.h"

#include "BinaryFileBase.h"
#include "BinaryFilesManager.h"
#include "BufferFactory.h"
#include "RCFBinaryFile.h"

using TestSupport::hex;

namespace {

constexpr int Body = 10;

// A member file of `size` bytes whose bytes all hold `fill`.
std::unique_ptr<IBuffer> fakeMember(int size, char fill)
{
    auto buffer = BufferFactory::allocateLittleEndian(size);
    buffer->PutBytes(QByteArray(size, fill), 0, false, size);
    return buffer;
}

QByteArray fixedName(const QString &name)
{
    QByteArray bytes = name.toLatin1();
    bytes.resize(16, '\0');
    return bytes;
}

// A card file holding a plain word, then two matrix words.
class WordFile : public BinaryFileBase
{
public:
    WordFile() : BinaryFileBase("ACF", 6) {}

protected:
    void WriteBody(IBuffer &buffer) override
    {
        buffer.PutWord(0x0A0B);
        WriteWords(buffer, {0x1234, 0xABCD});
    }
    void ReadBody(IBuffer &) override {}
};

QByteArray make(RCFBinaryFile &file)
{
    return BufferManager::BufferToBytes(*file.MakeBuffer());
}

} // namespace

TEST(RCFBinaryFile, ContainerOfFourMembers)
{
    const struct { int size; char fill; const char *name; } members[] = {
        {64, 'a', "ALL.ccf"}, {68, 'b', "s_p0.pcf"}, {200, 'c', "p0_r0.acf"}, {300, 'd', "p0_r1.acf"},
    };
    RCFBinaryFile file;
    for (const auto &m : members)
        file.AddMemberBuffer(fakeMember(m.size, m.fill), QString::fromLatin1(m.name));

    GoldenRecord golden(724);
    putCardFileHeader(golden, "RCF", 724);
    golden.u16(Body, 4);
    int offset = 92;
    for (int i = 0; i < 4; ++i) {
        golden.i32(Body + 2 + 20 * i, offset).raw(Body + 2 + 20 * i + 4, fixedName(QString::fromLatin1(members[i].name)));
        golden.raw(offset, QByteArray(members[i].size, members[i].fill));
        offset += members[i].size;
    }
    EXPECT_EQ(file.Length(), 714);
    EXPECT_EQ(file.GetContentSize(), 632);
    EXPECT_EQ(make(file), golden.bytes());
    EXPECT_EQ(file.Names(), QStringList({"ALL.ccf", "s_p0.pcf", "p0_r0.acf", "p0_r1.acf"}));
}

TEST(RCFBinaryFile, MakingTheContainerAgainGivesTheSameBytes)
{
    RCFBinaryFile file;
    file.AddMemberBuffer(fakeMember(30, 'x'), QStringLiteral("one"));
    file.AddMemberBuffer(fakeMember(12, 'y'), QStringLiteral("two"));
    const QByteArray first = make(file);
    EXPECT_EQ(make(file), first);
    for (const auto &member : file.Members())
        EXPECT_EQ(member->Position(), 0) << "the members are left for the send roads as they were";
}

TEST(RCFBinaryFile, MembersAreFlipped)
{
    RCFBinaryFile file;
    file.AddMemberBuffer(fakeMember(30, 'x'), QStringLiteral("one"));
    EXPECT_EQ(file.Members().front()->Position(), 0);
    EXPECT_EQ(file.Members().front()->Size(), 30);
}

TEST(RCFBinaryFile, BothVariantsDifferOnlyInMatrixWords)
{
    BinaryFilesManager::SettingsGuard before(GetBinaryFilesManager(), 0, 0);
    RCFBinaryFile file(true);
    WordFile member;
    file.AddMemberFile(member, QStringLiteral("p0_r0.acf"));
    ASSERT_EQ(file.Members().size(), 1u);
    ASSERT_EQ(file.SecondMembers().size(), 1u);
    const QByteArray header = hex("41 43 46 01 10 00 00 00 00 00");
    EXPECT_EQ(BufferManager::BufferToBytes(*file.Members().front()), header + hex("0B 0A 12 34 AB CD"));
    EXPECT_EQ(BufferManager::BufferToBytes(*file.SecondMembers().front()), header + hex("0B 0A 34 12 CD AB"));
    EXPECT_EQ(GetBinaryFilesManager().BigEndianWords, 0);
    EXPECT_EQ(GetBinaryFilesManager().MakeBothVariants, 0);

    const QByteArray big = make(file);
    file.UseSecondMembers = true;
    const QByteArray little = make(file);
    EXPECT_EQ(big.left(Body + 22), little.left(Body + 22)) << "header and directory";
    EXPECT_EQ(big.mid(Body + 22), header + hex("0B 0A 12 34 AB CD"));
    EXPECT_EQ(little.mid(Body + 22), header + hex("0B 0A 34 12 CD AB"));
}

TEST(RCFBinaryFile, OneVariantKeepsTheCurrentWordOrder)
{
    BinaryFilesManager::SettingsGuard wordOrder(GetBinaryFilesManager(), 0, 1);
    RCFBinaryFile file;
    WordFile member;
    file.AddMemberFile(member, QStringLiteral("p0_r0.acf"));
    EXPECT_TRUE(file.SecondMembers().empty());
    file.UseSecondMembers = true; // ignored without a second variant
    EXPECT_EQ(make(file).mid(Body + 22 + 10), hex("0B 0A 12 34 AB CD"));
}

TEST(RCFBinaryFile, CannotBeRead)
{
    RCFBinaryFile file;
    expectQvError([&] { file.LoadFromBytes(QByteArray(12, '\0')); }, QStringLiteral("NotImplemented"));
}
