/*
 * Runs the program's top-level windows. Each window joins a process-wide list when made and leaves
 * it when destroyed, and takes its style flags from description words. In Initialize it gets, in
 * order, its desktop flags, its title buttons, its drag strip and its saved position. A window
 * either uses the platform's title bar, and is then its own content, or draws its own. In the
 * second case children go into an inner content view placed below the title bar and inside the
 * border. Positions are saved per window name in the "windows" settings group and checked against
 * the present screens when loaded.
 */
#include "gui/views/XQPopupWindow.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gui/views/JUCECanvas.h"
#include "gui/views/ToolkitAdapters.h"
#include "gui/views/XDesktop.h"
#include "gui/views/XGuiApp.h"
#include "gui/views/XGuiHooks.h"
#include "gui/views/XGuiLoop.h"
#include "gui/views/XGuiModule.h"
#include "gui/views/XFocusKeys.h"
#include "gui/views/XNativeWindow.h"
#include "gui/views/XResourceMgr.h"
#include "gui/views/XStandardChoosers.h"
#include "gui/views/XStyle.h"
#include "gui/views/XUIParser.h"
#include "model/XCommand.h"
#include "runtime/XApplication.h"
#include "runtime/XMessage.h"
#include "runtime/XSettings.h"

// Set only while setFullScreen switches the peer, so that updateLastPos ignores the bounds changes
// that the switch itself causes.
bool XQPopupWindow::s_MacSetFullScreen = false;

namespace {

// The drag strip height for a title-strip window whose strip has not been measured yet.
constexpr int32_t kTitleStripHeight = 40;
// Border thickness with a sizing border, used when the window is not full screen; otherwise the
// border is 1, or 0 with a native title.
constexpr int kResizerBorder = 4;
// A main window gets every title-bar button. A main window made inside a parent gets neither
// buttons nor sizing from these flags.
constexpr int32_t kMainWindowFlags = kXWindowOnTaskbar | kXWindowNativeTitle | kXWindowMinimiseButton
                                     | kXWindowMaximiseButton | kXWindowCloseButton | kXWindowDropShadow;
constexpr int32_t kChildMainWindowFlags = kXWindowOnTaskbar | kXWindowNativeTitle | kXWindowDropShadow;

// Every window of the process, in creation order; made on first use so windows built by
// other static objects find it.
ObjectArray<XQPopupWindow>& allWindows()
{
    // Constructors add to this list and the destructor removes from it, so it holds only live
    // windows, oldest first.
    static ObjectArray<XQPopupWindow> windows;
    return windows;
}

// The default chooser for the developer keys. A cancelled chooser gives an empty juce::File, which
// developerKey treats as cancel.
juce::File chooseWithToolkit(char const* title, juce::File const& start, bool forSaving)
{
    XChooserRequest const request{forSaving ? XChooserKind::SaveFile : XChooserKind::OpenFile, XString(),
                                  XString(title), FromJuceString(start.getFullPathName())};
    XString chosen;
    if (!RunToolkitChooser(request, chosen, true))
        return {};
    return juce::File(ToJuceString(chosen.CStr()));
}

// Replaceable through SetUIFileChooser; passing null brings this default back.
XQPopupWindow::UIFileChooser sUIFileChooser = chooseWithToolkit;

struct StyleWord
{
    char const* word;
    bool XWindowStyle::*flag;
    bool value;
};

// Each word sets one flag to a fixed value; words are compared without regard to case, so
// "NOCLOSE" works too.
constexpr StyleWord kStyleWords[] = {
    {"noclose", &XWindowStyle::hasClose, false},
    {"nozoom", &XWindowStyle::hasZoom, false},
    {"toolbar", &XWindowStyle::hasToolbar, true},
    {"canmove", &XWindowStyle::canMove, true},
    {"nohsize", &XWindowStyle::canSizeH, false},
    {"novsize", &XWindowStyle::canSizeV, false},
    {"nosize", &XWindowStyle::canSize, false},
    {"notitle", &XWindowStyle::hasTitle, false},
    {"noframe", &XWindowStyle::hasFrame, false},
    {"frontmost", &XWindowStyle::frontmost, true},
    {"backmost", &XWindowStyle::backmost, true},
    {"modal", &XWindowStyle::modal, true},
    {"hideonclose", &XWindowStyle::hideOnClose, true},
    {"noMDI", &XWindowStyle::mdi, false},
    {"fullscreen", &XWindowStyle::fullScreen, true},
    {"centeronparent", &XWindowStyle::centerOnParent, true},
    {"nosavewindowpos", &XWindowStyle::saveWindowPos, false},
    {"dualmonitor", &XWindowStyle::dualMonitor, true},
    {"dragdrop", &XWindowStyle::dragDrop, true},
};

XRect rectOf(juce::Rectangle<int> const& r)
{
    // juce rectangles are position plus size; XRect holds the four edges, so right is x + width.
    return XRect(r.getX(), r.getY(), r.getRight(), r.getBottom());
}

int64_t distanceSquared(XRect const& r, XRect const& screen)
{
    // The gap along one axis, 0 when the ranges overlap. A window at x 2000..2400 against a screen
    // at 0..1920 has a gap of 80.
    auto const gap = [](int64_t lowA, int64_t highA, int64_t lowB, int64_t highB) -> int64_t {
        if (highA < lowB)
            return lowB - highA;
        if (highB < lowA)
            return lowA - highB;
        return 0;
    };
    int64_t const dx = gap(r.left, r.right, screen.left, screen.right);
    int64_t const dy = gap(r.top, r.bottom, screen.top, screen.bottom);
    return dx * dx + dy * dy;
}

// How much of a window's title area must show on one screen for the user to reach it:
// enough to grab and drag it back (a corner of a few pixels is not).
constexpr int32_t kReachableTitleWidth = 40;
constexpr int32_t kReachableTitleHeight = 4;

// Whether the title area shows on the screen by at least that much.
bool titleReachable(XRect const& title, XRect const& screen)
{
    // Overlap of title and screen on each axis, negative when they miss. A 200-wide title at x
    // 1900..2100 on a screen ending at 1920 overlaps by 20, below the 40 needed, so it does not
    // count as reachable.
    int32_t const width = std::min(title.right, screen.right) - std::max(title.left, screen.left);
    int32_t const height = std::min(title.bottom, screen.bottom) - std::max(title.top, screen.top);
    return width >= std::min(kReachableTitleWidth, title.right - title.left)
           && height >= std::min(kReachableTitleHeight, title.bottom - title.top);
}

// The rectangle moved (and, when larger, shrunk) so that it lies on the screen.
XRect placedOn(XRect const& r, XRect const& screen)
{
    // Example: x 2000..2400 on a screen at 0..1920 keeps its width of 400, and left is clamped to
    // at most 1520. A window wider than the screen is cut to the screen's width.
    int32_t const width = std::min(std::abs(r.right - r.left), std::abs(screen.right - screen.left));
    int32_t const height = std::min(std::abs(r.bottom - r.top), std::abs(screen.bottom - screen.top));
    int32_t const left = std::clamp(r.left, screen.left, screen.right - width);
    int32_t const top = std::clamp(r.top, screen.top, screen.bottom - height);
    return XRect(left, top, left + width, top + height);
}

} // namespace

