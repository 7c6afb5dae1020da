#pragma once
// XQPopupWindow: the view that stands on the desktop. Every top-level window and dialog is
// one. A window either has the system's title bar (desktop flag 8, a "native-title"
// window) or draws its own frame and title through the style and carries close, maximise
// and minimise buttons of its own (a "drawn-frame" window, whose children live in a
// content view inside the frame). Windows other than the main window are kept above it.
//
// A window remembers its place in the settings store under "windows/<name>" and comes
// back there at the next start (onto a screen, when the place lies off every screen),
// can be dragged by its body, switches to full screen, has hot keys of its own, and
// answers the developer keys: Alt+F1 reloads its XML window file, Alt+F2 saves it (with
// Ctrl, a file chooser picks the file first), Alt+F3 opens the view properties editor.
//
// XQMainWindow is the application's main window. A window is never deleted by closing it;
// its owner deletes it.

#include <cstdint>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/ObjectArray.h"
#include "foundation/XTreeMap.h"
#include "foundation/XUString.h"
#include "gui/views/XQView.h"

class XCommand;

// Message codes windows handle.
constexpr unsigned int kXMsgShowWindow = 10000043;
constexpr unsigned int kXMsgCloseWindow = 10000044;

// The toolkit's desktop style bits of a window.
enum XDesktopWindowFlag : int32_t
{
    kXWindowOnTaskbar = 1,
    kXWindowTemporary = 2,
    kXWindowIgnoresClicks = 4,
    kXWindowNativeTitle = 8,
    kXWindowResizable = 16,
    kXWindowMinimiseButton = 32,
    kXWindowMaximiseButton = 64,
    kXWindowCloseButton = 128,
    kXWindowDropShadow = 256,
};

// A window's style flags, set from the description's "style" words. Dialogs, the panel
// application and the properties editor assign it whole and then change single flags.
struct XWindowStyle
{
    bool hasClose = true;
    bool hasZoom = true;
    bool hasToolbar = false;
    bool canMove = true;
    bool canSizeH = true;
    bool canSizeV = true;
    bool canSize = true;
    bool hasTitle = true;
    bool hasFrame = true;
    bool frontmost = false;
    bool backmost = false;
    bool modal = false;
    bool hideOnClose = false;
    bool mdi = false;
    bool fullScreen = false;
    bool centerOnParent = false;
    bool saveWindowPos = true;
    bool dualMonitor = false;
    bool hasMinimize = false;
    bool hasMaximize = false;
    bool dragDrop = false;
    bool closeOnClick = false;
    bool titleStrip = false;

    // Sets the flag the word names ("noclose", "nosize", "frontmost", ... in any case);
    // false for a word that names none.
    bool ApplyWord(XString const& word);
};

// A window's hot keys: lower-cased hot-key text to command. It owns no command.
class XQHotKeyRegistry : public StringToPtrMap<XCommand>
{
public:
    // Stores a non-null command under the text, replacing an earlier one.
    void RegisterKeyCommand(XCommand* command, char const* hotKey);
    // The command of a hot-key text in any case, or null.
    XCommand* FindKeyCommand(char const* hotKey) const;
};

class XQPopupWindow : public XQView
{
public:
    XQPopupWindow();
    // The parent and the number are kept nowhere; every caller passes 0 for the number.
    XQPopupWindow(XQView* parent, int32_t unused);
    // The window at the frame, its title (and label) the text translated for the menus.
    XQPopupWindow(XQView* parent, XRect const& frame, char const* title, int32_t unused);
    // Leaves the window list. The content view and title-bar buttons the window made
    // itself go with it; views added to it are left without a parent, not deleted.
    ~XQPopupWindow() override;

    // ---- Every window of the process, in creation order ----------------------------------
    static int32_t CountPopupWindows();
    static XQPopupWindow* GetPopupWindow(unsigned int index);
    // The first window whose name is exactly the text.
    static XQPopupWindow* FindPopupWindow(char const* name);
    // Saves the position of every window (the GUI application does this with the
    // preferences).
    static void SaveAllWindowPositions();

