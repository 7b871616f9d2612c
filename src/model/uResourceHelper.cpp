/*
 * Fetches border strips from the program's own resources and pictures from a library file that is
 * loaded for each request and unloaded afterwards. A library request takes the lock, loads the
 * file, calls its entry point, which hands the picture back in pieces through a callback, and
 * gives the collected bytes to the caller or decodes them into a fixed-size bitmap. The folder and
 * the entry point are shared state, touched only under the lock.
 */
#include "uResourceHelper.h"

#include "BorderStrips.h"
#include "LedText.h"
#include "Mebibytes.h"
#include "PictureLibraryAbi.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QLibrary>
#include <QMutex>
#include <QPainter>

namespace {

// Far beyond any 128 × 128 picture; a library that sends more is refused
// rather than allowed to exhaust memory.
constexpr qsizetype MaxPictureFileSize = 16 * MiB;

// Guards the state below and serialises every use of the library file.
QMutex libraryLock;
QString programFolder;
QvLoadResFunction loadedEntryPoint = nullptr; // set only while the file is loaded

QString libraryFilePath()
{
    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    return QDir(folder).absoluteFilePath(QString::fromLatin1(PictureCatalog::LibraryFileName));
}

// The library file, loaded for the lifetime of this object. The caller holds
// libraryLock.
class LoadedLibrary
{
public:
    LoadedLibrary() : m_library(libraryFilePath())
    {
        // A file that loads but lacks the entry point leaves the pointer null, which callers treat
        // like a missing file.
        if (m_library.load())
            loadedEntryPoint = reinterpret_cast<QvLoadResFunction>(m_library.resolve(PictureCatalog::EntryPointName));
    }
    ~LoadedLibrary()
    {
        // Cleared before the unload, so that the pointer never refers to code that is no longer
        // mapped.
        loadedEntryPoint = nullptr;
        if (m_library.isLoaded())
            m_library.unload();
    }
    LoadedLibrary(const LoadedLibrary &) = delete;
    LoadedLibrary &operator=(const LoadedLibrary &) = delete;

private:
    QLibrary m_library;
};

int appendToByteArray(void *context, const unsigned char *data, int size)
{
    auto *stream = static_cast<QByteArray *>(context);
    // Comparing with the room left avoids adding sizes that could overflow. With 16777000 of the
    // 16777216 bytes used, a piece of 216 is taken and one of 217 refused. An empty piece may come
    // with null data.
    if (size < 0 || (size > 0 && !data) || size > MaxPictureFileSize - stream->size())
        return 0;
    stream->append(reinterpret_cast<const char *>(data), size);
    return 1;
}

// Calls the loaded library's entry point; the caller holds libraryLock.
int callLoadedLibrary(const QString &key, int number, QByteArray &stream)
{
    stream.clear();
    if (!loadedEntryPoint)
        return 0;
    // The sink lives on this stack frame and is valid only during the call below.
    QvPictureStream sink{&stream, appendToByteArray};
    const int result = loadedEntryPoint(reinterpret_cast<const char16_t *>(key.utf16()), number, &sink);
    // Pieces may have arrived before the failure; a partial file must not reach the caller.
    if (result != 1)
        stream.clear();
    return result;
}

QString pictureKey(quint8 category, int index)
{
    return ResourceHelper::GetCategoryName(category) + QLatin1Char('_') + QString::number(index);
}

int categoryCount(quint8 category)
{
    return category < PictureCatalog::CategoryCount ? PictureCatalog::Categories[category].count : 0;
}

struct Reference
{
    int category = 255;
    int index = -1;
};

Reference parseReference(const QString &reference)
{
    // Counting from the end lets a title contain underscores: "my_cat_8_12" splits into four parts
    // and gives category 8, index 12.
    const QStringList parts = reference.split(QLatin1Char('_'));
    if (parts.size() < 3)
        return {};
    bool categoryOk = false, indexOk = false;
    const int category = parts[parts.size() - 2].toInt(&categoryOk, 10);
    const int index = parts.last().toInt(&indexOk, 10);
    if (!categoryOk || !indexOk)
        return {};
    return {category, index};
}

QImage decodePicture(QByteArray file, bool animated)
{
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    // Reading once gives a GIF's first frame.
    QImageReader reader(&buffer, animated ? "gif" : "bmp");
    return reader.read();
}

TLedBitmap categoryBitmap(const QByteArray &file, bool animated)
{
    const int size = ResourceHelper::PictureSize;
    TLedBitmap bitmap(size, size, TLedBitmap::Format::Argb32);
    bitmap.image().fill(Qt::transparent);
    const QImage picture = decodePicture(file, animated);
    if (!picture.isNull()) {
        QPainter painter(&bitmap.image());
        LedText::preparePainter(painter);
        // Source mode copies the picture's pixels with their alpha instead of blending them into
        // the transparent ground.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // A 100 × 60 picture lands at (14, 34). One 200 wide starts at −36 and loses 36 columns on
        // each side.
        painter.drawImage((size - picture.width()) / 2, (size - picture.height()) / 2, picture);
    }
    return bitmap;
}

} // namespace

