// The class library's face on JUCE: shown top-level windows of the window layer become
// desktop components that draw the window model in the light look, tray icons become
// system-tray components where the desktop has a notification area (and when one appears
// later), pop-up menus use
// JUCE's, message boxes are the class library's own dialogs, and the window layer's
// message queue is pumped from JUCE's loop. The program needs a display.
//
// An idle program must not spin. JUCE 7 on Linux draws a window only on its "vertical
// blank" timer, which runs at the display's refresh rate (100 Hz where none is known)
// for as long as the window exists. Here that timer is slowed to one beat a second and
// windows are drawn as soon as something changes instead: the program's loop is its own,
// and after every batch of toolkit messages and X events it draws whatever waits to be
// drawn (a change of the model, a part the X server says was uncovered); while one of
// JUCE's own modal pieces (a menu, the file chooser) runs its loop, at the display's pace.
// Hidden windows leave the desktop altogether. (A global mouse listener is not used: JUCE
// polls the pointer for it.)

#include "CommonControls.h"
#include "ControlPaint.h"
#include "DesktopClipboard.h"
#include "DesktopHints.h"
#include "Dialog.h"
#include "DialogKeys.h"
#include "FrameWnd.h"
#include "MessageBox.h"
#include "PendingDrawing.h"
#include "Theme.h"
#include "TrayWatch.h"
#include "WinApp.h"
#include "WindowStateWatch.h"
#include "win32/Shell.h"

#include "platform/common/XWindowManagerAtoms.h"
#include "runtime/XToolkitFonts.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace juce {
// Both live in the toolkit's modules without a public declaration.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
extern const char* const* juce_argv;
extern int juce_argc;
}  // namespace juce

