/*
 * Implements the base view on top of a toolkit component, keeping framework state beside the
 * toolkit's. Every view joins a process-wide list when built, and on destruction that list is
 * scanned to clear other views' pointers to it. Views join a handler chain: Initialize links a
 * view to the application, and AddChild relinks it to its parent so unhandled messages climb the
 * tree. Mouse and context-menu input also climbs through m_Parent, with each step adding the
 * view's position to reach parent coordinates. The top-level view holds the focus child, tab order
 * is rebuilt from the visible tree on each Tab press, and a watched show parameter can toggle
 * visibility. Frame setters clamp every coordinate so sums of positions and sizes cannot overflow.
 */
#include "gui/views/XQView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/XClock.h"
#include "foundation/XThread.h"
#include "foundation/XUString.h"
#include "gui/views/JUCECanvas.h"
#include "gui/views/ToolkitAdapters.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XCursor.h"
#include "gui/views/XCustomRegion.h"
#include "gui/views/XFocusKeys.h"
#include "gui/views/XFont.h"
#include "gui/views/XGuiApp.h"
#include "gui/views/XGuiHooks.h"
#include "gui/views/XInputQueries.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XStyle.h"
#include "model/XParam.h"
#include "runtime/XApplication.h"
#include "runtime/XMessage.h"

// Each new view copies these into its three template colours in postConstructor; all start black.
XRGB XQView::s_LastForeColor = gBlackRGB;
XRGB XQView::s_LastBackColor = gBlackRGB;
XRGB XQView::s_LastTextColor = gBlackRGB;
bool gIsDoubleClick = false;

namespace {

bool sAllowTooltips = false;
unsigned int sTooltipTimeoutMs = 700;
// Shared by all views; IdleUpdates advances it at most once per idle period.
uint32_t sLastIdleTime = 0;
// Makes the first Initialize in the process set the toolkit's double-click timeout, and no later
// call set it again.
bool sDoubleClickTimeSet = false;
constexpr int kDoubleClickMs = 300;
constexpr uint32_t kViewIdlePeriod = 40;

// A function-local list, so views built by other static objects find it made.
XList<XQView>& viewList()
{
    static XList<XQView> list;
    return list;
}

// Positions and sizes are held within this range: far beyond any screen, and small enough
// that a view's coordinates, its size and its parents' offsets add up without overflow.
// Frames come from descriptions and window files, which come from outside.
constexpr int64_t kCoordinateLimit = int64_t(1) << 24;

// The clamp happens in 64 bits before narrowing. For example, 40,000,000 becomes 16,777,216 and
// -5,000,000,000 becomes -16,777,216, so the cast cannot overflow.
int32_t coordinate(int64_t value)
{
    return static_cast<int32_t>(std::clamp(value, -kCoordinateLimit, kCoordinateLimit));
}

// Each end is clamped first, so the difference stays within 2^25, and the result is the clamped
// magnitude. span(10, 4) gives 6, and span(-2^24, 2^24) gives 2^25, which is clamped back to 2^24.
int32_t span(int64_t from, int64_t to)
{
    return coordinate(std::abs(coordinate(to) - coordinate(from)));
}

// Made on first use by GetFont and shared by every view that has no font of its own or in the
// style; it is freed at toolkit shutdown.
XFont* sDefaultFont = nullptr;

void releaseDefaultFont()
{
    delete sDefaultFont;
    sDefaultFont = nullptr;
}

void setColor(XViewColorProperty& property, XRGB const& color)
{
    // Setting the property goes through its change callback, which the constructor sets to
    // PropertyChanged.
    XVariant value(color);
    property.set(value);
}

// Views are looked after by the application's looper; without an application there is
// none, and nothing waits on a looper thread.
bool onApplicationThread()
{
    // Without an application this returns false, so Invalidate does nothing.
    XApplication* app = XApplication::GetInstance();
    return app != nullptr && app->GetThread() == XThreadSelf();
}

} // namespace

// ---- Construction and destruction ---------------------------------------------------------

XQView::XQView()
    : m_ForeColor(this, &XQView::PropertyChanged, "ForeColor", gBlackRGB),
      m_BackColor(this, &XQView::PropertyChanged, "BackColor", gBlackRGB),
      m_TextColor(this, &XQView::PropertyChanged, "TextColor", gBlackRGB)
{
    // Every constructor goes through here, so every view is in the global list and starts with the
    // current last colours.
    postConstructor();
}

