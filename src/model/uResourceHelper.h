#pragma once

#include "uDataDefines.h"

#include <QByteArray>
#include <QString>

// The program's two sets of ready-made pictures: the flash-border strips among
// its own resources, and the picture library, the file "Resources.dll" beside
// the program with ten categories of 128 × 128 pictures (BMP files in
// categories 0 … 7, animated GIF files in 8 and 9).
//
// The library file is loaded only while a picture is fetched and released
// again. Every call that loads, uses and releases it holds one lock, so the
// send thread and the main thread never release the file under each other.
// Nothing is raised for a missing file or entry point: loading calls give 0 and
// LoadCategoryBitmaps an empty list.
//
// A "stream" is a growable memory stream: the picture's complete file replaces
// its content; it is empty when the picture was not delivered.
class ResourceHelper
{
public:
    ResourceHelper() = delete;

    static constexpr int PictureSize = 128;

    // The strip "wb1_<height>_<index>" (oneColor) or "wb2_<height>_<index>";
    // a null bitmap when there is no such strip.
    static TLedBitmap LoadBorderBitmap(int height, int index, bool oneColor);
    // The strips of the four sides in this order: as stored, turned by 180°, by
    // 270° and by 90° clockwise. Empty when there is no such strip.
    static TLedBitmapDynArray LoadBorderBitmaps(int height, int index, bool oneColor);

    // "library_0_0" … "library_1_1" for categories 0 … 9; empty for any other.
    static QString GetCategoryName(quint8 category);
    static bool IsAnimatedCategory(quint8 category);

    // A library reference is "<title>_<category>_<index>". Both numbers are read
    // from the last two parts, so a title may itself hold "_". A reference with
    // fewer than three parts, or whose last two parts are not both decimal
    // numbers, gives category 255 and index −1.
    static int GetReferenceCategory(const QString &reference);
    static int GetReferenceIndex(const QString &reference);

    // Picture `index` of `category` (key "<category name>_<index>", number
    // index + 1); 1 when the stream was filled.
    static int LoadLibraryPicture(quint8 category, int index, QByteArray &stream);
    static bool LoadPicture(const QString &reference, QByteArray &stream);
    // Loads the library file, asks it for the picture and releases it again;
    // 0 when the file or its entry point is missing, else the library's result.
    static int LoadResource(const QString &key, int number, QByteArray &stream);
    // The same through the library file that is loaded at the moment (only
    // while a category is being loaded); 0 when none is.
    static int LoadResourceFromLoadedLibrary(const QString &key, int number, QByteArray &stream);

    // The number of pictures in a category; 0 for any other number, and
    // when the library file cannot be loaded.
    static int GetCategoryCount(quint8 category);
    // Picture `index` of the category as LoadCategoryBitmaps gives it, fetched
    // alone (the library file loaded and released around it); transparent
    // when it could not be fetched or decoded.
    static TLedBitmap LoadCategoryBitmap(quint8 category, int index);

    // One 128 × 128 bitmap per picture of the category, list index = picture
    // index, a picture that could not be fetched or decoded left transparent;
    // GIF pictures give their first frame, other sizes are centred. Empty when
    // the library file or its entry point is missing.
    static TLedBitmapDynArray LoadCategoryBitmaps(quint8 category);

    // The folder the library file is looked for in: the program's own folder
    // until a caller (the settings store, a test) sets another one.
    static void setProgramFolder(const QString &folder);
};