// ---- XWindowStyle and hot keys --------------------------------------------------------------

bool XWindowStyle::ApplyWord(XString const& word)
{
    // The first matching word wins. An unknown word changes nothing and returns false, which
    // ParseDesc ignores.
    for (StyleWord const& entry : kStyleWords) {
        if (word.EqualsIgnoreCase(entry.word)) {
            this->*entry.flag = entry.value;
            return true;
        }
    }
    return false;
}

void XQHotKeyRegistry::RegisterKeyCommand(XCommand* command, char const* hotKey)
{
    // Keys are stored in lower case, and FindKeyCommand lowers its argument too, so "Ctrl+S" and
    // "ctrl+s" find the same command. A null command or key is ignored.
    if (command != nullptr && hotKey != nullptr)
        Set(XString(hotKey).ToLowerCase().CStr(), command);
}

XCommand* XQHotKeyRegistry::FindKeyCommand(char const* hotKey) const
{
    return hotKey != nullptr ? Get(XString(hotKey).ToLowerCase().CStr()) : nullptr;
}

// ---- Construction and the window list -------------------------------------------------------

XQPopupWindow::XQPopupWindow()
{
    // Every constructor comes through here, so each window is listed once.
    allWindows().AddItem(this);
}

// The parent and flags are not used here.
XQPopupWindow::XQPopupWindow(XQView*, int32_t) : XQPopupWindow() {}

XQPopupWindow::XQPopupWindow(XQView*, XRect const& frame, char const* title, int32_t) : XQPopupWindow()
{
    XQView::SetFrame(frame);
    XApplication* app = XApplication::GetInstance();
    // The title is translated in the "MainMenu" context when an application exists; otherwise it
    // is used as given.
    m_Title = app != nullptr ? app->Translate("MainMenu", title) : XString(title);
    SetLabel(m_Title.CStr());
}

XQPopupWindow::~XQPopupWindow()
{
    // The window leaves the list first, so SaveAllWindowPositions and the lookups no longer reach
    // it while it is torn down.
    allWindows().RemoveItem(this);
    // The toolkit must not call back into a half-destroyed window.
    if (isOnDesktop())
        removeFromDesktop();
    m_Resizer.reset();
    // Title buttons are always the window's own. The content view is deleted only when
    // getContentComponent made it.
    for (XQView** button : {&m_CloseButton, &m_MaximizeButton, &m_MinimizeButton}) {
        delete *button;
        *button = nullptr;
    }
    if (m_OwnsContent)
        delete m_Content;
    m_Content = nullptr;
}

int32_t XQPopupWindow::CountPopupWindows()
{
    return allWindows().GetCount();
}

XQPopupWindow* XQPopupWindow::GetPopupWindow(unsigned int index)
{
    // An index past the end gives null rather than an error.
    if (index >= static_cast<unsigned int>(allWindows().GetCount()))
        return nullptr;
    return allWindows().GetItem(static_cast<int32_t>(index));
}

