// The class library's face on JUCE: top-level windows of the window layer become
// desktop components that draw the window model (frame, menu bar, status bar, dialog
// controls), tray icons become system-tray components where the desktop has a tray,
// pop-up menus and message boxes use JUCE's, and the window layer's message queue is
// pumped from JUCE's loop. Without a display the program runs on the model alone.

#include "ControlPaint.h"
#include "Dialog.h"
#include "FrameWnd.h"
#include "StatusBar.h"
#include "WinApp.h"
#include "win32/Shell.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <dlfcn.h>

#include <atomic>
#include <map>
#include <memory>

namespace {

constexpr int kMenuBarHeight = 22;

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

std::vector<HWND> ChildrenOf(HWND parent)
{
    std::vector<HWND> all;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    std::vector<HWND> direct;
    for (HWND child : all)
        if (GetParent(child) == parent)
            direct.push_back(child);
    return direct;
}

// Where the desktop offers a notification area, some client owns the tray selection.
bool DesktopHasTray()
{
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!x11)
        return false;
    using OpenDisplay = void* (*)(const char*);
    using InternAtom = unsigned long (*)(void*, const char*, int);
    using GetSelectionOwner = unsigned long (*)(void*, unsigned long);
    using DefaultScreen = int (*)(void*);
    using CloseDisplay = int (*)(void*);
    auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    auto intern = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
    auto owner = reinterpret_cast<GetSelectionOwner>(dlsym(x11, "XGetSelectionOwner"));
    auto screen = reinterpret_cast<DefaultScreen>(dlsym(x11, "XDefaultScreen"));
    auto close = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
    bool found = false;
    if (open && intern && owner && screen && close) {
        if (void* display = open(nullptr)) {
            std::string atom = "_NET_SYSTEM_TRAY_S" + std::to_string(screen(display));
            found = owner(display, intern(display, atom.c_str(), 0)) != 0;
            close(display);
        }
    }
    // libX11 stays loaded (the toolkit uses it too): unloading it strands its caches.
    return found;
}

// Draws one window of the model and its children, `area` being its place in `g`.
void PaintWindow(juce::Graphics& g, HWND window, juce::Rectangle<int> area)
{
    const std::string cls = AfxWindowClassName(window);
    const bool enabled = IsWindowEnabled(window) != FALSE;
    const juce::Colour face(0xfff0f0f0), text = enabled ? juce::Colours::black : juce::Colours::grey;
    g.setFont(13.0f);

    if (AfxPaintCommonControl(g, window, area)) {
        // drawn from the control's model
    } else if (cls == "msctls_statusbar32") {
        g.setColour(face);
        g.fillRect(area);
        if (auto* bar = dynamic_cast<CStatusBar*>(CWnd::FromHandle(window))) {
            auto panes = bar->PaneRects(area.getWidth() - 14);
            for (int i = 0; i < bar->GetCount(); ++i) {
                const RECT& r = panes[static_cast<size_t>(i)];
                juce::Rectangle<int> pane(area.getX() + r.left + 2, area.getY() + 2,
                                          r.right - r.left - 4, area.getHeight() - 4);
                g.setColour(juce::Colour(0xffa0a0a0));
                g.drawRect(pane);
                g.setColour(juce::Colours::black);
                g.drawText(AfxToolkitText(bar->GetPaneText(i).GetString()), pane.reduced(4, 0),
                           juce::Justification::centredLeft, true);
            }
        }
        g.setColour(juce::Colour(0xff808080));  // the size grip
        for (int i = 4; i <= 12; i += 4)
            g.drawLine(static_cast<float>(area.getRight() - i), static_cast<float>(area.getBottom() - 1),
                       static_cast<float>(area.getRight() - 1), static_cast<float>(area.getBottom() - i));
    } else if (cls == "Button") {
        g.setColour(juce::Colour(0xffe1e1e1));
        g.fillRoundedRectangle(area.toFloat().reduced(1.0f), 3.0f);
        g.setColour(juce::Colour(0xffadadad));
        g.drawRoundedRectangle(area.toFloat().reduced(1.0f), 3.0f, 1.0f);
        g.setColour(text);
        g.drawText(MenuText(AfxWindowText(window)), area, juce::Justification::centred, true);
    } else if (cls == "Static") {
        std::string label = AfxWindowText(window);
        if (label.empty()) {
            // A picture: the program's banner.
            g.setGradientFill(juce::ColourGradient(juce::Colour(0xff1c3f6e), area.toFloat().getTopLeft(),
                                                   juce::Colour(0xff4f8fd6), area.toFloat().getBottomRight(), false));
            g.fillRect(area);
            g.setColour(juce::Colours::white);
            g.setFont(juce::Font(static_cast<float>(std::max(12, area.getHeight() / 3)), juce::Font::bold));
            g.drawText("ORV", area, juce::Justification::centred, false);
        } else {
            g.setColour(text);
            g.drawFittedText(AfxToolkitText(label), area, juce::Justification::topLeft, 4);
        }
    } else if (cls == "SysTreeView32") {
        g.setColour(juce::Colours::white);
        g.fillRect(area);
        g.setColour(juce::Colour(0xff828790));
        g.drawRect(area);
    } else if (cls == "#32770" || cls == "AfxWnd") {
        g.setColour(face);
        g.fillRect(area);
    } else {
        g.setColour(text);
        g.drawText(AfxToolkitText(AfxWindowText(window)), area, juce::Justification::centredLeft,
                   true);
    }

    for (HWND child : ChildrenOf(window)) {
        if (!(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE))
            continue;
        RECT r = RectOf(child);
        juce::Rectangle<int> childArea(area.getX() + r.left, area.getY() + r.top, r.right - r.left,
                                       r.bottom - r.top);
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(childArea);
        PaintWindow(g, child, childArea);
    }
}