namespace {

constexpr int kMenuBarHeight = 22;
constexpr double kIdleFrameRate = 1.0;  // beats a second of an idle window's drawing timer
constexpr int kBusyFrameMs = 16;        // drawing pace while a toolkit menu or dialog is open
constexpr int kDockWaitMs = 1000;       // how long a tray may take to dock an icon asked of it

RECT RectOf(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

juce::String MenuText(const std::string& text)
{
    juce::String t = AfxToolkitText(text);
    return t.replace("&&", "\x01").removeCharacters("&").replace("\x01", "&");
}

// Slows every window's drawing timer (it follows the display's refresh rate, which is
// read again whenever a window is made or moved, so this is done before each).
void CalmDrawingTimers()
{
    auto& displays = const_cast<juce::Displays&>(juce::Desktop::getInstance().getDisplays());
    for (auto& display : displays.displays)
        display.verticalFrequencyHz = kIdleFrameRate;
}

// The virtual-key code of a toolkit key, 0 for keys the window layer has no code for.
UINT VirtualKeyOf(int keyCode)
{
    if (keyCode >= 'a' && keyCode <= 'z')
        return static_cast<UINT>(keyCode - 'a' + 'A');
    if ((keyCode >= 'A' && keyCode <= 'Z') || (keyCode >= '0' && keyCode <= '9'))
        return static_cast<UINT>(keyCode);
    if (keyCode >= juce::KeyPress::F1Key && keyCode <= juce::KeyPress::F12Key)
        return VK_F1 + static_cast<UINT>(keyCode - juce::KeyPress::F1Key);
    const std::pair<int, UINT> named[] = {
        {juce::KeyPress::backspaceKey, VK_BACK}, {juce::KeyPress::tabKey, VK_TAB},
        {juce::KeyPress::returnKey, VK_RETURN},  {juce::KeyPress::escapeKey, VK_ESCAPE},
        {juce::KeyPress::spaceKey, VK_SPACE},    {juce::KeyPress::pageUpKey, VK_PRIOR},
        {juce::KeyPress::pageDownKey, VK_NEXT},  {juce::KeyPress::endKey, VK_END},
        {juce::KeyPress::homeKey, VK_HOME},      {juce::KeyPress::leftKey, VK_LEFT},
        {juce::KeyPress::upKey, VK_UP},          {juce::KeyPress::rightKey, VK_RIGHT},
        {juce::KeyPress::downKey, VK_DOWN},      {juce::KeyPress::insertKey, VK_INSERT},
        {juce::KeyPress::deleteKey, VK_DELETE},
    };
    for (const auto& entry : named)
        if (entry.first == keyCode)
            return entry.second;
    return 0;
}

// One turn of the program's loop, and of a dialog's: one batch of the toolkit's messages
// and X events (waited for), then what it left to be drawn is drawn and sent to the X
// server. The toolkit leaves a part of a window that the server says was uncovered (by a
// dialog that closed, another program's window that went) to the window's next drawing
// beat, a second apart here, and what had covered it stayed on the screen so long.
void RunOneBatch()
{
    juce::dispatchNextMessageOnSystemQueue(false);
    AfxDrawPendingNow();
}

// The dialogs whose modal loops run, innermost last (the message thread's own).
std::vector<CDialog*>& ModalDialogs()
{
    static auto* dialogs = new std::vector<CDialog*>;
    return *dialogs;
}

// Whether the innermost modal dialog has ended while the turn of its loop still runs. The
// platform's dialog loop takes no message after the one that ended it: what the user did
// next (a double click that opens the next dialog, a key) comes once DoModal has returned
// and its caller has used the answer. A turn here runs on for as long as the toolkit's
// messages keep coming, so input held back meanwhile waits in the window layer's queue.
bool ModalLoopEnding()
{
    const auto& dialogs = ModalDialogs();
    return !dialogs.empty() && !dialogs.back()->IsModalRunning();
}

// Pointer actions waiting in the queue (the message thread's own count); the pointer waits
// behind them too, so that everything the user did acts in the order done.
int gWaitingPointer = 0;

struct WaitingPointer {
    WaitingPointer() { ++gWaitingPointer; }
    ~WaitingPointer() { --gWaitingPointer; }
    WaitingPointer(const WaitingPointer&) = delete;
    WaitingPointer& operator=(const WaitingPointer&) = delete;
};

// Runs what the pointer does in `window` now, or behind the input that waits (see
// ModalLoopEnding); a window that goes meanwhile drops it.
void PointerInTurn(HWND window, std::function<void()> act)
{
    if (!ModalLoopEnding() && gWaitingPointer == 0) {
        act();
        return;
    }
    winuser::PostCall(window, [waiting = std::make_shared<WaitingPointer>(), act = std::move(act)]() mutable {
        waiting.reset();
        act();
    });
}

// Whatever changed is drawn at the next turn of the loop, not at the next timer beat.
void DrawSoon()
{
    static bool pending = false;  // the message thread's own
    if (pending)
        return;
    pending = true;
    juce::MessageManager::callAsync([] {
        pending = false;
        AfxDrawPendingNow();
    });
}

// The pointer over a window (its menu bar included) may change its look; `pressed` hears
// of every press in it.
class PointerWatch : public juce::MouseListener {
public:
    explicit PointerWatch(std::function<void()> pressed) : pressed_(std::move(pressed)) {}
    void mouseMove(const juce::MouseEvent&) override { DrawSoon(); }
    void mouseEnter(const juce::MouseEvent&) override { DrawSoon(); }
    void mouseExit(const juce::MouseEvent&) override { DrawSoon(); }
    void mouseDown(const juce::MouseEvent&) override
    {
        pressed_();
        DrawSoon();
    }
    void mouseDrag(const juce::MouseEvent&) override { DrawSoon(); }
    void mouseUp(const juce::MouseEvent&) override { DrawSoon(); }
    void mouseDoubleClick(const juce::MouseEvent&) override { DrawSoon(); }
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { DrawSoon(); }

private:
    std::function<void()> pressed_;
};

class MenuModel : public juce::MenuBarModel {
public:
    MenuModel(HWND owner, HMENU menu) : owner_(owner), menu_(menu) {}
    juce::StringArray getMenuBarNames() override
    {
        juce::StringArray names;
        for (const auto& item : winuser::MenuItems(menu_))
            names.add(MenuText(item.text));
        return names;
    }
    // The menu whose title marks `letter` (after its "&"), or -1.
    int IndexOfLetter(UINT letter) const
    {
        const auto items = winuser::MenuItems(menu_);
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string& text = items[i].text;
            for (size_t at = text.find('&'); at != std::string::npos && at + 1 < text.size();
                 at = text.find('&', at + 2))
                if (text[at + 1] != '&' &&
                    static_cast<UINT>(std::tolower(static_cast<unsigned char>(text[at + 1]))) == letter)
                    return static_cast<int>(i);
        }
        return -1;
    }
    juce::PopupMenu getMenuForIndex(int index, const juce::String&) override
    {
        auto items = winuser::MenuItems(menu_);
        juce::PopupMenu result;
        if (index >= 0 && index < static_cast<int>(items.size()))
            Fill(result, items[static_cast<size_t>(index)].popup);
        return result;
    }
    void menuItemSelected(int id, int) override
    {
        if (id > 0)
            PostMessageA(owner_, WM_COMMAND, static_cast<WPARAM>(id), 0);
    }
    static void Fill(juce::PopupMenu& menu, HMENU source)
    {
        for (const auto& item : winuser::MenuItems(source)) {
            if (item.flags & MF_SEPARATOR) {
                menu.addSeparator();
            } else if (item.popup) {
                juce::PopupMenu sub;
                Fill(sub, item.popup);
                menu.addSubMenu(MenuText(item.text), sub);
            } else if (item.id != 0) {
                menu.addItem(static_cast<int>(item.id), MenuText(item.text),
                             !(item.flags & (MF_GRAYED | MF_DISABLED)));
            }
        }
    }

private:
    HWND owner_;
    HMENU menu_;
};

// The menu bar of a frame. The pointer opens the toolkit's menus, which must be drawn at
// the display's pace. From the keyboard it works as the platform's menu bars do: Alt and a
// title's letter open that menu with its first item lit; F10 lights the first title, and
// then Left and Right move along the bar, Down, Up, Return or a title's letter open a
// menu, and Escape or F10 leave. In an open menu the arrows, Return and Escape are the
// menu's; Left and Right go on to the next menu. The keys reach the bar through the
// window's queue, in the order they were typed. While the frame is held by a dialog the
// bar opens nothing, and a press brings the dialog forward.
class MenuBar : public juce::MenuBarComponent {
public:
    MenuBar(HWND window, MenuModel* model) : juce::MenuBarComponent(model), window_(window), model_(model) {}

    // Enters the bar from the keyboard: at the menu of `letter`, or lit at its first title.
    void EnterFromKeyboard(UINT letter)
    {
        if (!IsWindowEnabled(window_) || model_->getMenuBarNames().isEmpty())
            return;
        if (letter != 0) {
            const int index = model_->IndexOfLetter(letter);
            if (index >= 0)
                Open(index);
        } else if (lit_ >= 0 || open_) {
            Leave();
        } else {
            Light(0);
        }
    }