XQView::XQView(XString const&) : XQView()
{
}

XQView::XQView(XRect const& frame) : XQView()
{
    SetFrame(frame);
}

void XQView::postConstructor()
{
    // forgetReferencesToThis scans this list. A view left out of it would keep pointers to views
    // that have been destroyed.
    viewList().AddTail(this);
    // Views start opaque; SetTransparent is the way to reverse this.
    setOpaque(true);
    setColor(m_ForeColor, s_LastForeColor);
    setColor(m_BackColor, s_LastBackColor);
    setColor(m_TextColor, s_LastTextColor);
}

XQView::~XQView()
{
    // Signals this view listens to must not reach it while its members go.
    disconnect_all();
    // This must run while this view is still in the list, because it skips itself by comparing
    // against this.
    forgetReferencesToThis();
    XApplication* app = XApplication::GetInstance();
    // Only a view whose looper is the application is removed from it, which pairs with the
    // AddHandler in Initialize.
    if (app != nullptr && GetLooper() == app)
        app->RemoveHandler(this);
    viewList().RemoveItem(this);
}

void XQView::forgetReferencesToThis()
{
    // The token lookup confirms the parameter is still alive before RemoveWatcher is called on it.
    if (m_ShowParam != nullptr && XHandler::FindLiveHandler(m_ShowParamToken) == m_ShowParam)
        m_ShowParam->RemoveWatcher(this);
    m_ShowParam = nullptr;

    if (XGuiApp* guiApp = XGuiApp::Instance())
        guiApp->ForgetView(this);

    XApplication* app = XApplication::GetInstance();
    // Each live view is checked, so destroying a view costs time in proportion to the number of
    // views.
    for (XQView* view : viewList()) {
        if (view == this)
            continue;
        if (view->m_FocusChild == this)
            view->m_FocusChild = nullptr;
        if (view->m_SwipeChild == this)
            view->m_SwipeChild = nullptr;
        // Removes this view from every other view's swiped list.
        view->m_SwipedViews.RemoveItem(this);
        if (view->m_Parent == this) {
            // The toolkit leaves the children without a parent; they must not pass
            // messages or mouse events to a view that is gone.
            view->m_Parent = nullptr;
            // Only handler links that point at this view are redirected. They are cleared and then
            // pointed at the application, or left cleared when there is none.
            if (view->GetNextHandler() == this) {
                view->SetNextHandler(nullptr);
                view->SetNextHandler(app);
            }
        }
    }
}

XList<XQView> const& XQView::AllViews()
{
    return viewList();
}

// ---- Joining a tree -------------------------------------------------------------------------

void XQView::Initialize()
{
    // Repeat calls do nothing, so AddChild can call this for a view that was initialised earlier.
    if (m_Initialised)
        return;
    // Without an application the view gets no handler link here.
    if (XApplication* app = XApplication::GetInstance()) {
        app->AddHandler(this);
        SetNextHandler(nullptr);
        SetNextHandler(app);
    }
    if (!sDoubleClickTimeSet) {
        juce::MouseEvent::setDoubleClickTimeout(kDoubleClickMs);
        sDoubleClickTimeSet = true;
    }
    // This checks for an existing watcher so that a parameter set earlier through SetShowParam is
    // not watched twice.
    if (m_ShowParam != nullptr && !m_ShowParam->HasWatcher(this, 0))
        m_ShowParam->AddWatcher(this, 0, true);
    m_Initialised = true;
}

void XQView::AttachedToWindow()
{
    // A view with no own style is polished by the global one, and it is not polished at all if
    // neither exists.
    if (XStyle* style = GetStyle())
        style->Polish(this);
}

void XQView::FrameMoved(XPoint const&) {}
void XQView::FrameSized(XPoint const&) {}
void XQView::ChildFrameChanged(XQView*) {}
void XQView::Activated(bool) {}

// Only the toolkit visibility changes; m_HideCount is untouched.
void XQView::Show()
{
    juce::Component::setVisible(true);
}

void XQView::Hide()
{
    juce::Component::setVisible(false);
}

// ---- Messages -------------------------------------------------------------------------------

