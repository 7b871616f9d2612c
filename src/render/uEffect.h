#pragma once

#include "uDataDefines.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>

#include <cstdint>
#include <functional>

// The base of every preview entry effect: tick by tick it turns the picture a
// region (or a flash-border side) starts from into frames.
//
// "Nil" images: a page or start picture that does not exist is a null
// TLedBitmap (isNull()); a frame that does not exist (the effect has ended) is
// a null pointer from GetOutputBitmap.
class Effect
{
public:
    // Supplies the following page of the owner's content for the moving
    // effects; the argument is the effect's Tag. A null bitmap means that
    // there is no further page.
    using TGetNextImageEvent = std::function<TLedBitmap(int tag)>;

    Effect() = default;
    virtual ~Effect() = default;
    Effect(const Effect &) = delete;
    Effect &operator=(const Effect &) = delete;

    // Takes the source pictures over; item 0 is the picture the effect starts
    // from and gives every frame its size.
    void SetImages(TLedBitmapDynArray images);

    // Draws the next frame and returns it, or nullptr once the effect has
    // ended. The frame stays the effect's and is valid until the next call;
    // usually it is OutputBitmap, always of the start picture's size.
    virtual const TLedBitmap *GetOutputBitmap() = 0;

    int width() const { return Width; }
    int height() const { return Height; }
    int frameCounter() const { return FrameCounter; }

    // −1 for a region's player, the side index 0 … 3 for a flash-border side.
    int Tag = -1;
    TGetNextImageEvent OnGetNextImage;

protected:
    // Counts the frame being drawn: 1 for the first one.
    int NextFrame() { return ++FrameCounter; }

    const TLedBitmap &picture() const { return Images.front(); }
    // The colour of an unlit LED, the background of every frame.
    static QColor offColor();

    // A painter on OutputBitmap for one frame, with the drawing operations the
    // effects are described in. Every rectangle with a width or height ≤ 0
    // draws nothing: Qt would otherwise normalise it and paint its mirror.
    class FramePainter
    {
    public:
        enum class Start { Cleared, AsIs };
        FramePainter(Effect &effect, Start start);

        void fill(const QColor &color);
        void drawPicture();
        void drawImage(const TLedBitmap &image, QPoint at);
        // The part of the picture inside r, in place.
        void reveal(const QRect &r);
        // r filled with the unlit-LED colour.
        void cover(const QRect &r);
        void cover(const QPainterPath &shape);
        // A shape filled with the picture, in place.
        void show(const QPainterPath &shape);
        void fillRect(const QRect &r, const QColor &color);

    private:
        Effect &m_effect;
        QPainter m_painter;
    };

    // The frame painter, cleared to the unlit-LED colour unless asked otherwise.
    FramePainter paintFrame(FramePainter::Start start = FramePainter::Start::Cleared)
    {
        return FramePainter(*this, start);
    }
    // The frames most effects draw: the picture inside a shape on an unlit
    // frame, or the whole picture with a shape covered.
    const TLedBitmap *frameShowing(const QPainterPath &shape);
    const TLedBitmap *frameCovering(const QPainterPath &shape,
                                    FramePainter::Start start = FramePainter::Start::Cleared);
    const TLedBitmap *frameCovering(const QRect &r);

    TLedBitmapDynArray Images;
    int Width = 0;
    int Height = 0;
    TLedBitmap OutputBitmap;
    int FrameCounter = 0;
};

// Helpers for the shapes the effects fill.
QPainterPath polygonPath(std::initializer_list<QPointF> points);
QPainterPath polygonsPath(std::initializer_list<QPolygonF> polygons);

// The values that make the members of one family differ. A family reads only
// those it needs.
struct EffectParameters
{
    enum : std::uint8_t { Horizontal = 0, Vertical = 1 };

    std::uint8_t Axis = Horizontal;
    int Step = 1;
    std::uint8_t Mode = 0;
    bool Blinking = false;
};

// A family moving along one axis in one direction.
class DirectionalEffect : public Effect
{
protected:
    explicit DirectionalEffect(const EffectParameters &p) : Axis(p.Axis), Step(p.Step) {}

    bool horizontal() const { return Axis == EffectParameters::Horizontal; }
    // Width for a horizontal, height for a vertical effect.
    int size() const { return horizontal() ? Width : Height; }
    // The n pixels next to the start edge: the part a wipe has uncovered.
    QRect wipeRect(int n) const;

    std::uint8_t Axis;
    int Step;
};

// A family whose members differ by one mode value.
class ModeEffect : public Effect
{
protected:
    explicit ModeEffect(const EffectParameters &p) : Mode(p.Mode) {}

    std::uint8_t Mode;
};