    // A key taken from the window's queue: the bar's while it was entered from the keyboard.
    bool TakeKey(UINT virtualKey)
    {
        if (open_) {
            // Typed ahead of the menu's opening: the menu's.
            auto* menu = juce::Component::getCurrentlyModalComponent();
            if (menu == nullptr)
                return false;
            if (const int code = ToolkitKey(virtualKey))
                menu->keyPressed(juce::KeyPress(code));
            return true;
        }
        if (lit_ < 0)
            return false;
        const int count = model_->getMenuBarNames().size();
        switch (virtualKey) {
        case VK_LEFT:
        case VK_RIGHT:
            Light((lit_ + (virtualKey == VK_LEFT ? count - 1 : 1)) % count);
            break;
        case VK_DOWN:
        case VK_UP:
        case VK_RETURN:
        case VK_SPACE:
            Open(lit_);
            break;
        case VK_ESCAPE:
        case VK_F10:
            Leave();
            break;
        default:
            if (const int index = model_->IndexOfLetter(static_cast<UINT>(std::tolower(static_cast<int>(virtualKey))));
                index >= 0)
                Open(index);
            break;
        }
        return true;  // the bar holds the keyboard until it is left
    }

    void Leave()
    {
        if (lit_ < 0 && !open_)
            return;
        lit_ = -1;
        open_ = false;
        repaint();
        DrawSoon();
    }

    void mouseDown(const juce::MouseEvent& e) override
    {
        if (!IsWindowEnabled(window_)) {
            SetForegroundWindow(window_);  // the dialog that holds the frame comes forward
            return;
        }
        Leave();
        juce::MenuBarComponent::mouseDown(e);
        AfxDrawWhileToolkitModal();
    }
    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (IsWindowEnabled(window_))
            juce::MenuBarComponent::mouseDrag(e);
    }
    // Left and Right, handed on by an open menu, open the next menu with its first item lit.
    bool keyPressed(const juce::KeyPress& key) override
    {
        const bool moved = juce::MenuBarComponent::keyPressed(key);
        if (moved)
            LightFirstItem();
        return moved;
    }
    void handleCommandMessage(int commandId) override
    {
        juce::MenuBarComponent::handleCommandMessage(commandId);
        // Moving to the next menu closes the last one first; the bar is left once none
        // stays open, chosen or not.
        if (open_ && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0)
            Leave();
    }
    void paint(juce::Graphics& g) override
    {
        juce::MenuBarComponent::paint(g);
        if (lit_ < 0 || open_)
            return;
        const juce::StringArray names = model_->getMenuBarNames();
        int x = 0;
        for (int i = 0; i < names.size(); ++i) {
            const int width = getLookAndFeel().getMenuBarItemWidth(*this, i, names[i]);
            if (i == lit_) {
                juce::Graphics::ScopedSaveState state(g);
                g.setOrigin(x, 0);
                g.reduceClipRegion(0, 0, width, getHeight());
                getLookAndFeel().drawMenuBarItem(g, width, getHeight(), i, names[i], true, false, true, *this);
            }
            x += width;
        }
    }

private:
    static int ToolkitKey(UINT virtualKey)
    {
        switch (virtualKey) {
        case VK_UP: return juce::KeyPress::upKey;
        case VK_DOWN: return juce::KeyPress::downKey;
        case VK_LEFT: return juce::KeyPress::leftKey;
        case VK_RIGHT: return juce::KeyPress::rightKey;
        case VK_RETURN: return juce::KeyPress::returnKey;
        case VK_SPACE: return juce::KeyPress::spaceKey;
        case VK_ESCAPE: return juce::KeyPress::escapeKey;
        default: return 0;
        }
    }
    void Light(int index)
    {
        lit_ = index;
        repaint();
        DrawSoon();
    }
    void Open(int index)
    {
        lit_ = index;
        open_ = true;
        showMenu(index);
        LightFirstItem();
        AfxDrawWhileToolkitModal();
    }
    // Opened by a key, a menu shows its first item lit, so that Return chooses it.
    static void LightFirstItem()
    {
        if (auto* menu = juce::Component::getCurrentlyModalComponent())
            menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    }

    HWND window_;
    MenuModel* model_;
    int lit_ = -1;       // the title lit from the keyboard, -1 outside the bar
    bool open_ = false;  // a menu opened from the keyboard is open
};

class WindowComponent : public juce::Component {
public:
    WindowComponent(HWND window, WindowStateWatch& states) : window_(window), states_(states)
    {
        setOpaque(true);
        setWantsKeyboardFocus(true);
        addMouseListener(&watch_, true);
    }
    ~WindowComponent() override
    {
        removeMouseListener(&watch_);
        if (menuBar_)
            menuBar_->setModel(nullptr);
    }

    int MenuHeight() const { return menuBar_ ? kMenuBarHeight : 0; }
    MenuBar* Bar() const { return menuBar_.get(); }

