/*
 * Builds a plus/minus spinner: a text or time field between a "-" and a "+" button, either plain
 * or drawn from four images. ParseDesc reads widths, colours and style words. AttachedToWindow
 * builds the children once, from frames worked out of the bounds, and makes the buttons target the
 * spinner. ReceiveMessage turns their step messages into steps of the parameter. SetTarget must
 * come after the children exist.
 */
#include "gui/lists/XSpinner.h"

#include <cstdlib>

#include "gui/controls/XButton.h"
#include "gui/lists/XTextEditView.h"
#include "gui/lists/XTimeView.h"
#include "gui/views/XCanvas.h"
#include "gui/views/XImage.h"
#include "gui/views/XResourceMgr.h"
#include "model/XParam.h"
#include "runtime/XMessage.h"

namespace {

// Returned by SetTarget when there is no target, or when the buttons are not built yet.
constexpr XStatus kXErrNoTarget = static_cast<XStatus>(0x80000002);

// The pictures of the "fancyRender" layout: the "-" end, the "+" end, each lit too.
constexpr char kLeftImage[] = "Widgets\\plusMinusBox\\plusMinusBoxLeft.png";
constexpr char kLeftLitImage[] = "Widgets\\plusMinusBox\\plusMinusBoxLeftLit.png";
constexpr char kRightImage[] = "Widgets\\plusMinusBox\\plusMinusBoxRight.png";
constexpr char kRightLitImage[] = "Widgets\\plusMinusBox\\plusMinusBoxRightLit.png";

constexpr XRGB kFancyFieldBack(48, 47, 37);
constexpr XRGB kFancyDark(10, 10, 10);
constexpr XRGB kFancyBevel(52, 57, 58);

// The view system carries a description's justification, colours and font over to the
// next description that leaves them out. The spinner's own children are described in code,
// so what they say must not leak into the template parts that follow the spinner.
class KeepTemplateCarryOver
{
public:
    // Captures the carried-over values when it is made.
    KeepTemplateCarryOver()
        : m_Justify(gLastTextJustify), m_Fore(XQView::s_LastForeColor), m_Back(XQView::s_LastBackColor),
          m_Text(XQView::s_LastTextColor), m_Font(XQView::s_LastTemplateFont)
    {
    }
    // Puts the captured values back when it goes out of scope, undoing whatever the children's
    // descriptions set.
    ~KeepTemplateCarryOver()
    {
        gLastTextJustify = m_Justify;
        XQView::s_LastForeColor = m_Fore;
        XQView::s_LastBackColor = m_Back;
        XQView::s_LastTextColor = m_Text;
        XQView::s_LastTemplateFont = m_Font;
    }
    KeepTemplateCarryOver(KeepTemplateCarryOver const&) = delete;
    KeepTemplateCarryOver& operator=(KeepTemplateCarryOver const&) = delete;

private:
    unsigned char m_Justify;
    XRGB m_Fore;
    XRGB m_Back;
    XRGB m_Text;
    XFont* m_Font;
};

// A whole number of a description: an integer field, or the text a template gives.
bool findWhole(XMessage& desc, char const* name, int32_t& value)
{
    int number = 0;
    // An integer field wins; a string counts only when it is all numeric, as in a "buttonwidth" of
    // "12".
    if (desc.FindInt32(name, &number) == kXNoErr) {
        value = number;
        return true;
    }
    char const* text = nullptr;
    if (desc.FindString(name, &text) == kXNoErr && text != nullptr && XString(text).IsNum()) {
        value = XString(text).GetIntValue();
        return true;
    }
    return false;
}

} // namespace

XSpinner::XSpinner() = default;

XSpinner::~XSpinner()
{
    // Each child is detached before it is deleted; a child never built stays null and is skipped.
    XQView* const children[] = {m_Field, m_UpButton, m_DownButton};
    for (XQView* child : children) {
        if (child == nullptr)
            continue;
        RemoveChild(child);
        delete child;
    }
}

