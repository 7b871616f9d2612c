/*
 * Tests how ResourceHelper turns category numbers, picture references and keys into pictures,
 * against two kinds of library. A fake one mostly answers with the key and number it was asked
 * for, which makes the request itself visible; the one in the test program's folder is checked for
 * real contents. The fixture selects the folder through a static setter, so it is shared by the
 * whole process and must be set before loading. The last part reduces decoded pictures to masks of
 * lit pixels and compares shapes with them, because file headers and hashes cannot tell an arrow
 * from a star.
 */
#include "TestSupport.h"
#include "uResourceHelper.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

QString fakeLibraryFolder(const char *name)
{
    return QDir(QString::fromUtf8(QV_FAKE_LIBRARIES_DIR)).filePath(QString::fromLatin1(name));
}

// Reads one image only, so an animation yields its first frame. Converting to ARGB32 gives 24-bit
// BMPs and palette GIFs the same pixel layout, which lets the results be compared with images and
// colour values directly. Data that cannot be decoded gives a null image.
QImage decode(const QByteArray &file, const char *format)
{
    QBuffer buffer;
    // QBuffer ignores setData while it is open, so the data has to go in before the open call.
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, format).read().convertToFormat(QImage::Format_ARGB32);
}

// Size and frame count from the file's headers, without decoding the pixels.
struct FileFacts
{
    QSize size;
    int frames;
};

FileFacts factsOf(const QByteArray &file, const char *format)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // A header that cannot be read gives an invalid size, which then fails the caller's comparison
    // with 128 × 128.
    return {reader.size(), reader.imageCount()};
}

// A bitmap without pixels also counts as transparent, so callers check the size separately.
bool isTransparent(const TLedBitmap &bitmap)
{
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (qAlpha(bitmap.pixelArgb(x, y)) != 0)
                return false;
    return true;
}

// Points the helper at a folder for one test and back at the program's own
// folder afterwards.
class PictureLibrary : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT as well, so a test that stops early does not leave its folder to
    // the next one.
    void TearDown() override { ResourceHelper::setProgramFolder(QString()); }
    static void use(const QString &folder) { ResourceHelper::setProgramFolder(folder); }
};

// Expected contents of one category; the position in the table below is the category number.
struct CategoryFacts
{
    int count;
    bool animated;
};

// The documented catalogue, written out independently of the code under test.
const CategoryFacts Documented[10] = {{35, false}, {23, false}, {33, false}, {77, false}, {20, false},
                                      {74, false}, {167, false}, {160, false}, {77, true}, {105, true}};

} // namespace

TEST(PictureCategories, HaveTheDocumentedNamesAndOnlyEightAndNineAreAnimated)
{
    const char *names[] = {"library_0_0", "library_0_1", "library_0_2", "library_0_3", "library_0_4",
                           "library_0_5", "library_0_6", "library_0_7", "library_1_0", "library_1_1"};
    // Covers every value a quint8 can hold. The counter is an int because a quint8 would wrap from
    // 255 to 0 and the loop would never end.
    for (int c = 0; c < 256; ++c) {
        const QString expected = c < 10 ? QString::fromLatin1(names[c]) : QString();
        EXPECT_EQ(ResourceHelper::GetCategoryName(quint8(c)), expected) << c;
        EXPECT_EQ(ResourceHelper::IsAnimatedCategory(quint8(c)), c == 8 || c == 9) << c;
    }
}

