#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QSize>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// A card's playing of a script, written from the file layout alone: it reads
// the flash-text region file or the background file byte by byte, as a card
// would, and plays it frame by frame. Icons are one-colour bit matrices with
// little-endian words (one stream of bytes, rows padded to 16 bits).
//
// An element shows its icon at its position; each frame of a locus moves it
// by the step, a switch shows the locus's icon from then on, the icon 0xFFFF
// without a switch hides it. Later elements are drawn over earlier ones,
// their unlit pixels included.
namespace CardScript {

inline constexpr std::uint16_t NoIcon = 0xFFFF;

struct Locus
{
    std::uint16_t Icon = 0;
    int StepX = 0;
    int StepY = 0;
    bool Switch = false;
    int Repeat = 0;
};

struct Element
{
    int X = 0;
    int Y = 0;
    std::uint16_t Icon = 0;
    QList<Locus> Loci;
};

struct Icon
{
    int Width = 0;
    int Height = 0;
    QByteArray Bits;

    bool lit(int x, int y) const
    {
        const int index = y * ((Width + 15) / 16 * 16) + x;
        return (std::uint8_t(Bits.at(index / 8)) >> (7 - index % 8)) & 1;
    }
};

struct Script
{
    int FrameCount = 0;
    QList<Element> Elements;
    QList<Icon> Icons;
};

// Lit pixels, row by row.
struct LitMask
{
    QSize Size;
    std::vector<bool> Lit;

    bool operator==(const LitMask &) const = default;
};

class Reader
{
public:
    explicit Reader(const QByteArray &file) : m_file(file) {}

    std::uint32_t le(int at, int bytes) const
    {
        if (at < 0 || at + bytes > m_file.size()) {
            ADD_FAILURE() << "the script reads past the end of the file at " << at;
            return 0;
        }
        std::uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | std::uint8_t(m_file.at(at + i));
        return value;
    }
    int u16(int at) const { return int(le(at, 2)); }
    int s16(int at) const { return int(std::int16_t(le(at, 2))); }
    int s8(int at) const { return int(std::int8_t(le(at, 1))); }
    int i32(int at) const { return int(le(at, 4)); }
    QByteArray bytes(int at, int count) const { return m_file.mid(at, count); }

private:
    const QByteArray &m_file;
};

// `counts` is where the frame count, element and icon counts lie, `tables`
// where the two table offsets lie (file positions, header included).
inline Script read(const QByteArray &file, int counts, int tables)
{
    const Reader in(file);
    Script script;
    script.FrameCount = in.u16(counts);
    const int elements = in.u16(counts + 2);
    const int icons = in.u16(counts + 4);
    const int elementTable = in.i32(tables);
    const int iconTable = in.i32(tables + 4);
    for (int e = 0; e < elements; ++e) {
        const int at = elementTable + 12 * e;
        Element element{in.s16(at + 6), in.s16(at + 8), std::uint16_t(in.u16(at + 10)), {}};
        const int loci = in.i32(at);
        for (int l = 0; l < in.u16(at + 4); ++l) {
            const int step = loci + 8 * l;
            element.Loci.append({std::uint16_t(in.u16(step)), in.s8(step + 2), in.s8(step + 3),
                                 in.le(step + 4, 1) == 1, in.u16(step + 6)});
        }
        script.Elements.append(element);
    }
    for (int i = 0; i < icons; ++i) {
        const int at = iconTable + 8 * i;
        Icon icon{in.u16(at + 4), in.u16(at + 6), {}};
        icon.Bits = in.bytes(in.i32(at), (icon.Width + 15) / 16 * 2 * icon.Height);
        script.Icons.append(icon);
    }
    return script;
}

// The flash-text region file (content type 7) and the background file.
inline Script readFlashText(const QByteArray &file)
{
    return read(file, 28, 36);
}
inline Script readBackground(const QByteArray &file)
{
    return read(file, 12, 20);
}

struct State
{
    QPoint Position;
    std::uint16_t Icon = NoIcon;
};

inline State stateAt(const Element &element, int frame)
{
    State state{{element.X, element.Y}, element.Icon};
    int played = 0;
    for (const Locus &locus : element.Loci) {
        for (int f = 0; f < std::max(1, locus.Repeat) && played < frame; ++f, ++played) {
            state.Position += QPoint(locus.StepX, locus.StepY);
            if (locus.Switch || locus.Icon == NoIcon)
                state.Icon = locus.Icon;
        }
    }
    return state;
}

// Frame `frame` (0-based) on an area of `size`.
inline LitMask play(const Script &script, int frame, QSize size)
{
    LitMask mask{size, std::vector<bool>(std::size_t(size.width() * size.height()))};
    for (const Element &element : script.Elements) {
        const State state = stateAt(element, frame);
        if (state.Icon == NoIcon || state.Icon >= script.Icons.size())
            continue;
        const Icon &icon = script.Icons.at(state.Icon);
        for (int y = 0; y < icon.Height; ++y) {
            for (int x = 0; x < icon.Width; ++x) {
                const QPoint at = state.Position + QPoint(x, y);
                if (at.x() >= 0 && at.y() >= 0 && at.x() < size.width() && at.y() < size.height())
                    mask.Lit[std::size_t(at.y() * size.width() + at.x())] = icon.lit(x, y);
            }
        }
    }
    return mask;
}

// The frames of every element add up to the frame count.
inline int framesOf(const Element &element)
{
    int frames = 1;
    for (const Locus &locus : element.Loci)
        frames += std::max(1, locus.Repeat);
    return frames;
}

} // namespace CardScript
