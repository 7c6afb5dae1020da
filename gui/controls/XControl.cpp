#include "gui/controls/XControl.h"

#include <cstdlib>

#include "foundation/XClock.h"
#include "foundation/XList.h"
#include "foundation/XThreadLock.h"
#include "gui/views/TemplateParser.h"
#include "gui/views/XColorDictionary.h"
#include "gui/views/XGuiHooks.h"
#include "gui/views/XInputQueries.h"
#include "model/XParam.h"
#include "model/XParamRegistry.h"
#include "runtime/XApplication.h"
#include "runtime/XLooper.h"

namespace {

// Asks the application's loop to turn: a loop that waits for events would otherwise show
// an automation change only at its next event. The application drops the message itself.
constexpr unsigned int kXMsgAutomationWake = 0x6374614D; // 'ctaM'

// The controls waiting for a refresh after a change on another thread: each at most once
// while its flag is set, in queueing order. Never destroyed, so controls that go away
// while the program ends still find it.
struct AutomationQueue
{
    XMutex lock;
    XList<XControl> controls;
};

AutomationQueue& automationQueue()
{
    static auto* queue = new AutomationQueue;
    return *queue;
}

// Still the parameter the token was taken from: a parameter that went away without its
// notice reaching us must not be touched.
bool stillAlive(XParam* param, int32_t token)
{
    return param != nullptr && XHandler::FindLiveHandler(token) == param;
}

} // namespace

bool FindSkinColor(char const* name, XRGB& colour)
{
    XRGB found;
    if (XColorDictionary::s_GlobalColorDictionary.GetColor(name, found) != kXNoErr)
        return false;
    colour = found;
    return true;
}

// ---- Construction and destruction -----------------------------------------------------------

XControl::XControl() : XInvoker(XApplication::GetInstance())
{
}

XControl::XControl(XRect const& frame, char const* label, XMessage const& message)
    : XQView(frame), XInvoker(new XMessage(message), nullptr, nullptr)
{
    SetLabel(label, 0);
    SetName(GetLabel().CStr());
}

XControl::XControl(XRect const& frame, char const* label, XParam* param) : XQView(frame), XInvoker(nullptr)
{
    SetLabel(label, 0);
    SetName(GetLabel().CStr());
    SetParam(param);
}

XControl::XControl(XString const& name, XParam* param) : XQView(name), XInvoker(XApplication::GetInstance())
{
    SetParam(param);
    m_Value = 0;
    m_DrawnValue = 0;
}

XControl::~XControl()
{
    leaveAutomationQueue();
    forgetParam();
    delete m_DisableValues;
    m_DisableValues = nullptr;
    forgetDisableParam();
}

void XControl::InitControlMembers()
{
    m_Param = nullptr;
    m_ParamToken = 0;
    m_DrawnValue = 0;
    m_Value = 0;
    m_Enabled = true;
    m_TouchAllowed = true;
    m_SoftFocus = false;
    m_ParamDelta = 1.0f;
    m_InputDisabled = false;
    m_OutputDisabled = false;
    m_DisableParam = nullptr;
    m_DisableParamToken = 0;
    m_DisableValues = nullptr;
}

void XControl::forgetParam()
{
    if (stillAlive(m_Param, m_ParamToken) && m_Param != GetShowParam())
        m_Param->RemoveWatcher(this);
    m_Param = nullptr;
    m_ParamToken = 0;
}

void XControl::forgetDisableParam()
{
    if (stillAlive(m_DisableParam, m_DisableParamToken))
        m_DisableParam->RemoveWatcher(this);
    m_DisableParam = nullptr;
    m_DisableParamToken = 0;
}

// ---- Binding --------------------------------------------------------------------------------

void XControl::SetParam(XParam* param)
{
    if (param == m_Param)
        return;
    forgetParam();
    m_Param = param;
    m_ParamToken = param != nullptr ? param->GetToken() : 0;
    // The view watches its show parameter already; a second record would double every
    // notice.
    if (param != nullptr && param != GetShowParam())
        param->AddWatcher(this, 0, true);
    if (param == nullptr)
        SetValue(0);
    ChangedParam(param);
}

XParam* XControl::GetParam()
{
    return m_Param;
}

void XControl::ChangedParam(XParam*) {}

void XControl::SetDisableParam(XParam* param, double v)
{
    if (param == m_DisableParam)
        return;
    forgetDisableParam();
    m_DisableParam = param;
    m_DisableParamToken = param != nullptr ? param->GetToken() : 0;
    if (param != nullptr)
        param->AddWatcher(this, 0, true);
    ClearDisableParamVals();
    AddDisableParamVal(static_cast<int32_t>(v)); // truncated toward zero
}

XParam* XControl::GetDisableParam()
{
    return m_DisableParam;
}