void XQView::ReceiveMessage(XMessage* message)
{
    if (message == nullptr)
        return;
    switch (message->GetCode()) {
    // A close request only hides the view; it stays alive and in its tree.
    case kXMsgCloseRequested:
        Hide();
        return;
    case kXMsgInvalidate:
        Invalidate(GetBounds(true));
        return;
    default:
        // Every other code goes to the base handler unchanged.
        ObjectBase::ReceiveMessage(message);
    }
}

void XQView::ParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    // Messages about any other parameter, or about a null one, go to the base handler.
    if (param == nullptr || param != m_ShowParam) {
        ObjectBase::ParamMessage(code, param, userData);
        return;
    }
    switch (code) {
    case kParamGoingAway:
        // Only the pointer is cleared; RemoveWatcher is never called on a parameter that is going
        // away.
        m_ShowParam = nullptr;
        break;
    case kParamChanged:
    case kParamInputChanged:
        showFromParam(param);
        break;
    default:
        break;
    }
}

void XQView::showFromParam(XParam* param)
{
    // For example, 2.9 selects entry 2 and -0.7 selects entry 0.
    auto const value = static_cast<int32_t>(param->GetValue()); // truncated toward zero
    bool const shown = m_ShowValues.Get(value);
    // Visibility only changes when it differs from the wanted state, so repeated notifications
    // cause no extra show or hide calls.
    if (shown && !isVisible())
        Show();
    else if (!shown && isVisible())
        Hide();
}

// ---- Geometry -------------------------------------------------------------------------------

XRect XQView::GetFrame() const
{
    // Right and bottom are position plus size. A view at x 10 and 20 wide has left 10 and right
    // 30.
    return XRect{getX(), getY(), getX() + getWidth(), getY() + getHeight()};
}

void XQView::SetFrame(XRect const& frame)
{
    // Reversed rectangles are not normalised. With left 50 and right 10, the view sits at 50 and
    // is 40 wide.
    setBounds(coordinate(frame.left), coordinate(frame.top), span(frame.left, frame.right),
              span(frame.top, frame.bottom));
}

XRect XQView::GetBounds(bool) const
{
    // The flag is ignored; the origin is always 0,0.
    return XRect{0, 0, getWidth(), getHeight()};
}

XPoint XQView::GetLeftTop() const
{
    return XPoint{getX(), getY()};
}

int32_t XQView::Width() const
{
    XRect const frame = GetFrame();
    // Computed from the frame through span, so the result is never negative.
    return span(frame.left, frame.right);
}

int32_t XQView::Height() const
{
    XRect const frame = GetFrame();
    return span(frame.top, frame.bottom);
}

void XQView::SetPosition(XPoint const& topLeft)
{
    MoveViewTo(topLeft);
}

void XQView::MoveViewTo(XPoint const& topLeft)
{
    setTopLeftPosition(coordinate(topLeft.x), coordinate(topLeft.y));
}

void XQView::MoveViewBy(XPoint const& delta)
{
    // The sum is widened to 64 bits before clamping, so a large delta cannot overflow the
    // addition.
    setTopLeftPosition(coordinate(int64_t(getX()) + delta.x), coordinate(int64_t(getY()) + delta.y));
}

void XQView::ResizeBy(XPoint const& delta)
{
    ResizeBy(delta.x, delta.y);
}

void XQView::ResizeBy(int32_t dx, int32_t dy)
{
    XRect const frame = GetFrame();
    // Shrinking past zero reflects through span. With left 10, right 40 and dx -50, the new right
    // is -10, and span(10, -10) gives a width of 20, not 0.
    setSize(span(frame.left, int64_t(frame.right) + dx), span(frame.top, int64_t(frame.bottom) + dy));
}

void XQView::ResizeTo(XPoint const& size)
{
    // Negative sizes turn into their magnitude: -30 gives 30.
    setSize(span(0, size.x), span(0, size.y));
}

void XQView::ConvertToParent(XPoint* point) const
{
    // Unlike the frame setters, the conversions do not clamp.
    point->x += getX();
    point->y += getY();
}

void XQView::ConvertToParent(XRect* rect) const
{
    rect->left += getX();
    rect->right += getX();
    rect->top += getY();
    rect->bottom += getY();
}

void XQView::ConvertFromParent(XPoint* point) const
{
    point->x -= getX();
    point->y -= getY();
}

void XQView::ConvertFromParent(XRect* rect) const
{
    rect->left -= getX();
    rect->right -= getX();
    rect->top -= getY();
    rect->bottom -= getY();
}