    // Follows the window's model; `owner` is the component of the window that owns it.
    void Sync(WindowComponent* owner)
    {
        // A frame's object is bound to its window only once the window exists, so its
        // menu is looked for here rather than at creation.
        if (!menuBar_)
            if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(window_)))
                if (HMENU menu = frame->GetMenu()) {
                    model_ = std::make_unique<MenuModel>(window_, menu);
                    menuBar_ = std::make_unique<MenuBar>(window_, model_.get());
                    addAndMakeVisible(*menuBar_);
                }
        DWORD style = static_cast<DWORD>(GetWindowLongA(window_, GWL_STYLE));
        RECT r = RectOf(window_);
        const std::string title = AfxWindowText(window_);
        setName(AfxToolkitText(title));
        const juce::ScopedValueSetter<bool> syncing(syncing_, true);
        // The model's rectangle is the client area; the menu bar stands above it.
        setBounds(r.left, r.top - MenuHeight(), r.right - r.left, r.bottom - r.top + MenuHeight());
        const bool visible = (style & WS_VISIBLE) != 0;
        if (visible && !isOnDesktop()) {
            int flags = juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar;
            if (style & WS_SYSMENU)
                flags |= juce::ComponentPeer::windowHasCloseButton;
            if (style & WS_MINIMIZEBOX)
                flags |= juce::ComponentPeer::windowHasMinimiseButton;
            if (style & WS_MAXIMIZEBOX)
                flags |= juce::ComponentPeer::windowHasMaximiseButton;
            if (style & WS_THICKFRAME)
                flags |= juce::ComponentPeer::windowIsResizable;
            CalmDrawingTimers();
            addToDesktop(flags);
            told_.reset();
            peerMinimised_ = false;  // a new window on the desktop, shown as it is made
            if (auto* peer = getPeer())
                states_.Watch(reinterpret_cast<uintptr_t>(peer->getNativeHandle()));
        }
        if (auto* peer = getPeer())
            TellDesktop(peer->getNativeHandle(), style, title, owner);
        setVisible(visible);
        if (!visible && isOnDesktop()) {
            // A hidden window costs nothing off the desktop. Taken off later, not here: the
            // hiding may come from inside one of this window's own pointer or key events.
            juce::Component::SafePointer<WindowComponent> self(this);
            juce::MessageManager::callAsync([self] {
                if (self && !self->isVisible() && self->isOnDesktop())
                    self->removeFromDesktop();
            });
        }
        // The window is asked to minimise or come back when the program changes its mind,
        // not whenever the two differ: the window manager minimises and restores windows
        // on its own, and the model follows it (FollowDesktop); a window asked again for
        // the state the model last had was minimised again after the manager gave it back.
        const bool minimised = (style & WS_MINIMIZE) != 0;
        if (auto* peer = getPeer())
            if (visible && minimised != peerMinimised_) {
                peerMinimised_ = minimised;
                peer->setMinimised(minimised);
            }
        setEnabled((style & WS_DISABLED) == 0);
        repaint();
    }

    // The window manager minimised this window (with its frame's button, its menu, or at
    // another program's request) or gave it back: the model follows, as the platform's
    // windows are minimised and restored by the desktop, and the window is not asked again
    // for what it already is. A window the program has hidden since stays hidden.
    void FollowDesktop(bool minimised)
    {
        peerMinimised_ = minimised;
        if (IsWindowVisible(window_) && (IsIconic(window_) != FALSE) != minimised)
            ShowWindow(window_, minimised ? SW_MINIMIZE : SW_RESTORE);
    }

    // The user reached this window (a press, a key, its frame's close button or Alt+F4), so
    // it is on the screen, whatever the model says. A model that still called it minimised
    // (the manager's word that it gave the window back not yet read) left the close request
    // dead, as minimising a minimised window changes nothing, and centred the next dialog on
    // the screen: what the manager shows now is asked, and wins. Without a manager the model
    // keeps what the program asked.
    void FollowDesktopNow()
    {
        if (!IsWindowVisible(window_) || !IsIconic(window_))
            return;
        if (auto* peer = getPeer())
            if (const int state = states_.StateNow(reinterpret_cast<uintptr_t>(peer->getNativeHandle())); state >= 0)
                FollowDesktop(state == 1);
    }

    // Draws a child again where it lies (its focus mark just around it included).
    void RepaintChild(HWND child)
    {
        repaint(AfxAreaInTopLevel(child).translated(0, MenuHeight()).expanded(3));
    }

    void moved() override
    {
        // The user (or the desktop) moved the window: the model follows.
        if (!syncing_)
            SetWindowPos(window_, nullptr, getX(), getY() + MenuHeight(), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        DrawSoon();
    }
    // What another window uncovered is drawn now rather than at the next timer beat, as
    // far as the desktop tells: when this window comes to the front or takes the keys.
    void broughtToFront() override { DrawSoon(); }
    void focusLost(FocusChangeType) override
    {
        DrawSoon();
        if (menuBar_ && !juce::Component::getCurrentlyModalComponent())
            menuBar_->Leave();  // another window took the keys
    }
    void focusGained(FocusChangeType) override
    {
        DrawSoon();
        // The desktop gave the keys to a window a dialog holds: they are the dialog's.
        if (!IsWindowEnabled(window_)) {
            const HWND window = window_;
            juce::MessageManager::callAsync([window] {
                if (IsWindow(window) && !IsWindowEnabled(window))
                    SetForegroundWindow(window);
            });
        }
    }
    void resized() override
    {
        if (menuBar_)
            menuBar_->setBounds(0, 0, getWidth(), kMenuBarHeight);
    }
    void paint(juce::Graphics& g) override
    {
        g.fillAll(afx_theme::kFace);
        RECT r = RectOf(window_);
        AfxPaintWindow(g, window_, juce::Rectangle<int>(0, MenuHeight(), r.right - r.left, r.bottom - r.top));
    }
    void mouseDown(const juce::MouseEvent& e) override
    {
        FollowDesktopNow();  // before the press acts, which may open a dialog at once
        clicksInPair_ = e.getNumberOfClicks() == 1 ? 1 : clicksInPair_ + 1;
        if (menuBar_)
            menuBar_->Leave();
        Pointer(e, AfxPointerAction::Press);
    }
    void mouseDrag(const juce::MouseEvent& e) override { Pointer(e, AfxPointerAction::Drag); }
    void mouseUp(const juce::MouseEvent& e) override { Pointer(e, AfxPointerAction::Release); }
    void mouseDoubleClick(const juce::MouseEvent& e) override
    {
        // A click after a double click begins the next pair, as on the desktop the panel
        // was written for: four quick clicks (a card's name double-clicked twice) are two
        // double clicks; the toolkit counts every click after the first as one.
        if (clicksInPair_ < 2)
            return;
        clicksInPair_ = 0;
        Pointer(e, AfxPointerAction::DoubleClick);
    }
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        const HWND window = window_;
        const juce::Point<int> at = e.getPosition() - juce::Point<int>(0, MenuHeight());
        const float deltaY = wheel.deltaY;
        PointerInTurn(window, [window, at, deltaY] { AfxPointerWheel(window, at, deltaY); });
    }

    // Keys go to the focus inside this window through its thread's queue, so that the
    // loop's pre-translation (accelerators, the dialog manager) sees them first; a typed
    // character follows its key as WM_CHAR. The focus is looked up when the queue hands
    // the key on, not here: a key typed right behind a Tab must land where the Tab moves
    // the focus, and the Tab has not been handled yet.
    bool keyPressed(const juce::KeyPress& key) override
    {
        FollowDesktopNow();
        const UINT virtualKey = VirtualKeyOf(key.getKeyCode());
        const juce::ModifierKeys mods = key.getModifiers();
        const juce::juce_wchar character = key.getTextCharacter();
        const bool typed = character >= 0x20 && character != 0x7F && !mods.isCtrlDown() && !mods.isAltDown();
        if (!virtualKey && !typed)
            return false;
        const UINT modifiers = (mods.isShiftDown() ? winuser::kShiftKey : 0u) |
                               (mods.isCtrlDown() ? winuser::kControlKey : 0u) |
                               (mods.isAltDown() ? winuser::kAltKey : 0u);
        winuser::PostTypedKey(window_, virtualKey, modifiers, typed ? static_cast<UINT>(character) : 0u);
        return true;
    }
    // The window manager's close request (its frame's close button, a WM_DELETE_WINDOW).
    // A window a modal dialog holds takes none, as it takes no press, and as the platform's
    // dialogs hold their owner's close box: the frame hid (or minimised, with its dialog)
    // under the question. The dialog comes forward instead.
    void userTriedToCloseWindow() override
    {
        FollowDesktopNow();
        if (!IsWindowEnabled(window_)) {
            SetForegroundWindow(window_);
            return;
        }
        SendMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    }