XQPopupWindow* XQPopupWindow::FindPopupWindow(char const* name)
{
    if (name == nullptr)
        return nullptr;
    // Linear search in creation order; the first window with that exact name is returned.
    for (int32_t i = 0; i < allWindows().GetCount(); ++i) {
        XQPopupWindow* window = allWindows().GetItem(i);
        if (window == nullptr)
            return nullptr;
        if (std::strcmp(window->GetName(), name) == 0)
            return window;
    }
    return nullptr;
}

void XQPopupWindow::SaveAllWindowPositions()
{
    // Copied first: saving never adds or removes windows, but the list is the process's.
    std::vector<XQPopupWindow*> windows;
    for (int32_t i = 0; i < allWindows().GetCount(); ++i)
        windows.push_back(allWindows().GetItem(i));
    for (XQPopupWindow* window : windows)
        if (window != nullptr)
            window->SaveWindowPos();
}

// ---- Set-up ---------------------------------------------------------------------------------

void XQPopupWindow::ParseDesc(XMessage& desc)
{
    XQView::ParseDesc(desc);
    char const* text = nullptr;
    if (desc.FindString("label", &text) == kXNoErr)
        SetWindowTitle(XUString(text));
    // There may be several "style" entries, each a comma-separated list such as "noclose,nozoom";
    // an empty word ends that entry.
    for (int i = 0; desc.FindString("style", &text, i) == kXNoErr; ++i) {
        XString const words(text);
        unsigned int pos = 0;
        unsigned int const length = static_cast<unsigned int>(words.Length());
        while (pos < length) {
            XString const word = words.GetNextWord(&pos, ',');
            if (word.Length() == 0)
                break;
            m_WindowStyle.ApplyWord(word);
        }
    }
    // An explicit "saveWindowPos" overrides "nosavewindowpos" whichever comes first, because it is
    // read after all style words.
    bool save = m_WindowStyle.saveWindowPos;
    if (desc.FindBool("saveWindowPos", &save) == kXNoErr)
        m_WindowStyle.saveWindowPos = save;

    XGuiApp* app = XGuiApp::Instance();
    XQView* main = app != nullptr ? app->GetMainWindow() : nullptr;
    // Centring needs a main window other than this one; the main window itself keeps its described
    // place.
    if (CenterOnParent() && main != nullptr && main != this) {
        XRect frame = GetFrame();
        CenterRectOverRect(frame, main->GetFrame());
        SetFrame(frame);
    }
}

bool XQPopupWindow::CenterOnParent()
{
    return m_WindowStyle.centerOnParent;
}

void XQPopupWindow::Initialize()
{
    XQView::Initialize();
    setWantsKeyboardFocus(true);

    // Native title windows translate their style into desktop flags; a window that draws its own
    // title makes its buttons further down instead.
    if (IsNativeTitleWindow()) {
        if (m_WindowStyle.hasClose)
            m_DesktopFlags |= kXWindowCloseButton;
        if (m_WindowStyle.canSizeH || m_WindowStyle.canSizeV || m_WindowStyle.canSize)
            m_DesktopFlags |= kXWindowResizable;
        if (m_WindowStyle.hasMinimize)
            m_DesktopFlags |= kXWindowMinimiseButton;
        if (m_WindowStyle.hasMaximize)
            m_DesktopFlags |= kXWindowMaximiseButton;
    }

    // Only a display has a desktop; without one the window stays an ordinary component.
    if (XDesktopAvailable()) {
        XGuiApp* app = XGuiApp::Instance();
        // Every window but the main window is owned by the main window on the desktop; the main
        // window and windows made without an application have no owner.
        XQView* owner = std::strcmp(className(), "XQMainWindow") == 0 || app == nullptr ? nullptr : app->GetMainWindow();
        XAddToDesktop(*this, m_DesktopFlags, owner != this ? owner : nullptr);
        sayFixedSize();
    }
    XSetWindowTitle(*this, ToJuceString(m_Title.CStr()));

    // A drag strip already set, such as the one measured for a title-strip window, is kept.
    if (m_DragTrackingRect.right == m_DragTrackingRect.left || m_DragTrackingRect.bottom == m_DragTrackingRect.top)
        AdjustTrackingRect();
    SetTextJustification(kXJustifyCenter);

    // The buttons are made once, through the hooks, and added through XQView::AddChild so they sit
    // on the window itself, not in the content view that this class's AddChild would choose.
    // AdjustTrackingRect then lines them up in the top right corner.
    if (!IsNativeTitleWindow() && m_WindowStyle.hasTitle) {
        auto const make = GetGuiHooks().makeWindowButton;
        if (m_WindowStyle.hasClose && m_CloseButton == nullptr)
            m_CloseButton = make(XWindowButtonKind::Close, this);
        if (m_WindowStyle.hasMaximize && m_WindowStyle.canSize && m_MaximizeButton == nullptr)
            m_MaximizeButton = make(XWindowButtonKind::Maximize, this);
        if (m_WindowStyle.hasMinimize && m_MinimizeButton == nullptr)
            m_MinimizeButton = make(XWindowButtonKind::Minimize, this);
        for (XQView* button : {m_CloseButton, m_MaximizeButton, m_MinimizeButton})
            if (button != nullptr && button->getParentComponent() != this)
                XQView::AddChild(button, false);
        AdjustTrackingRect();
    }

    // Loaded last, so a restored frame or full screen applies after the desktop flags and buttons
    // are in place.
    LoadWindowPos();
}