// One unreadable part spoils both results: "t_x_4" gives index -1 although its 4 is a number.
// "9_4" fails because a title part, even an empty one, must come before the two numbers. The
// category is returned as an int without a limit to existing ones, hence 300; a number too large
// for an int counts as unreadable.
TEST(PictureReferences, AreReadFromTheLastTwoPartsAndGive255AndMinusOneWhenNotNumbers)
{
    struct Case
    {
        QString reference;
        int category, index;
    };
    const Case cases[] = {
        {QStringLiteral("Arrows_9_4"), 9, 4},
        {QStringLiteral("动画_1_0"), 1, 0},
        {QStringLiteral("_0_0"), 0, 0},
        {QStringLiteral("My_own_title_9_4"), 9, 4}, // a title holding "_"
        {QStringLiteral("t_300_2"), 300, 2},
        {QStringLiteral("9_4"), 255, -1},
        {QStringLiteral(""), 255, -1},
        {QStringLiteral("Arrows"), 255, -1},
        {QStringLiteral("t_x_4"), 255, -1},
        {QStringLiteral("t_9_y"), 255, -1},
        {QStringLiteral("t_9_"), 255, -1},
        {QStringLiteral("t__4"), 255, -1},
        {QStringLiteral("t_1.5_2"), 255, -1},
        {QStringLiteral("t_99999999999_1"), 255, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ResourceHelper::GetReferenceCategory(c.reference), c.category) << c.reference.toStdString();
        EXPECT_EQ(ResourceHelper::GetReferenceIndex(c.reference), c.index) << c.reference.toStdString();
    }
}

TEST_F(PictureLibrary, AMissingLibraryOrEntryPointGivesNothing)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // Two ways to have no usable library: a folder with nothing in it, and a fake library whose
    // folder is named for its lack of an entry point.
    for (const QString &folder : {empty.path(), fakeLibraryFolder("noentry")}) {
        use(folder);
        // Filled beforehand to prove that a failed load clears the caller's stream instead of
        // leaving old bytes in it.
        QByteArray stream("left over");
        EXPECT_EQ(ResourceHelper::LoadLibraryPicture(0, 0, stream), 0) << folder.toStdString();
        EXPECT_TRUE(stream.isEmpty());
        EXPECT_EQ(ResourceHelper::LoadResource(QStringLiteral("library_0_0_0"), 1, stream), 0);
        EXPECT_FALSE(ResourceHelper::LoadPicture(QStringLiteral("Arrows_0_0"), stream));
        EXPECT_TRUE(ResourceHelper::LoadCategoryBitmaps(0).isEmpty());
    }
}

TEST_F(PictureLibrary, AsksForTheCategoryNameAndIndexAsKeyAndTheIndexPlusOneAsNumber)
{
    use(fakeLibraryFolder("pictures"));
    struct Case
    {
        int category, index;
        QByteArray asked;
    };
    // The fake library returns "key|number". The number is one above the index, so category 8 with
    // index 12 asks for key library_1_0_12 and number 13. Categories without a name are still
    // passed on, and the answer is left to the library.
    const Case cases[] = {
        {8, 12, "library_1_0_12|13"},
        {0, 34, "library_0_0_34|35"},
        {10, 10, "_10|11"}, // no such category: an empty name
        {255, 7, "_7|8"},
    };
    for (const Case &c : cases) {
        QByteArray stream;
        EXPECT_EQ(ResourceHelper::LoadLibraryPicture(quint8(c.category), c.index, stream), 1);
        EXPECT_EQ(stream, c.asked);
    }
    QByteArray stream;
    // The title is dropped and only the last two parts count: category 3 and index 57 become
    // library_0_3_57 with number 58.
    EXPECT_TRUE(ResourceHelper::LoadPicture(QStringLiteral("My_title_3_57"), stream));
    EXPECT_EQ(stream, QByteArray("library_0_3_57|58"));
}

TEST_F(PictureLibrary, AReferenceThatIsNoPictureLoadsNothing)
{
    use(fakeLibraryFolder("pictures"));
    // Narrowed to a byte, 264 would become 8 and -1 would become 255, so a reference must be
    // refused before its category is cast, or a picture of another category would be requested.
    for (const char *reference : {"t_x_5", "t_264_5", "t_-1_5", "5"}) {
        QByteArray stream("left over");
        EXPECT_FALSE(ResourceHelper::LoadPicture(QString::fromLatin1(reference), stream)) << reference;
        EXPECT_TRUE(stream.isEmpty()) << reference;
    }
}

