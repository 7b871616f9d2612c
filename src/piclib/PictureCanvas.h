#pragma once

#include <array>
#include <cstdint>

// A square picture of LED colours, drawn pixel by pixel without antialiasing:
// an LED sign shows whole pixels, so every pixel holds one palette colour.
namespace Pictures {

enum Colour : std::uint8_t { Black, Red, Yellow, Green, Blue, Magenta, Cyan, White, ColourCount };

struct Rgb
{
    std::uint8_t r, g, b;
};

// The LED colours as RGB, indexed by Colour.
extern const Rgb LedColours[ColourCount];

// The seven lit colours in turn: 0 red, 1 yellow, … 6 white, 7 red again.
Colour litColour(int n);

class Canvas
{
public:
    static constexpr int Size = 128;

    explicit Canvas(Colour background = Black) { m_pixels.fill(background); }

    Colour at(int x, int y) const { return Colour(m_pixels[y * Size + x]); }
    void set(int x, int y, Colour c) { m_pixels[y * Size + x] = c; }
    const std::uint8_t *rows() const { return m_pixels.data(); }

    // Sets every pixel whose centre `covered(x + 0.5, y + 0.5)` accepts.
    template<typename Covered>
    void paint(Covered covered, Colour c)
    {
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x)
                if (covered(x + 0.5, y + 0.5))
                    set(x, y, c);
    }

private:
    std::array<std::uint8_t, Size * Size> m_pixels;
};

} // namespace Pictures
