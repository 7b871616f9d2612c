#pragma once

#include "uModelViews.h"

#include <QBrush>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class AnimatorImage;

// The control that shows one program or one region on the preview panel. It
// holds the content in display pixels (one pixel per LED) and shows it
// magnified by the zoom, with a dot grid between the LEDs from zoom 2 on, the
// flash border around the content, and a selection frame. The user selects,
// moves and resizes it with the mouse inside its limit rectangle; while the
// preview plays, the region's effect frames and the four border players'
// frames are shown instead and the mouse edits nothing.
//
// Geometry is in screen pixels of the preview (display pixels × zoom); the
// limit rectangle stays in display pixels and is scaled when compared, so a
// region stops at the same LED at every zoom.
class TRegionImage : public QWidget
{
    Q_OBJECT

public:
    // What a press at a point of the control starts.
    enum TDragMode {
        dmNone = 0,
        dmMove = 1,
        dmBottomRight = 2,
        dmRight = 3,
        dmBottom = 4,
        dmLeft = 5,
        dmTop = 6,
        dmTopLeft = 7,
        dmTopRight = 8,
        dmBottomLeft = 9,
    };
    // The flash-border sides, in the order of the side images and players.
    enum TBorderSide { bsTop = 0, bsBottom = 1, bsLeft = 2, bsRight = 3 };

    // Width in screen pixels of the band along the edges that resizes.
    static constexpr int HandleBand = 5;
    // Smallest side in display pixels of a control without flash border.
    static constexpr int MinimumSide = 8;
    static constexpr int FrameWidth = 1;
    static inline const QColor SelectedFrameColor{0, 255, 0};
    static inline const QColor UnselectedFrameColor{160, 160, 164};
    static inline const QColor GridColor{34, 34, 34};

    explicit TRegionImage(QWidget *parent = nullptr);
    ~TRegionImage() override;

    // Moves and sizes the control; the size is kept within the size
    // constraints. OnResize fires when the size changed.
    void setBounds(const QRect &bounds);
    // Minimum and maximum size in screen pixels; a control outside them is
    // brought inside at once.
    void setSizeConstraints(QSize minimum, QSize maximum);
    QSize minimumBounds() const { return m_minimum; }
    QSize maximumBounds() const { return m_maximum; }

    int Zoom() const { return m_zoom; }
    // Scales position, size and size constraints to the new zoom; OnResize
    // does not fire (the content keeps its size in display pixels).
    void SetZoom(int value);
    const TWinRect &LimitRect() const { return m_limitRect; }
    // The area in display pixels (Right and Bottom inclusive) the control
    // stays in: bounds its size, moves it inside, then fires OnMove.
    void SetLimitRect(const TWinRect &limit);

    bool Selected() const { return m_selected; }
    void SetSelected(bool value);
    QColor FrameColor() const { return m_selected ? SelectedFrameColor : UnselectedFrameColor; }
    void SetFrameVisible(bool value) { m_frameVisible = value; }
    void SetAllowDrag(bool value) { m_allowDrag = value; }
    bool Dragging() const { return m_dragging; }
    TDragMode DragMode() const { return m_dragMode; }

    // The flash border. Its thickness is the strip's height.
    void SetHasFlashBorder(bool value);
    void SetBorderBitmap(const TLedBitmap &strip);
    // A strip of the same thickness only changes the sides' pictures.
    void RecolourBorderBitmap(const TLedBitmap &strip);
    const TLedBitmapDynArray &BorderImages() const { return m_borderImages; }
    void setBorderSpeed(int speed) { m_borderSpeed = speed; }
    void setBorderStyle(int style) { m_borderStyle = style; }
    // Thickness of the border in display pixels; 0 without one.
    int borderThickness() const;
    // Where a side is drawn, in screen pixels.
    QRect borderSideRect(int side) const;
    AnimatorImage &borderPlayer(int side) const { return *m_borderPlayers[side]; }

    bool Playing() const { return m_playing; }
    void SetPlaying(bool value);

    // Sizes the content bitmap to the control less the flash border, and the
    // minimum size to what the border needs.
    void UpdateBitmapSizes();
    TLedBitmap &ContentBitmap() { return m_contentBitmap; }
    // Where the content is drawn, in screen pixels.
    QRect contentRect() const;

