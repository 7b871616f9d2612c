/*
 * Runs the main form's check of a display whose regions may have no content, and looks at its
 * result, its questions and messages, and the Empty mark it leaves on regions. The helpers add
 * regions to the form's current program, and a test that expects a question sets the answer before
 * the check. When some region has content, the user is asked about the empty ones; when none has,
 * or a picture file is missing, the check refuses with a message and asks nothing.
 */
#include "MainFormTestSupport.h"
#include "RtfWriter.h"
#include "main.h"
#include "uLedFactory.h"
#include "uFlashTextRegionInfo.h"
#include "uPictureRegionInfo.h"
#include "uProgramInfo.h"
#include "uProjectTreeNode.h"
#include "uTextRegionInfo.h"

#include <QDir>
#include <QTextDocument>

namespace {

// A QTextDocument can't be copied, so it is handed out by pointer. A temporary one lives to the
// end of the full expression, long enough for the writeText calls below.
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
        // Has to come first, as the next line already uses the form.
        MainFormWithProgramTest::SetUp();
        display = form->Project().at(0);
    }

    // Finds the new region through the selected node, so it relies on AddRegion selecting what it
    // adds. The cast gives null when the kind does not fit Region; the base TRegionInfo will do
    // where only the presence of a region matters.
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
    TLedFactory *display = nullptr;
};

TEST_F(EmptyRegionCheckTest, AClockAloneHasContent)
{
    add<TRegionInfo>(rtClock);
    EXPECT_TRUE(form->CheckDisplayForCard(*display));
    EXPECT_TRUE(m_ui->questions.isEmpty());
}

TEST_F(EmptyRegionCheckTest, AnEmptyTextBesideAClockAsksAndIsMarked)
{
    TTextRegionInfo *text = textRegion({});
    add<TRegionInfo>(rtClock);
    // One Yes for the first check; the second asks again without an answer and returns false.
    m_ui->answers = {UiServices::Yes};

    EXPECT_TRUE(form->CheckDisplayForCard(*display));
    const QString where = display->Programs().GetItem(0)->GetName() + QStringLiteral("/") + text->GetName();
    EXPECT_EQ(m_ui->questions,
              QStringList{QStringLiteral("检测到没有内容的区域（%1），它们不会包含在控制卡数据中。继续操作吗？").arg(where)});
    EXPECT_TRUE(text->Empty);

    // No stops; filled before the next check, the mark goes.
    EXPECT_FALSE(form->CheckDisplayForCard(*display));
    text->SetRtfText(RtfWriter::writeText(*documentWith(QStringLiteral("Hello"))));
    EXPECT_TRUE(form->CheckDisplayForCard(*display));
    EXPECT_FALSE(text->Empty);
    // Three checks but two questions: the third finds the text filled and has nothing to ask.
    EXPECT_EQ(m_ui->questions.size(), 2);
}

TEST_F(EmptyRegionCheckTest, NothingToSendIsRefusedWithItsReason)
{
    // First no region at all, then one empty text region: both are refused, each with its own
    // message.
    EXPECT_FALSE(form->CheckDisplayForCard(*display));
    textRegion({});
    EXPECT_FALSE(form->CheckDisplayForCard(*display));
    ASSERT_EQ(m_ui->messages.size(), 2);
    EXPECT_EQ(m_ui->messages.at(0).text, QStringLiteral("当前节目无区域！无法进行操作！"));
    EXPECT_EQ(m_ui->messages.at(1).text, QStringLiteral("当前节目所有区域都为空！无法进行操作！"));
    EXPECT_TRUE(m_ui->questions.isEmpty());
}

// The window shows what the check refuses and opens nothing.
TEST_F(EmptyRegionCheckTest, AMissingPictureIsRefusedNamingIt)
{
    auto *region = add<TPictureRegionInfo>(rtPicture);
    const QString gone = QDir(projectFolder()).filePath(QStringLiteral("gone.png"));
    region->AddItem(TRtfRegion::Picture, gone, false, false);

    EXPECT_FALSE(form->CheckDisplayForCard(*display));
    ASSERT_EQ(m_ui->messages.size(), 1);
    EXPECT_EQ(m_ui->messages.at(0).text, QStringLiteral("节目内容所用的文件不存在！无法进行操作！\n区域“%1”的文件“%2”不存在。")
                                             .arg(region->GetName(), gone));
    EXPECT_TRUE(m_ui->questions.isEmpty());
}

TEST_F(EmptyRegionCheckTest, AnEmptyFlashTextBesideAClockAsks)
{
    auto *flash = add<TFlashTextRegionInfo>(rtFlashText);
    // Cleared explicitly, so the case does not depend on the text a new region starts with.
    flash->SetText({});
    add<TRegionInfo>(rtClock);
    m_ui->answers = {UiServices::No};

    EXPECT_FALSE(form->CheckDisplayForCard(*display));
    const QString where = display->Programs().GetItem(0)->GetName() + QStringLiteral("/") + flash->GetName();
    EXPECT_EQ(m_ui->questions,
              QStringList{QStringLiteral("检测到没有内容的区域（%1），它们不会包含在控制卡数据中。继续操作吗？").arg(where)});
    // The mark is set although the answer was No.
    EXPECT_TRUE(flash->Empty);
}