private:
    void Pointer(const juce::MouseEvent& e, AfxPointerAction action)
    {
        const HWND window = window_;
        const juce::Point<int> client(0, MenuHeight());
        const juce::Point<int> at = e.getPosition() - client, clientOnScreen = getScreenPosition() + client;
        PointerInTurn(window, [window, at, action, clientOnScreen] {
            // A window a dialog holds takes no pointer: a press brings the dialog forward.
            if (!IsWindowEnabled(window) && (action == AfxPointerAction::Press || action == AfxPointerAction::DoubleClick))
                SetForegroundWindow(window);
            AfxPointerEvent(window, at, action, clientOnScreen);
        });
    }

    // What the desktop was last told of the window (told again when it changes).
    struct Told {
        std::string name;
        void* owner = nullptr;
        AfxDesktopFunctions functions;
        juce::Rectangle<int> fixedBounds;  // empty for a window that can be sized
    };

    // Tells the window manager what the toolkit does not: the window's name in UTF-8, its
    // owner, what its frame offers, the fixed size of a window that cannot be sized, and
    // a modal dialog's state, each before the window is first shown and again when it
    // changes.
    void TellDesktop(void* handle, DWORD style, const std::string& title, WindowComponent* owner)
    {
        Told now;
        now.name = title;
        now.owner = owner && owner->getPeer() ? owner->getPeer()->getNativeHandle() : nullptr;
        // A window a dialog holds offers neither minimising nor maximising meanwhile, where
        // the window manager reads it; its close request is refused by the program
        // (userTriedToCloseWindow), which brings the dialog forward.
        const bool held = (style & WS_DISABLED) != 0;
        now.functions.close = (style & WS_SYSMENU) != 0;
        now.functions.minimise = (style & WS_MINIMIZEBOX) != 0 && !held;
        now.functions.maximise = (style & WS_MAXIMIZEBOX) != 0 && !held;
        now.functions.resize = (style & WS_THICKFRAME) != 0;
        // The toolkit writes the size hints again whenever it places the window, without
        // the fixed size: said again after each.
        if (!(style & WS_THICKFRAME))
            now.fixedBounds = getBounds();
        if (!told_ || told_->name != now.name)
            AfxTellDesktopName(handle, AfxToolkitText(title).toStdString());
        if (!told_ || told_->owner != now.owner)
            AfxTellDesktopOwner(handle, now.owner);
        if (!told_ || !SameFunctions(told_->functions, now.functions))
            AfxTellDesktopFunctions(handle, now.functions);
        if (!now.fixedBounds.isEmpty() && (!told_ || told_->fixedBounds != now.fixedBounds))
            AfxTellDesktopFixedSize(handle, now.fixedBounds.getX(), now.fixedBounds.getY(),
                                    now.fixedBounds.getWidth(), now.fixedBounds.getHeight());
        if (!told_)
            if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandle(window_)); dialog && dialog->IsModalRunning())
                AfxTellDesktopModal(handle);
        told_ = now;
    }
    static bool SameFunctions(const AfxDesktopFunctions& a, const AfxDesktopFunctions& b)
    {
        return a.close == b.close && a.minimise == b.minimise && a.maximise == b.maximise && a.resize == b.resize;
    }

    HWND window_;
    WindowStateWatch& states_;
    bool syncing_ = false;
    bool peerMinimised_ = false;  // as last asked of the window on the desktop, or made by its manager
    int clicksInPair_ = 0;  // presses since the last double click
    std::optional<Told> told_;
    PointerWatch watch_{[this] { FollowDesktopNow(); }};
    std::unique_ptr<MenuModel> model_;
    std::unique_ptr<MenuBar> menuBar_;
    // The toolkit's own questions to the X server (its drawing beat looks for the server's
    // answers to pictures) take in events too, which its reading then misses: handled by
    // the next beat at the latest.
    juce::VBlankAttachment beat_{this, [] { AfxDispatchQueuedEventsSoon(); }};
};

