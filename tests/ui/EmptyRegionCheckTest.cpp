#include "EmptyRegionCheck.h"
#include "MainFormTestSupport.h"
#include "RtfWriter.h"
#include "RvfFile.h"
#include "main.h"
#include "uLedFactory.h"
#include "uPictureRegionInfo.h"
#include "uProgramInfo.h"
#include "uProjectTreeNode.h"
#include "uTextRegionInfo.h"

#include <QDir>
#include <QTextDocument>

namespace {

std::unique_ptr<QTextDocument> documentWith(const QString &text)
{
    auto document = std::make_unique<QTextDocument>();
    document->setPlainText(text);
    return document;
}

} // namespace

class EmptyRegionCheckTest : public MainFormWithProgramTest
{
protected:
    void SetUp() override
    {
        MainFormWithProgramTest::SetUp();
        display = form->Project().at(0);
    }

    template <class Region>
    Region *add(int kind)
    {
        form->AddRegion(kind, true);
        return dynamic_cast<Region *>(form->RegionOfNode(form->SelectedNode()));
    }
    TTextRegionInfo *textRegion(const QString &text)
    {
        auto *region = add<TTextRegionInfo>(rtText);
        if (!text.isEmpty())
            region->SetRtfText(RtfWriter::writeText(*documentWith(text)));
        return region;
    }
    // A rich-text item file; its companion when `companion` is given.
    QString richTextFile(const QString &name, const QString &text, const QByteArray &companion = {})
    {
        const QString fileName = QDir(projectFolder()).filePath(name);
        writeFile(QStringLiteral("Project/") + name, RtfWriter::write(*documentWith(text)));
        if (!companion.isNull())
            writeFile(QStringLiteral("Project/") + name + QStringLiteral(".rvf"), companion);
        return fileName;
    }

    TLedFactory *display = nullptr;
};

TEST_F(EmptyRegionCheckTest, AClockAloneHasContent)
{
    add<TRegionInfo>(rtClock);
    EXPECT_TRUE(form->CheckEmptyRegions(*display));
    EXPECT_TRUE(m_ui->questions.isEmpty());
}

TEST_F(EmptyRegionCheckTest, AnEmptyTextBesideAClockAsksAndIsMarked)
{
    TTextRegionInfo *text = textRegion({});
    add<TRegionInfo>(rtClock);
    m_ui->answers = {UiServices::Yes};

    EXPECT_TRUE(form->CheckEmptyRegions(*display));
    const QString where = display->Programs().GetItem(0)->GetName() + QStringLiteral("/") + text->GetName();
    EXPECT_EQ(m_ui->questions,
              QStringList{QStringLiteral("检测到空的字幕或图文区域（%1），它们不会发送。继续操作吗？").arg(where)});
    EXPECT_TRUE(text->Empty);

    // No stops; filled before the next check, the mark goes.
    EXPECT_FALSE(form->CheckEmptyRegions(*display));
    text->SetRtfText(RtfWriter::writeText(*documentWith(QStringLiteral("Hello"))));
    EXPECT_TRUE(form->CheckEmptyRegions(*display));
    EXPECT_FALSE(text->Empty);
    EXPECT_EQ(m_ui->questions.size(), 2);
}

TEST_F(EmptyRegionCheckTest, NothingToSendIsRefusedWithItsReason)
{
    EXPECT_FALSE(form->CheckEmptyRegions(*display));
    textRegion({});
    EXPECT_FALSE(form->CheckEmptyRegions(*display));
    ASSERT_EQ(m_ui->messages.size(), 2);
    EXPECT_EQ(m_ui->messages.at(0).text, QStringLiteral("当前节目无区域！无法进行操作！"));
    EXPECT_EQ(m_ui->messages.at(1).text, QStringLiteral("当前节目所有区域都为空！无法进行操作！"));
    EXPECT_TRUE(m_ui->questions.isEmpty());
}

TEST_F(EmptyRegionCheckTest, APictureItemFillsAPictureRegionWhateverItsTexts)
{
    auto *region = add<TPictureRegionInfo>(rtPicture);
    region->AddItem(TRtfRegion::Picture, QDir(projectFolder()).filePath(QStringLiteral("photo.png")), false, false);
    region->AddItem(TRtfRegion::RichText, richTextFile(QStringLiteral("blank.rtf"), {}), false, false);
    EXPECT_FALSE(EmptyRegionCheck::IsRegionEmpty(*region));
}

struct RichTextCase
{
    const char *name;
    QString rtfText;
    bool withCompanion;
    QString companionText;
    bool damagedCompanion;
    bool empty;
};

class RichTextItemTest : public EmptyRegionCheckTest, public ::testing::WithParamInterface<RichTextCase>
{
};

TEST_P(RichTextItemTest, IsJudgedByWhatItShows)
{
    const RichTextCase &c = GetParam();
    QByteArray companion;
    if (c.withCompanion) {
        const QString companionFile = QDir(appFolder()).filePath(QStringLiteral("companion.rvf"));
        RvfFile::write(*documentWith(c.companionText), companionFile);
        companion = readFile(companionFile);
        if (c.damagedCompanion)
            companion[companion.size() - 1] = char(companion.at(companion.size() - 1) ^ 0xFF);
    }
    const QString fileName = richTextFile(QStringLiteral("item.rtf"), c.rtfText, companion);
    EXPECT_EQ(EmptyRegionCheck::IsRichTextItemEmpty(fileName), c.empty);
}

INSTANTIATE_TEST_SUITE_P(
    Items, RichTextItemTest,
    ::testing::Values(RichTextCase{"TextInRtf", QStringLiteral("Hello"), false, {}, false, false},
                      RichTextCase{"EmptyRtf", {}, false, {}, false, true},
                      RichTextCase{"CompanionWins", QStringLiteral("Hello"), true, {}, false, true},
                      RichTextCase{"CompanionWithText", {}, true, QStringLiteral("Hi"), false, false},
                      RichTextCase{"DamagedCompanionFallsBack", QStringLiteral("Hello"), true, {}, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EmptyRegionCheckTest, AnUnreadableItemIsEmpty)
{
    EXPECT_TRUE(EmptyRegionCheck::IsRichTextItemEmpty(QDir(projectFolder()).filePath(QStringLiteral("gone.rtf"))));
    writeFile(QStringLiteral("Project/noise.rtf"), "this is not rich text");
    EXPECT_TRUE(EmptyRegionCheck::IsRichTextItemEmpty(QDir(projectFolder()).filePath(QStringLiteral("noise.rtf"))));
}