TEST_F(PictureLibrary, APictureTheLibraryRefusesLeavesTheStreamEmpty)
{
    use(fakeLibraryFolder("pictures"));
    QByteArray stream("left over");
    // Index 3 is one the fake library turns down, unlike index 34 of the same category, so the 0
    // comes from the library and not from a failed load of it.
    EXPECT_EQ(ResourceHelper::LoadLibraryPicture(0, 3, stream), 0);
    EXPECT_TRUE(stream.isEmpty());
}

TEST_F(PictureLibrary, TheLoadedLibraryIsUsableOnlyWhileACategoryLoads)
{
    use(fakeLibraryFolder("pictures"));
    QByteArray stream;
    // The key and number follow the usual pattern and the folder holds a library, so the 0 shows
    // that this call does not load one by itself.
    EXPECT_EQ(ResourceHelper::LoadResourceFromLoadedLibrary(QStringLiteral("library_0_0_9"), 10, stream), 0);
    EXPECT_TRUE(stream.isEmpty());
}

TEST_F(PictureLibrary, CategoryBitmapsKeepTheirIndexAndCentreOrCutOtherSizes)
{
    use(fakeLibraryFolder("pictures"));
    const TLedBitmapDynArray bitmaps = ResourceHelper::LoadCategoryBitmaps(4);
    // Must stop the test on failure, since fixed positions are read below. Pictures that cannot be
    // used still take their place, which keeps list position and picture index equal.
    ASSERT_EQ(bitmaps.size(), 20);
    for (const TLedBitmap &bitmap : bitmaps)
        EXPECT_EQ(bitmap.size(), QSize(128, 128));

    // Picture 0 is 64 × 32: centred at (32, 48), the rest left transparent.
    const TLedBitmap &small = bitmaps[0];
    // The offsets are (128 − 64) / 2 = 32 and (128 − 32) / 2 = 48. The single green pixel marks
    // the picture's top left corner, so a shift or a flip would show.
    EXPECT_EQ(small.pixelArgb(32, 48), qRgb(0, 255, 0));
    EXPECT_EQ(small.pixelArgb(33, 48), qRgb(255, 0, 0));
    EXPECT_EQ(small.pixelArgb(95, 79), qRgb(255, 0, 0));
    // The first four points lie one pixel beyond the left, right, top and bottom edges: the
    // picture covers x 32 to 95 and y 48 to 79.
    for (QPoint outside : {QPoint(31, 48), QPoint(96, 48), QPoint(32, 47), QPoint(32, 80), QPoint(0, 0)})
        EXPECT_EQ(qAlpha(small.pixelArgb(outside.x(), outside.y())), 0) << outside.x() << "," << outside.y();

    // Picture 1 is 200 × 150 with pixel (x, y) = RGB(x, y, 0): cut around its middle.
    EXPECT_EQ(bitmaps[1].pixelArgb(0, 0), qRgb(36, 11, 0));
    // The cut starts at ((200 − 128) / 2, (150 − 128) / 2) = (36, 11), so the last pixel comes
    // from (36 + 127, 11 + 127) = (163, 138).
    EXPECT_EQ(bitmaps[1].pixelArgb(127, 127), qRgb(163, 138, 0));

    // Not a picture, refused, and an echo that is no picture either: empty, but in place.
    for (int i : {2, 3, 4, 19})
        EXPECT_TRUE(isTransparent(bitmaps[i])) << i;
}