    // ---- Set-up --------------------------------------------------------------------------
    // The view's fields, then "label" (the title), "style" words and the bool
    // "saveWindowPos"; a window centred on its parent is centred over the main window.
    void ParseDesc(XMessage& desc) override;
    // Puts the window on the desktop with its flags (above the main window unless it is
    // the main window), titles it, builds a drawn frame's title-bar buttons and moves it to
    // its saved place. The code that builds a window calls it.
    void Initialize() override;
    XWindowStyle& GetWindowStyle() { return m_WindowStyle; }
    void SetWindowStyle(XWindowStyle const& style) { m_WindowStyle = style; }
    // The toolkit's desktop style bits; they take effect at Initialize.
    void SetDesktopWindowFlags(int32_t flags) { m_DesktopFlags = flags; }
    int32_t GetDesktopWindowFlags() override { return m_DesktopFlags; }
    bool IsNativeTitleWindow() const { return (m_DesktopFlags & kXWindowNativeTitle) != 0; }
    bool CenterOnParent() override;

    // ---- Title, content and children -----------------------------------------------------
    void SetWindowTitle(XUString const& title);
    XUString const& GetWindowTitle() const { return m_Title; }
    // A native-title window is its own content. A drawn-frame window holds its children in
    // a transparent content view ("ContentComp") inside the frame, made on first use.
    XQView* getContentComponent();
    void setContentComponent(XQView* content, bool deleteOld, bool resizeToFit);
    using XQView::AddChild;
    using XQView::RemoveChild;
    // Into the content view of a drawn-frame window; into the window itself otherwise.
    void AddChild(XQView* child, bool unused = true) override;
    void RemoveChild(XQView* child) override;
    virtual void SetDefaultFocusView(XQView* view) { m_DefaultFocusView = view; }
    virtual XQView* GetDefaultFocusView() { return m_DefaultFocusView; }
    void SetDefaultHotKeyRegistry(XQHotKeyRegistry* registry) { m_DefaultHotKeys = registry; }
    void SetDragTrackingRect(XRect const& rect) { m_DragTrackingRect = rect; }
    XRect GetDragTrackingRect() const { return m_DragTrackingRect; }
    // The XML window file the developer keys and LoadUIScript use.
    void SetUIFileName(XString const& name) { m_UIFileName = name; }
    XString const& GetUIFileName() const { return m_UIFileName; }
    void LoadUIScript();
    virtual char const* className() { return "XQPopupWindow"; }
    virtual char const* GetWindowClass() { return "XQPopupWindow"; }
    // The title-bar buttons of a drawn-frame window (null when it has none).
    XQView* GetCloseButton() const { return m_CloseButton; }
    XQView* GetMaximizeButton() const { return m_MaximizeButton; }
    XQView* GetMinimizeButton() const { return m_MinimizeButton; }

    // ---- Showing, hiding, closing --------------------------------------------------------
    // Shown, in front with the keyboard focus, the default focus view focused.
    void Show() override;
    // Hides the window and saves its position; the window stays.
    virtual void Close();
    // The system's close button: the main window asks the application to quit, any other
    // window closes; nothing while a modal window above holds this one (it comes to the
    // front instead).
    void userTriedToCloseWindow() override;
    // Escape closes the window (and is handled), unless a field just ended its edit on it
    // or the window is the application's main window (not handled); Return is not handled.
    virtual bool HandleEscapeKey();
    virtual bool HandleEnterKey();
    // Show (10000043), close requests (10000044, 10000006), else the view's messages.
    void ReceiveMessage(XMessage* message) override;