class TrayComponent : public juce::SystemTrayIconComponent {
public:
    explicit TrayComponent(const shell::TrayIcon& icon) : window_(icon.window), id_(icon.id) {}
    void mouseDown(const juce::MouseEvent& e) override
    {
        bool twice = e.getNumberOfClicks() > 1;
        UINT message = e.mods.isPopupMenu() ? (twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN)
                                            : (twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN);
        shell::ClickTrayIcon(window_, id_, message);
    }

private:
    HWND window_;
    UINT id_;
};

// Draws at the display's pace while one of the toolkit's own modal pieces is open (they
// draw themselves, on the calmed timer otherwise); stops when the last one closes.
class BusyDrawing : private juce::Timer {
public:
    void Start()
    {
        if (!isTimerRunning())
            startTimer(kBusyFrameMs);
    }

private:
    void timerCallback() override
    {
        AfxDrawPendingNow();
        // Given one beat for the piece to open, the pace ends with the last one.
        if (juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0 && ++idle_ > 1) {
            idle_ = 0;
            stopTimer();
        }
    }
    int idle_ = 0;
};

class Host : public winuser::WindowObserver, private juce::Timer {
public:
    Host()
    {
        // libX11 stays loaded to the end: the toolkit unloads it as it shuts down, which
        // strands the library's own caches (and leak checkers then report them).
        dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
        mainQueue_ = winuser::CurrentQueueThread();
        juce::LookAndFeel::setDefaultLookAndFeel(&look_);
        CalmDrawingTimers();
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            winuser::SetScreenSize(display->userArea.getWidth(), display->userArea.getHeight());
        // Called from any thread, possibly while the host goes away: it touches statics only.
        winuser::SetWakeHook([](DWORD thread) {
            if (thread == mainQueue_ && !pumpPending_.exchange(true))
                juce::MessageManager::callAsync([] {
                    pumpPending_ = false;
                    if (auto* host = current_.load())
                        host->Pump();
                });
        });
        AfxSetModalLoop([](CDialog& dialog) {
            ModalDialogs().push_back(&dialog);
            while (dialog.IsModalRunning() && !winuser::QuitRequested())
                RunOneBatch();
            ModalDialogs().pop_back();
            // What waited for the dialog's end is taken by the loop it returns to.
            juce::MessageManager::callAsync([] {
                if (auto* host = current_.load())
                    host->Pump();
            });
        });
        // What the window manager does to the windows on its own, the model follows.
        states_ = std::make_unique<WindowStateWatch>([](unsigned long window, bool minimised) {
            if (auto* host = current_.load())
                host->DesktopMinimised(window, minimised);
        });
        // A window hides into the notification area only while the area holds its icon.
        tray_ = std::make_unique<TrayWatch>([] {
            if (auto* host = current_.load())
                host->TrayAppeared();
        });
        shell::SetNotificationAreaProbe([] {
            auto* host = current_.load();
            return host && host->IconsDocked();
        });
        winuser::SetWindowObserver(this);
        shell::SetTrayObserver([] {
            juce::MessageManager::callAsync([] {
                if (auto* host = current_.load())
                    host->SyncTray();
            });
        });
        winuser::SetPopupMenuHandler([](HMENU menu, POINT, HWND) -> UINT {
            juce::PopupMenu popup;
            MenuModel::Fill(popup, menu);
            AfxDrawWhileToolkitModal();
            return static_cast<UINT>(std::max(0, popup.show()));
        });
        winuser::SetMessageBoxHandler(&AfxShowMessageBox);
        winuser::SetKeyTargetHook(&AfxKeyTarget);
        AfxSetDropDownHandler(&AfxShowDropDownList);
        AfxSetBalloonHandler(&AfxShowBalloon);
        AfxSetClipboard({[this](const std::string& text) { clipboard_.Put(text); },
                         [this](size_t most) { return clipboard_.Get(most); }});
        winuser::SetMenuBarKeys(&menuKeys_);
        winuser::SetCursorPosSource([](POINT& p) {
            auto at = juce::Desktop::getMousePosition();
            p = POINT{at.x, at.y};
            return true;
        });
        current_ = this;
    }

    static Host* Current() { return current_.load(); }
    BusyDrawing& Busy() { return busy_; }