void XSpinner::ParseDesc(XMessage& desc)
{
    XControl::ParseDesc(desc);
    // Without "buttonwidth" each button gets half the spinner's height: a height of 20 gives 10.
    if (!findWhole(desc, "buttonwidth", m_ButtonWidth))
        m_ButtonWidth = std::abs(Height()) / 2;
    if (!findWhole(desc, "separatorwidth", m_SeparatorWidth))
        m_SeparatorWidth = 2;
    auto colour = [&desc](char const* name, XRGB fallback) {
        XRGB found;
        return desc.FindColor(name, found) == kXNoErr ? found : fallback;
    };
    m_Color1 = colour("color1", XRGB(100, 100, 100));
    m_Color2 = colour("color2", XRGB(200, 200, 200));
    m_Color3 = colour("color3", XRGB(0, 0, 0));
    m_Color4 = colour("color4", XRGB(200, 200, 0));
    m_TextColor = colour("textcolor", XRGB(0, 0, 0));
    m_HiliteFore = colour("hiliteforecolor", XRGB(0, 0, 0));
    m_HiliteBack = colour("hilitebackcolor", XRGB(100, 100, 0));
    // These two are reset at every parse; "fancyRender" is only ever switched on here.
    m_ReadOnly = false;
    m_Numeric = false;
    ForEachStyleWord(desc, [this](XString const& word) {
        if (word.EqualsIgnoreCase("numeric"))
            m_Numeric = true;
        else if (word.EqualsIgnoreCase("readonly"))
            m_ReadOnly = true;
        else if (word.EqualsIgnoreCase("fancyRender"))
            m_FancyRender = true;
    });
}

bool XSpinner::loadImages(XImage*& left, XImage*& right)
{
    XResourceMgr* resources = XResourceMgr::Instance();
    // Only the two plain images are handed back; the lit ones are only checked to exist, and all
    // four must load.
    left = resources->GetImage(XString(kLeftImage), false);
    right = resources->GetImage(XString(kRightImage), false);
    return left != nullptr && right != nullptr && resources->GetImage(XString(kLeftLitImage), false) != nullptr
           && resources->GetImage(XString(kRightLitImage), false) != nullptr;
}

void XSpinner::AttachedToWindow()
{
    XControl::AttachedToWindow();
    // The children exist already, so attaching again builds nothing new.
    if (m_UpButton != nullptr)
        return;
    XRect b = GetBounds(true);
    XImage* left = nullptr;
    XImage* right = nullptr;
    if (m_FancyRender) {
        if (loadImages(left, right)) {
            XRect const frame = GetFrame();
            // The spinner takes on the height of the right image, and the bounds are read again
            // from the new frame.
            SetFrame(XRect(frame.left, frame.top, frame.right, frame.top + right->GetHeight()));
            b = GetBounds(true);
        } else {
            // If any of the images is missing, the plain layout is used.
            m_FancyRender = false;
        }
    }
    XRect upFrame;
    XRect downFrame;
    XRect fieldFrame;
    if (m_FancyRender) {
        int32_t const l = left->GetWidth();
        int32_t const r = right->GetWidth();
        // Fancy layout, bounds 0..100 with images 20 wide: "-" covers 0..20 and "+" 80..100; the
        // field spans 20..80, set in by 4 at top and bottom.
        downFrame = XRect(b.left, b.top, b.left + l, b.bottom);
        upFrame = XRect(b.right - r, b.top, b.right, b.bottom);
        m_TextArea = XRect(b.left + l, b.top, b.right - r, b.bottom - 1);
        fieldFrame = XRect(b.left + l, b.top + 4, b.right - r, b.bottom - 4);
    } else {
        // "-" then "+" beside the field, each as high as the spinner: stacked, each button
        // had half the height, too small to read or to hit.
        int32_t const B = m_ButtonWidth;
        // With bounds 0..100, a button width of 10 and a separator of 2: "+" covers 90..100, "-"
        // 80..90, and the field 0..78.
        upFrame = XRect(b.right - B, b.top, b.right, b.bottom);
        downFrame = XRect(b.right - 2 * B, b.top, b.right - B, b.bottom);
        fieldFrame = XRect(b.left, b.top, b.right - 2 * B - m_SeparatorWidth, b.bottom);
    }
    // Lives until AttachedToWindow returns, so both buttons and the field are parsed under it.
    KeepTemplateCarryOver const keep;
    m_UpButton = makeButton(true, upFrame, right);
    m_DownButton = makeButton(false, downFrame, left);
    makeField(fieldFrame);
}