// The visible child button under a point of `window`, searched depth first.
HWND ButtonAt(HWND window, juce::Point<int> point)
{
    for (HWND child : ChildrenOf(window)) {
        if (!(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE))
            continue;
        RECT r = RectOf(child);
        if (!juce::Rectangle<int>(r.left, r.top, r.right - r.left, r.bottom - r.top).contains(point))
            continue;
        juce::Point<int> local(point.x - r.left, point.y - r.top);
        if (HWND inner = ButtonAt(child, local))
            return inner;
        if (AfxWindowClassName(child) == "Button" && IsWindowEnabled(child))
            return child;
    }
    return nullptr;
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
    }
    ~WindowComponent() override
    {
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
                    menuBar_ = std::make_unique<juce::MenuBarComponent>(model_.get());
                    addAndMakeVisible(*menuBar_);
                }
        DWORD style = static_cast<DWORD>(GetWindowLongA(window_, GWL_STYLE));
        RECT r = RectOf(window_);
        setName(AfxToolkitText(AfxWindowText(window_)));
        const juce::ScopedValueSetter<bool> syncing(syncing_, true);
        setBounds(r.left, r.top, r.right - r.left, r.bottom - r.top + MenuHeight());
        bool visible = (style & WS_VISIBLE) != 0;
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
            addToDesktop(flags);
        }
        setVisible(visible);
        if (auto* peer = getPeer())
            if (visible && peer->isMinimised() != ((style & WS_MINIMIZE) != 0))
                peer->setMinimised((style & WS_MINIMIZE) != 0);
        setEnabled((style & WS_DISABLED) == 0);
        repaint();
    }

    void moved() override
    {
        // The user (or the desktop) moved the window: the model follows.
        if (!syncing_)
            SetWindowPos(window_, nullptr, getX(), getY(), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    void resized() override
    {
        if (menuBar_)
            menuBar_->setBounds(0, 0, getWidth(), kMenuBarHeight);
    }
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xfff0f0f0));
        RECT r = RectOf(window_);
        PaintWindow(g, window_, juce::Rectangle<int>(0, MenuHeight(), r.right - r.left, r.bottom - r.top));
    }
    void mouseDown(const juce::MouseEvent& e) override { Pointer(e, AfxPointerAction::Press); }
    void mouseDrag(const juce::MouseEvent& e) override { Pointer(e, AfxPointerAction::Drag); }
    void mouseDoubleClick(const juce::MouseEvent& e) override { Pointer(e, AfxPointerAction::DoubleClick); }
    void Pointer(const juce::MouseEvent& e, AfxPointerAction action)
    {
        AfxCommonControlPointer(window_, e.getPosition().translated(0, -MenuHeight()), action);
    }
    void mouseUp(const juce::MouseEvent& e) override
    {
        if (HWND button = ButtonAt(window_, e.getPosition().translated(0, -MenuHeight())))
            SendMessageA(GetParent(button), WM_COMMAND,
                         MAKEWPARAM(GetDlgCtrlID(button), 0), reinterpret_cast<LPARAM>(button));
    }
    // Keys of the focused window go through its queue, so the loop's pre-translation
    // (accelerators) sees them before the window does.
    bool keyPressed(const juce::KeyPress& key) override
    {
        const UINT virtualKey = VirtualKeyOf(key.getKeyCode());
        if (!virtualKey)
            return false;
        const juce::ModifierKeys mods = key.getModifiers();
        const UINT modifiers = (mods.isShiftDown() ? winuser::kShiftKey : 0u) |
                               (mods.isCtrlDown() ? winuser::kControlKey : 0u) |
                               (mods.isAltDown() ? winuser::kAltKey : 0u);
        return winuser::PostKeyDown(window_, virtualKey, modifiers) != FALSE;
    }
    void userTriedToCloseWindow() override
    {
        SendMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    }

