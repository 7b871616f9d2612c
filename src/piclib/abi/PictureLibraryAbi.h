#pragma once

// The contract between the program and its picture library, the file
// "Resources.dll" beside the program. The library is loaded at run time by full
// path and called through one C entry point, so only plain C types cross the
// boundary; both sides also share the catalogue of what the library holds.

extern "C" {

// The caller's growable memory stream. The library hands over the picture's
// file in one or more pieces; `write` appends a piece and returns 1, or 0 when
// it could not take it (the library then stops and reports failure).
struct QvPictureStream
{
    void *context;
    int (*write)(void *context, const unsigned char *data, int size);
};

// LoadRes(key, number, stream): key is zero-terminated UTF-16 text naming a
// category and a picture index ("library_1_0_12"), number is that index + 1.
// Writes the picture's complete file into the stream and returns 1; any other
// result means the picture is not available.
typedef int (*QvLoadResFunction)(const char16_t *key, int number, QvPictureStream *stream);

} // extern "C"

namespace PictureCatalog {

inline constexpr const char *LibraryFileName = "Resources.dll";
inline constexpr const char *EntryPointName = "LoadRes";

// Every picture is a square of this many pixels.
inline constexpr int PictureSize = 128;

struct Category
{
    const char *name;
    int count;
    bool animated; // animated GIF files; the others are BMP files
};

inline constexpr int CategoryCount = 10;
inline constexpr Category Categories[CategoryCount] = {
    {"library_0_0", 35, false},  {"library_0_1", 23, false}, {"library_0_2", 33, false},
    {"library_0_3", 77, false},  {"library_0_4", 20, false}, {"library_0_5", 74, false},
    {"library_0_6", 167, false}, {"library_0_7", 160, false}, {"library_1_0", 77, true},
    {"library_1_1", 105, true},
};

} // namespace PictureCatalog
