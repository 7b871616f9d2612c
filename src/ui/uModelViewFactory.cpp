/*
 * Creates region canvases with their image shown at once, placed on the owner widget or else on
 * the program panel, which it also resizes.
 */
#include "uModelViewFactory.h"

#include "uRegionImage.h"

std::unique_ptr<IRegionCanvas> TModelViewFactory::CreateCanvas(QObject *owner)
{
    QWidget *parent = owner && owner->isWidgetType() ? static_cast<QWidget *>(owner) : m_programPanel;
    auto canvas = std::make_unique<TRegionImageCanvas>(parent);
    canvas->image()->show();
    return canvas;
}

void TModelViewFactory::SetProgramPanelSize(int width, int height)
{
    m_programPanel->resize(width, height);
}