void XControl::AddDisableParamVal(int32_t v)
{
    if (m_DisableValues == nullptr)
        m_DisableValues = new LongArray;
    m_DisableValues->Insert(-1, v);
}

void XControl::SetDisableParamVal(int32_t v)
{
    ClearDisableParamVals();
    AddDisableParamVal(v);
}

void XControl::ClearDisableParamVals()
{
    if (m_DisableValues == nullptr)
        m_DisableValues = new LongArray;
    else
        m_DisableValues->Clear();
}

bool XControl::IsParamDisabled() const
{
    if (m_DisableParam == nullptr || m_DisableValues == nullptr)
        return false;
    double const value = m_DisableParam->GetValue();
    for (int32_t i = 0; i < m_DisableValues->GetCount(); ++i)
        if (value == static_cast<double>((*m_DisableValues)[i]))
            return true;
    return false;
}

bool XControl::IsEnabled() const
{
    // Either switch turns the control off: a disable parameter that does not hold a disable
    // value must not wake a control that was switched off on its own.
    return m_Enabled && !IsParamDisabled();
}

void XControl::SetEnable(bool enable)
{
    if (enable == m_Enabled)
        return;
    m_Enabled = enable;
    Invalidate(GetBounds(true));
}

// ---- Value ----------------------------------------------------------------------------------

uint32_t XControl::GetValue() const
{
    return m_Value;
}

void XControl::SetValue(uint32_t value)
{
    if (IsExiting() || value == m_Value)
        return;
    m_Value = value;
    if (value == m_DrawnValue)
        return;
    if (IsVisible())
        Invalidate(GetBounds(true));
    else
        m_DrawnValue = value;
}

uint32_t XControl::GetControlPixelSize()
{
    uint32_t const width = static_cast<uint32_t>(std::abs(Width()));
    uint32_t const height = static_cast<uint32_t>(std::abs(Height()));
    return width > height ? width : height;
}

uint32_t XControl::ParamToControlValue(XParam* param)
{
    if (param == nullptr)
        return 0;
    // A parameter without steps maps to 0 (the division is never made).
    return XMulDiv(param->ValToStep(param->GetValue()), GetControlPixelSize(), param->GetNumSteps());
}

float XControl::ControlToParamValue(uint32_t value)
{
    uint32_t const pixels = GetControlPixelSize();
    if (m_Param == nullptr || pixels == m_Param->GetNumSteps() || pixels == 0)
        return static_cast<float>(value);
    uint32_t const steps = m_Param->GetNumSteps();
    return static_cast<float>(m_Param->StepToVal(XMulDiv(value, steps, pixels)));
}

void XControl::SetDelta(int32_t delta)
{
    if (delta == 0)
        return;
    uint32_t const amount = delta < 0 ? 0u - static_cast<uint32_t>(delta) : static_cast<uint32_t>(delta);
    uint32_t const value = GetValue();
    uint32_t const pixels = GetControlPixelSize();
    uint32_t next;
    if (delta > 0) {
        if (value <= pixels && amount <= pixels - value)
            next = value + amount;
        else
            next = pixels <= 1 ? 0 : pixels;
    } else {
        if (amount <= value)
            next = value - amount;
        else
            next = pixels <= 1 ? pixels : 0;
    }
    SetValue(next);
}

float XControl::GetDeltaFactor()
{
    if (m_Param == nullptr || HasShiftAsync())
        return 1.0f;
    uint32_t const pixels = GetControlPixelSize();
    uint32_t steps = m_Param->GetNumSteps();
    // A control without size has no pixels to share out.
    if (pixels == steps || steps == 0 || pixels == 0)
        return 1.0f;
    if (steps == 1)
        steps = 2;
    float const factor = static_cast<float>(steps) / static_cast<float>(pixels);
    return factor == 0.0f ? 1.0f : factor;
}

// ---- Invoke message -------------------------------------------------------------------------

void XControl::SetCommandString(XString const& name)
{
    auto* message = new XMessage(kXMsgRunCommand);
    message->AddString("commandname", name.CStr());
    SetMessage(message);
}

XStatus XControl::Invoke(XMessage* message)
{
    XMessage const* source = message != nullptr ? message : GetMessage();
    if (source == nullptr)
        return kXErrFailed;
    XMessage copy(*source);
    copy.AddPointer("source", static_cast<XHandler*>(this));
    copy.AddInt32("value", static_cast<int>(GetValue()));
    copy.AddPointer("pView", GetTopLevelView());
    return XInvoker::Invoke(&copy);
}

// ---- Views, messages and input --------------------------------------------------------------

void XControl::AttachedToWindow()
{
    XQView::AttachedToWindow();
    XMessenger target = GetMessenger();
    if (!target.IsValid())
        SetTarget(GetTopLevelView(), nullptr);
    if (m_Param != nullptr)
        m_Value = ParamToControlValue(m_Param);
}

