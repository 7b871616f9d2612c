/*
 * Exercises TPictureRegionInfo as an ordered list of picture and text items with one of them
 * current. AddItem makes the new item current, so calls such as DeleteCurrentItem and
 * ReloadCurrentItem that follow it act on that item. Names are followed from the form given,
 * through the full path, to the bytes of the saved record, which some tests read or alter by
 * offset. An item may own its document: the file then goes with the item or the region, until
 * AfterSave ends that ownership. Preview is driven by Page, which NextFrame moves on from 0.
 */
#include "RegionKindsTestSupport.h"

#include "AnsiCodec.h"
#include "uPictureRegionInfo.h"

#include <QFile>
#include <gtest/gtest.h>


using namespace RegionKindsTest;
using namespace ModelTest;

namespace {

// A failed ASSERT here returns from this function alone, so the calling test goes on without the
// file. Opening for writing empties a file that is already there.
void touch(const QString &fileName)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1 x}");
}

// The 512-byte name field of item `index` in a saved record.
QString storedName(const QByteArray &record, int index)
{
    // Items start at byte 153 + 4 = 157 and take 528 bytes each, 16 of them before the name. The
    // name of item 0 thus starts at 173 and that of item 1 at 701. Nothing checks the length, so
    // the record must really hold the item asked for.
    return AnsiCodec::decodeFixed(record.constData() + 153 + 4 + 528 * index + 16, 512);
}

class PictureRegionTest : public ::testing::Test
{
protected:
    // Declared before the region so that it is destroyed after it: the region may delete owned
    // documents in this folder as it goes.
    ScopedProgramFolder m_folder;
    std::unique_ptr<TPictureRegionInfo> m_region = makeKind<TPictureRegionInfo>();
};

struct NameCase
{
    const char *name;
    // The item's name; "@" stands for the project folder.
    const char *given;
    // The path to open, with "/" between the folders of a relative name. "@" is replaced here and
    // in the stored name too.
    const char *full;
    const char *stored;
};

class PictureItemNameTest : public PictureRegionTest, public ::testing::WithParamInterface<NameCase>
{
protected:
    // The project folder ends with a slash, so "@pics/a.bmp" needs none after the "@".
    QString expand(const char *text) const
    {
        return QString::fromUtf8(text).replace(QStringLiteral("@"), m_folder.projectFolder());
    }
};

} // namespace

// Relative names are stored with "\" and resolved with "/" in the project
// folder; absolute names, Windows ones included, are kept.
TEST_P(PictureItemNameTest, ResolvesAndStoresTheName)
{
    // None of the named files is created: a name is resolved without looking for its file.
    TRtfRegion *item = m_region->AddItem(TRtfRegion::Picture, expand(GetParam().given), false, false);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetFullFileName(), expand(GetParam().full));
    EXPECT_EQ(item->GetStoredFileName(), expand(GetParam().stored));
    // The record must carry the same text that the item reports, so both are compared with the one
    // expected value.
    EXPECT_EQ(storedName(m_region->SaveToBytes(), 0), expand(GetParam().stored));
}