// ---- Title, content and children ------------------------------------------------------------

void XQPopupWindow::SetWindowTitle(XUString const& title)
{
    m_Title = title;
    // A window that draws its own title bar still needs its name on the desktop: task bars
    // and window switchers show nothing for a window without one.
    XSetWindowTitle(*this, ToJuceString(m_Title.CStr()));
}

XQView* XQPopupWindow::getContentComponent()
{
    // With a native title bar, children go straight into the window.
    if (IsNativeTitleWindow())
        return this;
    if (m_Content == nullptr) {
        auto* content = new XQView;
        content->SetTransparent(true);
        content->SetName("ContentComp");
        content->setInterceptsMouseClicks(false, true);
        // setContentComponent clears the ownership flag, so it is set afterwards; the order
        // matters for the destructor, which deletes only owned content.
        setContentComponent(content, true, false);
        m_OwnsContent = true;
    }
    return m_Content;
}

void XQPopupWindow::setContentComponent(XQView* content, bool deleteOld, bool resizeToFit)
{
    // Native title windows have no separate content view, so this does nothing for them.
    if (IsNativeTitleWindow())
        return;
    m_ResizeToFit = resizeToFit;
    if (content != m_Content) {
        if (m_Content != nullptr) {
            XQView::RemoveChild(m_Content);
            if (deleteOld)
                delete m_Content;
        }
        m_Content = content;
        m_OwnsContent = false;
        if (content != nullptr)
            XQView::AddChild(content, false);
    }
    // With resizeToFit the window takes the content's size plus borders, through
    // childBoundsChanged; otherwise the content is fitted to the window through resized.
    if (resizeToFit && m_Content != nullptr)
        childBoundsChanged(m_Content);
    else
        resized();
}

void XQPopupWindow::AddChild(XQView* child, bool unused)
{
    if (child == nullptr)
        return;
    // Children go into the content view, made on first use; the content view itself is added to
    // the window.
    if (!IsNativeTitleWindow() && child != getContentComponent())
        getContentComponent()->AddChild(child, unused);
    else
        XQView::AddChild(child, false);
}

void XQPopupWindow::RemoveChild(XQView* child)
{
    // Removal mirrors AddChild: anything but the content view is taken from the content view.
    if (!IsNativeTitleWindow() && m_Content != nullptr && child != m_Content)
        m_Content->RemoveChild(child);
    else
        XQView::RemoveChild(child);
}

void XQPopupWindow::LoadUIScript()
{
    // Windows without a UI file name load nothing.
    if (m_UIFileName.Length() > 0)
        XUIParser().LoadWindow(this, m_UIFileName);
}

// ---- Showing, hiding, closing ---------------------------------------------------------------

void XQPopupWindow::Show()
{
    XQView::Show();
    // The drag strip and buttons are placed again for the current size before the window comes
    // forward and the default view takes the focus.
    AdjustTrackingRect();
    if (isOnDesktop())
        toFront(true);
    if (m_DefaultFocusView != nullptr)
        m_DefaultFocusView->MakeFocus(true);
}

void XQPopupWindow::Close()
{
    // Hidden before saving, so the saved "visible" entry is false for a closed window.
    Hide();
    SaveWindowPos();
}

void XQPopupWindow::userTriedToCloseWindow()
{
    // The toolkit hands on a window manager's close request whatever holds the window: the
    // windows below a modal question stay while it waits, and the main window's close would
    // end the program from under it.
    if (XHeldByModalWindow(this))
        return;
    XGuiApp* app = XGuiApp::Instance();
    // Closing the main window is turned into a quit request for the application rather than a
    // hide.
    if (app != nullptr && app->GetMainWindow() == this) {
        XMessage quit(kXMsgQuitRequest);
        app->PostMessage(&quit);
        return;
    }
    Close();
}

bool XQPopupWindow::HandleEscapeKey()
{
    // Escape cancels one thing. A field that ended its edit on it (a rename in place
    // among them) has spent it; and a window that is the program's main window never goes
    // with it, which would leave the program running with nothing on the screen.
    if (XKeyEndedFocus(*this))
        return true;
    XGuiApp* const app = XGuiApp::Instance();
    if (app != nullptr && app->GetMainWindow() == this)
        return false;
    Close();
    return true;
}

bool XQPopupWindow::HandleEnterKey()
{
    // Enter is not used here; returning false leaves it unhandled.
    return false;
}

void XQPopupWindow::ReceiveMessage(XMessage* message)
{
    if (message == nullptr)
        return;
    switch (message->GetCode()) {
    case kXMsgShowWindow:
        Show();
        return;
    case kXMsgCloseWindow:
    // Close messages go the same way as a close from the window manager, so modal and main-window
    // rules apply to them too.
    case kXMsgCloseRequested:
        userTriedToCloseWindow();
        return;
    default:
        XQView::ReceiveMessage(message);
    }
}

// ---- Geometry -------------------------------------------------------------------------------