    // Frame of the region's effect player: shown while playing.
    void DrawEffectFrame(const TLedBitmap &image);
    // Frame of border player `tag`: shown on that side while playing.
    void DrawBorderFrame(const TLedBitmap &image, int tag);

    // The drag mode a press at `pos` starts on a control of `size`.
    static TDragMode hitTest(QPoint pos, QSize size);
    static Qt::CursorShape cursorOf(TDragMode mode);

    // True while Qt delivers an event to the control, when it must not be
    // deleted outright.
    bool isHandlingEvent() const { return m_eventDepth > 0; }

    std::function<void()> OnSelect;
    std::function<void()> OnMove;
    std::function<void()> OnResize;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // `event` delivered with whatever it raises told to the user.
    bool guardedEvent(QEvent *event);
    // The limit rectangle in screen pixels at the current zoom.
    QRect screenLimit() const;
    void applyConstraints();
    void takeBorderStrip(const TLedBitmap &strip);
    void UpdateGridBrush();
    void startBorderPlayers();
    void stopBorderPlayers();
    void setScreenDragCursor();
    void resetScreenCursor();

    QRect draggedBounds(QPoint pos) const;
    QRect movedBounds(QRect bounds, QPoint delta) const;
    QRect rightEdgeDragged(QRect bounds, int dx) const;
    QRect bottomEdgeDragged(QRect bounds, int dy) const;
    QRect leftEdgeDragged(QRect bounds, int dx) const;
    QRect topEdgeDragged(QRect bounds, int dy) const;

    QImage composeImage() const;
    void drawContent(QPainter &painter) const;
    void drawBorder(QPainter &painter) const;
    void drawGrid(QPainter &painter) const;
    void drawFrame(QPainter &painter) const;

    TWinRect m_limitRect{0, 0, 64, 17};
    bool m_allowDrag = true;
    int m_zoom = 1;
    bool m_playing = false;
    TLedBitmap m_contentBitmap;
    TLedBitmap m_borderBitmap;
    TLedBitmapDynArray m_borderImages;
    // The latest frame of each border player while playing.
    std::array<TLedBitmap, 4> m_borderFrames;
    int m_borderStyle = 1;
    int m_borderSpeed = 5;
    bool m_selected = true;
    std::array<std::unique_ptr<AnimatorImage>, 4> m_borderPlayers;
    QBrush m_gridBrush;
    bool m_hasFlashBorder = false;
    bool m_frameVisible = true;

    QSize m_minimum;
    QSize m_maximum{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};

    bool m_dragging = false;
    TDragMode m_dragMode = dmNone;
    QPoint m_downPos;
    QRect m_downBounds;
    bool m_screenCursorSet = false;
    int m_eventDepth = 0;
};

// The model's handle on a TRegionImage. The model owns the handle, the
// control lives on its Qt parent: deleting the handle deletes the control,
// and a control deleted with its parent first leaves a handle that does
// nothing (and a content bitmap nobody shows).
class TRegionImageCanvas final : public IRegionCanvas
{
public:
    explicit TRegionImageCanvas(QWidget *parent);
    ~TRegionImageCanvas() override;

    // Null once the control was deleted with its parent.
    TRegionImage *image() const { return m_image; }

    int left() const override;
    int top() const override;
    int width() const override;
    int height() const override;
    void setBounds(int left, int top, int width, int height) override;
    void setSizeConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight) override;
    bool isVisible() const override;
    void setVisible(bool visible) override;
    void sendToBack() override;

    void SetLimitRect(const TWinRect &limit) override;
    bool isSelected() const override;
    void SetSelected(bool selected) override;
    void SetFrameVisible(bool visible) override;
    void SetAllowDrag(bool allow) override;
    bool isDragging() const override;
    void SetZoom(int zoom) override;
    void UpdateBitmapSizes() override;

    TLedBitmap &contentBitmap() override;
    void repaint() override;

    void SetHasFlashBorder(bool hasBorder) override;
    void SetBorderBitmap(const TLedBitmap &strip) override;
    void RecolourBorderBitmap(const TLedBitmap &strip) override;
    void setBorderSpeed(int speed) override;
    void setBorderStyle(int style) override;

    void SetPlaying(bool playing) override;
    void DrawEffectFrame(const TLedBitmap &frame) override;

private:
    QPointer<TRegionImage> m_image;
    TLedBitmap m_orphanContent;
};