void XControl::FrameSized(XPoint const& delta)
{
    XQView::FrameSized(delta);
    if (m_Param != nullptr)
        SetValue(ParamToControlValue(m_Param));
}

namespace {

// "name" as a pointer when there is one, else as a path to look up; null when neither
// names a parameter.
XParam* describedParam(XMessage& desc, char const* name)
{
    void* pointer = nullptr;
    if (desc.FindPointer(name, &pointer) == kXNoErr)
        return static_cast<XParam*>(pointer);
    char const* path = nullptr;
    if (desc.FindString(name, &path) == kXNoErr && path != nullptr && *path != 0)
        return FindParam(path);
    return nullptr;
}

} // namespace

void XControl::ParseDesc(XMessage& desc)
{
    XQView::ParseDesc(desc);
    XParam* const param = describedParam(desc, "param");
    readDisableParam(desc);
    readStyleWords(desc);
    readInvokeMessage(desc);
    float delta = 0.0f;
    if (desc.FindFloat("paramDelta", &delta) == kXNoErr)
        m_ParamDelta = delta;
    if (param != nullptr)
        SetParam(param);
}

void XControl::readDisableParam(XMessage& desc)
{
    XParam* const param = describedParam(desc, "disableparam");
    if (param == nullptr)
        return;
    SetDisableParam(param, 1.0);
    ClearDisableParamVals();
    char const* list = nullptr;
    if (desc.FindString("disableVals", &list) == kXNoErr && list != nullptr && *list != 0) {
        XString const words(list);
        unsigned int pos = 0;
        for (;;) {
            XString const word = words.GetNextWord(&pos, ',');
            if (word.Length() == 0 || !word.IsNum())
                break;
            AddDisableParamVal(word.GetIntValue());
        }
        return;
    }
    AddDisableParamVal(desc.GetInt32("disableVals"));
}

void XControl::readStyleWords(XMessage& desc)
{
    ForEachStyleWord(desc, [this](XString const& word) {
        if (word.EqualsIgnoreCase("disabled"))
            SetEnable(false);
        else if (word.EqualsIgnoreCase("notouch"))
            m_TouchAllowed = false;
        else if (word.EqualsIgnoreCase("softfocus"))
            m_SoftFocus = true;
        else if (word.EqualsIgnoreCase("inputDisabled"))
            m_InputDisabled = true;
        else if (word.EqualsIgnoreCase("outputDisabled"))
            m_OutputDisabled = true;
    });
}

void XControl::readInvokeMessage(XMessage& desc)
{
    int code = 0;
    if (desc.FindInt32("message", &code) == kXNoErr) {
        XLooper* looper = nullptr;
        XHandler* handler = LookUpHandler(desc.GetString("target"), &looper);
        if (handler == nullptr)
            handler = looper != nullptr ? static_cast<XHandler*>(looper) : XApplication::GetInstance();
        auto* message = new XMessage(static_cast<unsigned int>(code));
        char const* args = desc.GetString("messageArgs");
        if (*args != 0)
            TemplateParser::ParseArgs(XString(args), message);
        SetMessage(message);
        SetTarget(handler, looper);
    }
    char const* command = desc.GetString("cmd");
    if (*command == 0)
        command = desc.GetString("command");
    if (*command != 0)
        SetCommandString(XString(command));
}

void XControl::ReceiveMessage(XMessage* message)
{
    if (message != nullptr && message->GetCode() == kXMsgSetLabel) {
        SetLabel(message->GetString("label"), 0);
        Invalidate(GetBounds(true));
        return;
    }
    XQView::ReceiveMessage(message);
}

void XControl::ParamMessage(unsigned int code, XParam* param, int32_t userData)
{
    if (param == nullptr)
        return;
    switch (code) {
    case kParamBind:
        SetParam(param);
        return;
    case kParamGoingAway:
        if (param == m_Param)
            SetParam(nullptr);
        else if (param == m_DisableParam)
            forgetDisableParam();
        else
            XQView::ParamMessage(code, param, userData);
        return;
    case kParamChanged:
    case kParamInputChanged:
        if (param == m_Param) {
            SetValue(ParamToControlValue(param));
            if (param == GetShowParam())
                XQView::ParamMessage(code, param, userData);
            return;
        }
        if (param == m_DisableParam) {
            if (IsVisible())
                repaintForDisableChange();
            else
                XQView::ParamMessage(code, param, userData);
            return;
        }
        break;
    default:
        break;
    }
    XQView::ParamMessage(code, param, userData);
}