void XQPopupWindow::SetFrame(XRect const& frame)
{
    XQView::SetFrame(frame);
    AdjustTrackingRect();
    // Marking the preferences changed lets the idle work save the new place later.
    if (XApplication* app = XApplication::GetInstance())
        app->SetPrefsChanged(true);
}

void XQPopupWindow::SetNativeWindowRect(XRect const& rect, bool, bool)
{
    // Sets the frame without the drag strip update or preference marking that SetFrame adds.
    XQView::SetFrame(rect);
}

XRect XQPopupWindow::GetNativeWindowRect(bool)
{
    return GetFrame();
}

bool XQPopupWindow::ValidWindowRect(XRect const&)
{
    return true;
}

void XQPopupWindow::AdjustTrackingRect()
{
    XRect const bounds = GetBounds(true);
    XRect tracking = bounds;
    if (m_WindowStyle.titleStrip) {
        // A title-strip window keeps the strip height it had; the first call, with an empty strip,
        // uses 40.
        int32_t const previous = m_DragTrackingRect.bottom - m_DragTrackingRect.top;
        tracking.bottom = bounds.top + (previous != 0 ? previous : kTitleStripHeight);
    }
    m_DragTrackingRect = tracking;

    XStyle* style = GetStyle();
    int32_t const titleHeight = style != nullptr ? style->getWindowTitlebarHeight() : 24;
    int32_t const side = titleHeight - 7;
    // Buttons are squares 7 pixels smaller than the title bar, 4 pixels from the top and right.
    // With a 24-pixel bar each is 17 wide; the first ends 4 from the right edge, and each next one
    // moves left by 21.
    XRect button(bounds.right - 4 - side, bounds.top + 4, bounds.right - 4, bounds.top + 4 + side);
    for (XQView* view : {m_CloseButton, m_MaximizeButton, m_MinimizeButton}) {
        if (view == nullptr)
            continue;
        view->SetFrame(button);
        view->SetResizeMask(kXResizeRight | kXResizeTop);
        int32_t const step = (button.right - button.left) + 4;
        button.left -= step;
        button.right -= step;
    }
}

void XQPopupWindow::setResizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    // Negative limits become 0, and a maximum below its minimum is raised to it, so min 100 with
    // max 50 gives max 100.
    m_MinWidth = std::max(minWidth, 0);
    m_MinHeight = std::max(minHeight, 0);
    m_MaxWidth = std::max(maxWidth, m_MinWidth);
    m_MaxHeight = std::max(maxHeight, m_MinHeight);
    if (m_Resizer != nullptr)
        m_Constrainer.setSizeLimits(m_MinWidth, m_MinHeight, m_MaxWidth, m_MaxHeight);
    // The current size is brought within the limits: with 100..400, a width of 50 becomes 100 and
    // 500 becomes 400.
    int const width = getWidth() < m_MinWidth ? m_MinWidth : std::min(getWidth(), m_MaxWidth);
    int const height = getHeight() < m_MinHeight ? m_MinHeight : std::min(getHeight(), m_MaxHeight);
    setSize(width, height);
}

void XQPopupWindow::setResizable(bool resizable)
{
    // Without a resizer the border shrinks to 1, and resized places the content again.
    if (!resizable) {
        m_Resizer.reset();
        resized();
        return;
    }
    if (m_Resizer == nullptr) {
        // The sizing border uses the same constrainer that dragging uses, so both respect the
        // limits.
        m_Resizer = std::make_unique<juce::ResizableBorderComponent>(this, &m_Constrainer);
        addChildComponent(m_Resizer.get());
    }
    setResizeLimits(m_MinWidth, m_MinHeight, m_MaxWidth, m_MaxHeight);
    resized();
}

void XQPopupWindow::setFixedAspectRatio(double ratio)
{
    if (m_Resizer != nullptr)
        m_Constrainer.setFixedAspectRatio(ratio);
}

double XQPopupWindow::getFixedAspectRatio()
{
    // 0 when there is no sizing border, whatever the constrainer holds.
    return m_Resizer != nullptr ? m_Constrainer.getFixedAspectRatio() : 0.0;
}

void XQPopupWindow::getBorderThickness(int& left, int& top, int& right, int& bottom)
{
    // 0 with a native title, 4 with a sizing border when not full screen, and 1 otherwise.
    int const thickness = IsNativeTitleWindow() ? 0 : (m_Resizer != nullptr && !isFullScreen() ? kResizerBorder : 1);
    left = top = right = bottom = thickness;
}

void XQPopupWindow::getContentComponentBorder(int& left, int& top, int& right, int& bottom)
{
    getBorderThickness(left, top, right, bottom);
    if (!IsNativeTitleWindow() && m_WindowStyle.hasTitle) {
        XStyle* style = GetStyle();
        // A drawn title bar replaces the top border, 24 pixels when there is no style.
        top = style != nullptr ? style->getWindowTitlebarHeight() : 24;
    }
}

bool XQPopupWindow::isFullScreen() const
{
    juce::ComponentPeer* peer = getPeer();
    return peer != nullptr && peer->isFullScreen();
}

bool XQPopupWindow::isMinimised() const
{
    juce::ComponentPeer* peer = getPeer();
    return peer != nullptr && peer->isMinimised();
}

