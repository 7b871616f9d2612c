/*
 * Keeps one process-wide pointer to the view factory, which it does not own, and forwards canvas
 * and panel requests to it; with none installed they return null or do nothing.
 */
#include "uModelViews.h"

namespace {
IModelViewFactory *installedFactory = nullptr;
}

namespace ModelViews {

void Install(IModelViewFactory *factory)
{
    installedFactory = factory;
}

IModelViewFactory *Factory()
{
    return installedFactory;
}

std::unique_ptr<IRegionCanvas> CreateCanvas(QObject *owner)
{
    return installedFactory ? installedFactory->CreateCanvas(owner) : nullptr;
}

QObject *ProgramPanel()
{
    return installedFactory ? installedFactory->ProgramPanel() : nullptr;
}

void SetProgramPanelSize(int width, int height)
{
    if (installedFactory)
        installedFactory->SetProgramPanelSize(width, height);
}

} // namespace ModelViews
