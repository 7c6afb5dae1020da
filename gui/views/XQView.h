#pragma once
// XQView: the base of every view (windows, dialogs, controls, lists, pictures, panels).
// One object is four things at once: a toolkit component (geometry, children, visibility,
// painting, keyboard focus), a message handler with named properties (so it receives
// messages, timer pulses and parameter notices through the application's looper), a view
// container that other views ask for coordinates, focus and swiping, and a tooltip client.
//
// The toolkit's callbacks (paint, size, hierarchy, mouse, keys) are turned into the
// framework's own operations in XQViewCallbacks.cpp: Draw with a canvas, FrameSized,
// MouseDown/MouseMove/MouseUp with view coordinates and button codes, WheelDelta with whole
// steps, HandleKeyDown with framework key codes. Subclasses override those, not the
// toolkit's callbacks.
//
// Views live on the main thread (the application looper's). The only thing other threads
// may do to a view is post it messages; 'invl' repaints it.

#include <cstdint>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/XArrays.h"
#include "foundation/XList.h"
#include "foundation/XString.h"
#include "foundation/XValueTypes.h"
#include "gui/views/IViewContainer.h"
#include "gui/views/XFont.h"
#include "gui/views/XKeys.h"
#include "runtime/ObjectBase.h"
#include "runtime/PropertyBase.h"
#include "runtime/XSignal.h"

class XCanvas;
class XCustomRegion;
class XFont;
class XMessage;
class XParam;
class XQMenu;
class XStyle;
class XViewPropertiesDialog;

// Messages the base view handles.
constexpr unsigned int kXMsgCloseRequested = 10000006;     // hides the view
constexpr unsigned int kXMsgInvalidate = 0x696E766C;       // 'invl': repaint the whole view

// Mouse button codes of the framework's mouse operations.
constexpr unsigned int kXMouseLeft = 1;
constexpr unsigned int kXMouseRight = 2;
constexpr unsigned int kXMouseMiddle = 4; // stands for a touch
constexpr unsigned int kXMouseNoButtons = 0xFFFFFFFFu; // a move or drag with no button

// Resize mask bits: how a view follows its parent's size.
enum XResizeMask : int32_t
{
    kXResizeLeft = 1,
    kXResizeRight = 2,
    kXResizeTop = 4,
    kXResizeBottom = 8,
    kXResizeAll = 15,
    kXResizeHMiddle = 16,
    kXResizeVMiddle = 32,
    kXResizeSpecial = 64,
};

// Text justification of a view: left 1, right 2, centre 4.
enum XTextJustification : unsigned char
{
    kXJustifyLeft = 1,
    kXJustifyRight = 2,
    kXJustifyCenter = 4,
};

using XViewColorProperty = XProperty<class XQView, XRGB, read_write, variable>;
using XFocusSignal = sigslot::signal2<XQView*, bool, sigslot::multi_threaded_local>;