void XQPopupWindow::setFullScreen(bool fullScreen)
{
    juce::ComponentPeer* peer = getPeer();
    if (peer == nullptr || peer->isFullScreen() == fullScreen)
        return;
    // The normal bounds are recorded before the switch, and the flag around the call keeps the
    // switch's own resize from overwriting them.
    updateLastPos();
    s_MacSetFullScreen = true;
    peer->setFullScreen(fullScreen);
    s_MacSetFullScreen = false;
}

void XQPopupWindow::setMinimised(bool minimised)
{
    juce::ComponentPeer* peer = getPeer();
    if (peer == nullptr || peer->isMinimised() == minimised)
        return;
    updateLastPos();
    peer->setMinimised(minimised);
}

void XQPopupWindow::Maximize()
{
    setFullScreen(!isFullScreen());
}

void XQPopupWindow::Minimize()
{
    setMinimised(true);
}

void XQPopupWindow::sayFixedSize()
{
    // The toolkit's placements of the window drop the fixed size from its hints. A window
    // with a sizing border of its own is sized by the user through it.
    if (m_Resizer == nullptr && isOnDesktop())
        XSayFixedSize(*this);
}

void XQPopupWindow::updateLastPos()
{
    // Only a shown window in normal state records its bounds, so SaveWindowPos can store the place
    // the window returns to after full screen.
    if (!isShowing() || isFullScreen() || s_MacSetFullScreen || isMinimised())
        return;
    m_LastNormalBounds = getBounds();
}

// ---- Saved positions ------------------------------------------------------------------------

int32_t XQPopupWindow::titleAreaHeight()
{
    if (m_WindowStyle.titleStrip) {
        int32_t const strip = m_DragTrackingRect.bottom - m_DragTrackingRect.top;
        // The strip height, or 40 while the strip is still empty; other windows use the style's
        // title bar height.
        return strip > 0 ? strip : kTitleStripHeight;
    }
    XStyle* style = GetStyle();
    return style != nullptr ? style->getWindowTitlebarHeight() : 24;
}

void XQPopupWindow::SaveWindowPos()
{
    // Windows without a name, or with saving turned off, store nothing.
    if (!m_WindowStyle.saveWindowPos || *GetName() == 0)
        return;
    // A full-screen window saves its last normal bounds, so it comes back to that place when it
    // leaves full screen later.
    XRect rect = isFullScreen() ? rectOf(m_LastNormalBounds) : GetFrame();
    if (rect.right == rect.left || rect.bottom == rect.top)
        return;
    XSettings settings;
    settings.BeginGroup("windows");
    settings.BeginGroup(GetName());
    settings.WriteEntryLong("left", rect.left);
    settings.WriteEntryLong("top", rect.top);
    // Fixed-size windows store only their position; their size comes from the description each
    // time.
    if (m_WindowStyle.canSize) {
        settings.WriteEntryLong("right", rect.right);
        settings.WriteEntryLong("bottom", rect.bottom);
    }
    settings.WriteEntryBool("visible", isVisible());
    settings.WriteEntryBool("fullscreen", isFullScreen());
    settings.EndGroup();
}

