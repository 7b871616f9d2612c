#pragma once

#include "uModelViews.h"

#include <QWidget>

// The views the model makes: region canvas controls (TRegionImage) on the
// preview's program panel.
class TModelViewFactory : public IModelViewFactory
{
public:
    // `programPanel` is the preview frame's PanelProgramMonitor.
    explicit TModelViewFactory(QWidget *programPanel) : m_programPanel(programPanel) {}

    // A canvas on `owner` when it is a widget, else on the program panel.
    std::unique_ptr<IRegionCanvas> CreateCanvas(QObject *owner) override;
    QObject *ProgramPanel() override { return m_programPanel; }
    void SetProgramPanelSize(int width, int height) override;

private:
    QWidget *m_programPanel;
};