    ~Host() override
    {
        current_ = nullptr;
        stopTimer();
        winuser::SetWakeHook(nullptr);
        winuser::SetWindowObserver(nullptr);
        shell::SetTrayObserver(nullptr);
        shell::SetNotificationAreaProbe(nullptr);
        winuser::SetPopupMenuHandler(nullptr);
        winuser::SetMessageBoxHandler(nullptr);
        winuser::SetKeyTargetHook(nullptr);
        AfxSetDropDownHandler(nullptr);
        AfxSetBalloonHandler(nullptr);
        AfxCloseBalloons();
        AfxSetClipboard({});
        winuser::SetMenuBarKeys(nullptr);
        winuser::SetCursorPosSource(nullptr);
        AfxSetModalLoop(nullptr);
        trays_.clear();
        tray_.reset();
        windows_.clear();
        states_.reset();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }

    void Pump()
    {
        winuser::PumpMessages(&ModalLoopEnding);
        if (winuser::QuitRequested()) {
            juce::JUCEApplicationBase::quit();
            return;
        }
        AfxDispatchQueuedEventsSoon();  // the program's windows came and went through the toolkit
        int64_t next = winuser::MillisecondsToNextTimer();
        if (next < 0)
            stopTimer();
        else
            startTimer(static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(next, 1000))));
    }

    void WindowCreated(HWND window) override
    {
        if (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)
            return;
        windows_[window] = std::make_unique<WindowComponent>(window, *states_);
    }
    void WindowDestroyed(HWND window) override { windows_.erase(window); }
    void WindowChanged(HWND window) override
    {
        HWND top = window;
        while (HWND parent = GetParent(top))
            top = parent;
        auto it = windows_.find(top);
        if (it == windows_.end())
            return;
        if (top == window) {
            auto owner = windows_.find(GetWindow(window, GW_OWNER));
            it->second->Sync(owner != windows_.end() ? owner->second.get() : nullptr);
        } else {
            it->second->RepaintChild(window);
        }
        DrawSoon();
    }
    void WindowToFront(HWND window) override
    {
        // A window a dialog holds hands the keys on to the dialog, as the platform does.
        if (!IsWindowEnabled(window))
            if (HWND popup = GetLastActivePopup(window); popup && IsWindowEnabled(popup))
                window = popup;
        auto it = windows_.find(window);
        if (it != windows_.end() && it->second->isOnDesktop())
            TakeFocus(it->second.get(), 20);
    }

private:
    void DesktopMinimised(unsigned long handle, bool minimised)
    {
        for (auto& entry : windows_)
            if (auto* peer = entry.second->getPeer();
                peer && reinterpret_cast<uintptr_t>(peer->getNativeHandle()) == handle) {
                entry.second->FollowDesktop(minimised);
                return;
            }
    }

    // The keys of the windows' menu bars, from the window layer's queue.
    class MenuKeys : public winuser::MenuBarKeys {
    public:
        explicit MenuKeys(Host& host) : host_(host) {}
        void Enter(HWND window, UINT letter) override
        {
            if (MenuBar* bar = host_.BarOf(window))
                bar->EnterFromKeyboard(letter);
        }
        bool TakeKey(HWND window, UINT virtualKey, UINT) override
        {
            MenuBar* bar = host_.BarOf(window);
            return bar && bar->TakeKey(virtualKey);
        }

    private:
        Host& host_;
    };
    MenuBar* BarOf(HWND window)
    {
        auto it = windows_.find(window);
        return it != windows_.end() && it->second->isShowing() ? it->second->Bar() : nullptr;
    }

    void timerCallback() override { Pump(); }

    // A window just mapped may not take the keyboard yet: asked again for a little while.
    // Once the desktop has given it the keys it is asked no more, though the toolkit hears
    // of them only a moment later: asked again, the window manager gave back a window the
    // user had minimised as soon as it had the keys.
    static void TakeFocus(juce::Component* component, int triesLeft)
    {
        auto* peer = component->getPeer();
        const bool given = peer != nullptr && AfxDesktopGaveKeys(peer->getNativeHandle());
        if (!given)
            component->toFront(true);
        AfxDispatchQueuedEventsSoon();
        if (given || component->hasKeyboardFocus(true) || triesLeft <= 0)
            return;
        juce::Component::SafePointer<juce::Component> safe(component);
        juce::Timer::callAfterDelay(50, [safe, triesLeft] {
            if (safe && safe->isShowing())
                TakeFocus(safe.getComponent(), triesLeft - 1);
        });
    }

    // A tray came up (or a new one replaced the old): every icon asks it to dock afresh.
    void TrayAppeared()
    {
        trays_.clear();
        SyncTray();
    }

    // Whether every icon sits in the tray. An icon the tray has only just been asked to
    // take (at start with "-hide", or a tray that never announced itself) is given a moment;
    // a tray that does not take it in that time does not count.
    bool IconsDocked()
    {
        if (!tray_->TrayPresent())
            return false;
        if (trays_.size() != shell::TrayIcons().size())
            SyncTray();
        if (trays_.empty())
            return false;
        const auto until = juce::Time::getMillisecondCounter() + kDockWaitMs;
        for (;;) {
            bool all = true;
            for (const auto& entry : trays_)
                all = all && tray_->IsDocked(reinterpret_cast<uintptr_t>(entry.second->getWindowHandle()));
            if (all || juce::Time::getMillisecondCounter() >= until)
                return all;
            juce::Thread::sleep(20);
        }
    }

    void SyncTray()
    {
        if (!tray_->TrayPresent()) {
            trays_.clear();  // no notification area on this desktop now: the icon is absent
            AfxDispatchQueuedEventsSoon();
            return;
        }
        auto icons = shell::TrayIcons();
        std::map<std::pair<HWND, UINT>, std::unique_ptr<TrayComponent>> next;
        for (const auto& icon : icons) {
            auto key = std::make_pair(icon.window, icon.id);
            auto it = trays_.find(key);
            std::unique_ptr<TrayComponent> component;
            if (it != trays_.end())
                component = std::move(it->second);
            else
                component = std::make_unique<TrayComponent>(icon);
            int w = 0, h = 0;
            std::vector<uint32_t> argb;
            if (winuser::IconPixels(icon.icon, w, h, argb) && w > 0 && h > 0) {
                juce::Image image(juce::Image::ARGB, w, h, true);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        image.setPixelAt(x, y, juce::Colour(argb[static_cast<size_t>(y * w + x)]));
                // The icon's own size, which a tray that does not size its icons keeps:
                // the toolkit would otherwise dock a window of one pixel.
                if (!component->isOnDesktop())
                    component->setSize(w, h);
                component->setIconImage(image, image);
            }
            component->setIconTooltip(AfxToolkitText(icon.tip));
            next[key] = std::move(component);
        }
        trays_ = std::move(next);
        // Docking asks the X server and takes in what came meanwhile (a close request, say).
        AfxDispatchQueuedEventsSoon();
    }

    static std::atomic<Host*> current_;
    static std::atomic<DWORD> mainQueue_;
    static std::atomic<bool> pumpPending_;
    afx_theme::LookAndFeel look_;
    BusyDrawing busy_;
    DesktopClipboard clipboard_;
    MenuKeys menuKeys_{*this};
    std::unique_ptr<WindowStateWatch> states_;  // outlives the windows, which use it
    std::map<HWND, std::unique_ptr<WindowComponent>> windows_;
    std::map<std::pair<HWND, UINT>, std::unique_ptr<TrayComponent>> trays_;
    std::unique_ptr<TrayWatch> tray_;
};