void XQPopupWindow::LoadWindowPos()
{
    if (!m_WindowStyle.saveWindowPos || *GetName() == 0)
        return;
    XSettings settings;
    settings.BeginGroup("windows");
    settings.BeginGroup(GetName());
    XRect const frame = GetFrame();
    XRect rect;
    // Missing entries default to the current frame, so a window never saved keeps its described
    // place.
    rect.left = settings.ReadEntryLong("left", frame.left);
    rect.top = settings.ReadEntryLong("top", frame.top);
    if (m_WindowStyle.canSize) {
        rect.right = settings.ReadEntryLong("right", rect.left + getWidth());
        rect.bottom = settings.ReadEntryLong("bottom", rect.top + getHeight());
    } else {
        rect.right = rect.left + getWidth();
        rect.bottom = rect.top + getHeight();
    }
    bool const sized = rect.right != rect.left && rect.bottom != rect.top;
    if (sized) {
        XDesktop* desktop = XDesktop::Instance();
        int32_t const screens = desktop->CountScreens();
        // The strip the window is dragged by: the title bar, or the top of a window that
        // draws its own.
        XRect title = rect;
        // The title strip is at most the window's height; a 10-high window with a 24-pixel title
        // bar uses 10.
        title.bottom = rect.top + std::min(rect.bottom - rect.top, titleAreaHeight());
        XRect nearest;
        int64_t nearestDistance = INT64_MAX;
        // With no screens reported, the saved rectangle is used as it is. The loop stops at the
        // first screen that shows enough of the title, and otherwise remembers the screen closest
        // to the window.
        bool reachable = screens == 0;
        for (int32_t i = 0; i < screens && !reachable; ++i) {
            XRect const screen = desktop->GetScreenRect(static_cast<unsigned int>(i));
            reachable = titleReachable(title, screen);
            int64_t const distance = distanceSquared(rect, screen);
            if (distance < nearestDistance) {
                nearestDistance = distance;
                nearest = screen;
            }
        }
        // A place saved on a screen that has gone (a second monitor unplugged, a smaller
        // display), or one that leaves only a corner showing, would leave the window where
        // nobody can reach its title or its close button.
        SetFrame(reachable ? rect : placedOn(rect, nearest));
    }
    if (settings.ReadEntryBool("fullscreen", isFullScreen())) {
        if (sized)
            m_LastNormalBounds = juce::Rectangle<int>(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        setFullScreen(true);
    }
    settings.EndGroup();
}

// ---- Drawing --------------------------------------------------------------------------------

void XQPopupWindow::Draw(XCanvas& canvas)
{
    if (IsNativeTitleWindow()) {
        XQView::Draw(canvas);
        return;
    }
    // Without a frame, a window drawing its own title paints nothing itself.
    if (!m_WindowStyle.hasFrame)
        return;
    auto* toolkitCanvas = dynamic_cast<JUCECanvas*>(&canvas);
    XStyle* style = GetStyle();
    // Only the toolkit canvas with graphics and a style can draw the window; any other canvas
    // leaves it unpainted.
    if (toolkitCanvas != nullptr && toolkitCanvas->GetGraphics() != nullptr && style != nullptr)
        style->drawWindow(*toolkitCanvas->GetGraphics(), this, ToJuceString(m_Title.CStr()));
}

void XQPopupWindow::paintOverChildren(juce::Graphics& g)
{
    GetGuiHooks().propertiesPaintFocusForWindow(this, g);
    // The toolkit may have placed the window again for this paint.
    sayFixedSize();
}

// ---- Keys -----------------------------------------------------------------------------------

void XQPopupWindow::SetUIFileChooser(UIFileChooser chooser)
{
    sUIFileChooser = chooser != nullptr ? chooser : chooseWithToolkit;
}

void XQPopupWindow::RegisterKeyCommand(XCommand* command, char const* hotKey)
{
    m_HotKeys.RegisterKeyCommand(command, hotKey);
}

bool XQPopupWindow::KeyDown(XKey key, KeyModifier const& modifiers)
{
    // Escape first puts away the properties editor, a tool floating over every window,
    // unless a modal dialog is asking something.
    if (key == kXKeyEscape)
        return (!isCurrentlyModal(false) && GetGuiHooks().propertiesCloseEditor()) || HandleEscapeKey();
    if (key == kXKeyReturn)
        return HandleEnterKey();
    // A developer key (Alt+F1, F2, F3) that did its work is handled: left unhandled, the
    // toolkit offered it again to the parents of the view that had the keys, and Alt+F3
    // put the properties editor away and showed it again at once.
    bool developer = false;
    // Ctrl+F toggles full screen on a sizable window and then still goes on to the hot-key lookup.
    if (key == 'f' && modifiers.HasControl()) {
        if (m_WindowStyle.canSize)
            Maximize();
    } else if (modifiers.HasAlt()) {
        if (!developerKey(key, modifiers))
            return false;
        // Only Alt+F1 to Alt+F3 count as handled without a hot key; other Alt keys go on to the
        // lookup.
        developer = key >= kXKeyF1 && key <= kXKeyF1 + 2;
    }

    XString const hotKey = BuildHotKeyStr(key, modifiers).ToLowerCase();
    // The default registry is asked first, so its commands take precedence over the window's own
    // for the same key.
    XCommand* command = m_DefaultHotKeys != nullptr ? m_DefaultHotKeys->FindKeyCommand(hotKey.CStr()) : nullptr;
    if (command == nullptr)
        command = m_HotKeys.FindKeyCommand(hotKey.CStr());
    if (command == nullptr)
        return developer;
    XGuiApp::RunHotKeyCommand(*command);
    return true;
}

// False when a file chooser was cancelled; the key then counts as not handled.
bool XQPopupWindow::developerKey(XKey key, KeyModifier const& modifiers)
{
    // The chooser starts at the resolved path of the current UI file, or at no file when it cannot
    // be resolved.
    XString const path = XResourceMgr::Instance()->ResolveUIFilePath(m_UIFileName, false);
    juce::File const start = path.Length() > 0 ? juce::File(ToJuceString(path.CStr())) : juce::File();
    auto const choose = [&](char const* title, bool forSaving) {
        juce::File const chosen = sUIFileChooser(title, start, forSaving);
        // An empty choice counts as cancel; for loading, a file that does not exist counts as
        // cancel too.
        if (chosen.getFullPathName().isEmpty() || (!forSaving && !chosen.existsAsFile()))
            return false;
        // Only the chosen file's name is kept, not its folder; loading and saving work with that
        // name.
        m_UIFileName = XString(chosen.getFileName().toRawUTF8());
        return true;
    };
    switch (key) {
    case kXKeyF1 + 1: // F2: save
        // F2 saves to the current name; Ctrl+F2 first asks for a new name.
        if (modifiers.HasControl() && !choose("Save UI As...", true))
            return false;
        XUIParser().SaveWindow(this, m_UIFileName);
        break;
    case kXKeyF1: // reload
        // Reload needs a current file name, even with Ctrl, which would ask for a new one.
        if (m_UIFileName.Length() == 0)
            break;
        if (modifiers.HasControl() && !choose("Load UI File...", false))
            return false;
        XUIParser().LoadWindow(this, m_UIFileName);
        break;
    case kXKeyF1 + 2: // F3: the properties editor, or away with it when it is shown
        if (!GetGuiHooks().propertiesCloseEditor())
            GetGuiHooks().propertiesOpenForGlobalEditing();
        break;
    default:
        break;
    }
    return true;
}

// ---- Mouse ----------------------------------------------------------------------------------

void XQPopupWindow::mouseDown(juce::MouseEvent const& event)
{
    // A close-on-click window closes at once on a press, before any drag can start.
    if (m_WindowStyle.closeOnClick) {
        Close();
        return;
    }
    if (!isFullScreen() && m_WindowStyle.canMove)
        m_Dragger.startDraggingComponent(this, event);
}

void XQPopupWindow::mouseDrag(juce::MouseEvent const& event)
{
    if (isFullScreen() || !m_WindowStyle.canMove)
        return;
    // Moves of more than one pixel count as a drag, which stops MouseUp from closing a
    // close-on-click window.
    if (event.getDistanceFromDragStart() > 1)
        m_Dragged = true;
    m_Dragger.dragComponent(this, event, &m_Constrainer);
}

void XQPopupWindow::mouseDoubleClick(juce::MouseEvent const& event)
{
    // A double click toggles full screen only on a titled, sizable window with a maximise button;
    // otherwise the base view handles it.
    if (m_WindowStyle.hasTitle && m_WindowStyle.hasMaximize && m_WindowStyle.canSize)
        Maximize();
    else
        XQView::mouseDoubleClick(event);
}

bool XQPopupWindow::MouseDown(XPoint const& point, unsigned int button)
{
    return XQView::MouseDown(point, button);
}

bool XQPopupWindow::MouseUp(XPoint const& point, unsigned int buttons)
{
    bool const handled = XQView::MouseUp(point, buttons);
    XRect const bounds = GetBounds(true);
    // The release must lie within the bounds, edges included, to close the window; the drag flag
    // is reset for the next click either way.
    if (m_WindowStyle.closeOnClick && !m_Dragged && point.x >= bounds.left && point.x <= bounds.right
        && point.y >= bounds.top && point.y <= bounds.bottom)
        Close();
    m_Dragged = false;
    return handled;
}

// ---- Toolkit callbacks ----------------------------------------------------------------------

void XQPopupWindow::minimisationStateChanged(bool isNowMinimised)
{
    juce::Component::minimisationStateChanged(isNowMinimised);
    if (!isNowMinimised) {
        // After restoring, the whole window is invalidated and redrawn at once.
        Invalidate(GetBounds(true));
        ForceUpdate();
    }
}

void XQPopupWindow::resized()
{
    XQView::resized();
    int left = 0, top = 0, right = 0, bottom = 0;
    getBorderThickness(left, top, right, bottom);
    if (m_Resizer != nullptr) {
        // The sizing border is hidden in full screen and kept behind the other children, so it
        // takes only the clicks on its edges.
        m_Resizer->setVisible(!isFullScreen());
        m_Resizer->setBorderThickness(juce::BorderSize<int>(top, left, bottom, right));
        m_Resizer->setBounds(getLocalBounds());
        m_Resizer->toBack();
    }
    if (m_Content != nullptr) {
        getContentComponentBorder(left, top, right, bottom);
        // The content fills the window inside the border and below the title bar, and never gets a
        // negative size.
        m_Content->setBounds(left, top, std::max(0, getWidth() - left - right), std::max(0, getHeight() - top - bottom));
    }
    updateLastPos();
    sayFixedSize();
}

void XQPopupWindow::moved()
{
    // Each move records the normal bounds and repeats the fixed-size hint.
    updateLastPos();
    sayFixedSize();
    // Dragged by the user or moved by the desktop: the idle work saves the place within
    // about 2000 ticks, as it does for a frame set in code.
    if (isVisible() && m_WindowStyle.saveWindowPos)
        if (XApplication* app = XApplication::GetInstance())
            app->SetPrefsChanged();
}

void XQPopupWindow::childBoundsChanged(juce::Component* child)
{
    if (child == nullptr || child != m_Content || !m_ResizeToFit)
        return;
    int left = 0, top = 0, right = 0, bottom = 0;
    getContentComponentBorder(left, top, right, bottom);
    // Example: 300 by 200 content with 1-pixel borders and a 24-pixel title bar makes the window
    // 302 by 225.
    setSize(child->getWidth() + left + right, child->getHeight() + top + bottom);
}

// ---- XQMainWindow ---------------------------------------------------------------------------

XQMainWindow::XQMainWindow(XRect const& frame, char const* title) : XQPopupWindow(nullptr, frame, title, 0)
{
    // The standalone main window gets every title-bar button; the one made inside a parent gets
    // the reduced flags.
    SetDesktopWindowFlags(kMainWindowFlags);
}

XQMainWindow::XQMainWindow(XQView* parent) : XQPopupWindow(parent, 0)
{
    SetDesktopWindowFlags(kChildMainWindowFlags);
}

void XQMainWindow::Initialize()
{
    // Set before the base Initialize, so the drag strip and the frame drawing already use them.
    m_WindowStyle.titleStrip = true;
    m_WindowStyle.hasFrame = false;
    XQPopupWindow::Initialize();
}