    // ---- Geometry ------------------------------------------------------------------------
    // The view's frame, the drag strip kept up to date, and the preferences marked changed
    // so that the idle work saves every window's position.
    virtual void SetFrame(XRect const& frame);
    virtual void SetNativeWindowRect(XRect const& rect, bool, bool);
    virtual XRect GetNativeWindowRect(bool);
    virtual bool ValidWindowRect(XRect const& rect);
    void SetWindowMask(char const*, float) {}
    void AdjustTrackingRect();
    // Minimum and maximum width and height (minimums below 1 become 0, maximums at least
    // the minimums); the window's size is clamped into them.
    void setResizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);
    void setResizable(bool resizable);
    bool isResizable() const { return m_Resizer != nullptr; }
    void setFixedAspectRatio(double ratio);
    double getFixedAspectRatio();
    virtual void getBorderThickness(int& left, int& top, int& right, int& bottom);
    virtual void getContentComponentBorder(int& left, int& top, int& right, int& bottom);
    // Full screen and minimised are the native window's states; a window not on the
    // desktop is neither and ignores requests.
    bool isFullScreen() const;
    bool isMinimised() const;
    void setFullScreen(bool fullScreen);
    void setMinimised(bool minimised);
    // Toggles full screen; the maximise button's click.
    void Maximize();
    // The minimise button's click.
    void Minimize();
    juce::Rectangle<int> GetLastNormalBounds() const { return m_LastNormalBounds; }

    // ---- Saved positions -----------------------------------------------------------------
    // In the settings group "windows/<name>": "left", "top", and with canSize "right" and
    // "bottom", "visible", "fullscreen". Nothing for a window without a name or with
    // saveWindowPos off. A window the user or the desktop moves has its place saved by the
    // idle work, as one moved in code does.
    void SaveWindowPos();
    // A saved place whose title area shows less than 40 by 4 pixels on every screen (off
    // every screen, or with only a corner on one) is moved onto the nearest screen; without
    // any screen (no display) it is taken as it is.
    void LoadWindowPos();

    // ---- Drawing and input ---------------------------------------------------------------
    // A drawn-frame window with a frame has the style draw frame and title.
    void Draw(XCanvas& canvas) override;
    // Escape (which first hides a shown properties editor, outside modal dialogs), Return,
    // Ctrl+F (full screen), the developer keys (Alt+F3 shows the properties editor, or
    // hides it when shown), then the hot keys.
    bool KeyDown(XKey key, KeyModifier const& modifiers) override;
    bool MouseDown(XPoint const& point, unsigned int button) override;
    bool MouseUp(XPoint const& point, unsigned int buttons) override;
    void RegisterKeyCommand(XCommand* command, char const* hotKey);

    // Developer keys pick a file with this; tests replace it. It answers the chosen file,
    // or a file that does not exist when cancelled.
    using UIFileChooser = juce::File (*)(char const* title, juce::File const& start, bool forSaving);
    static void SetUIFileChooser(UIFileChooser chooser);

    // ---- Toolkit callbacks ---------------------------------------------------------------
    void mouseDown(juce::MouseEvent const& event) override;
    void mouseDrag(juce::MouseEvent const& event) override;
    void mouseDoubleClick(juce::MouseEvent const& event) override;
    void minimisationStateChanged(bool isNowMinimised) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    void moved() override;
    void childBoundsChanged(juce::Component* child) override;

    // True only while a full-screen change is applied to the native window.
    static bool s_MacSetFullScreen;

protected:
    XWindowStyle m_WindowStyle;

private:
    void updateLastPos();
    // A window the user cannot size tells the desktop so, after each placement of it (the
    // toolkit places it again at some paints).
    void sayFixedSize();
    // The height of the strip the window is dragged by, from its top.
    int32_t titleAreaHeight();
    bool developerKey(XKey key, KeyModifier const& modifiers);

    XUString m_Title{""};
    XRect m_DragTrackingRect;
    XString m_UIFileName;
    bool m_Dragged = false;
    bool m_ResizeToFit = false;
    XQView* m_Content = nullptr;
    bool m_OwnsContent = false;
    std::unique_ptr<juce::ResizableBorderComponent> m_Resizer;
    juce::ComponentBoundsConstrainer m_Constrainer;
    juce::Rectangle<int> m_LastNormalBounds;
    juce::ComponentDragger m_Dragger;
    int m_MinWidth = 200;
    int m_MinHeight = 200;
    int m_MaxWidth = 2048;
    int m_MaxHeight = 2048;
    XQView* m_CloseButton = nullptr;
    XQView* m_MinimizeButton = nullptr;
    XQView* m_MaximizeButton = nullptr;
    XQHotKeyRegistry m_HotKeys;
    XQHotKeyRegistry* m_DefaultHotKeys = nullptr;
    int32_t m_DesktopFlags = kXWindowDropShadow;
    XQView* m_DefaultFocusView = nullptr;
};

class XQMainWindow : public XQPopupWindow
{
public:
    // A window at the frame with the title, on the task bar with the system's title bar
    // and all its buttons.
    XQMainWindow(XRect const& frame, char const* title);
    // A window on the task bar with the system's title bar.
    explicit XQMainWindow(XQView* parent);

    // Dragged by its top strip; draws no frame of its own.
    void Initialize() override;
    char const* className() override { return "XQMainWindow"; }
    char const* GetWindowClass() override { return "XQMainWindow"; }
    // Escape does not close the main window.
    bool HandleEscapeKey() override { return false; }
};
