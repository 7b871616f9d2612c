#pragma once

#include "uDataDefines.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;

// The model keeps its views through these small interfaces. The window layer
// implements them and installs a factory; without one (card files built on a
// worker, tests, tools) every view pointer is null and the model works alone.

// A node of the project tree. The model only keeps the pointer (not owned) and
// hands it back when the user clicks a region.
class ITreeNode
{
public:
    virtual ~ITreeNode() = default;
};

// A rich-text editor whose content a text region takes over on an edit.
class IRichTextEditor
{
public:
    virtual ~IRichTextEditor() = default;
    virtual QString GetRTF() const = 0;
    virtual QString GetPlainText() const = 0;
};

// The canvas control of one program or one region on the preview panel. Its
// geometry is in screen pixels: display pixels times the zoom.
class IRegionCanvas
{
public:
    virtual ~IRegionCanvas() = default;

    // Geometry. Changing the size fires OnResize; moving alone does not.
    virtual int left() const = 0;
    virtual int top() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void setBounds(int left, int top, int width, int height) = 0;
    virtual void setSizeConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight) = 0;
    virtual bool isVisible() const = 0;
    virtual void setVisible(bool visible) = 0;
    // Puts the control behind its siblings (a program's canvas behind its regions).
    virtual void sendToBack() = 0;

    // The limits the control must stay in, in display pixels, Right and
    // Bottom inclusive; moves the control inside and fires OnMove.
    virtual void SetLimitRect(const TWinRect &limit) = 0;
    virtual bool isSelected() const = 0;
    virtual void SetSelected(bool selected) = 0;
    virtual void SetFrameVisible(bool visible) = 0;
    virtual void SetAllowDrag(bool allow) = 0;
    virtual bool isDragging() const = 0;
    // Scales position, size and limits from the old zoom to the new one
    // without firing OnResize.
    virtual void SetZoom(int zoom) = 0;
    // Sizes the content bitmap to the control less the flash border.
    virtual void UpdateBitmapSizes() = 0;

    // The content in display pixels, inside the flash border; the owner draws
    // into it and calls repaint().
    virtual TLedBitmap &contentBitmap() = 0;
    virtual void repaint() = 0;

    // The flash border: a null strip means no border strip (thickness 0).
    virtual void SetHasFlashBorder(bool hasBorder) = 0;
    virtual void SetBorderBitmap(const TLedBitmap &strip) = 0;
    // The same strip in other colours: the border keeps its thickness, so
    // the control need not lay itself out again.
    virtual void RecolourBorderBitmap(const TLedBitmap &strip) { SetBorderBitmap(strip); }
    virtual void setBorderSpeed(int speed) = 0;
    virtual void setBorderStyle(int style) = 0;

    // Preview: while playing the mouse does nothing and the border players run.
    virtual void SetPlaying(bool playing) = 0;
    virtual void DrawEffectFrame(const TLedBitmap &frame) = 0;

    // Raised by the control: after its size changed, after the user moved it
    // (and by SetLimitRect), and when the user pressed the left button on it.
    std::function<void()> OnResize;
    std::function<void()> OnMove;
    std::function<void()> OnSelect;
};

// Makes the canvases; the window layer installs one at start.
class IModelViewFactory
{
public:
    virtual ~IModelViewFactory() = default;
    // A canvas control on `owner` (the preview's program panel or another parent).
    virtual std::unique_ptr<IRegionCanvas> CreateCanvas(QObject *owner) = 0;
    // The preview's program panel, on which the project reader places the
    // programs and regions it reads.
    virtual QObject *ProgramPanel() = 0;
    virtual void SetProgramPanelSize(int width, int height) = 0;
};

namespace ModelViews {
// Installs the factory (not owned; null removes it).
void Install(IModelViewFactory *factory);
IModelViewFactory *Factory();
// A canvas from the installed factory; null without one.
std::unique_ptr<IRegionCanvas> CreateCanvas(QObject *owner);
// The program panel of the installed factory; null without one.
QObject *ProgramPanel();
void SetProgramPanelSize(int width, int height);
} // namespace ModelViews
