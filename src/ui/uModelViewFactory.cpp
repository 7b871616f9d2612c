#include "uModelViewFactory.h"

#include "uSystemConfigHandler.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

const QColor SelectedFrameColor(0, 255, 0);
const QColor UnselectedFrameColor(160, 160, 164);

QColor ledOffColor()
{
    return QColor::fromRgb(TLedColor::Create(GetLedOffColor()).GetArgb());
}

} // namespace

TPlaceholderCanvas::TPlaceholderCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RegionCanvas"));
    QWidget::resize(65, 17);
}

void TPlaceholderCanvas::setBounds(int left, int top, int width, int height)
{
    const QSize size(std::clamp(width, m_minimum.width(), std::max(m_minimum.width(), m_maximum.width())),
                     std::clamp(height, m_minimum.height(), std::max(m_minimum.height(), m_maximum.height())));
    const bool resized = size != QWidget::size();
    setGeometry(left, top, size.width(), size.height());
    if (resized)
        fireResize();
}

void TPlaceholderCanvas::setSizeConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    m_minimum = QSize(minWidth, minHeight);
    m_maximum = QSize(maxWidth, maxHeight);
}

void TPlaceholderCanvas::SetLimitRect(const TWinRect &limit)
{
    m_limit = limit;
    m_maximum = QSize((limit.Right - limit.Left + 1) * m_zoom, (limit.Bottom - limit.Top + 1) * m_zoom);
    QPoint position = pos();
    if (position.x() < limit.Left)
        position.setX(limit.Left);
    if (position.y() < limit.Top)
        position.setY(limit.Top);
    if (limit.Right < position.x() + QWidget::width())
        position.setX(limit.Right - QWidget::width() + 1);
    if (limit.Bottom < position.y() + QWidget::height())
        position.setY(limit.Bottom - QWidget::height() + 1);
    move(position);
    if (OnMove)
        OnMove();
}

void TPlaceholderCanvas::SetSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    if (selected)
        raise();
    update();
}

void TPlaceholderCanvas::SetZoom(int zoom)
{
    if (zoom == m_zoom || zoom <= 0)
        return;
    const int old = m_zoom;
    auto rescale = [&](int value) { return zoom * (value / old); };
    if (m_maximum.width() < QWIDGETSIZE_MAX)
        m_maximum = QSize(rescale(m_maximum.width()), rescale(m_maximum.height()));
    setGeometry(rescale(x()), rescale(y()), rescale(QWidget::width()), rescale(QWidget::height()));
    m_limit.Left = rescale(m_limit.Left);
    m_limit.Top = rescale(m_limit.Top);
    m_limit.Right = m_maximum.width() - 1;
    m_limit.Bottom = m_maximum.height() - 1;
    m_zoom = zoom;
    update();
}

int TPlaceholderCanvas::borderThickness() const
{
    return m_hasBorder && !m_border.isNull() ? m_border.height() : 0;
}

void TPlaceholderCanvas::UpdateBitmapSizes()
{
    const int border = borderThickness();
    m_minimum = border > 0 ? QSize(2 * border * m_zoom, 2 * border * m_zoom) : QSize(8 * m_zoom, 8 * m_zoom);
    const int width = std::max(0, QWidget::width() / m_zoom - 2 * border);
    const int height = std::max(0, QWidget::height() / m_zoom - 2 * border);
    if (m_content.width() != width || m_content.height() != height) {
        m_content = TLedBitmap(width, height);
        m_content.image().fill(ledOffColor());
    }
}

void TPlaceholderCanvas::SetHasFlashBorder(bool hasBorder)
{
    if (hasBorder == m_hasBorder)
        return;
    m_hasBorder = hasBorder;
    fireResize();
    update();
}

void TPlaceholderCanvas::SetBorderBitmap(const TLedBitmap &strip)
{
    m_border = strip;
    fireResize();
    update();
}

void TPlaceholderCanvas::DrawEffectFrame(const TLedBitmap &frame)
{
    if (!m_playing || frame.isNull())
        return;
    QPainter painter(&m_content.image());
    painter.fillRect(m_content.image().rect(), ledOffColor());
    painter.drawImage(0, 0, frame.image());
    update();
}

void TPlaceholderCanvas::fireResize()
{
    if (OnResize)
        OnResize();
}

void TPlaceholderCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ledOffColor());
    const int border = borderThickness() * m_zoom;
    if (border > 0) {
        const QImage strip = m_border.image().scaled(m_border.width() * m_zoom, border);
        painter.drawTiledPixmap(QRect(0, 0, QWidget::width(), border), QPixmap::fromImage(strip));
        painter.drawTiledPixmap(QRect(0, QWidget::height() - border, QWidget::width(), border),
                                QPixmap::fromImage(strip));
        const QImage side = strip.transformed(QTransform().rotate(90));
        painter.drawTiledPixmap(QRect(0, border, border, QWidget::height() - 2 * border), QPixmap::fromImage(side));
        painter.drawTiledPixmap(QRect(QWidget::width() - border, border, border, QWidget::height() - 2 * border),
                                QPixmap::fromImage(side));
    }
    if (!m_content.isNull()) {
        const QRect target(border, border, m_content.width() * m_zoom, m_content.height() * m_zoom);
        painter.drawImage(target, m_content.image());
    }
    if (m_frameVisible && !m_playing) {
        painter.setPen(m_selected ? SelectedFrameColor : UnselectedFrameColor);
        painter.drawRect(0, 0, QWidget::width() - 1, QWidget::height() - 1);
    }
}

void TPlaceholderCanvas::mousePressEvent(QMouseEvent *event)
{
    if (m_playing || event->button() != Qt::LeftButton)
        return;
    SetSelected(true);
    if (OnSelect)
        OnSelect();
}

std::unique_ptr<IRegionCanvas> TModelViewFactory::CreateCanvas(QObject *owner)
{
    QWidget *parent = owner && owner->isWidgetType() ? static_cast<QWidget *>(owner) : m_programPanel;
    auto canvas = std::make_unique<TPlaceholderCanvas>(parent);
    canvas->show();
    return canvas;
}

void TModelViewFactory::SetProgramPanelSize(int width, int height)
{
    m_programPanel->resize(width, height);
}
