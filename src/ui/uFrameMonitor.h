#pragma once

#include "TFrame.h"

#include <functional>

class TLedFactory;
class TProgramInfo;

// The preview: the surface on which one program of one display is shown with
// its regions, at a zoom of 1 to 4. Its panel PanelProgramMonitor is the
// parent of every program and region canvas; it is kept the size of the sign
// times the zoom, and the frame 16 pixels larger each way.
class TFrameMonitor : public TFrame
{
    Q_OBJECT

public:
    static constexpr int MaxZoom = 4;
    static constexpr int Margin = 16;

    explicit TFrameMonitor(QWidget *parent = nullptr);

    QWidget *PanelProgramMonitor;
    // The display shown; null at creation.
    TLedFactory *Display = nullptr;
    // The shown program's index in the display's programs; −1 for none.
    int ProgramIndex = -1;
    // Called first on every resize of the frame.
    std::function<void(TFrameMonitor *)> OnResize;
    int Zoom = 1;

    void SetMonitorSize(int width, int height);
    // With `refresh`, only takes the shown display's size again. Otherwise,
    // for a display other than the one shown: hides the old display's
    // programs and shows program max(programIndex, 0) of the new one with
    // region `regionIndex` selected.
    void SetDisplay(TLedFactory *display, int programIndex, int regionIndex, bool refresh);
    // Shows program `programIndex` (hiding the one shown) at the frame's zoom
    // and selects its region `regionIndex` (0 when negative).
    void SelectProgram(int programIndex, int regionIndex);
    // 1 to 4; other values change nothing.
    void SetZoom(int zoom);
    // The border-change callback of the shown program's flash border.
    void FlashBorderChanged(void *border);
    // Shows nothing (after the project or its display went away).
    void ForgetDisplay();

    // The shown program; null when none.
    TProgramInfo *ShownProgram() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool isProgramIndexValid(int index) const;
    void centrePanel();
    void takeDisplaySize();
};
