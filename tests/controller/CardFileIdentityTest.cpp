// The card files of a table of displays, checked byte for byte against the
// digests of what the builder made before its speed work: every colour mode,
// both grey depths, scroll and page mode, several programs and regions, a
// region with a border, and both word orders. A changed digest means a card
// would receive other bytes than before.
#include "CardFileTestSupport.h"

#include "RCFBinaryFile.h"
#include "TestPictures.h"
#include "uEffectsManager.h"
#include "uFlashTextRegionInfo.h"
#include "uLedFactory.h"
#include "uModelClock.h"
#include "uPictureRegionInfo.h"
#include "uResourceHelper.h"
#include "uTempretureRegionInfo.h"
#include "uTextRegionInfo.h"
#include "uTimerRegionInfo.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <thread>

namespace {

// Runs of text cycling through `colours` (indexes into the colour table of
// red, yellow, green, blue, magenta, cyan, white, orange and grey), `runs`
// runs of `perRun` characters, in Unifont at 12 points (16 pixels).
QString colouredRuns(int runs, int perRun, const QList<int> &colours)
{
    // The counter runs on from one run to the next, so each run continues the text where the last
    // one stopped and starts over after the 37 characters are used up.
    const QString letters = QStringLiteral("ABCDEFGH IJKLMNOP QRSTUVWX 0123456789");
    QString body;
    int next = 0;
    for (int run = 0; run < runs; ++run) {
        // Colour numbers start at 1 because the table below opens with an empty entry for the
        // default colour. The list repeats when there are more runs than colours: with {1, 2, 3,
        // 8} the fifth run is 1 again. It must not be empty. The space ends the control word and
        // is not part of the text.
        body += QStringLiteral("\\cf%1 ").arg(colours.at(run % colours.size()));
        for (int i = 0; i < perRun; ++i)
            body += letters.at(next++ % letters.size());
    }
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Unifont;}}"
                          "{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green255\\blue0;\\red0\\green255\\blue0;"
                          "\\red0\\green0\\blue255;\\red255\\green0\\blue255;\\red0\\green255\\blue255;"
                          "\\red255\\green255\\blue255;\\red255\\green128\\blue0;\\red130\\green130\\blue130;}"
                          "\\f0\\fs24 %1\\par}")
        .arg(body);
}

// Chinese in the documents' usual face at 24 points (32 pixels), red and green.
QString chineseText()
{
    const QString pool = QStringLiteral("欢迎光临本店今日特价商品优惠活动");
    QString body;
    for (int i = 0; i < pool.size(); ++i) {
        // The colour changes after every five characters: i = 0 gives 1, i = 5 gives 2, i = 10
        // gives 1 again.
        if (i % 5 == 0)
            body += QStringLiteral("\\cf%1 ").arg(1 + i / 5 % 2);
        // RTF writes a character as a signed 16-bit decimal, so code units above 32767 have to
        // become negative: 0x8FCE is 36814 and is written as -28722. The question mark is the
        // substitute for readers that do not know the escape. The document itself stays plain
        // ASCII, which lets addRegion save it as Latin-1 without loss.
        body += QStringLiteral("\\u%1?").arg(qint16(pool.at(i).unicode()));
    }
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                          "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green255\\blue0;}\\f0\\fs48 %1\\par}")
        .arg(body);
}

// Paragraphs that wrap into several pages, one centred, in three colours.
QString documentText()
{
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Unifont;}}"
                          "{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green255\\blue0;\\red0\\green255\\blue0;}"
                          "\\f0\\fs24\\cf1 First paragraph that wraps over lines\\par"
                          "\\qc\\cf2 Centred in yellow\\par"
                          "\\ql\\cf3 Green text \\cf1 then red, long enough to wrap again\\par}");
}

// Selects the path in addRegion: Scroll hands the RTF to a text region as a string, Document saves
// it to a file and adds that file as an item of a picture region.
enum class Content { Scroll, Document };

// One region of a display. The horizontal alignment is applied to Scroll content but not to
// Document, whose paragraphs carry their own in the RTF; the vertical alignment is applied to
// both.
struct RegionCase
{
    Content content;
    QRect place;
    QString rtf;
    std::uint8_t alignment = taLeftJustify;
    std::uint8_t vertAlignment = vaCenter;
    bool border = false;
};