void XControl::repaintForDisableChange()
{
    XQView* parent = GetParent();
    if (IsTransparent() && parent != nullptr)
        parent->Invalidate(GetFrame()); // the parent draws what shows through
    else
        Invalidate(GetBounds(true));
}

bool XControl::MouseDown(XPoint const& point, unsigned int button)
{
    if (!IsEnabled() || m_InputDisabled)
        return XQView::MouseDown(point, button);
    if (button == kXMouseLeft && HasControlAsync() && m_Param != nullptr) {
        m_Param->ReadValue(m_Param->GetDefaultValue(), true);
        return true;
    }
    if (button == kXMouseRight)
        return TrackContextMenu(point);
    return false;
}

// Only a control switched off (by itself or its disable parameter) keeps its press: a
// label that simply takes no input answers IsEnabled() false as well, and a press on it
// still goes on to what lies below, so the window drags from its texts.
bool XControl::takesNoPress() const
{
    return !XControl::IsEnabled();
}

void XControl::mouseDown(juce::MouseEvent const& event)
{
    if (takesNoPress()) {
        // The properties editor still picks it: a press there chooses what to edit.
        if (event.originalComponent == this)
            GetGuiHooks().propertiesSetActiveView(this);
        return;
    }
    m_PressTaken = true;
    XQView::mouseDown(event);
}

void XControl::mouseDrag(juce::MouseEvent const& event)
{
    if (!takesNoPress())
        XQView::mouseDrag(event);
}

void XControl::mouseUp(juce::MouseEvent const& event)
{
    bool const taken = m_PressTaken;
    m_PressTaken = false;
    if (!takesNoPress())
        XQView::mouseUp(event);
    else if (taken) {
        MouseUp(XPoint{event.x, event.y}, event.mods.isRightButtonDown() ? kXMouseRight : kXMouseLeft);
        gMouseButtonDown = 0;
    }
}

bool XControl::WheelDelta(XPoint const&, int32_t delta)
{
    if (!IsEnabled() || GetParam() == nullptr)
        return false;
    int32_t const steps = HasAltAsync() ? 2 : 15;
    GetParam()->DeltaSteps(delta >= 0 ? steps : -steps, true);
    return true;
}

bool XControl::KeyDown(XKey, KeyModifier const&)
{
    return false;
}

void XControl::MakeFocus(bool focus)
{
    XQView::MakeFocus(focus);
    if (!m_SoftFocus)
        return;
    if (XApplication* app = XApplication::GetInstance()) {
        XMessage change(kXMsgFocusChange);
        change.AddPointer("pParam", m_Param);
        app->PostMessage(&change);
    }
}

void XControl::WindowActivated(bool) {}

// ---- The automation queue -------------------------------------------------------------------

void XControl::ParamAutomationMessage(unsigned int, XParam* param, int32_t)
{
    if (param == nullptr || param != GetParam() || !IsVisible() || m_AutomationQueued.load())
        return;
    AutomationQueue& queue = automationQueue();
    bool wasEmpty;
    {
        XSmartLock hold(&queue.lock);
        m_AutomationQueued.store(true);
        wasEmpty = queue.controls.IsEmpty();
        queue.controls.AddTail(this);
    }
    if (wasEmpty)
        if (XApplication* app = XApplication::GetInstance())
            app->PostMessage(kXMsgAutomationWake);
}

void XControl::leaveAutomationQueue()
{
    AutomationQueue& queue = automationQueue();
    XSmartLock hold(&queue.lock);
    // Queued twice is possible (two threads may pass the flag test together).
    while (queue.controls.RemoveItem(this) == kXNoErr) {
    }
    m_AutomationQueued.store(false);
}

void XControl::IdleAutomationUpdates()
{
    AutomationQueue& queue = automationQueue();
    uint32_t waiting;
    {
        XSmartLock hold(&queue.lock);
        waiting = queue.controls.GetCount();
    }
    // One control at a time leaves the queue under the lock and is refreshed without it,
    // so an automation thread never waits for a repaint, and a control destroyed by an
    // earlier refresh has already left the queue. Controls queued meanwhile wait for the
    // next round.
    for (uint32_t i = 0; i < waiting; ++i) {
        XControl* control;
        {
            XSmartLock hold(&queue.lock);
            control = queue.controls.GetItem(0);
            if (control == nullptr)
                return;
            queue.controls.RemoveItem(control);
            // Cleared before the value is read: a change made from now on queues the
            // control again instead of being lost.
            control->m_AutomationQueued.store(false);
        }
        control->SetValue(control->ParamToControlValue(control->GetParam()));
    }
}

bool XControl::AutomationUpdatesPending()
{
    AutomationQueue& queue = automationQueue();
    XSmartLock hold(&queue.lock);
    return !queue.controls.IsEmpty();
}

bool ContainsWithEdges(XRect const& r, XPoint const& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}