void XQView::ConvertToGlobal(XPoint& point)
{
    // The screen position includes every ancestor's offset, so this maps from view-local to screen
    // coordinates in a single step.
    juce::Point<int> const origin = getScreenPosition();
    point.x += origin.x;
    point.y += origin.y;
}

void XQView::ConvertToGlobal(XRect& rect)
{
    juce::Point<int> const origin = getScreenPosition();
    rect.left += origin.x;
    rect.right += origin.x;
    rect.top += origin.y;
    rect.bottom += origin.y;
}

void XQView::ConvertFromGlobal(XRect& rect)
{
    juce::Point<int> const origin = getScreenPosition();
    rect.left -= origin.x;
    rect.right -= origin.x;
    rect.top -= origin.y;
    rect.bottom -= origin.y;
}

void XQView::ConvertFromGlobal(XPoint& point)
{
    juce::Point<int> const origin = getScreenPosition();
    point.x -= origin.x;
    point.y -= origin.y;
}

XRect XQView::GetVisBounds() const
{
    // Starts from the local bounds and intersects them with each ancestor's area mapped into this
    // view's coordinates. The result is the part no ancestor clips, or an empty rectangle when all
    // of it is clipped.
    juce::Rectangle<int> visible = getLocalBounds();
    for (juce::Component* ancestor = getParentComponent(); ancestor != nullptr;
         ancestor = ancestor->getParentComponent())
        visible = visible.getIntersection(getLocalArea(ancestor, ancestor->getLocalBounds()));
    return XRect{visible.getX(), visible.getY(), visible.getRight(), visible.getBottom()};
}

unsigned int XQView::GetMouse(XPoint& where, unsigned int& buttons)
{
    where = GetMousePosAsync();
    // The position is read in screen coordinates and turned into view-local ones; the buttons are
    // both stored and returned.
    ConvertFromGlobal(where);
    buttons = GetMouseButtonsAsync();
    return buttons;
}

bool XQView::CenterOnParent()
{
    // Never moves the view.
    return false;
}

// ---- The view tree --------------------------------------------------------------------------

void XQView::AddChild(XQView* child, bool)
{
    if (child == nullptr)
        return;
    // addAndMakeVisible shows the child. Initialize links the child's next handler to the
    // application, so it is relinked to this view last, which lets unhandled messages reach the
    // parent.
    addAndMakeVisible(child);
    child->m_Parent = this;
    child->Initialize();
    child->AttachedToWindow();
    child->SetNextHandler(nullptr);
    child->SetNextHandler(this);
}

// A plain toolkit component gets no m_Parent link and no handler link.
void XQView::AddChild(juce::Component* child, bool)
{
    if (child != nullptr)
        addAndMakeVisible(child);
}

void XQView::RemoveChild(XQView* child)
{
    if (child == nullptr)
        return;
    removeChildComponent(child);
    child->m_Parent = nullptr;
    child->SetNextHandler(nullptr);
    // With no application, the child is left with no next handler.
    child->SetNextHandler(XApplication::GetInstance());
}

void XQView::RemoveChild(juce::Component* child)
{
    if (child != nullptr)
        removeChildComponent(child);
}

XQView* XQView::GetParent()
{
    return m_Parent;
}

XQView* XQView::GetTopLevelView()
{
    // If the top component is not a view, this view counts as its own top.
    auto* top = dynamic_cast<XQView*>(getTopLevelComponent());
    return top != nullptr ? top : this;
}

XQView* XQView::FindChild(char const* name, bool recursive) const
{
    // Matches either the toolkit name, ignoring case, or the framework name exactly. All direct
    // children are tried before any descent, so a direct child wins over a deeper match.
    if (name == nullptr)
        return nullptr;
    juce::String const wanted = ToJuceString(name);
    std::vector<XQView*> const children = childViews();
    for (XQView* child : children)
        if (child->getName().equalsIgnoreCase(wanted) || std::strcmp(child->GetName(), name) == 0)
            return child;
    if (!recursive)
        return nullptr;
    for (XQView* child : children)
        if (XQView* found = child->FindChild(name, true))
            return found;
    return nullptr;
}