TLedBitmap ResourceHelper::LoadBorderBitmap(int height, int index, bool oneColor)
{
    // One colour, height 8 and index 3 give "wb1_8_3".
    const QString name = QStringLiteral("wb%1_%2_%3").arg(oneColor ? 1 : 2).arg(height).arg(index);
    return BorderStrips::load(name);
}

TLedBitmapDynArray ResourceHelper::LoadBorderBitmaps(int height, int index, bool oneColor)
{
    const TLedBitmap strip = LoadBorderBitmap(height, index, oneColor);
    if (strip.isNull())
        return {};
    return BorderStrips::fourSides(strip);
}

QString ResourceHelper::GetCategoryName(quint8 category)
{
    if (category >= PictureCatalog::CategoryCount)
        return {};
    return QString::fromLatin1(PictureCatalog::Categories[category].name);
}

bool ResourceHelper::IsAnimatedCategory(quint8 category)
{
    return category < PictureCatalog::CategoryCount && PictureCatalog::Categories[category].animated;
}

int ResourceHelper::GetReferenceCategory(const QString &reference)
{
    return parseReference(reference).category;
}

int ResourceHelper::GetReferenceIndex(const QString &reference)
{
    return parseReference(reference).index;
}

int ResourceHelper::LoadLibraryPicture(quint8 category, int index, QByteArray &stream)
{
    return LoadResource(pictureKey(category, index), index + 1, stream);
}

bool ResourceHelper::LoadPicture(const QString &reference, QByteArray &stream)
{
    const Reference r = parseReference(reference);
    // Not a picture reference; and a category beyond a byte would otherwise
    // wrap onto another category.
    if (r.index < 0 || r.category < 0 || r.category > 255) {
        stream.clear();
        return false;
    }
    return LoadLibraryPicture(quint8(r.category), r.index, stream) == 1;
}

int ResourceHelper::LoadResource(const QString &key, int number, QByteArray &stream)
{
    // The lock is declared before the library, so it is destroyed after it: the file is unloaded
    // while the lock is still held.
    QMutexLocker locker(&libraryLock);
    const LoadedLibrary library;
    return callLoadedLibrary(key, number, stream);
}

int ResourceHelper::LoadResourceFromLoadedLibrary(const QString &key, int number, QByteArray &stream)
{
    QMutexLocker locker(&libraryLock);
    return callLoadedLibrary(key, number, stream);
}

int ResourceHelper::GetCategoryCount(quint8 category)
{
    QMutexLocker locker(&libraryLock);
    const LoadedLibrary library;
    // The count comes from the built-in catalogue; loading the file only tells whether its
    // pictures can be had.
    return loadedEntryPoint ? categoryCount(category) : 0;
}

TLedBitmap ResourceHelper::LoadCategoryBitmap(quint8 category, int index)
{
    QByteArray stream;
    const bool filled = LoadLibraryPicture(category, index, stream) == 1;
    // An empty array fails to decode, which leaves the bitmap transparent.
    return categoryBitmap(filled ? stream : QByteArray(), IsAnimatedCategory(category));
}

TLedBitmapDynArray ResourceHelper::LoadCategoryBitmaps(quint8 category)
{
    QMutexLocker locker(&libraryLock);
    // One load serves the whole category. The loop calls callLoadedLibrary directly because
    // LoadLibraryPicture would take the non-recursive lock again and deadlock.
    const LoadedLibrary library;
    if (!loadedEntryPoint)
        return {};
    TLedBitmapDynArray bitmaps;
    QByteArray stream;
    for (int i = 0; i < categoryCount(category); ++i) {
        const bool filled = callLoadedLibrary(pictureKey(category, i), i + 1, stream) == 1;
        // A failed picture still adds a bitmap, otherwise later pictures would move to a lower
        // list index.
        bitmaps.append(categoryBitmap(filled ? stream : QByteArray(), IsAnimatedCategory(category)));
    }
    return bitmaps;
}

void ResourceHelper::setProgramFolder(const QString &folder)
{
    // The lock keeps the folder from changing while another thread builds the path; the next load
    // uses the new one.
    QMutexLocker locker(&libraryLock);
    programFolder = folder;
}