// One row of the table: the sign's settings, its programs and the expected digest.
struct DisplayCase
{
    const char *name;
    int width;
    int height;
    std::uint8_t colorMode;
    std::uint8_t greyLevel;
    const char *model;
    float gamma;
    // The outer list holds the programs, the inner ones the regions of a program. Their order
    // matters, as it is the order in which they are added to the display.
    QList<QList<RegionCase>> programs;
    // SHA-1 over the three containers that cardFiles joins, as 40 lower-case hex digits. Any edit
    // to the row or to the text helpers that changes the card bytes calls for a new value.
    const char *digest;
};

// Builds the table afresh on every call and returns it by value. The tests here share its rows, so
// a new row is checked against its digest and also built with several threads.
QList<DisplayCase> displayCases()
{
    const QRect left(0, 0, 64, 32);
    const QRect right(64, 0, 64, 32);
    const QString red = colouredRuns(6, 7, {1});
    const QString limited = colouredRuns(9, 5, {1, 2, 3, 8});
    const QString full = colouredRuns(12, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // 100 runs of three characters, 300 in one paragraph, against at most 12 runs in the other
    // coloured texts.
    const QString manyRuns = colouredRuns(100, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    return {
        {"OneColourScroll", 128, 32, 0, 0, "M8", 3.0f,
         {{{Content::Scroll, left, red},
           {Content::Scroll, right, limited, taRightJustify, vaTop}}},
         "35d0d18b2c778ae00490b6d68189b3369a03209a"},
        {"TwoColourScrollAndPages", 128, 32, 1, 0, "M8", 3.0f,
         {{{Content::Scroll, QRect(0, 0, 128, 32), limited, taCenter, vaBottom, true}},
          {{Content::Document, left, documentText(), taLeftJustify, vaCenter},
           {Content::Scroll, right, chineseText()}}},
         "b1d9b415a32da736f2321cca2a27ff2d32e5618c"},
        {"FullColour", 128, 32, 2, 0, "M8", 3.0f,
         {{{Content::Scroll, left, full}, {Content::Document, right, documentText(), taLeftJustify, vaBottom}}},
         "655af181af8431340d54871c5c48bae603951f42"},
        {"FullColour32Grey", 128, 32, 2, 1, "M16", 2.2f,
         {{{Content::Scroll, left, full, taCenter}, {Content::Document, right, documentText()}}},
         "6691b38538b0d3aa9f22173053d35bf2984ff220"},
        {"FullColour256Grey", 128, 32, 2, 2, "M16", 3.0f,
         {{{Content::Scroll, left, chineseText()}, {Content::Scroll, right, full, taRightJustify, vaCenter, true}}},
         "0aaf1f1be4413fa53dffd5ae9d5e9294b099405b"},
        {"FullColour256GreyPages", 128, 32, 2, 2, "M16", 2.2f,
         {{{Content::Document, left, documentText(), taLeftJustify, vaTop},
           {Content::Document, right, full, taLeftJustify, vaCenter, true}}},
         "4f70617d481b58f44e5f5c921b8c8c4c39debdba"},
        {"FullColour256GreyByteSamples", 128, 32, 2, 2, "M7", 3.0f,
         {{{Content::Scroll, left, full}, {Content::Document, right, documentText()}}},
         "b972630b9b6dc1b41313ecdbe0ca8038ee4db66c"},
        {"OneColour32Grey", 96, 32, 0, 1, "M8", 3.0f,
         {{{Content::Scroll, QRect(0, 0, 96, 32), red, taLeftJustify, vaCenter, true}}},
         "7494bf09af416ef20752b4dde6f8a7a09ec762b9"},
        {"SeveralProgramsAndRegions", 192, 32, 1, 0, "M8", 3.0f,
         {{{Content::Scroll, QRect(0, 0, 64, 32), red},
           {Content::Scroll, QRect(64, 0, 64, 16), limited, taLeftJustify, vaTop},
           {Content::Scroll, QRect(64, 16, 64, 16), full, taCenter, vaBottom},
           {Content::Document, QRect(128, 0, 64, 32), documentText()}},
          {{Content::Scroll, QRect(0, 0, 192, 32), chineseText(), taLeftJustify, vaCenter, true}},
          {{Content::Document, QRect(0, 0, 96, 32), documentText(), taLeftJustify, vaTop},
           {Content::Scroll, QRect(96, 0, 96, 32), limited}}},
         "109027334913a380eb1380c2a602e21ff29f04e9"},
        // Lines of more colour runs than are laid out at once.
        {"ManyColourRunsScroll", 128, 32, 2, 2, "M16", 3.0f,
         {{{Content::Scroll, left, manyRuns, taCenter},
           {Content::Scroll, right, manyRuns, taRightJustify, vaTop, true}}},
         "406950c90ab59877b748f6ff43d165968e721aad"},
    };
}

// Makes a new container on each call; cardFiles relies on this when it calls twice for the same
// file object with a different setting in between.
QByteArray containerOf(RCFBinaryFile &file)
{
    return BufferManager::BufferToBytes(*file.MakeBuffer());
}

// Turns table rows into displays and displays into card bytes. The fixture owns the temporary
// folder with the documents, so a display that refers to one must not be built after the fixture
// is gone.
class CardFileIdentity : public CardFileTest
{
protected:
    void SetUp() override
    {
        CardFileTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no document is written to
        // a folder that could not be created.
        ASSERT_TRUE(m_documents.isValid());
    }

    // The caller owns the display. Region objects are passed on to its programs, but Document
    // content stays in files of the fixture's folder.
    std::unique_ptr<TLedFactory> makeDisplay(const DisplayCase &c)
    {
        auto display = std::make_unique<TLedFactory>();
        TMonitorInfo &sign = display->MonitorInfo();
        sign.Width = c.width;
        sign.Height = c.height;
        sign.SetColorMode(c.colorMode);
        sign.SetGreyLevel(c.greyLevel);
        sign.Gamma = c.gamma;
        sign.ControlCardInfo().SetModel(QString::fromLatin1(c.model));
        for (const QList<RegionCase> &regions : c.programs) {
            TProgramInfo &program =
                *display->Programs().add(std::make_unique<TProgramInfo>(nullptr, c.width, c.height));
            for (const RegionCase &wanted : regions)
                addRegion(program, wanted, c);
        }
        return display;
    }

    // The container with the card's word order, then with both orders (its
    // big-endian and its little-endian form), as the send and the USB export
    // make them, their region files made on up to `threads` threads.
    static QByteArray cardFiles(TLedFactory &display, int threads = 0)
    {
        // The order in which the three containers are joined is part of the digests; swapping them
        // would change each one. Being static, the function uses nothing of the fixture, so
        // several threads can run it at once on different displays.
        RCFBinaryFile cardOrder(display, BuildContext::CardWordOrder, threads);
        RCFBinaryFile both(display, BuildContext::BothWordOrders, threads);
        QByteArray bytes = containerOf(cardOrder) + containerOf(both);
        // Set between two containers of the same file object, so the second one carries the other
        // word order of the region files.
        both.UseSecondMembers = true;
        return bytes + containerOf(both);
    }

private:
    // Creates the region of the wanted kind, gives it a border if asked, and passes it to the
    // program. The border has to be set before the move, because afterwards the local pointer is
    // empty.
    void addRegion(TProgramInfo &program, const RegionCase &wanted, const DisplayCase &c)
    {
        TRegionBaseInfo place;
        place.SetX(wanted.place.x());
        place.SetY(wanted.place.y());
        place.SetWidth(wanted.place.width());
        place.SetHeight(wanted.place.height());
        std::unique_ptr<TRegionInfo> region;
        if (wanted.content == Content::Scroll) {
            auto text = std::make_unique<TTextRegionInfo>(nullptr, &place, nullptr, c.width, c.height);
            text->RtfInfo.SetAlignment(wanted.alignment);
            text->RtfInfo.SetVertAlignment(wanted.vertAlignment);
            text->SetRtfText(wanted.rtf);
            region = std::move(text);
        } else {
            auto pictures = std::make_unique<TPictureRegionInfo>(nullptr, &place, nullptr, c.width, c.height);
            // The counter goes up for each document of the fixture, giving doc1.rtf, doc2.rtf and
            // so on. Displays of several rows can exist together, so a repeated name would replace
            // the text of a region that is still to be built.
            const QString file = m_documents.filePath(QStringLiteral("doc%1.rtf").arg(++m_documentCount));
            TestSupport::writeFile(file, wanted.rtf.toLatin1());
            // The cast relies on the item having been added as RichText; another kind here would
            // make it invalid.
            auto *item = static_cast<TRtfRtfRegion *>(pictures->AddItem(TRtfRegion::RichText, file, false, false));
            item->RtfInfo.SetVertAlignment(wanted.vertAlignment);
            region = std::move(pictures);
        }
        if (wanted.border) {
            region->FlashBorder().SetColorIndex(9);
            region->FlashBorder().SetEnabled(true);
        }
        program.Regions().add(std::move(region));
    }

protected:
    // Writes the content into the fixture's folder and returns the full path. Names are not made
    // unique here: a second call with the same name replaces the first file.
    QString documentFile(const QString &name, const QByteArray &content)
    {
        const QString file = m_documents.filePath(name);
        TestSupport::writeFile(file, content);
        return file;
    }

private:
    QTemporaryDir m_documents;
    int m_documentCount = 0;
};

// Adds a region of the given type and returns it for further settings. The cast back is valid
// because the object was created as Region in the same expression. The program owns it, so the
// reference lasts no longer than the program keeps the region.
template <typename Region>
Region &placeRegion(TProgramInfo &program, QRect place, const TMonitorInfo &sign)
{
    TRegionBaseInfo base;
    base.SetX(place.x());
    base.SetY(place.y());
    base.SetWidth(place.width());
    base.SetHeight(place.height());
    return static_cast<Region &>(
        *program.Regions().add(std::make_unique<Region>(nullptr, &base, nullptr, sign.Width, sign.Height)));
}

} // namespace

TEST_F(CardFileIdentity, EveryDisplayGivesTheBytesItGaveBefore)
{
    // Text is drawn into the card bytes, so another font could change the digests with no fault in
    // the builder; the check on the font points to that cause.
    TestSupport::expectPinnedFontAvailable();
    for (const DisplayCase &c : displayCases()) {
        const std::unique_ptr<TLedFactory> display = makeDisplay(c);
        const QByteArray digest = QCryptographicHash::hash(cardFiles(*display), QCryptographicHash::Sha1).toHex();
        // As a std::string the digest is compared by content and printed readably when it differs.
        EXPECT_EQ(digest.toStdString(), c.digest) << c.name;
    }
}

TEST_F(CardFileIdentity, RegionsMadeConcurrentlyGiveTheBytesOfOneAfterAnother)
{
    TestSupport::expectPinnedFontAvailable();
    for (const DisplayCase &c : displayCases()) {
        const std::unique_ptr<TLedFactory> display = makeDisplay(c);
        // One thread gives the reference. The same display is then built again with 3 and 16
        // threads, so a build that left changes behind in its display could show up here as well.
        const QByteArray sequential = cardFiles(*display, 1);
        EXPECT_EQ(cardFiles(*display, 3), sequential) << c.name << ", fewer threads than regions";
        EXPECT_EQ(cardFiles(*display, 16), sequential) << c.name << ", more threads than regions";
    }
}

// A send and a USB export may build at the same time: each build gets the
// helpers the other leaves free, and none waits for the other's regions.
TEST_F(CardFileIdentity, DisplaysBuiltAtTheSameTimeEachGiveTheirOwnBytes)
{
    TestSupport::expectPinnedFontAvailable();
    std::vector<std::unique_ptr<TLedFactory>> displays;
    std::vector<QByteArray> sequential;
    for (const DisplayCase &c : displayCases()) {
        displays.push_back(makeDisplay(c));
        // The references are made one at a time, before a thread is started, so nothing runs
        // beside them.
        sequential.push_back(cardFiles(*displays.back(), 1));
    }
    // Sized in advance: each thread assigns its own element, so no lock is needed. Growing the
    // vector from the threads would be a data race.
    std::vector<QByteArray> together(displays.size());
    std::vector<std::thread> builds;
    // The index is captured by value because the loop goes on while the threads run. The rest is
    // captured by reference, which holds since the vectors outlive the joins below.
    for (std::size_t i = 0; i < displays.size(); ++i)
        builds.emplace_back([&, i] { together[i] = cardFiles(*displays[i], 16); });
    // The results may be read after the joins and not earlier. Nothing between the start and this
    // loop may leave the test, as destroying a thread that was not joined ends the whole process.
    for (std::thread &build : builds)
        build.join();
    for (std::size_t i = 0; i < displays.size(); ++i)
        EXPECT_EQ(together[i], sequential[i]) << displayCases().at(qsizetype(i)).name;
}

// Every region kind a card is sent (text, every item of a picture-and-text
// region, clock, dial, timing, temperature, flash text) and a dynamic
// background on a full-colour sign, each read through the build's own makers
// on whichever thread builds it.
TEST_F(CardFileIdentity, EveryRegionKindIsMadeConcurrentlyAsOneAfterAnother)
{
    TestSupport::expectPinnedFontAvailable();
    // The program folder and the clock source are set for the whole process, not for this display,
    // and are put back in the last two lines. The comparisons are EXPECT checks, so a mismatch
    // does not skip that step.
    ResourceHelper::setProgramFolder(TestSupport::appDir());
    // Time stands still at one moment, so clock, dial and timing regions cannot differ between
    // builds merely because a second has passed.
    const ModelClock::Source previousClock =
        ModelClock::Install([] { return QDateTime(QDate(2024, 3, 3), QTime(10, 20, 30)); });
    TLedFactory display;
    TMonitorInfo &sign = display.MonitorInfo();
    sign.Width = 256;
    sign.Height = 64;
    sign.SetColorMode(2);
    sign.ControlCardInfo().SetModel(QStringLiteral("M16")); // a model that shows dynamic backgrounds
    TProgramInfo &program = *display.Programs().add(std::make_unique<TProgramInfo>(nullptr, 256, 64));
    program.SetDynamicBackgroundEnabled(true);
    program.SetDynamicBackgroundStyle(int(DynamicBackgroundEffectType::SingleScan));
    // The 256 x 64 sign is divided into cells of 64 x 32, four across and two down. Seven regions
    // follow, one to a cell, and the cell at (192, 32) stays empty.
    placeRegion<TTextRegionInfo>(program, QRect(0, 0, 64, 32), sign).SetRtfText(chineseText());
    auto &items = placeRegion<TPictureRegionInfo>(program, QRect(64, 0, 64, 32), sign);
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(TestPictures::Green);
    // One pixel in another colour keeps the picture from being uniform, so a shifted or mirrored
    // copy would give other bytes.
    picture.setPixel(3, 3, TestPictures::Red);
    items.AddItem(TRtfRegion::RichText, documentFile(QStringLiteral("items.rtf"), documentText().toLatin1()), false,
                  false);
    items.AddItem(TRtfRegion::Picture, documentFile(QStringLiteral("green.png"), TestPictures::encode(picture, "PNG")),
                  false, false);
    // The second argument is an index into the palette given to the gif helper: frame 1 is red and
    // frame 2 blue, so frames in the wrong order would be noticed.
    const QList<TestPictures::GifFrame> frames{TestPictures::solidFrame({64, 32}, 1),
                                               TestPictures::solidFrame({64, 32}, 2)};
    items.AddItem(TRtfRegion::Gif,
                  documentFile(QStringLiteral("two.gif"),
                               TestPictures::gif({64, 32}, {TestPictures::Unlit, TestPictures::Red, TestPictures::Blue},
                                                 frames)),
                  false, false);
    items.AddItem(TRtfRegion::LibraryPicture, QStringLiteral("Clouds_3_7"), false, false);
    placeRegion<TClockRegionInfo>(program, QRect(128, 0, 64, 32), sign).SetWeekFormat(1);
    placeRegion<TWatchRegionInfo>(program, QRect(0, 32, 64, 32), sign);
    placeRegion<TTimingRegionInfo>(program, QRect(64, 32, 64, 32), sign).SetDestDateTime(45700.5);
    placeRegion<TTempretureRegionInfo>(program, QRect(128, 32, 64, 32), sign);
    placeRegion<TFlashTextRegionInfo>(program, QRect(192, 0, 64, 32), sign).SetText(QStringLiteral("AB"));

    // No stored digest is involved: the builds are compared with each other, so this shows that
    // the thread count does not matter, not that the bytes match an earlier state.
    const QByteArray sequential = cardFiles(display, 1);
    EXPECT_EQ(cardFiles(display, 3), sequential) << "fewer threads than regions";
    EXPECT_EQ(cardFiles(display, 16), sequential) << "more threads than regions";
    // Puts back the source that Install returned, so later tests in the same process do not see
    // the fixed time.
    ModelClock::Install(previousClock);
    ResourceHelper::setProgramFolder(QString());
}