XButton* XSpinner::makeButton(bool up, XRect const& frame, XImage* image)
{
    auto* button = new XButton();
    XMessage desc;
    desc.AddString("name", up ? "spinner_upbtn" : "spinner_downbtn");
    if (!m_FancyRender)
        desc.AddString("label", up ? "+" : "-");
    desc.AddRect("frame", frame);
    desc.AddColor("backcolor", GetTemplateBackColor());
    desc.AddColor("color1", m_Color1);
    desc.AddColor("color2", m_Color2);
    desc.AddColor("color3", m_Color3);
    desc.AddColor("color4", m_Color4);
    if (m_FancyRender && image != nullptr) {
        // Two "imagename" entries: the plain image first, then the lit one.
        desc.AddString("imagename", up ? kRightImage : kLeftImage);
        desc.AddString("imagename", up ? kRightLitImage : kLeftLitImage);
    }
    desc.AddString("style", "noFocus");
    button->ParseDesc(desc);
    // The button targets the spinner itself, so its step message comes back to ReceiveMessage.
    button->XInvoker::SetTarget(this, nullptr);
    auto* message = new XMessage(up ? kXMsgStepUp : kXMsgStepDown);
    // The message carries the parameter the spinner had when the button was made.
    message->AddPointer("param", GetParam());
    button->SetMessage(message);
    AddChild(button);
    return button;
}

void XSpinner::makeField(XRect const& frame)
{
    XParam* param = GetParam();
    XMessage desc;
    // A time parameter gets a time view in SMPTE format; anything else, or no parameter, gets a
    // text edit view.
    if (param != nullptr && param->GetParamClass() == kParamClassTime) {
        m_Field = new XTimeView();
        desc.AddString("timeformat", "SMPTE");
    } else {
        m_Field = new XTextEditView();
    }
    desc.AddString("name", "spinner_textedit");
    desc.AddString("label", "spinner_textedit");
    desc.AddRect("frame", frame);
    desc.AddColor("forecolor", m_TextColor);
    desc.AddColor("hiliteforecolor", m_HiliteFore);
    desc.AddColor("hilitebackcolor", m_HiliteBack);
    // Each style word is a separate "style" entry, all added to one description.
    if (m_Numeric)
        desc.AddString("style", "numeric");
    if (m_ReadOnly)
        desc.AddString("style", "readonly");
    if (m_FancyRender) {
        desc.AddString("style", "noframe");
        desc.AddColor("backcolor", kFancyFieldBack);
    } else {
        desc.AddColor("backcolor", GetTemplateForeColor());
    }
    desc.AddString("style", "inspinner");
    desc.AddString("textjustify", "center");
    desc.AddPointer("param", param);
    m_Field->ParseDesc(desc);
    AddChild(m_Field);
}

XStatus XSpinner::SetTarget(XHandler const* target, XLooper const* looper)
{
    // The buttons are retargeted first, so afterwards their step messages go to the given target,
    // not to the spinner. The first failure returns at once, leaving any button already changed as
    // it is.
    if (target == nullptr || m_UpButton == nullptr || m_DownButton == nullptr)
        return kXErrNoTarget;
    XStatus result = m_UpButton->SetTarget(target, looper);
    if (result != kXNoErr)
        return result;
    result = m_DownButton->SetTarget(target, looper);
    if (result != kXNoErr)
        return result;
    return XControl::SetTarget(target, looper);
}

void XSpinner::ReceiveMessage(XMessage* message)
{
    if (message == nullptr)
        return;
    unsigned int const code = message->GetCode();
    if (code == kXMsgStepUp || code == kXMsgStepDown) {
        // Up steps the parameter by +1 and down by -1; a spinner without a parameter swallows the
        // message.
        if (XParam* param = GetParam())
            param->DeltaSteps(code == kXMsgStepUp ? 1 : -1, true);
        return;
    }
    XControl::ReceiveMessage(message);
}

void XSpinner::Draw(XCanvas& canvas)
{
    if (!CanDraw())
        return;
    // The plain layout leaves drawing to the control; only the fancy one paints here.
    if (!m_FancyRender) {
        XControl::Draw(canvas);
        return;
    }
    LoadCanvasDefaults(canvas);
    canvas.SetBackColor(kFancyDark);
    canvas.EraseRect(GetBounds(true));
    canvas.SetForeColor(kFancyDark);
    canvas.FillRect(m_TextArea);
    // A bevel band is filled over the dark text area, then its inside is filled dark again, one
    // row narrower at top and bottom, so a one-pixel bevel line stays along each edge.
    XRect inner(m_TextArea.left, m_TextArea.top + 2, m_TextArea.right, m_TextArea.bottom - 1);
    canvas.SetForeColor(kFancyBevel);
    canvas.FillRect(inner);
    inner.top += 1;
    inner.bottom -= 1;
    canvas.SetForeColor(kFancyDark);
    canvas.FillRect(inner);
}
