// The toolkit's callbacks of a view, turned into the framework's own operations. Where
// today's toolkit reports an event differently from the one the views were written
// against, one helper below makes up the difference:
//  - a double click arrives as a second press and release counting two clicks, followed
//    by a double-click callback; the second press and release are the double click;
//  - a release still carries the released button in its modifiers;
//  - one wheel notch is a fraction of a unit.

#include "gui/views/XQView.h"

#include <cmath>
#include <cstdlib>

#include "foundation/XThreadLock.h"
#include "gui/views/JUCECanvas.h"
#include "gui/views/ToolkitAdapters.h"
#include "gui/views/XCursor.h"
#include "gui/views/XGuiHooks.h"
#include "gui/views/XInputQueries.h"
#include "gui/views/XNativeWindow.h"
#include "gui/views/XQPopupWindow.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XStyle.h"

unsigned int gMouseButtonDown = 0;

namespace {

// The view whose press the properties editor took, until its release: compared, never used.
juce::Component const* sPressForEditor = nullptr;

// Raised for the delivery of the second press and release of a double click.
class DoubleClickScope
{
public:
    explicit DoubleClickScope(juce::MouseEvent const& event) { gIsDoubleClick = event.getNumberOfClicks() >= 2; }
    DoubleClickScope(DoubleClickScope const&) = delete;
    DoubleClickScope& operator=(DoubleClickScope const&) = delete;
    ~DoubleClickScope() { gIsDoubleClick = false; }
};

// The button code of an event's modifiers: 1 left, 2 right, 4 middle, else none.
unsigned int buttonCode(juce::ModifierKeys const& mods, unsigned int none)
{
    if (mods.isLeftButtonDown())
        return kXMouseLeft;
    if (mods.isRightButtonDown())
        return kXMouseRight;
    if (mods.isMiddleButtonDown())
        return kXMouseMiddle;
    return none;
}

// A release's modifiers name the button that was released.
unsigned int releasedButton(juce::MouseEvent const& event)
{
    return buttonCode(event.mods, 0);
}

// Whole wheel steps: the amount rounded away from zero.
int32_t wheelSteps(float amount)
{
    if (amount == 0.0f)
        return 0;
    auto const steps = static_cast<int32_t>(std::ceil(std::fabs(amount)));
    return amount < 0.0f ? -steps : steps;
}

XPoint pointOf(juce::MouseEvent const& event)
{
    return XPoint{event.x, event.y};
}

int32_t span(int32_t from, int32_t to)
{
    return std::abs(to - from);
}

XRect toXRect(juce::Rectangle<int> const& r)
{
    return XRect{r.getX(), r.getY(), r.getRight(), r.getBottom()};
}

struct PartCursor
{
    int32_t number;
    juce::MouseCursor::StandardCursorType standard; // used when image is null
    char const* image;
    int hotX;
    int hotY;
};

PartCursor const kPartCursors[] = {
    {1, juce::MouseCursor::IBeamCursor, nullptr, 0, 0},
    {3, juce::MouseCursor::CrosshairCursor, nullptr, 0, 0},
    {4, juce::MouseCursor::WaitCursor, nullptr, 0, 0},
    {5, juce::MouseCursor::DraggingHandCursor, nullptr, 0, 0},
    {6, juce::MouseCursor::NormalCursor, "eraser.png", 2, 1},
    {7, juce::MouseCursor::LeftRightResizeCursor, nullptr, 0, 0},
    {8, juce::MouseCursor::UpDownResizeCursor, nullptr, 0, 0},
    {11, juce::MouseCursor::NormalCursor, "magnify.png", 5, 5},
    {12, juce::MouseCursor::NormalCursor, "shrink.png", 5, 5},
    {13, juce::MouseCursor::NormalCursor, "pencil.png", 0, 0},
    {22, juce::MouseCursor::NormalCursor, "down.png", 15, 15},
    {23, juce::MouseCursor::NormalCursor, "up.png", 15, 15},
    {24, juce::MouseCursor::NormalCursor, "fadeIn.png", 15, 15},
    {25, juce::MouseCursor::NormalCursor, "fadeOut.png", 16, 15},
    {26, juce::MouseCursor::NormalCursor, "ibeamL.png", 15, 15},
    {27, juce::MouseCursor::NormalCursor, "ibeamR.png", 15, 15},
    {28, juce::MouseCursor::PointingHandCursor, nullptr, 0, 0},
};

} // namespace

XRect getNonFrameBounds(XQView const& view)
{
    return toXRect(view.getBounds());
}

XRect getParentBounds(XQView const& view)
{
    if (juce::Component* parent = view.getParentComponent())
        return toXRect(parent->getBounds());
    return view.GetBounds(true);
}

// ---- Mouse ----------------------------------------------------------------------------------

void XQView::deliverPress(juce::MouseEvent const& event)
{
    DoubleClickScope doubleClick(event);
    unsigned int const code = buttonCode(event.mods, 0);
    gMouseButtonDown = code;
    if (code == kXMouseMiddle)
        HandleTouchDown(pointOf(event));
    else
        MouseDown(pointOf(event), code);
}