std::vector<XQView*> XQView::childViews() const
{
    std::vector<XQView*> views;
    for (juce::Component* component : getChildren())
        if (auto* child = dynamic_cast<XQView*>(component))
            views.push_back(child);
    // A window added as a child stays this view's child, although on a display the toolkit
    // moves it out of its parent onto the desktop.
    juce::Desktop& desktop = juce::Desktop::getInstance();
    // Only desktop windows whose m_Parent is this view, and which have no toolkit parent, are
    // added after the ordinary children.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<XQView*>(desktop.getComponent(i)))
            if (window->m_Parent == this && window->getParentComponent() == nullptr)
                views.push_back(window);
    return views;
}

XQView* XQView::GetChildAt(XPoint const&) { return nullptr; }
XQView* XQView::FindChild(XPoint const&) { return nullptr; }
int32_t XQView::HuntForTouchedPart(XPoint const&) { return 0; }
void XQView::MoveToDisplayIndex(int32_t) {}
int32_t XQView::GetDisplayIndex() { return 0; }
void XQView::SetDefaultButton(XQView*) {}
XQView* XQView::GetDefaultButton() { return nullptr; }

// ---- Container operations -------------------------------------------------------------------

void XQView::ViewDeleted(XQView* view)
{
    // Only the focus child is cleared; other views' pointers are dealt with in
    // forgetReferencesToThis.
    if (view != nullptr && view == m_FocusChild)
        SetFocusChild(nullptr);
}

void XQView::SetFocusChild(XQView* view)
{
    // Setting the same child again sends no Activated calls and no repaints.
    if (view == m_FocusChild)
        return;
    XQView* previous = m_FocusChild;
    m_FocusChild = view;
    // Both show or lose the focus mark.
    if (previous != nullptr) {
        previous->Activated(false);
        previous->repaint();
    }
    if (view != nullptr) {
        view->Activated(true);
        view->repaint();
    }
}

XQView* XQView::GetFocusChild() const
{
    return m_FocusChild;
}

void XQView::SetSwipeChild(XQView* view)
{
    // A child that cannot swipe clears the swipe child. The restart flag and the cleared list
    // apply in every case.
    m_SwipeChild = view != nullptr && view->CanSwipe() ? view : nullptr;
    m_SwipeRestart = true;
    m_SwipedViews.Clear();
}

XQView* XQView::GetSwipeChild()
{
    return m_SwipeChild;
}

void XQView::AddTabView(XQView*) {}

namespace {

// The tab stops among the shown descendants of parent, depth first in child order.
void collectTabStops(juce::Component& parent, std::vector<XQView*>& stops)
{
    // A hidden child hides its whole subtree from tab order, while components that are not views
    // are still searched through.
    for (int i = 0; i < parent.getNumChildComponents(); ++i) {
        juce::Component* child = parent.getChildComponent(i);
        if (!child->isVisible())
            continue;
        auto* view = dynamic_cast<XQView*>(child);
        if (view != nullptr && view->IsTabStop())
            stops.push_back(view);
        collectTabStops(*child, stops);
    }
}

} // namespace

void XQView::DoTabFocus(bool backwards)
{
    std::vector<XQView*> stops;
    collectTabStops(*this, stops);
    if (stops.empty())
        return;
    auto const count = static_cast<int>(stops.size());
    // The stop that holds the focus: the focus child itself or the stop it lies in.
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (m_FocusChild != nullptr && (stops[i] == m_FocusChild || stops[i]->isParentOf(m_FocusChild)))
            at = i;
    // With 4 stops and at 3, forward gives (3+1)%4 = 0 and backward gives (3+3)%4 = 2. With no
    // focused stop, forward starts at 0 and backward at 3.
    int next;
    if (at < 0)
        next = backwards ? count - 1 : 0;
    else
        next = (at + (backwards ? count - 1 : 1)) % count;
    stops[static_cast<size_t>(next)]->MakeFocus(true);
}

bool XQView::IsTouchUI()
{
    return m_TouchInterface;
}

// ---- Visibility and the show parameter ------------------------------------------------------

bool XQView::IsVisible() const
{
    return isVisible();
}

bool XQView::CanDraw() const
{
    return isVisible();
}

void XQView::SetShowParam(XParam* param, int32_t value)
{
    if (m_ShowParam != nullptr && XHandler::FindLiveHandler(m_ShowParamToken) == m_ShowParam)
        m_ShowParam->RemoveWatcher(this);
    m_ShowParam = param;
    m_ShowParamToken = param != nullptr ? param->GetToken() : 0;
    m_ShowValues.Clear();
    m_ShowValues.Replace(value, true);
    if (param != nullptr)
        param->AddWatcher(this, 0, true);
}

