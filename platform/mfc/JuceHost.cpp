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
// windows are drawn as soon as something changes instead: after a change of the model,
// after every pointer event on them, and at the display's pace while one of JUCE's own
// modal pieces (a menu, the file chooser) is open. Hidden windows leave the desktop
// altogether. (A global mouse listener is not used: JUCE polls the pointer for it.)

#include "ControlPaint.h"
#include "Dialog.h"
#include "DialogKeys.h"
#include "FrameWnd.h"
#include "MessageBox.h"
#include "PendingDrawing.h"
#include "Theme.h"
#include "TrayWatch.h"
#include "WinApp.h"
#include "win32/Shell.h"

#include "runtime/XToolkitFonts.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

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

// The pointer over a window (its menu bar included) may change its look.
class PointerWatch : public juce::MouseListener {
public:
    void mouseMove(const juce::MouseEvent&) override { DrawSoon(); }
    void mouseEnter(const juce::MouseEvent&) override { DrawSoon(); }
    void mouseExit(const juce::MouseEvent&) override { DrawSoon(); }
    void mouseDown(const juce::MouseEvent&) override { DrawSoon(); }
    void mouseDrag(const juce::MouseEvent&) override { DrawSoon(); }
    void mouseUp(const juce::MouseEvent&) override { DrawSoon(); }
    void mouseDoubleClick(const juce::MouseEvent&) override { DrawSoon(); }
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { DrawSoon(); }
};

// The menu bar opens the toolkit's menus, which must be drawn at the display's pace.
class MenuBar : public juce::MenuBarComponent {
public:
    using juce::MenuBarComponent::MenuBarComponent;
    void mouseDown(const juce::MouseEvent& e) override
    {
        juce::MenuBarComponent::mouseDown(e);
        AfxDrawWhileToolkitModal();
    }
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

class WindowComponent : public juce::Component {
public:
    explicit WindowComponent(HWND window) : window_(window)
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

    void Sync()
    {
        // A frame's object is bound to its window only once the window exists, so its
        // menu is looked for here rather than at creation.
        if (!menuBar_)
            if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(window_)))
                if (HMENU menu = frame->GetMenu()) {
                    model_ = std::make_unique<MenuModel>(window_, menu);
                    menuBar_ = std::make_unique<MenuBar>(model_.get());
                    addAndMakeVisible(*menuBar_);
                }
        DWORD style = static_cast<DWORD>(GetWindowLongA(window_, GWL_STYLE));
        RECT r = RectOf(window_);
        setName(AfxToolkitText(AfxWindowText(window_)));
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
        }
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
        if (auto* peer = getPeer())
            if (visible && peer->isMinimised() != ((style & WS_MINIMIZE) != 0))
                peer->setMinimised((style & WS_MINIMIZE) != 0);
        setEnabled((style & WS_DISABLED) == 0);
        repaint();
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
    void focusGained(FocusChangeType) override { DrawSoon(); }
    void focusLost(FocusChangeType) override { DrawSoon(); }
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
    void mouseDown(const juce::MouseEvent& e) override { Pointer(e, AfxPointerAction::Press); }
    void mouseDrag(const juce::MouseEvent& e) override { Pointer(e, AfxPointerAction::Drag); }
    void mouseUp(const juce::MouseEvent& e) override { Pointer(e, AfxPointerAction::Release); }
    void mouseDoubleClick(const juce::MouseEvent& e) override { Pointer(e, AfxPointerAction::DoubleClick); }

    // Keys go to the focus inside this window through its thread's queue, so that the
    // loop's pre-translation (accelerators, the dialog manager) sees them first; a typed
    // character follows its key as WM_CHAR. The focus is looked up when the queue hands
    // the key on, not here: a key typed right behind a Tab must land where the Tab moves
    // the focus, and the Tab has not been handled yet.
    bool keyPressed(const juce::KeyPress& key) override
    {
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
    void userTriedToCloseWindow() override
    {
        SendMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    }

private:
    void Pointer(const juce::MouseEvent& e, AfxPointerAction action)
    {
        const juce::Point<int> client(0, MenuHeight());
        AfxPointerEvent(window_, e.getPosition() - client, action, getScreenPosition() + client);
    }

    HWND window_;
    bool syncing_ = false;
    PointerWatch watch_;
    std::unique_ptr<MenuModel> model_;
    std::unique_ptr<juce::MenuBarComponent> menuBar_;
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
            while (dialog.IsModalRunning() && !winuser::QuitRequested())
                juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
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
        winuser::SetCursorPosSource(nullptr);
        AfxSetModalLoop(nullptr);
        trays_.clear();
        tray_.reset();
        windows_.clear();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }

    void Pump()
    {
        winuser::PumpMessages();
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
        windows_[window] = std::make_unique<WindowComponent>(window);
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
        if (top == window)
            it->second->Sync();
        else
            it->second->RepaintChild(window);
        DrawSoon();
    }
    void WindowToFront(HWND window) override
    {
        auto it = windows_.find(window);
        if (it != windows_.end() && it->second->isOnDesktop())
            TakeFocus(it->second.get(), 20);
    }

private:
    void timerCallback() override { Pump(); }

    // A window just mapped may not take the keyboard yet: asked again for a little while.
    static void TakeFocus(juce::Component* component, int triesLeft)
    {
        component->toFront(true);
        AfxDispatchQueuedEventsSoon();
        if (component->hasKeyboardFocus(true) || triesLeft <= 0)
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
    gRunningApp = &app;
    app.SetCommandLine(argc, argv);
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* {
        return new AfxJuceApplication(*gRunningApp);
    };
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