TEST_F(PictureLibrary, TheProgramsLibraryHoldsTheDocumentedCountsFormatsAndSizes)
{
    use(TestSupport::appDir());
    for (int c = 0; c < 10; ++c) {
        QSet<QByteArray> hashes;
        for (int i = 0; i < Documented[c].count; ++i) {
            QByteArray file;
            ASSERT_EQ(ResourceHelper::LoadLibraryPicture(quint8(c), i, file), 1) << c << " " << i;
            const FileFacts facts = factsOf(file, Documented[c].animated ? "gif" : "bmp");
            EXPECT_EQ(facts.size, QSize(128, 128)) << c << " " << i;
            if (Documented[c].animated) {
                ASSERT_TRUE(file.startsWith("GIF89a")) << c << " " << i;
                EXPECT_GT(facts.frames, 1) << c << " " << i;
            } else {
                ASSERT_TRUE(file.startsWith("BM")) << c << " " << i;
                // A BMP stores its own length at byte 2, little-endian. Equality with the stream's
                // size shows that nothing was cut off or added while loading.
                EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 2), quint32(file.size()));
                EXPECT_EQ(qFromLittleEndian<quint16>(file.constData() + 28), 24); // bits per pixel
            }
            // Identical files collapse into one entry, so a repeated picture makes the set smaller
            // than the documented count.
            hashes.insert(QCryptographicHash::hash(file, QCryptographicHash::Sha1));
        }
        EXPECT_EQ(hashes.size(), Documented[c].count) << "pictures repeat in category " << c;
        QByteArray file;
        // Tries both ends of the range: the first index past the last picture, and -1, which would
        // ask for number 0.
        EXPECT_EQ(ResourceHelper::LoadLibraryPicture(quint8(c), Documented[c].count, file), 0) << c;
        EXPECT_EQ(ResourceHelper::LoadLibraryPicture(quint8(c), -1, file), 0) << c;
    }
}

TEST_F(PictureLibrary, TheProgramsLibraryDrawsInLedColoursTheSameEveryTime)
{
    use(TestSupport::appDir());
    // The eight colours with each channel either off or full. qRgb makes them opaque, so a
    // transparent pixel would not match any of them.
    const QSet<QRgb> led{qRgb(0, 0, 0),     qRgb(255, 0, 0),   qRgb(255, 255, 0), qRgb(0, 255, 0),
                         qRgb(0, 0, 255),   qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    for (int c : {3, 7, 9}) {
        QByteArray first, again;
        ASSERT_EQ(ResourceHelper::LoadLibraryPicture(quint8(c), 5, first), 1);
        ASSERT_EQ(ResourceHelper::LoadLibraryPicture(quint8(c), 5, again), 1);
        EXPECT_EQ(first, again);
        const QImage picture = decode(first, c >= 8 ? "gif" : "bmp");
        QSet<QRgb> colours;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                colours.insert(picture.pixel(x, y));
        // This overload of contains tests for a subset: each colour found in the picture must be
        // in the LED set.
        EXPECT_TRUE(led.contains(colours)) << c;
        EXPECT_GE(colours.size(), 2) << "picture 5 of category " << c << " is blank";
    }
}

TEST_F(PictureLibrary, TheProgramsLibraryTakesOnlyItsOwnKeysAndNumbers)
{
    use(TestSupport::appDir());
    struct Case
    {
        const char *key;
        int number, result;
    };
    // Key and number must agree, the number being the key's index plus one, so library_0_0_1 with
    // number 1 is refused. Letter case does not matter, but a sign, a trailing space or a missing
    // index does. Index 35 is one past the end of category 0, which has pictures 0 to 34.
    const Case cases[] = {
        {"library_1_1_0", 1, 1},  {"LIBRARY_1_1_0", 1, 1},  {"library_0_0_1", 1, 0}, {"library_0_0_35", 36, 0},
        {"library_0_0_", 1, 0},   {"library_0_0_+1", 2, 0}, {"library_2_0_0", 1, 0},  {"_0", 1, 0},
        {"library_0_0_1 ", 2, 0}, {"", 0, 0},
    };
    for (const Case &c : cases) {
        QByteArray stream;
        EXPECT_EQ(ResourceHelper::LoadResource(QString::fromLatin1(c.key), c.number, stream), c.result) << c.key;
    }
}

TEST_F(PictureLibrary, CategoryBitmapsOfTheProgramsLibraryAreItsPicturesInOrder)
{
    use(TestSupport::appDir());
    // One still and one animated category. For the animated one the comparison below also shows
    // that the list holds first frames, as decode reads no further.
    for (int c : {0, 8}) {
        const TLedBitmapDynArray bitmaps = ResourceHelper::LoadCategoryBitmaps(quint8(c));
        ASSERT_EQ(bitmaps.size(), Documented[c].count);
        for (int i : {0, 1, Documented[c].count - 1}) {
            QByteArray file;
            ASSERT_EQ(ResourceHelper::LoadLibraryPicture(quint8(c), i, file), 1);
            EXPECT_EQ(bitmaps[i].image(), decode(file, c >= 8 ? "gif" : "bmp")) << c << " " << i;
        }
    }
    EXPECT_TRUE(ResourceHelper::LoadCategoryBitmaps(10).isEmpty());
}

TEST_F(PictureLibrary, LoadsFromTwoThreadsAtOnceWithoutReleasingTheLibraryUnderTheOther)
{
    use(TestSupport::appDir());
    int categoryPictures = 0;
    // Category loads run here while the main thread loads single pictures, so each side opens and
    // finishes loads during the other's. The folder is set before the thread starts and not
    // changed until it has ended.
    std::thread sender([&] {
        for (int round = 0; round < 3; ++round)
            categoryPictures += ResourceHelper::LoadCategoryBitmaps(4).size();
    });
    int loaded = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20; ++i) {
            QByteArray file;
            loaded += ResourceHelper::LoadLibraryPicture(4, i, file);
        }
    }
    // The join must come before categoryPictures is read: the variable is a plain int written by
    // the other thread. Both totals are 3 rounds of 20 pictures.
    sender.join();
    EXPECT_EQ(loaded, 60);
    EXPECT_EQ(categoryPictures, 60);
}

