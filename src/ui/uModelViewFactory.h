#pragma once

#include "uModelViews.h"

#include <QWidget>

// PLACEHOLDER, to be replaced by the region canvas control TRegionImage: a
// plain widget that shows a program's or region's content bitmap magnified by
// the zoom, its flash-border strip along the sides and a selection frame. It
// keeps the geometry rules of the real control (limits, zoom, bitmap sizes)
// so the model behaves the same, but offers no moving or resizing with the
// mouse and no preview playing; a press selects the region.
class TPlaceholderCanvas : public QWidget, public IRegionCanvas
{
    Q_OBJECT

public:
    explicit TPlaceholderCanvas(QWidget *parent);

    int left() const override { return x(); }
    int top() const override { return y(); }
    int width() const override { return QWidget::width(); }
    int height() const override { return QWidget::height(); }
    void setBounds(int left, int top, int width, int height) override;
    void setSizeConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight) override;
    bool isVisible() const override { return !isHidden(); }
    void setVisible(bool visible) override { QWidget::setVisible(visible); }
    void sendToBack() override { lower(); }

    void SetLimitRect(const TWinRect &limit) override;
    bool isSelected() const override { return m_selected; }
    void SetSelected(bool selected) override;
    void SetFrameVisible(bool visible) override { m_frameVisible = visible; }
    void SetAllowDrag(bool allow) override { m_allowDrag = allow; }
    bool isDragging() const override { return false; }
    void SetZoom(int zoom) override;
    void UpdateBitmapSizes() override;

    TLedBitmap &contentBitmap() override { return m_content; }
    void repaint() override { update(); }

    void SetHasFlashBorder(bool hasBorder) override;
    void SetBorderBitmap(const TLedBitmap &strip) override;
    void setBorderSpeed(int) override {}
    void setBorderStyle(int) override {}

    void SetPlaying(bool playing) override { m_playing = playing; }
    void DrawEffectFrame(const TLedBitmap &frame) override;

    int zoom() const { return m_zoom; }
    const TWinRect &limitRect() const { return m_limit; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int borderThickness() const;
    void fireResize();

    TLedBitmap m_content;
    TLedBitmap m_border;
    TWinRect m_limit{0, 0, 64, 17};
    int m_zoom = 1;
    QSize m_minimum{8, 8};
    QSize m_maximum{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    bool m_selected = true;
    bool m_frameVisible = true;
    bool m_allowDrag = true;
    bool m_hasBorder = false;
    bool m_playing = false;
};

// The views the model makes: canvases on the preview's program panel.
class TModelViewFactory : public IModelViewFactory
{
public:
    // `programPanel` is the preview frame's PanelProgramMonitor.
    explicit TModelViewFactory(QWidget *programPanel) : m_programPanel(programPanel) {}

    std::unique_ptr<IRegionCanvas> CreateCanvas(QObject *owner) override;
    QObject *ProgramPanel() override { return m_programPanel; }
    void SetProgramPanelSize(int width, int height) override;

private:
    QWidget *m_programPanel;
};
