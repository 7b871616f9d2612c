// The picture library: the one exported entry point LoadRes. Pictures are drawn
// on request from their category and index, so the file carries no data.

#include "PictureDesigns.h"
#include "PictureFiles.h"
#include "PictureLibraryAbi.h"

#include <climits>
#include <cstring>
#include <optional>
#include <string>

namespace {

struct PictureKey
{
    int category;
    int index;
};

// Keys are short ASCII texts; anything longer or wider is not ours.
constexpr int MaxKeyLength = 32;

std::optional<std::string> asciiLowerCase(const char16_t *key)
{
    std::string text;
    for (int i = 0; key[i] != 0; ++i) {
        if (i == MaxKeyLength || key[i] > 0x7F)
            return std::nullopt;
        const char c = char(key[i]);
        text += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return text;
}

std::optional<int> decimal(const std::string &digits)
{
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(digits);
}

// "library_1_0_12" → category 8, picture 12. Resource names are looked up
// without regard to case.
std::optional<PictureKey> parseKey(const char16_t *key)
{
    const std::optional<std::string> text = asciiLowerCase(key);
    if (!text)
        return std::nullopt;
    for (int c = 0; c < PictureCatalog::CategoryCount; ++c) {
        const std::string prefix = std::string(PictureCatalog::Categories[c].name) + "_";
        if (text->compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::optional<int> index = decimal(text->substr(prefix.size()));
        if (!index || *index >= PictureCatalog::Categories[c].count)
            return std::nullopt;
        return PictureKey{c, *index};
    }
    return std::nullopt;
}

std::vector<unsigned char> pictureFile(const PictureKey &key)
{
    const std::vector<Pictures::Canvas> frames = Pictures::drawPicture(key.category, key.index);
    if (PictureCatalog::Categories[key.category].animated)
        return Pictures::encodeGif(frames, Pictures::FrameDelay);
    return Pictures::encodeBmp(frames.front());
}

} // namespace

extern "C" __attribute__((visibility("default"))) int LoadRes(const char16_t *key, int number, QvPictureStream *stream)
{
    if (!key || !stream || !stream->write)
        return 0;
    const std::optional<PictureKey> picture = parseKey(key);
    if (!picture || number != picture->index + 1)
        return 0;
    const std::vector<unsigned char> file = pictureFile(*picture);
    if (file.empty() || file.size() > size_t(INT_MAX))
        return 0;
    return stream->write(stream->context, file.data(), int(file.size())) == 1 ? 1 : 0;
}