namespace {

// The lit pixels of a picture (its first frame for an animation: the one the
// browser shows) as a mask.
QList<QList<bool>> litMask(const QImage &picture)
{
    // Indexed by row first, mask[y][x]. A null picture gives a mask with no rows. Alpha is
    // ignored, so black counts as unlit whatever its opacity.
    QList<QList<bool>> mask(picture.height(), QList<bool>(picture.width()));
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            mask[y][x] = (picture.pixel(x, y) & 0xFFFFFF) != 0;
    return mask;
}

int litCount(const QList<QList<bool>> &mask)
{
    int lit = 0;
    for (const QList<bool> &row : mask)
        lit += int(row.count(true));
    return lit;
}

// The share of pixels where two masks differ, in per mille.
int differing(const QList<QList<bool>> &a, const QList<QList<bool>> &b)
{
    // Needs a mask with at least one row, and a second one no smaller than the first. The division
    // rounds down: for 128 × 128 pixels a result of at most 5 allows up to 98 differing pixels.
    int count = 0;
    for (int y = 0; y < a.size(); ++y)
        for (int x = 0; x < a[y].size(); ++x)
            count += a[y][x] != b[y][x] ? 1 : 0;
    return count * 1000 / int(a.size() * a.first().size());
}

// Turns the mask a quarter clockwise, the top left pixel going to the top right, or else mirrors
// it left to right. The row count also serves as the width, so the mask must be square.
QList<QList<bool>> transformed(const QList<QList<bool>> &mask, bool quarterTurn)
{
    const int size = int(mask.size());
    QList<QList<bool>> result(size, QList<bool>(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            result[y][x] = quarterTurn ? mask[size - 1 - x][y] : mask[y][size - 1 - x];
    return result;
}

// Gives a null image when the library refuses the picture, so callers can tell that from a blank
// one.
QImage libraryPicture(int category, int index)
{
    QByteArray file;
    if (ResourceHelper::LoadLibraryPicture(quint8(category), index, file) != 1)
        return {};
    return decode(file, category >= 8 ? "gif" : "bmp");
}

// Counts the background as a colour too, which is why five rings need at least six.
int colourCount(const QImage &picture)
{
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y) & 0xFFFFFF);
    return int(colours.size());
}

// What the pictures of a category must show, told apart from what another
// category shows.
struct CategoryLook
{
    const char *name;
    int category;
    // The range of pictures the check applies to; one category can hold several looks, as stars
    // and flags do in category 4.
    int first, count;
    // Receives the index as well, so that a look can load a related picture for comparison.
    std::function<bool(const QImage &picture, int index)> shows;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CategoryLook. Without it, test output would show the parameter as raw bytes.
void PrintTo(const CategoryLook &look, std::ostream *os) { *os << look.name; }

// Takes the folder handling from PictureLibrary. WithParamInterface adds only the parameter, since
// the fixture already derives from testing::Test.
class PictureCategoryLooks : public PictureLibrary, public testing::WithParamInterface<CategoryLook>
{
};

const CategoryLook Looks[] = {
    // Five rings, each in a colour of its own.
    {"OlympicRings", 0, 0, 1, [](const QImage &p, int) { return colourCount(p) >= 6; }},
    // An arrow turned a quarter is the arrow two pictures on.
    {"Arrows", 2, 0, 6,
     [](const QImage &p, int i) {
         // With pictures 0 to 5 under test, the partner index reaches 7 at most, so arrows 0 to 7
         // are compared.
         const QImage turned = libraryPicture(2, i + 2);
         return differing(transformed(litMask(p), true), litMask(turned)) <= 5;
     }},
    // A star: the same mirrored, nothing in the corners (a frame would be).
    {"Stars", 4, 0, 10,
     [](const QImage &p, int) {
         const auto mask = litMask(p);
         // The two corner points lie two pixels inside the top left and bottom right of a
         // 128-pixel square.
         return differing(mask, transformed(mask, false)) <= 5 && !mask[2][2] && !mask[125][125];
     }},
    // A flag on its pole, the pole to the left.
    {"Flags", 4, 10, 10,
     [](const QImage &p, int) {
         // Row 100 is low in the picture: column 18 must meet the pole, and column 64, the middle,
         // must be dark below the cloth.
         const auto mask = litMask(p);
         return mask[100][18] && !mask[100][64];
     }},
    // A face: the same mirrored, and shown whole in the first frame.
    {"Faces", 9, 0, 105,
     [](const QImage &p, int) {
         const auto mask = litMask(p);
         // More than 1638 of the 16384 pixels must be lit. Without this, a blank frame would pass,
         // as it equals its own mirror image.
         return litCount(mask) > 128 * 128 / 10 && differing(mask, transformed(mask, false)) <= 5;
     }},
};

} // namespace

TEST_P(PictureCategoryLooks, ShowWhatTheCategoryIsCalled)
{
    // Has to come before any look runs, since the arrows load a second picture from the same
    // folder.
    use(TestSupport::appDir());
    const CategoryLook &look = GetParam();
    for (int i = look.first; i < look.first + look.count; ++i) {
        const QImage picture = libraryPicture(look.category, i);
        // Stops the test here because the looks read fixed mask positions, which a null picture
        // would not have.
        ASSERT_FALSE(picture.isNull()) << i;
        EXPECT_TRUE(look.shows(picture, i)) << look.name << " picture " << i;
    }
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Categories, PictureCategoryLooks, testing::ValuesIn(Looks),
                         [](const auto &info) { return std::string(info.param.name); });

// The browser shows an animation by its first frame: it is never blank.
TEST_F(PictureLibrary, EveryAnimationShowsItsPictureInItsFirstFrame)
{
    use(TestSupport::appDir());
    for (int c : {8, 9}) {
        // The limit is 16384 / 40 = 409 lit pixels, to be exceeded. An animation that fails to
        // load gives an empty mask with a count of 0 and so fails as well.
        for (int i = 0; i < Documented[c].count; ++i)
            EXPECT_GT(litCount(litMask(libraryPicture(c, i))), 128 * 128 / 40) << c << " " << i;
    }
}