void XQView::deliverRelease(juce::MouseEvent const& event)
{
    DoubleClickScope doubleClick(event);
    XPoint const point = pointOf(event);
    switch (releasedButton(event)) {
    case kXMouseLeft:
        MouseUp(point, kXMouseLeft);
        break;
    case kXMouseRight:
        MouseUp(point, kXMouseRight);
        break;
    case kXMouseMiddle:
        HandleTouchUp(point);
        break;
    default: {
        // A release that names no button: outside the window it ends the press that
        // started it.
        juce::Component* top = getTopLevelComponent();
        if (top != nullptr && !top->getBounds().contains(point.x, point.y)) {
            if (gMouseButtonDown == kXMouseMiddle)
                HandleTouchUp(point);
            else
                MouseUp(point, gMouseButtonDown);
        } else {
            MouseUp(point, 0);
        }
        break;
    }
    }
    gMouseButtonDown = 0;
}

void XQView::deliverMove(juce::MouseEvent const& event)
{
    unsigned int const code = buttonCode(event.mods, kXMouseNoButtons);
    XPoint const point = pointOf(event);
    if (gMouseButtonDown == kXMouseMiddle || code == kXMouseMiddle) {
        // While a touch is down only touch moves count.
        if (code == kXMouseMiddle)
            HandleTouchMove(point);
        return;
    }
    MouseMove(point, code);
}

void XQView::deliverDrag(juce::MouseEvent const& event)
{
    unsigned int const code = buttonCode(event.mods, kXMouseNoButtons);
    deliverMove(event);
    if (gMouseButtonDown == kXMouseMiddle || code == kXMouseMiddle)
        return; // a touch move never reached MouseMove
    XQView* top = GetTopLevelView();
    if (top == nullptr || top->GetSwipeChild() == nullptr)
        return;
    XPoint onScreen = pointOf(event);
    ConvertToGlobal(onScreen);
    top->SwipeChildren(onScreen);
}

// An enabled view takes the event; a disabled one hands it to its parent component, made
// relative to it, and without a parent the event is dropped. (The toolkit's own handling
// of these callbacks does nothing.)
void XQView::takeOrPass(juce::MouseEvent const& event, void (XQView::*deliver)(juce::MouseEvent const&),
                        void (juce::Component::*callback)(juce::MouseEvent const&))
{
    if (IsEnabled())
        (this->*deliver)(event);
    else if (juce::Component* parent = getParentComponent())
        (parent->*callback)(event.getEventRelativeTo(parent));
}

void XQView::mouseDown(juce::MouseEvent const& event)
{
    if (XCursor::IsShowingBusyCursor())
        return;
    // A view that does not take the press hands it to its parent's callback; the editor
    // wants the view that was pressed, not each ancestor the press passed through. While
    // the editor is shown a press picks the view to edit and does nothing else, up to its
    // release: a button must not open its dialog because the user chose to edit it.
    if (event.originalComponent == this && GetGuiHooks().propertiesSetActiveView(this)) {
        sPressForEditor = this;
        return;
    }
    takeOrPass(event, &XQView::deliverPress, &juce::Component::mouseDown);
}

void XQView::mouseUp(juce::MouseEvent const& event)
{
    if (sPressForEditor == this) {
        sPressForEditor = nullptr;
        return;
    }
    takeOrPass(event, &XQView::deliverRelease, &juce::Component::mouseUp);
}

void XQView::mouseMove(juce::MouseEvent const& event)
{
    takeOrPass(event, &XQView::deliverMove, &juce::Component::mouseMove);
}

void XQView::mouseDrag(juce::MouseEvent const& event)
{
    if (sPressForEditor == this)
        return;
    takeOrPass(event, &XQView::deliverDrag, &juce::Component::mouseDrag);
}

void XQView::mouseEnter(juce::MouseEvent const&) {}
void XQView::mouseExit(juce::MouseEvent const&) {}

void XQView::mouseDoubleClick(juce::MouseEvent const&)
{
    // The second press and release were delivered as the double click already.
}

void XQView::mouseWheelMove(juce::MouseEvent const& event, juce::MouseWheelDetails const& wheel)
{
    WheelDelta(pointOf(event), wheelSteps(wheel.deltaY));
}

// ---- Visibility, painting, keys -------------------------------------------------------------

void XQView::setVisible(bool visible)
{
    if (visible)
        Show();
    else
        Hide();
}

void XQView::paint(juce::Graphics& g)
{
    JUCECanvas canvas(g);
    Draw(canvas);
}

// The focus mark goes over the children, which may cover the view (a list's rows do).
void XQView::paintOverChildren(juce::Graphics& g)
{
    if (!ShowsFocusMark())
        return;
    XStyle* style = GetStyle();
    if (style == nullptr)
        return;
    JUCECanvas canvas(g);
    style->DrawFocusMark(this, GetBounds(true), canvas);
}

void XQView::ForceUpdate()
{
    if (juce::ComponentPeer* peer = getPeer())
        peer->performAnyPendingRepaintsNow();
}

