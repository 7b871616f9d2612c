#pragma once

#include <QComboBox>

// A drop-down list whose items its own code draws. Closed, it shows the
// style's frame and arrow without the item text, and the chosen item drawn
// the way the open list draws it.
class TOwnerDrawnComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;

protected:
    // Draws the chosen item into the field of the closed box; `focused` when
    // the box has the keyboard focus.
    virtual void PaintChosenItem(QPainter &painter, const QRect &field, bool focused) = 0;

    void paintEvent(QPaintEvent *event) override;
};