class XQView : public juce::Component,
               public ObjectBase,
               public IViewContainer,
               public XTrackable,
               public juce::TooltipClient
{
public:
    XQView();
    explicit XQView(XString const& unused);
    explicit XQView(XRect const& frame);
    // Leaves the looper (timers go with it) and the list of views, and lets go of every
    // reference other views keep to it: no view stays focus child or swipe child, no child
    // keeps it as parent, no parameter keeps it as watcher. Children are not deleted.
    ~XQView() override;

    // ---- Joining a tree ------------------------------------------------------------------
    // Once per view (AddChild runs it): joins the application's looper, sets the toolkit's
    // double-click time the first time in the program, starts watching the show parameter.
    // A top-level window has no parent and is initialised by the code that builds it.
    virtual void Initialize();
    // Every time the view joins a parent: its style polishes it.
    virtual void AttachedToWindow();
    virtual void FrameMoved(XPoint const& delta);
    // The size change (width, height) after the toolkit resized the view.
    virtual void FrameSized(XPoint const& delta);
    virtual void ChildFrameChanged(XQView* child);
    // The view gained (true) or lost its place as its top-level view's focus child.
    virtual void Activated(bool active);
    virtual void Show();
    virtual void Hide();

    // ---- Descriptions (XQViewDescription.cpp) --------------------------------------------
    // Applies a description: justification, font, frame, resize mask, name, label, the
    // three colours, style words, the show parameter and its values, the named style.
    // Subclasses read their own fields and then call this. Settings a description leaves
    // out carry over from the previous description the program read.
    virtual void ParseDesc(XMessage& desc);
    // Builds the named text template into this view.
    virtual void ParseTemplate(char const* name);
    // Writes name, label, flags, resize mask, frame, fore and back colours, and one "View"
    // element per child view; Load reads that back into this view and its named children.
    // An element whose "name" matches neither this view's name nor its label is another
    // view's and changes nothing.
    virtual void Save(juce::XmlElement& element);
    virtual void Load(juce::XmlElement const& element);

    // ---- Messages ------------------------------------------------------------------------
    // Close requests hide the view, 'invl' repaints it; parameter notices go to
    // ParamMessage; anything else passes up the tree to the next handler.
    void ReceiveMessage(XMessage* message) override;
    // The show parameter's notices show and hide the view; others go to the handler base.
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;

    // ---- Geometry (a frame is in the parent's coordinates, right and bottom exclusive) ---
    virtual void SetPosition(XPoint const& topLeft);
    // The frame moved to the origin; the flag is not used.
    virtual XRect GetBounds(bool unused = true) const;
    XRect GetFrame() const;
    // Width and height are the absolute differences of the rectangle's edges.
    void SetFrame(XRect const& frame);
    XPoint GetLeftTop() const;
    int32_t Width() const;
    int32_t Height() const;
    void MoveViewTo(XPoint const& topLeft);
    void MoveViewBy(XPoint const& delta);
    void ResizeBy(XPoint const& delta);
    void ResizeBy(int32_t dx, int32_t dy);
    void ResizeTo(XPoint const& size);
    void ConvertToParent(XPoint* point) const;
    void ConvertToParent(XRect* rect) const;
    void ConvertFromParent(XPoint* point) const;
    void ConvertFromParent(XRect* rect) const;
    // The part of the view its ancestors' edges do not hide, in view coordinates.
    XRect GetVisBounds() const;
    // The mouse in view coordinates and the held buttons; returns the buttons.
    unsigned int GetMouse(XPoint& where, unsigned int& buttons);
    // A subclass that answers true has its described frame centred over its parent's.
    virtual bool CenterOnParent();

    // ---- The view tree -------------------------------------------------------------------
    // Adds the child in front of the others and shows it, makes this view its parent and
    // its next handler, then runs its Initialize and AttachedToWindow. The flag is unused.
    virtual void AddChild(XQView* child, bool unused = true);
    virtual void AddChild(juce::Component* child, bool unused = true);
    // Takes the child out; it keeps its handler on the looper and passes messages to the
    // application from now on.
    virtual void RemoveChild(XQView* child);
    virtual void RemoveChild(juce::Component* child);
    XQView* GetParent() override;
    // The toolkit's top-level component when it is a view, else this view.
    XQView* GetTopLevelView();
    // A child whose component name matches ignoring case or whose view name matches
    // exactly, searched child by child and then, when recursive, subtree by subtree.
    XQView* FindChild(char const* name, bool recursive) const;
    // Present for subclasses; the base finds nothing.
    XQView* GetChildAt(XPoint const& point);
    XQView* FindChild(XPoint const& point);
    int32_t HuntForTouchedPart(XPoint const& point);
    void MoveToDisplayIndex(int32_t index);
    int32_t GetDisplayIndex();
    void SetDefaultButton(XQView* button);
    XQView* GetDefaultButton();

    // ---- Container operations ------------------------------------------------------------
    void ViewDeleted(XQView* view) override;
    void ConvertToGlobal(XPoint& point) override;
    void ConvertToGlobal(XRect& rect) override;
    void ConvertFromGlobal(XRect& rect) override;
    void ConvertFromGlobal(XPoint& point) override;
    // Activated(false) to the old focus child, Activated(true) to the new one.
    void SetFocusChild(XQView* view) override;
    XQView* GetFocusChild() const override;
    // A swipeable view becomes the swipe child, anything else clears it; a new swipe
    // starts afresh either way.
    void SetSwipeChild(XQView* view) override;
    XQView* GetSwipeChild() override;
    // Swiping (XQViewSwipe.cpp). The visible swipeable views below this one named name
    // whose parameters are similar to param, in depth-first child order; a match's own
    // children are not searched.
    void GetSwipeChildren(XParam* param, char const* name, XList<XQView>& out);
    // One swipe step on the top-level view, the pointer in screen coordinates: every member
    // of the swipe child's family between it and the pointer takes the value the swipe
    // child had when the swipe began, once per swipe.
    void SwipeChildren(XPoint const& screenPoint);
    // A swipe child that left the tree ends the swipe.
    void childrenChanged() override;
    void AddTabView(XQView* view) override;
    // On a top-level view: the focus goes to the next tab stop below it, in the order the
    // views were added (round the end), or to the previous one.
    void DoTabFocus(bool backwards) override;
    bool IsTouchUI() override;

    // ---- Visibility and the show parameter -----------------------------------------------
    bool IsVisible() const;
    bool CanDraw() const;
    // Watches the parameter; the view is shown exactly while its value (truncated) is the
    // given one.
    void SetShowParam(XParam* param, int32_t value);
    // The view is shown while the parameter's value is one of the array's set bits.
    void SetShowValues(BitArray const& values);
    XParam* GetShowParam() const { return m_ShowParam; }
    // -1 per show, +1 per hide, never below 0; true when the count crossed 0.
    bool AdjustHideCount(bool show);

    // ---- Colours, font, label, justification, style --------------------------------------
    XRGB GetTemplateForeColor() const;
    XRGB GetTemplateBackColor() const;
    XRGB GetTemplateTextColor() const;
    void SetTemplateForeColor(XRGB const& color);
    void SetTemplateBackColor(XRGB const& color);
    void SetTemplateTextColor(XRGB const& color);
    XViewColorProperty& ForeColorProperty() { return m_ForeColor; }
    XViewColorProperty& BackColorProperty() { return m_BackColor; }
    XViewColorProperty& TextColorProperty() { return m_TextColor; }
    // Runs when a colour property changes; nothing in the base.
    virtual void PropertyChanged();
    // A transparent view draws no background; only an opaque one is opaque to the toolkit.
    void SetTransparent(bool transparent);
    void SetTransparency(bool transparent, XRGB key);
    // Transparent with that key, leaving the toolkit's opacity as it is.
    void SetColorKey(XRGB key);
    bool IsTransparent() const { return m_Transparent; }
    XRGB GetColorKey() const { return m_ColorKey; }
    void SetFont(XFont* font);
    // The own font, else the global style's "medium", else one default font; never null.
    XFont* GetFont();
    virtual void FontChanged();
    // The text translated in this view's language context, its lowest %1..%9 marker
    // replaced by the number.
    void SetLabel(char const* text, int32_t number = 0);
    XString const& GetLabel() const { return m_Label; }
    virtual void LabelChanged();
    virtual XString GetLanguageContextStr();
    void SetTextJustification(unsigned char justification) { m_TextJustification = justification; }
    unsigned char GetTextJustification() const { return m_TextJustification; }
    void SetStyle(XStyle& style);
    // The own style, else the global one (null before there is one).
    XStyle* GetStyle();
    int32_t GetResizeMask() const { return m_ResizeMask; }
    void SetResizeMask(int32_t mask) { m_ResizeMask = mask; }

    // ---- Timers --------------------------------------------------------------------------
    // A timer of this view on its looper (TimerPulse(id) when due); the same id replaces
    // the old one. Nothing before the view is on a looper.
    void AddTimer(int32_t id, uint32_t periodMs, bool oneShot);
    void RemoveTimer(int32_t id);
    static void IdleUpdates();

    // ---- Drawing -------------------------------------------------------------------------
    // Repaints the rectangle; only on the application looper's thread, for a visible view
    // and a rectangle with area. Other threads post 'invl'.
    virtual void Invalidate(XRect const& rect);
    virtual void Invalidate(XCustomRegion const& region);
    // The native window repaints at once.
    virtual void ForceUpdate();
    // Erases the visible area in the back colour unless the view is transparent.
    virtual void Draw(XCanvas& canvas);
    // The canvas takes the view's font, fore and back colours and justification.
    virtual void LoadCanvasDefaults(XCanvas& canvas);

    // ---- Input ---------------------------------------------------------------------------
    // Points are in view coordinates; buttons 1 left, 2 right, 4 middle. The base passes
    // mouse events to the parent in the parent's coordinates and opens context menus.
    virtual bool KeyDown(XKey key, KeyModifier const& modifiers);
    virtual bool MouseDown(XPoint const& point, unsigned int button);
    virtual bool MouseMove(XPoint const& point, unsigned int buttons);
    virtual bool MouseUp(XPoint const& point, unsigned int buttons);
    virtual bool WheelDelta(XPoint const& point, int32_t delta);
    virtual bool TouchDown(XPoint const& point);
    virtual bool TouchUp(XPoint const& point);
    virtual bool TouchMove(XPoint const& point);
    // The view's menu at the point, else the nearest ancestor's.
    virtual bool TrackContextMenu(XPoint const& point);
    virtual void SetContextMenu(XQMenu* menu);
    XQMenu* GetContextMenu() const { return m_ContextMenu; }
    // Control+W is swallowed; then the focus child, this view, Tab and Shift+Tab between
    // the tab stops, and the application's hot keys, in that order, until one handles it.
    bool HandleKeyDown(XKey key, KeyModifier const& modifiers);
    bool HandleMouseDown(XPoint const& point);
    bool HandleMouseMoved(XPoint const& point);
    bool HandleMouseUp(XPoint const& point);
    bool HandleTouchDown(XPoint const& point);
    bool HandleTouchUp(XPoint const& point);
    bool HandleTouchMove(XPoint const& point);
    bool ChildHandledTouch();
    static bool IsDoubleClick();
    virtual bool IsEnabled() const;
    virtual XParam* GetParam();
    virtual bool IsTouchable();
    virtual void SetIsTouchable(bool touchable);
    virtual int32_t GetDesktopWindowFlags();
    bool CanSwipe() const { return m_Swipeable; }
    void SetSwipeable(bool swipeable) { m_Swipeable = swipeable; }
    // The number of the cursor that the part under the point wants; 0 in the base.
    virtual int32_t GetPartCursor(XPoint const& point);

    // ---- Focus ---------------------------------------------------------------------------
    // Takes (or gives up) the toolkit's keyboard focus, becomes (or stops being) the
    // top-level view's focus child and emits the focus signal.
    virtual void MakeFocus(bool focus);
    // Tab from this view: its top-level view moves the focus to the next (or previous) tab
    // stop.
    virtual void TabFocus(bool backwards);
    virtual bool HasFocus();
    // Whether Tab and Shift+Tab stop at this view: one that wants the keyboard and is
    // enabled. Views whose keys a child of theirs takes answer for that child.
    virtual bool IsTabStop();
    // Whether the view draws the focus mark now: it holds its window's focus and takes keys.
    virtual bool ShowsFocusMark();
    XFocusSignal& FocusSignal() { return m_FocusSignal; }

    // ---- Tooltips ------------------------------------------------------------------------
    void SetTooltip(XString const& text);
    virtual XString GetTooltip() const;
    // What the toolkit shows: nothing while tooltips are off.
    juce::String getTooltip() override;
    static void EnableTooltips();
    static void DisableTooltips();
    static bool AllowsTooltips();
    static void SetTooltipTimeout(unsigned int ms);
    static unsigned int GetTooltipTimeout();

    // ---- The view properties editor ------------------------------------------------------
    // The frame's four attributes ("x", "y", "w", "h" in the group "frame").
    virtual void PopulateUIProperties(XViewPropertiesDialog* editor);

    // ---- Toolkit callbacks (XQViewCallbacks.cpp) -----------------------------------------
    void mouseMove(juce::MouseEvent const& event) override;
    void mouseEnter(juce::MouseEvent const& event) override;
    void mouseExit(juce::MouseEvent const& event) override;
    void mouseDown(juce::MouseEvent const& event) override;
    void mouseDrag(juce::MouseEvent const& event) override;
    void mouseUp(juce::MouseEvent const& event) override;
    void mouseDoubleClick(juce::MouseEvent const& event) override;
    void mouseWheelMove(juce::MouseEvent const& event, juce::MouseWheelDetails const& wheel) override;
    void setVisible(bool visible) override;
    void parentHierarchyChanged() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    bool keyPressed(juce::KeyPress const& key) override;
    void resized() override;
    void parentSizeChanged() override;
    juce::MouseCursor getMouseCursor() override;
    XPoint mapToGlobal(XPoint const& point);
    XPoint mapFromGlobal(XPoint const& point);

    // ---- Class-wide state ----------------------------------------------------------------
    // Every live view, in order of construction.
    static XList<XQView> const& AllViews();
    // The colours a new view starts with; descriptions set them.
    static XRGB s_LastForeColor;
    static XRGB s_LastBackColor;
    static XRGB s_LastTextColor;
    // The font of the last description that named one by text; later descriptions without
    // a font take it.
    static XRememberedFont s_LastTemplateFont;

protected:
    // The rectangles the callbacks keep: the frame when the view joined its parent (and
    // after each resize), and the parent's bounds then.
    XRect m_AttachFrame;
    XRect m_ParentBounds;

private:
    void postConstructor();
    void forgetReferencesToThis();
    // The child views, windows among them wherever the toolkit keeps them.
    std::vector<XQView*> childViews() const;
    bool forwardToParent(bool (XQView::*op)(XPoint const&, unsigned int), XPoint const& point,
                         unsigned int buttons);
    void showFromParam(XParam* param);
    // Turns a toolkit event into a framework call; the definitions are with the callbacks.
    void deliverPress(juce::MouseEvent const& event);
    void deliverRelease(juce::MouseEvent const& event);
    void deliverMove(juce::MouseEvent const& event);
    // A move with a button held, then the window's swipe step.
    void deliverDrag(juce::MouseEvent const& event);
    void takeOrPass(juce::MouseEvent const& event, void (XQView::*deliver)(juce::MouseEvent const&),
                    void (juce::Component::*callback)(juce::MouseEvent const&));

    XViewColorProperty m_ForeColor;
    XViewColorProperty m_BackColor;
    XViewColorProperty m_TextColor;
    XFocusSignal m_FocusSignal;
    int32_t m_HideCount = 1;
    XQView* m_FocusChild = nullptr;
    bool m_TouchInterface = false;
    XQView* m_SwipeChild = nullptr;
    bool m_SwipeRestart = true;
    float m_SwipeValue = 0.0f;
    XList<XQView> m_SwipedViews;
    XQMenu* m_ContextMenu = nullptr;
    XString m_Label;
    bool m_Touchable = false;
    XParam* m_ShowParam = nullptr;
    int32_t m_ShowParamToken = 0; // tells whether the parameter still exists
    BitArray m_ShowValues;
    XRGB m_ColorKey = gBlackRGB;
    bool m_Transparent = false;
    unsigned char m_TextJustification = kXJustifyLeft;
    XFont* m_Font = nullptr;
    XStyle* m_Style = nullptr;
    int32_t m_ResizeMask = kXResizeLeft | kXResizeTop;
    bool m_Initialised = false;
    bool m_Swipeable = false;
    XQView* m_Parent = nullptr;
    XString m_Tooltip;
};

