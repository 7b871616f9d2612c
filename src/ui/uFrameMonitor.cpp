/*
 * Shows one program of a display on a panel that is kept at sign size times zoom and centred in a
 * slightly larger frame. SetDisplay switches displays and hands over to SelectProgram, which hides
 * the old program, shows the new one and hooks its flash border. Size changes from the display,
 * the zoom or that border resize the panel and then the frame. Display and ProgramIndex together
 * define what is shown, and ShownProgram checks both before each use.
 */
#include "uFrameMonitor.h"

#include "uLedFactory.h"
#include "uProgramInfo.h"
#include "uSystemConfigHandler.h"

#include <QResizeEvent>

#include <algorithm>

TFrameMonitor::TFrameMonitor(QWidget *parent) : TFrame(parent)
{
    setObjectName(QStringLiteral("FrameMonitor"));
    // The scroll box that holds the frame fills with another role, which a
    // child takes unless it names its own: the panel would show that grey
    // wherever no program covers it.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    QPalette framePalette = palette();
    framePalette.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(framePalette);
    resize(528, 287);

    PanelProgramMonitor = new QWidget(this);
    PanelProgramMonitor->setObjectName(QStringLiteral("PanelProgramMonitor"));
    PanelProgramMonitor->setBackgroundRole(QPalette::Window);
    PanelProgramMonitor->setAutoFillBackground(true);
    QPalette panelPalette = PanelProgramMonitor->palette();
    panelPalette.setColor(QPalette::Window, QColor::fromRgb(TLedColor::Create(GetLedOffColor()).GetArgb()));
    PanelProgramMonitor->setPalette(panelPalette);
}

bool TFrameMonitor::isProgramIndexValid(int index) const
{
    return Display && index >= 0 && index < Display->Programs().count();
}

TProgramInfo *TFrameMonitor::ShownProgram() const
{
    return isProgramIndexValid(ProgramIndex) ? Display->Programs().at(ProgramIndex) : nullptr;
}

// Takes the unzoomed sign size. For 128 by 32 at zoom 2 the panel becomes 256 by 64 and the frame
// 272 by 80, while the program itself is told 128 by 32.
void TFrameMonitor::SetMonitorSize(int width, int height)
{
    PanelProgramMonitor->resize(width * Zoom, height * Zoom);
    if (TProgramInfo *program = ShownProgram())
        program->SetSize(width, height);
    resize(PanelProgramMonitor->size() + QSize(Margin, Margin));
}

// Display must not be null here; the callers check it first.
void TFrameMonitor::takeDisplaySize()
{
    SetMonitorSize(Display->MonitorInfo().Width, Display->MonitorInfo().Height);
}

void TFrameMonitor::SetDisplay(TLedFactory *display, int programIndex, int regionIndex, bool refresh)
{
    if (refresh) {
        if (!Display)
            return;
        takeDisplaySize();
        // A resize to the size the frame already has sends no resize event, so the panel is
        // centred explicitly.
        centrePanel();
        return;
    }
    if (display == Display)
        return;
    if (Display)
        Display->Programs().SetVisible(false);
    Display = display;
    // The old index belongs to the old display. Left in place, it could make SelectProgram take a
    // program of the new display for the one already shown.
    ProgramIndex = -1;
    if (!Display)
        return;
    // Selecting comes before taking the size, because SetMonitorSize passes the size on to the
    // shown program.
    SelectProgram(std::max(programIndex, 0), regionIndex);
    takeDisplaySize();
}

void TFrameMonitor::SelectProgram(int programIndex, int regionIndex)
{
    // A call with the index already shown skips this block, the region selection included.
    if (programIndex != ProgramIndex) {
        if (TProgramInfo *shown = ShownProgram())
            shown->SetVisible(false);
        if (isProgramIndexValid(programIndex)) {
            TProgramInfo *program = Display->Programs().at(programIndex);
            program->SetZoom(Zoom);
            program->SetVisible(true);
            ProgramIndex = programIndex;
            const int region = std::max(regionIndex, 0);
            if (region < program->Regions().count())
                program->Regions().SelectRegion(region);
        }
    }
    // A program left earlier keeps its callback, which is why FlashBorderChanged compares the
    // border with that of the program now shown.
    if (TProgramInfo *program = ShownProgram())
        program->FlashBorder().OnBorderImageChange = [this](void *border) { FlashBorderChanged(border); };
    if (Display)
        Display->CurrentProgramIndex = ProgramIndex;
}

void TFrameMonitor::FlashBorderChanged(void *border)
{
    TProgramInfo *program = ShownProgram();
    if (!program || border != &program->FlashBorder())
        return;
    takeDisplaySize();
    centrePanel();
}

void TFrameMonitor::SetZoom(int zoom)
{
    if (zoom == Zoom || zoom <= 0 || zoom > MaxZoom)
        return;
    const int old = Zoom;
    // Dividing by the old zoom first recovers the sign size: a width of 256 at zoom 2 is 128,
    // which gives 384 at zoom 3. Zoom may be overwritten only after this.
    PanelProgramMonitor->resize(zoom * (PanelProgramMonitor->width() / old),
                                zoom * (PanelProgramMonitor->height() / old));
    Zoom = zoom;
    if (TProgramInfo *program = ShownProgram())
        program->SetZoom(zoom);
    resize(PanelProgramMonitor->size() + QSize(Margin, Margin));
}

// Drops the pointer without touching the display or its programs, since they may already be
// destroyed.
void TFrameMonitor::ForgetDisplay()
{
    Display = nullptr;
    ProgramIndex = -1;
}

void TFrameMonitor::centrePanel()
{
    PanelProgramMonitor->move((width() - PanelProgramMonitor->width()) / 2,
                              (height() - PanelProgramMonitor->height()) / 2);
}

void TFrameMonitor::resizeEvent(QResizeEvent *event)
{
    if (OnResize)
        OnResize(this);
    // Centres after OnResize, so that the position is computed from the size the frame has once
    // the callback is done.
    centrePanel();
    TFrame::resizeEvent(event);
}
