/*
 * Only passes the parent on to QFrame, which makes the frame its child.
 */
#include "TFrame.h"

TFrame::TFrame(QWidget *parent) : QFrame(parent)
{
}
