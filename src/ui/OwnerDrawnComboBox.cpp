/*
 * Blanks the option's text before the style draws the closed box, then hands the edit field to
 * PaintChosenItem, unless no item is chosen.
 */
#include "OwnerDrawnComboBox.h"

#include <QStylePainter>

void TOwnerDrawnComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0)
        return;
    PaintChosenItem(painter,
                    style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this),
                    hasFocus());
}