void XQView::SetShowValues(BitArray const& values)
{
    m_ShowValues.Clear();
    for (int32_t i = 0; i < values.GetCount(); ++i)
        if (values.Get(i))
            m_ShowValues.Replace(i, true);
}

bool XQView::AdjustHideCount(bool show)
{
    // Counts nested hides and returns true only when the count crosses zero. From 0: hide gives 1
    // and true, hide gives 2 and false, show gives 1 and false, show gives 0 and true, and an
    // extra show stays at 0 and returns false.
    bool const wasHidden = m_HideCount > 0;
    m_HideCount += show ? -1 : 1;
    if (m_HideCount < 0)
        m_HideCount = 0;
    return wasHidden != (m_HideCount > 0);
}

// ---- Colours, font, label, justification, style ---------------------------------------------

XRGB XQView::GetTemplateForeColor() const { return m_ForeColor.value(); }
XRGB XQView::GetTemplateBackColor() const { return m_BackColor.value(); }
XRGB XQView::GetTemplateTextColor() const { return m_TextColor.value(); }
void XQView::SetTemplateForeColor(XRGB const& color) { setColor(m_ForeColor, color); }
void XQView::SetTemplateBackColor(XRGB const& color) { setColor(m_BackColor, color); }
void XQView::SetTemplateTextColor(XRGB const& color) { setColor(m_TextColor, color); }
void XQView::PropertyChanged() {}

void XQView::SetTransparent(bool transparent)
{
    // Keeps Draw's flag and the toolkit opacity in step.
    m_Transparent = transparent;
    setOpaque(!transparent);
}

void XQView::SetTransparency(bool transparent, XRGB key)
{
    SetTransparent(transparent);
    m_ColorKey = key;
}

void XQView::SetColorKey(XRGB key)
{
    // Marks the view transparent, so Draw stops erasing, but leaves the toolkit opacity as it was.
    m_Transparent = true;
    m_ColorKey = key;
}

void XQView::SetFont(XFont* font)
{
    // Setting the same font again does not call FontChanged.
    if (font == m_Font)
        return;
    m_Font = font;
    FontChanged();
}

XFont* XQView::GetFont()
{
    // Lookup order is the view's own font, then the global style's "medium" font, then the shared
    // default.
    if (m_Font != nullptr)
        return m_Font;
    if (XStyle::GetGlobalStyle() != nullptr)
        if (XFont* medium = XStyle::GetFont("medium", false))
            return medium;
    if (sDefaultFont == nullptr) {
        sDefaultFont = new XFont;
        ReleaseAtToolkitShutdown(releaseDefaultFont);
    }
    return sDefaultFont;
}

void XQView::FontChanged() {}

void XQView::SetLabel(char const* text, int32_t number)
{
    XApplication* app = XApplication::GetInstance();
    // Without an application the text is used untranslated.
    XString const translated = app != nullptr ? app->Translate(GetLanguageContextStr().CStr(), text)
                                              : XString(text);
    m_Label = XUString(translated).arg(number);
    LabelChanged();
}

void XQView::LabelChanged() {}

XString XQView::GetLanguageContextStr()
{
    // Every view uses this context unless a subclass overrides it.
    return XString("MainMenu");
}

void XQView::SetStyle(XStyle& style)
{
    m_Style = &style;
}

XStyle* XQView::GetStyle()
{
    return m_Style != nullptr ? m_Style : XStyle::GetGlobalStyle();
}

// ---- Timers ---------------------------------------------------------------------------------

void XQView::AddTimer(int32_t id, uint32_t periodMs, bool oneShot)
{
    // With no looper the timer is not added and nothing reports it.
    if (XLooper* looper = GetLooper())
        looper->AddTimer(this, id, periodMs, oneShot);
}

void XQView::RemoveTimer(int32_t id)
{
    if (XLooper* looper = GetLooper())
        looper->RemoveTimer(this, id);
}

void XQView::IdleUpdates()
{
    // The timestamp moves only once more than 40 ms have passed since it last moved.
    uint32_t const now = XGetTicks();
    if (XTicksSince(now, sLastIdleTime) > kViewIdlePeriod)
        sLastIdleTime = now;
}

// ---- Drawing --------------------------------------------------------------------------------