// The view's bounds as a frame (left x, top y, right x + width, bottom y + height).
XRect getNonFrameBounds(XQView const& view);
// The parent component's bounds in that form; a view without a parent gives its own
// bounds at the origin.
XRect getParentBounds(XQView const& view);

// ---- Description helpers (XQViewDescription.cpp) -----------------------------------------
// The justification of the last description that gave one; descriptions without it take it.
extern unsigned char gLastTextJustify;

// A new element with that tag and the colour as attributes "a", "r", "g", "b"; the caller
// owns it (usually by adding it to a parent element).
juce::XmlElement* ColorElement(char const* tag, XRGB const& colour);
// Reads the first child element with that tag into the colour ("a" 255, "r", "g", "b" 0
// when missing, each cut to 8 bits); false, colour unchanged, when there is none.
bool LookupColor(juce::XmlElement const& element, char const* tag, XRGB& colour);

// Resize masks as descriptions write them. Text descriptions: comma-separated words
// "left", "right", "top", "bottom", "all", "middle", "special" in any case, an empty word
// ending the list. XML: the words "left", "right", "top", "bottom", "all", "hMiddle",
// "vMiddle", "special"; a mask is written as the words of its bits, and reads back exactly.
int32_t ParseResizeMaskText(char const* text);
XString ResizeMaskToXmlWords(int32_t mask);
int32_t ParseResizeMaskXmlWords(char const* text);

// The text with every "%d" marker (with ignoreCase, "%D" too) replaced by the number in
// decimal. Descriptions number repeated views this way; their texts are never formats.
XString ReplaceIndexMarkers(XString const& text, int32_t number, bool ignoreCase);

// True while a double click is being delivered.
extern bool gIsDoubleClick;
// The button code of the last press (1, 2, 4), 0 after every release.
extern unsigned int gMouseButtonDown;
