/*
 * Fills a combo box with one entry per strip of a border kind and paints the entries itself. The
 * open list goes through the delegate and the closed field through PaintChosenItem; both end in
 * paintItem, so they look alike. The row number serves as the strip's index, so the items must
 * stay in the order of BorderStrips.
 */
#include "FlashBorderComboBox.h"

#include "BorderStrips.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

struct ItemLook
{
    QBrush background;
    QColor text;
    bool focused;
    QFont font;
};

ItemLook lookOf(const QPalette &palette, bool selected, bool focused, const QFont &font)
{
    return {selected ? palette.highlight() : palette.base(),
            (selected ? palette.highlightedText() : palette.text()).color(), focused, font};
}

// The item's box with a blue outline when it has the focus and a white one
// otherwise, its thickness at the left, and the strip centred in the rest.
void paintItem(QPainter &painter, const QRect &rect, const ItemLook &look, int kind, int index, const QString &text)
{
    painter.save();
    painter.setFont(look.font);
    painter.setBrush(look.background);
    painter.setPen(look.focused ? QColor(0, 0, 255) : QColor(255, 255, 255));
    // A one-pixel outline reaches a pixel beyond the rectangle's size, so the rectangle is shrunk
    // to keep it inside the item.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));

    const QFontMetrics metrics(look.font);
    // Centres the line of text in the row; drawText takes the baseline, hence the ascent added
    // below.
    const int textTop = rect.top() + (rect.height() - metrics.height()) / 2;
    painter.setPen(look.text);
    painter.drawText(rect.left() + 2, textTop + metrics.ascent(), text);

    const TLedBitmap strip = TFlashBorderComboBox::GetBorderBitmap(kind, index);
    if (!strip.isNull()) {
        // With 12 pixels of text and 7 for the "8", the free part starts at 21; in a 100-pixel row
        // a 39-pixel strip then lands at 21 + (100 - 21 - 39) / 2 = 41.
        const int left = rect.left() + metrics.horizontalAdvance(text) + metrics.horizontalAdvance(QLatin1Char('8')) + 2;
        const int right = rect.left() + rect.width();
        painter.drawImage(left + (right - left - strip.width()) / 2, rect.top() + (rect.height() - strip.height()) / 2,
                          strip.image());
    }
    painter.restore();
}

class FlashBorderItemDelegate : public QStyledItemDelegate
{
public:
    explicit FlashBorderItemDelegate(TFlashBorderComboBox *combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ItemLook look = lookOf(option.palette, option.state & QStyle::State_Selected,
                                     option.state & QStyle::State_HasFocus, option.font);
        paintItem(*painter, option.rect, look, m_combo->BorderKind(), index.row(), index.data().toString());
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), TFlashBorderComboBox::ItemHeight};
    }

private:
    // Not owned: the combo is the delegate's parent and deletes it.
    TFlashBorderComboBox *m_combo;
};

} // namespace

TFlashBorderComboBox::TFlashBorderComboBox(QWidget *parent) : TOwnerDrawnComboBox(parent)
{
    setItemDelegate(new FlashBorderItemDelegate(this));
    SetBorderKind(1);
}

void TFlashBorderComboBox::SetBorderKind(quint8 kind)
{
    clear();
    // Painting looks the strips up by this kind, so it must change together with the rows.
    m_borderKind = kind;
    // The second part of the name is the thickness: "wb1_4_7" gives "4". The first row added to
    // the emptied list becomes the current one.
    for (int i = 0; i < BorderStrips::CountPerFamily; ++i)
        addItem(GetBorderResourceName(kind, i).section(QLatin1Char('_'), 1, 1));
}

QString TFlashBorderComboBox::GetBorderResourceName(int kind, int index)
{
    return BorderStrips::resourceName(kind, index);
}

TLedBitmap TFlashBorderComboBox::GetBorderBitmap(int kind, int index)
{
    return BorderStrips::bitmap(kind, index);
}

void TFlashBorderComboBox::PaintChosenItem(QPainter &painter, const QRect &field, bool focused)
{
    // The highlight colours depend on the focus alone here. Without a choice the index is -1,
    // which has no strip, so only the box is drawn.
    paintItem(painter, field, lookOf(palette(), focused, focused, font()), m_borderKind, currentIndex(), currentText());
}