bool XQView::keyPressed(juce::KeyPress const& key)
{
    if (IsExiting())
        return true;
    XKey const code = GetXKeyFromJUCE(key);
    if (code == 0)
        return false;
    KeyModifier modifiers;
    GetKeyModifiers(modifiers, key);
    return GetTopLevelView()->HandleKeyDown(code, modifiers);
}

// ---- Hierarchy and size ---------------------------------------------------------------------

void XQView::parentHierarchyChanged()
{
    juce::Component::parentHierarchyChanged();
    setName(ToJuceString(GetName()));
    // The toolkit also makes a desktop window's component name its title on the desktop;
    // a window's title is its own, not its name among the handlers.
    if (auto* window = dynamic_cast<XQPopupWindow*>(this); window != nullptr && isOnDesktop())
        XSetWindowTitle(*this, ToJuceString(window->GetWindowTitle().CStr()));
    if (getParentComponent() != nullptr
        && (span(m_ParentBounds.left, m_ParentBounds.right) == 0 || span(m_ParentBounds.top, m_ParentBounds.bottom) == 0))
        m_ParentBounds = getParentBounds(*this);
    m_AttachFrame = getNonFrameBounds(*this);
}

void XQView::resized()
{
    juce::Component::resized();
    XRect const bounds = getNonFrameBounds(*this);
    XPoint const change{span(bounds.left, bounds.right) - span(m_AttachFrame.left, m_AttachFrame.right),
                        span(bounds.top, bounds.bottom) - span(m_AttachFrame.top, m_AttachFrame.bottom)};
    m_AttachFrame = bounds;
    if (change.x != 0 || change.y != 0)
        FrameSized(change);
}

namespace {

// One direction of the resize-mask layout: the near and far edges of the view, the
// parent's change and new size along that direction, and the mask's bits for it.
void followParent(int32_t& nearEdge, int32_t& farEdge, int32_t change, int32_t newSize, int32_t mask,
                  int32_t nearBit, int32_t farBit, int32_t centreBit)
{
    bool const nearSet = (mask & nearBit) != 0;
    bool const farSet = (mask & farBit) != 0;
    if ((mask & centreBit) == 0) {
        if (farSet && nearSet) {
            farEdge += change;
        } else if (farSet) {
            nearEdge += change;
            farEdge += change;
        }
    } else if (nearSet && !farSet) {
        farEdge = (2 * farEdge + change + 1) / 2;
    } else if (farSet && !nearSet) {
        nearEdge = (2 * nearEdge + change + 1) / 2;
        farEdge += change;
    } else if (!nearSet && !farSet) {
        int32_t const shift = newSize / 2 - (newSize - change) / 2;
        nearEdge += shift;
        farEdge += shift;
        if (nearEdge < 0)
            nearEdge = 0;
    } else {
        // Tied to both edges as well as centred: the edges win, and the view stretches.
        farEdge += change;
    }
}

} // namespace

void XQView::parentSizeChanged()
{
    juce::Component::parentSizeChanged();
    if (getParentComponent() == nullptr)
        return;
    XRect const parent = getParentBounds(*this);
    int32_t const width = span(parent.left, parent.right);
    int32_t const height = span(parent.top, parent.bottom);
    int32_t const oldWidth = span(m_ParentBounds.left, m_ParentBounds.right);
    int32_t const oldHeight = span(m_ParentBounds.top, m_ParentBounds.bottom);
    m_ParentBounds = parent;
    if (oldWidth == 0 && oldHeight == 0)
        return;
    int32_t const dx = width - oldWidth;
    int32_t const dy = height - oldHeight;
    if (dx == 0 && dy == 0)
        return;
    XRect frame = GetFrame();
    int32_t const mask = GetResizeMask();
    followParent(frame.left, frame.right, dx, width, mask, kXResizeLeft, kXResizeRight, kXResizeHMiddle);
    followParent(frame.top, frame.bottom, dy, height, mask, kXResizeTop, kXResizeBottom, kXResizeVMiddle);
    SetFrame(frame);
}

// ---- Cursors --------------------------------------------------------------------------------

juce::MouseCursor XQView::getMouseCursor()
{
    if (!XCursorVisible())
        return juce::MouseCursor::NoCursor;
    if (XCursor::IsShowingBusyCursor())
        return juce::MouseCursor::WaitCursor;
    XPoint where = GetMousePosAsync();
    ConvertFromGlobal(where);
    int32_t const number = GetPartCursor(where);
    for (PartCursor const& part : kPartCursors) {
        if (part.number != number)
            continue;
        if (part.image == nullptr)
            return part.standard;
        return XResourceMgr::Instance()->LoadCursorFromImage(part.image, part.hotX, part.hotY);
    }
    return juce::MouseCursor::NormalCursor;
}

XPoint XQView::mapToGlobal(XPoint const& point)
{
    XPoint global = point;
    ConvertToGlobal(global);
    return global;
}

XPoint XQView::mapFromGlobal(XPoint const& point)
{
    XPoint local = point;
    ConvertFromGlobal(local);
    return local;
}