private:
    HWND window_;
    bool syncing_ = false;
    std::unique_ptr<MenuModel> model_;
    std::unique_ptr<juce::MenuBarComponent> menuBar_;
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

class Host : public winuser::WindowObserver, private juce::Timer {
public:
    Host()
    {
        mainQueue_ = winuser::CurrentQueueThread();
        display_ = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
        tray_ = display_ && DesktopHasTray();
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
        if (display_) {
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
                return static_cast<UINT>(std::max(0, popup.show()));
            });
            winuser::SetMessageBoxHandler(&Host::MessageBox);
            winuser::SetCursorPosSource([](POINT& p) {
                auto at = juce::Desktop::getMousePosition();
                p = POINT{at.x, at.y};
                return true;
            });
        }
        current_ = this;
    }

    ~Host() override
    {
        current_ = nullptr;
        stopTimer();
        winuser::SetWakeHook(nullptr);
        winuser::SetWindowObserver(nullptr);
        shell::SetTrayObserver(nullptr);
        winuser::SetPopupMenuHandler(nullptr);
        winuser::SetMessageBoxHandler(nullptr);
        winuser::SetCursorPosSource(nullptr);
        AfxSetModalLoop(nullptr);
        trays_.clear();
        windows_.clear();
    }

    void Pump()
    {
        winuser::PumpMessages();
        if (winuser::QuitRequested()) {
            juce::JUCEApplicationBase::quit();
            return;
        }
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
            it->second->repaint();
    }
    void WindowToFront(HWND window) override
    {
        auto it = windows_.find(window);
        if (it != windows_.end() && it->second->isOnDesktop())
            it->second->toFront(true);
    }

private:
    void timerCallback() override { Pump(); }

    void SyncTray()
    {
        if (!tray_)
            return;  // no notification area on this desktop: the icon is simply absent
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
                component->setIconImage(image, image);
            }
            component->setIconTooltip(AfxToolkitText(icon.tip));
            next[key] = std::move(component);
        }
        trays_ = std::move(next);
    }

    static int MessageBox(HWND, const std::string& text, const std::string& caption, UINT type)
    {
        auto icon = juce::MessageBoxIconType::InfoIcon;
        if ((type & 0xF0u) == MB_ICONERROR)
            icon = juce::MessageBoxIconType::WarningIcon;
        else if ((type & 0xF0u) == MB_ICONQUESTION)
            icon = juce::MessageBoxIconType::QuestionIcon;
        const juce::String title = AfxToolkitText(caption), body = AfxToolkitText(text);
        switch (type & 0xFu) {
        case MB_YESNO:
            return juce::AlertWindow::showOkCancelBox(icon, title, body, "Yes", "No", nullptr, nullptr)
                       ? IDYES
                       : IDNO;
        case MB_OKCANCEL:
            return juce::AlertWindow::showOkCancelBox(icon, title, body, "OK", "Cancel", nullptr, nullptr)
                       ? IDOK
                       : IDCANCEL;
        case MB_YESNOCANCEL: {
            int r = juce::AlertWindow::showYesNoCancelBox(icon, title, body, "Yes", "No", "Cancel",
                                                          nullptr, nullptr);
            return r == 1 ? IDYES : r == 2 ? IDNO : IDCANCEL;
        }
        default:
            juce::AlertWindow::showMessageBox(icon, title, body);
            return IDOK;
        }
    }

    static std::atomic<Host*> current_;
    static std::atomic<DWORD> mainQueue_;
    static std::atomic<bool> pumpPending_;
    bool display_ = false;
    bool tray_ = false;
    std::map<HWND, std::unique_ptr<WindowComponent>> windows_;
    std::map<std::pair<HWND, UINT>, std::unique_ptr<TrayComponent>> trays_;
};

std::atomic<Host*> Host::current_{nullptr};
std::atomic<DWORD> Host::mainQueue_{0};
std::atomic<bool> Host::pumpPending_{false};

CWinApp* gRunningApp = nullptr;

class AfxJuceApplication : public juce::JUCEApplicationBase {
public:
    explicit AfxJuceApplication(CWinApp& app) : app_(app) {}

    const juce::String getApplicationName() override
    {
        return app_.m_pszAppName ? app_.m_pszAppName : "application";
    }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }  // the program decides
    void anotherInstanceStarted(const juce::String&) override {}
    void suspended() override {}
    void resumed() override {}
    void unhandledException(const std::exception*, const juce::String&, int) override {}

    void initialise(const juce::String&) override
    {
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

int AfxWinMain(CWinApp& app, int argc, char** argv)
{
    gRunningApp = &app;
    app.SetCommandLine(argc, argv);
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* {
        return new AfxJuceApplication(*gRunningApp);
    };
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