void XQView::Invalidate(XRect const& rect)
{
    // Calls from other threads, hidden views and empty or reversed rectangles are ignored.
    if (!onApplicationThread() || !isVisible() || rect.bottom <= rect.top || rect.right <= rect.left)
        return;
    repaint(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void XQView::Invalidate(XCustomRegion const& region)
{
    // The region is reduced to its bounding rectangle, so more than the region may be repainted.
    if (onApplicationThread())
        Invalidate(region.GetBounds());
}

void XQView::Draw(XCanvas& canvas)
{
    // Transparent views draw nothing, so the parent's drawing shows through.
    if (m_Transparent)
        return;
    LoadCanvasDefaults(canvas);
    // Only the unclipped part is erased, using the back colour LoadCanvasDefaults set.
    canvas.EraseRect(GetVisBounds());
}

void XQView::LoadCanvasDefaults(XCanvas& canvas)
{
    canvas.SetFont(GetFont());
    canvas.SetForeColor(GetTemplateForeColor());
    canvas.SetBackColor(GetTemplateBackColor());
    canvas.SetJustification(m_TextJustification);
}

// ---- Input ----------------------------------------------------------------------------------

bool XQView::forwardToParent(bool (XQView::*op)(XPoint const&, unsigned int), XPoint const& point,
                             unsigned int buttons)
{
    if (m_Parent == nullptr)
        return false;
    // Adds this view's position to move into parent coordinates. For example, (5,5) in a view at
    // (100,20) becomes (105,25).
    XPoint const inParent{point.x + getX(), point.y + getY()};
    return (m_Parent->*op)(inParent, buttons);
}

bool XQView::KeyDown(XKey, KeyModifier const&)
{
    return false;
}

bool XQView::MouseDown(XPoint const& point, unsigned int button)
{
    // The right button goes to the context-menu search and is never forwarded as a press.
    if (button == kXMouseRight)
        return TrackContextMenu(point);
    return forwardToParent(&XQView::MouseDown, point, button);
}

bool XQView::MouseMove(XPoint const& point, unsigned int buttons)
{
    return forwardToParent(&XQView::MouseMove, point, buttons);
}

bool XQView::MouseUp(XPoint const& point, unsigned int buttons)
{
    return forwardToParent(&XQView::MouseUp, point, buttons);
}

bool XQView::WheelDelta(XPoint const& point, int32_t delta)
{
    // Zero deltas are dropped rather than sent up the tree.
    if (delta == 0 || m_Parent == nullptr)
        return false;
    return m_Parent->WheelDelta(XPoint{point.x + getX(), point.y + getY()}, delta);
}

bool XQView::TouchDown(XPoint const& point)
{
    if (!isVisible())
        return false;
    // Reports the touch as taken even when no view handled the press.
    MouseDown(point, kXMouseLeft);
    return true;
}

bool XQView::TouchUp(XPoint const&) { return false; }
bool XQView::TouchMove(XPoint const&) { return false; }
bool XQView::HandleMouseDown(XPoint const&) { return false; }
bool XQView::HandleMouseMoved(XPoint const&) { return false; }
bool XQView::HandleMouseUp(XPoint const&) { return false; }
bool XQView::HandleTouchDown(XPoint const&) { return false; }
bool XQView::HandleTouchUp(XPoint const&) { return false; }
bool XQView::HandleTouchMove(XPoint const&) { return false; }
bool XQView::ChildHandledTouch() { return false; }

bool XQView::TrackContextMenu(XPoint const& point)
{
    // The nearest ancestor that has a menu opens it at the point in screen coordinates.
    if (m_ContextMenu != nullptr) {
        XPoint onScreen = point;
        ConvertToGlobal(onScreen);
        GetGuiHooks().openMenu(m_ContextMenu, onScreen, this, nullptr, nullptr);
        return true;
    }
    if (m_Parent == nullptr)
        return false;
    return m_Parent->TrackContextMenu(XPoint{point.x + getX(), point.y + getY()});
}

void XQView::SetContextMenu(XQMenu* menu)
{
    m_ContextMenu = menu;
}

namespace {
// Set only while HandleKeyDown is running, for the view whose focus child changed during the focus
// child's own key handling.
XQView const* sKeyEndedFocusOf = nullptr;
} // namespace

bool XKeyEndedFocus(XQView const& window)
{
    return sKeyEndedFocusOf == &window;
}

bool XQView::HandleKeyDown(XKey key, KeyModifier const& modifiers)
{
    // Control+W is swallowed without reaching any handler.
    if ((key == 'w' || key == 'W') && modifiers.HasControl())
        return true;
    if (XQView* const focused = m_FocusChild) {
        if (focused->KeyDown(key, modifiers))
            return true;
        // Lets this view's own KeyDown find out, through XKeyEndedFocus, that the key has already
        // moved the focus.
        if (m_FocusChild != focused)
            sKeyEndedFocusOf = this;
    }
    bool const taken = KeyDown(key, modifiers);
    sKeyEndedFocusOf = nullptr; // only while this key is being handled
    if (taken)
        return true;
    // Tab with neither Control nor Alt moves through the tab stops, going backwards with Shift. It
    // is always reported as taken, even when there are no stops.
    if (key == kXKeyTab && !modifiers.HasControl() && !modifiers.HasAlt()) {
        DoTabFocus(modifiers.HasShift());
        return true;
    }
    XGuiApp* app = XGuiApp::Instance();
    // Keys that no view takes go to the GUI application, if there is one.
    return app != nullptr && app->KeyDown(key, modifiers);
}

bool XQView::IsDoubleClick()
{
    return gIsDoubleClick;
}

bool XQView::IsEnabled() const { return false; }
XParam* XQView::GetParam() { return nullptr; }
bool XQView::IsTouchable() { return m_Touchable; }
void XQView::SetIsTouchable(bool touchable) { m_Touchable = touchable; }
int32_t XQView::GetDesktopWindowFlags() { return 0; }
int32_t XQView::GetPartCursor(XPoint const&) { return 0; }

// ---- Focus ----------------------------------------------------------------------------------

void XQView::MakeFocus(bool focus)
{
    // The toolkit can focus only what is on the screen, and complains otherwise; the
    // framework's own focus child is kept either way.
    if (focus && (isShowing() || isOnDesktop()))
        grabKeyboardFocus();
    // The top-level view records the focus child even when the toolkit could not take keyboard
    // focus.
    XQView* top = GetTopLevelView();
    if (focus)
        top->SetFocusChild(this);
    else if (top->GetFocusChild() == this)
        top->SetFocusChild(nullptr);
    // Emitted on every call, even when the focus did not change.
    m_FocusSignal.emit(this, focus);
}

void XQView::TabFocus(bool backwards)
{
    if (XQView* top = GetTopLevelView())
        top->DoTabFocus(backwards);
}

bool XQView::IsTabStop()
{
    // IsEnabled returns false here, so a view is a tab stop only when a subclass overrides
    // IsEnabled.
    return getWantsKeyboardFocus() && IsEnabled();
}

bool XQView::ShowsFocusMark()
{
    XQView* top = GetTopLevelView();
    // The top-level view never shows the mark itself.
    return top != nullptr && top != this && top->GetFocusChild() == this && IsTabStop();
}

bool XQView::HasFocus()
{
    return hasKeyboardFocus(true);
}

// ---- Tooltips -------------------------------------------------------------------------------

void XQView::SetTooltip(XString const& text)
{
    m_Tooltip = text;
}

XString XQView::GetTooltip() const
{
    return m_Tooltip;
}

juce::String XQView::getTooltip()
{
    // While tooltips are switched off, every view reports an empty tooltip.
    if (!sAllowTooltips)
        return {};
    return ToJuceString(GetTooltip().CStr());
}

void XQView::EnableTooltips() { sAllowTooltips = true; }
void XQView::DisableTooltips() { sAllowTooltips = false; }
bool XQView::AllowsTooltips() { return sAllowTooltips; }
void XQView::SetTooltipTimeout(unsigned int ms) { sTooltipTimeoutMs = ms; }
unsigned int XQView::GetTooltipTimeout() { return sTooltipTimeoutMs; }

// ---- The view properties editor -------------------------------------------------------------

void XQView::PopulateUIProperties(XViewPropertiesDialog* editor)
{
    if (editor == nullptr)
        return;
    // Publishes the frame's four attributes to the editor, each under the frame group with its
    // label.
    auto publish = GetGuiHooks().propertiesPublishAttribute;
    publish(editor, 0, "frame", "x", "X-Pos");
    publish(editor, 0, "frame", "y", "Y-Pos");
    publish(editor, 0, "frame", "w", "Width");
    publish(editor, 0, "frame", "h", "Height");
}