std::atomic<Host*> Host::current_{nullptr};
std::atomic<DWORD> Host::mainQueue_{0};
std::atomic<bool> Host::pumpPending_{false};

CWinApp* gRunningApp = nullptr;

class AfxJuceApplication : public juce::JUCEApplicationBase {
public:
    explicit AfxJuceApplication(CWinApp& app) : app_(app) {}

    const juce::String getApplicationName() override { return AfxGetAppName(); }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }  // the program decides
    void anotherInstanceStarted(const juce::String&) override {}
    void suspended() override {}
    void resumed() override {}
    void unhandledException(const std::exception*, const juce::String&, int) override {}

    void initialise(const juce::String&) override
    {
        // Without DISPLAY the toolkit tries the first local display on its own; an X
        // program with no DISPLAY has no screen.
        const char* named = std::getenv("DISPLAY");
        if (named == nullptr || *named == '\0'
            || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr) {
            // A window nobody can see is no program: say so and end before the program
            // takes anything (such as a lock that later starts would defer to).
            const char* display = std::getenv("DISPLAY");
            std::fprintf(stderr, "%s: cannot start: no display to show the window on (DISPLAY %s%s%s)\n",
                         app_.m_pszExeName ? app_.m_pszExeName : AfxGetAppName(),
                         display ? "is \"" : "is not set", display ? display : "",
                         display ? "\"" : "");
            setApplicationReturnValue(1);
            quit();
            return;
        }
        // The fonts every text is drawn in, and what the font path held of them, before the
        // first window.
        XSayFontFoldersWithoutFonts();
        host_ = std::make_unique<Host>();
        started_ = app_.InitInstance() != FALSE;
        if (!started_) {
            setApplicationReturnValue(app_.ExitInstance());
            quit();
            return;
        }
        host_->Pump();  // whatever start-up queued
    }

    void shutdown() override
    {
        if (started_) {
            if (app_.m_pMainWnd && app_.m_pMainWnd->m_hWnd)
                app_.m_pMainWnd->DestroyWindow();
            winuser::PumpMessages();
            setApplicationReturnValue(app_.ExitInstance());
        }
        host_.reset();
    }

    void systemRequestedQuit() override
    {
        // Ctrl-C or the session ending: close the main window the ordinary way.
        if (app_.m_pMainWnd && app_.m_pMainWnd->m_hWnd)
            app_.m_pMainWnd->PostMessage(WM_CLOSE);
        else
            quit();
    }

private:
    CWinApp& app_;
    std::unique_ptr<Host> host_;
    bool started_ = false;
};

}  // namespace

void AfxDrawWhileToolkitModal()
{
    if (auto* host = Host::Current())
        host->Busy().Start();
}

int AfxWinMain(CWinApp& app, int argc, char** argv)
{
    AfxTypeTextInUtf8();
    gRunningApp = &app;
    app.SetCommandLine(argc, argv);
    // Set before the toolkit starts: it marks a stand-alone program, which gets the
    // toolkit's Ctrl-C handling.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* {
        return new AfxJuceApplication(*gRunningApp);
    };
    juce::juce_argc = argc;
    juce::juce_argv = argv;
    // The toolkit's own main, with a loop that draws after each batch (RunOneBatch). The
    // window manager's names are made before the toolkit starts and held until it has
    // connected, which it does when the application first asks for its screens, as it
    // starts.
    auto atoms = std::make_unique<XWindowManagerAtoms>();
    const juce::ScopedJuceInitialiser_GUI toolkit;
    const std::unique_ptr<juce::JUCEApplicationBase> application(juce::JUCEApplicationBase::createInstance());
    const bool started = application->initialiseApp();
    atoms.reset();
    if (started)
        while (!juce::MessageManager::getInstance()->hasStopMessageBeenSent())
            RunOneBatch();
    return application->shutdownApp();
}