// A full name inside the project loses the folder and has its slashes turned: "@sub/dir/b.bmp" is
// stored as "sub\dir\b.bmp". Slashes turn only in names stored as relative, as "c:/p.bmp" and
// "/srv/p.bmp" show. A drive letter makes a name absolute on every platform; otherwise
// "X:\pics\p.bmp" would be looked for in the project folder.
INSTANTIATE_TEST_SUITE_P(
    Names, PictureItemNameTest,
    ::testing::Values(NameCase{"RelativeWithBackslash", "pics\\a.bmp", "@pics/a.bmp", "pics\\a.bmp"},
                      NameCase{"RelativeWithSlash", "pics/a.bmp", "@pics/a.bmp", "pics\\a.bmp"},
                      NameCase{"FullInsideTheProject", "@sub/dir/b.bmp", "@sub/dir/b.bmp", "sub\\dir\\b.bmp"},
                      NameCase{"AbsoluteElsewhere", "/srv/p.bmp", "/srv/p.bmp", "/srv/p.bmp"},
                      NameCase{"WindowsDrive", "X:\\pics\\p.bmp", "X:\\pics\\p.bmp", "X:\\pics\\p.bmp"},
                      NameCase{"WindowsDriveSlash", "c:/p.bmp", "c:/p.bmp", "c:/p.bmp"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PictureRegionTest, AFolderThatDiffersInCaseIsAnotherFolder)
{
    const QString folder = m_folder.projectFolder();
    // Cuts the last eight characters, the folder's own name and its slash, and puts the same name
    // in capitals in their place. A comparison that ignored case would take this for the project
    // folder and store just "a.bmp".
    const QString other = folder.left(folder.size() - 8) + QStringLiteral("PROJECT/a.bmp");
    TRtfRegion *item = m_region->AddItem(TRtfRegion::Picture, other, false, false);
    EXPECT_EQ(item->GetStoredFileName(), other);
}

TEST_F(PictureRegionTest, AMissingFileLeavesOnePageAndIsReported)
{
    QStringList reported;
    m_region->OnMissingFile = [&](TPictureRegionInfo *, const QString &fileName) { reported.append(fileName); };
    m_region->AddItem(TRtfRegion::Picture, QStringLiteral("X:\\pics\\p.bmp"), false, false);
    // Stand for the pages of something shown earlier; the reload has to bring both back to 1, or
    // the region would stay on a page that is gone.
    m_region->PageCount = 4;
    m_region->Page = 3;
    m_region->ReloadCurrentItem(false);
    EXPECT_EQ(m_region->PageCount, 1);
    EXPECT_EQ(m_region->Page, 1);
    EXPECT_EQ(reported, QStringList{QStringLiteral("X:\\pics\\p.bmp")});

    // A library picture has no file of its own to miss.
    m_region->AddItem(TRtfRegion::LibraryPicture, QStringLiteral("Sun_1_3"), false, false);
    m_region->ReloadCurrentItem(false);
    // A report for the library item would have made this 2.
    EXPECT_EQ(reported.size(), 1);
}

TEST_F(PictureRegionTest, ItemsTakeTheEntrySettingsInForce)
{
    ChangeCounter changes;
    m_region->SetOnChange(changes.handler());
    // No item is current yet, so these settings wait in the region for the first item to take
    // them.
    m_region->DisplayInfo().SetDisplayMode(9);
    m_region->DisplayInfo().SetSpeed(4);
    TRtfRegion *first = m_region->AddItem(TRtfRegion::RichText, QStringLiteral("a.rtf"), false, false);
    EXPECT_EQ(first->Settings.DisplayMode, 9);
    EXPECT_EQ(first->Settings.Speed, 4);
    EXPECT_EQ(m_region->CurrentIndex, 0);

    // With a current item the settings are the item's; the next item copies them.
    m_region->DisplayInfo().SetStayTime(6);
    EXPECT_EQ(first->Settings.StayTime, 6);
    TRtfRegion *second = m_region->AddItem(TRtfRegion::Gif, QStringLiteral("b.gif"), false, false);
    EXPECT_EQ(second->Settings.StayTime, 6);
    EXPECT_EQ(m_region->CurrentIndex, 1);
    // Follows the current item, which is now the GIF.
    EXPECT_TRUE(m_region->IsShowingAnimation());

    // Taken after both items are in, so that the comparisons below count just what follows.
    const int before = changes.count;
    // 4 is not a kind that can be added: the result is null, the list stays as it was and no
    // change is reported. Callers have to allow for the null.
    EXPECT_EQ(m_region->AddItem(4, QStringLiteral("c.bmp"), false, false), nullptr);
    EXPECT_EQ(changes.count, before);
    EXPECT_EQ(m_region->Items.count(), 2);

    // A rich-text item's layout options report as the region.
    static_cast<TRtfRtfRegion *>(first)->RtfInfo.SetAlignment(taCenter);
    // One report, though this item is not the current one.
    EXPECT_EQ(changes.count, before + 1);
}

TEST_F(PictureRegionTest, LibraryItemsTakeCategoryAndIndexFromTheReference)
{
    // The two numbers are read from the end, since the name may hold underscores itself:
    // "My_pic_2_7" gives category 2 and index 7, where reading from the front would meet "pic"
    // first.
    auto *still = static_cast<TSystemRtfRegion *>(
        m_region->AddItem(TRtfRegion::LibraryPicture, QStringLiteral("My_pic_2_7"), false, false));
    EXPECT_EQ(still->Category, 2);
    EXPECT_EQ(still->Index, 7);
    EXPECT_FALSE(still->IsAnimated());
    auto *moving = static_cast<TSystemRtfRegion *>(
        m_region->AddItem(TRtfRegion::LibraryPicture, QStringLiteral("Fire_9_0"), false, false));
    // The category decides: 9 is animated and 2 is not.
    EXPECT_TRUE(moving->IsAnimated());
}

TEST_F(PictureRegionTest, DeletingMovesToThePreviousItem)
{
    m_region->AddItem(TRtfRegion::Picture, QStringLiteral("a.bmp"), false, false);
    m_region->DeleteCurrentItem();
    // -1 stands for no current item.
    EXPECT_EQ(m_region->CurrentIndex, -1);
    m_region->DeleteCurrentItem(); // nothing left: nothing happens
    EXPECT_EQ(m_region->Items.count(), 0);

    m_region->AddItem(TRtfRegion::Picture, QStringLiteral("a.bmp"), false, false);
    m_region->AddItem(TRtfRegion::Picture, QStringLiteral("b.bmp"), false, false);
    m_region->CurrentIndex = 0;
    m_region->DeleteCurrentItem();
    // The first item has none before it, so the index stays 0 and "b.bmp", which moved up into
    // that place, becomes current.
    EXPECT_EQ(m_region->CurrentIndex, 0);
    EXPECT_EQ(m_region->GetCurrentItem()->FileName, QStringLiteral("b.bmp"));
}

TEST_F(PictureRegionTest, OwnedDocumentsGoWithTheirItemsUntilSaved)
{
    const QString document = m_folder.projectFolder() + QStringLiteral("qv1.rtf");
    touch(document);
    touch(document + QStringLiteral(".rvf"));
    // The third argument makes the item own the file, and with it the companion of the same name
    // plus ".rvf".
    m_region->AddItem(TRtfRegion::RichText, document, true, false);
    m_region->DeleteCurrentItem();
    EXPECT_FALSE(QFile::exists(document));
    EXPECT_FALSE(QFile::exists(document + QStringLiteral(".rvf")));

    // Made again because the deletion above removed it.
    touch(document);
    m_region->AddItem(TRtfRegion::RichText, document, true, false);
    // From here on a saved program may refer to the file, so the item gives up ownership and its
    // deletion leaves the file alone.
    m_region->AfterSave();
    m_region->DeleteCurrentItem();
    EXPECT_TRUE(QFile::exists(document));

    // A region that goes takes the files its items still own.
    m_region->AddItem(TRtfRegion::RichText, document, true, false);
    // Destroying the region must clean up as DeleteCurrentItem does, or unsaved documents would
    // pile up in the project folder.
    m_region.reset();
    EXPECT_FALSE(QFile::exists(document));
}

TEST_F(PictureRegionTest, ReadItemsAreFullNamesAndTheLastIsCurrent)
{
    m_region->AddItem(TRtfRegion::RichText, m_folder.projectFolder() + QStringLiteral("a.rtf"), true, false);
    m_region->AddItem(TRtfRegion::Picture, QStringLiteral("/srv/b.bmp"), false, false);
    const QByteArray record = m_region->SaveToBytes();
    // The full name lies inside the project, so just the part after the folder is stored; loading
    // puts the folder back in front.
    EXPECT_EQ(storedName(record, 0), QStringLiteral("a.rtf"));

    auto copy = loadKind<TPictureRegionInfo>(record);
    ASSERT_EQ(copy->Items.count(), 2);
    EXPECT_EQ(copy->CurrentIndex, 1);
    EXPECT_EQ(copy->Items.at(0)->GetFullFileName(), m_folder.projectFolder() + QStringLiteral("a.rtf"));
    // Ownership is not carried by the record, although this item was added with it. Deleting a
    // loaded item must not remove a document that the saved record names.
    EXPECT_FALSE(copy->Items.at(0)->OwnedFile);
}

TEST_F(PictureRegionTest, AnUnknownStoredKindAddsNothing)
{
    m_region->AddItem(TRtfRegion::Picture, QStringLiteral("a.bmp"), false, false);
    QByteArray record = m_region->SaveToBytes();
    // Byte 157 opens item 0 and holds its kind; 7 is none that the region knows. The item is
    // dropped on loading, which leaves the list empty and no item current.
    record[153 + 4] = char(7);
    auto copy = loadKind<TPictureRegionInfo>(record);
    EXPECT_EQ(copy->Items.count(), 0);
    EXPECT_EQ(copy->CurrentIndex, -1);
}

// The companion holds formatting that the RTF file cannot; a clone without
// it would show its documents differently.
TEST_F(PictureRegionTest, ACloneGetsItsOwnCopyOfEachDocumentAndItsCompanion)
{
    const QString document = m_folder.projectFolder() + QStringLiteral("doc.rtf");
    touch(document);
    touch(document + QStringLiteral(".rvf"));
    m_region->AddItem(TRtfRegion::RichText, QStringLiteral("doc.rtf"), false, false);
    m_region->AddItem(TRtfRegion::Picture, QStringLiteral("p.bmp"), false, false);

    std::unique_ptr<TRegionInfo> clone = m_region->Clone();
    auto &copy = static_cast<TPictureRegionInfo &>(*clone);
    const QString copied = copy.Items.at(0)->GetFullFileName();
    // Two regions sharing one document would change each other's text, and deleting the clone's
    // item could take the file from the original.
    EXPECT_NE(copied, document);
    EXPECT_TRUE(QFile::exists(copied));
    EXPECT_TRUE(QFile::exists(copied + QStringLiteral(".rvf")));
    // Pictures are not copied: the clone refers to the same name, and the file need not exist.
    EXPECT_EQ(copy.Items.at(1)->FileName, QStringLiteral("p.bmp"));
}

// A clone that is thrown away (a group send's display copy) takes its copies
// with it; one that a save has come to refer to keeps them.
TEST_F(PictureRegionTest, AClonesCopiesGoWithItUnlessSaved)
{
    const QString document = m_folder.projectFolder() + QStringLiteral("doc.rtf");
    touch(document);
    touch(document + QStringLiteral(".rvf"));
    m_region->AddItem(TRtfRegion::RichText, QStringLiteral("doc.rtf"), false, false);

    std::unique_ptr<TRegionInfo> dropped = m_region->Clone();
    // The name must be taken before the reset, which destroys the item together with the clone.
    const QString droppedCopy = static_cast<TPictureRegionInfo &>(*dropped).Items.at(0)->GetFullFileName();
    ASSERT_TRUE(QFile::exists(droppedCopy));
    dropped.reset();
    EXPECT_FALSE(QFile::exists(droppedCopy));
    EXPECT_FALSE(QFile::exists(droppedCopy + QStringLiteral(".rvf")));

    std::unique_ptr<TRegionInfo> saved = m_region->Clone();
    const QString savedCopy = static_cast<TPictureRegionInfo &>(*saved).Items.at(0)->GetFullFileName();
    // Clears the ownership of the clone's copies, so the reset that follows leaves them on disk.
    saved->AfterSave();
    saved.reset();
    EXPECT_TRUE(QFile::exists(savedCopy));
    // The source document outlives both clones, as they own their copies and not the original.
    EXPECT_TRUE(QFile::exists(document));
}

TEST_F(PictureRegionTest, DocumentsThatAreNoRegularFilesAreNotCopied)
{
    // Opening a FIFO to read waits for a writer, so an attempt to copy one would hang. Item 0 is
    // itself a FIFO; item 1 is a regular document with a FIFO as its companion.
    const QString fifo = m_folder.projectFolder() + QStringLiteral("fifo.rtf");
    ASSERT_TRUE(TestSupport::makeFifo(fifo));
    const QString document = m_folder.projectFolder() + QStringLiteral("doc.rtf");
    touch(document);
    ASSERT_TRUE(TestSupport::makeFifo(document + QStringLiteral(".rvf")));
    m_region->AddItem(TRtfRegion::RichText, fifo, false, false);
    m_region->AddItem(TRtfRegion::RichText, document, false, false);
    // Loaded from the record so that both regions hold the same items in the same order, which is
    // how the documents to copy are paired.
    auto copy = makeKind<TPictureRegionInfo>();
    const QByteArray record = m_region->SaveToBytes();
    copy->LoadFromBytes(record, 0, record.size());

    int names = 0;
    const QString copied = m_folder.projectFolder() + QStringLiteral("copy%1.rtf");
    // The function for new names is called when a copy is really made. The FIFO is passed over
    // without using up a name, so item 1 gets copy1.rtf and not copy2.rtf.
    CopyRichTextDocuments(*m_region, *copy, [&] { return copied.arg(++names); }, true);
    EXPECT_EQ(copy->Items.at(0)->GetFullFileName(), fifo);
    EXPECT_EQ(copy->Items.at(1)->GetFullFileName(), copied.arg(1));
    EXPECT_TRUE(QFileInfo(copied.arg(1)).isFile());
    // The document is still copied when its companion cannot be; the companion alone is left out.
    EXPECT_FALSE(QFileInfo::exists(copied.arg(1) + QStringLiteral(".rvf")));
}

TEST_F(PictureRegionTest, PreviewWithoutItemsYieldsNoFrame)
{
    EXPECT_TRUE(m_region->NextFrame().isNull());
}

TEST_F(PictureRegionTest, PreviewMovesThroughThePagesThenToTheNextItem)
{
    m_region->AddItem(TRtfRegion::Picture, QStringLiteral("a.bmp"), false, false);
    m_region->AddItem(TRtfRegion::LibraryPicture, QStringLiteral("Sun_1_3"), false, false);
    // Set by hand, since the files behind the items do not matter here. The library item, added
    // last, is the current one.
    m_region->PageCount = 3;
    m_region->Page = 0; // a preview round starts here
    for (int page = 1; page <= 3; ++page) {
        const TLedBitmap frame = m_region->NextFrame();
        EXPECT_FALSE(frame.isNull()) << page;
        EXPECT_EQ(m_region->Page, page);
    }
    // The fourth call finds Page at 3 of 3. Its null frame marks the end of this item's round, and
    // the call has already moved to the next item.
    EXPECT_TRUE(m_region->NextFrame().isNull());
    EXPECT_EQ(m_region->CurrentIndex, 0); // after the last item, the first
    // Back at 0, so the next call would show page 1 of the item now current.
    EXPECT_EQ(m_region->Page, 0);
}
