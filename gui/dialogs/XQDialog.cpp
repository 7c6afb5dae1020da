#include "gui/dialogs/XQDialog.h"

#include <algorithm>
#include <vector>

#include "foundation/XThreadLock.h"
#include "gui/views/XDesktop.h"
#include "gui/views/XGuiApp.h"
#include "gui/views/XGuiLoop.h"
#include "gui/views/XGuiModule.h"
#include "gui/views/XNativeWindow.h"
#include "model/XParam.h"
#include "model/XParamRegistry.h"
#include "runtime/XMessage.h"

namespace {

bool whollyInside(XRect const& r, XRect const& screen)
{
    return r.top >= screen.top && r.left >= screen.left && r.right <= screen.right && r.bottom <= screen.bottom;
}

// Parents first: a view that made children of its own (a text field its editor) deletes
// them itself; what a parent leaves behind (the parts a template nested in it) is deleted
// after it.
void deleteTree(XQView* view)
{
    std::vector<juce::Component::SafePointer<XQView>> children;
    for (juce::Component* child : view->getChildren())
        if (auto* childView = dynamic_cast<XQView*>(child))
            children.emplace_back(childView);
    delete view;
    for (auto& child : children)
        if (XQView* left = child.getComponent())
            deleteTree(left);
}

void deleteChildren(juce::Component& parent, std::vector<XQView*> const& keep = {})
{
    std::vector<juce::Component::SafePointer<XQView>> children;
    for (juce::Component* child : parent.getChildren())
        if (auto* view = dynamic_cast<XQView*>(child))
            if (std::find(keep.begin(), keep.end(), view) == keep.end())
                children.emplace_back(view);
    for (auto& child : children)
        if (XQView* left = child.getComponent())
            deleteTree(left);
}

} // namespace

bool XQDialog::IsMessageThread()
{
    juce::MessageManager* toolkit = juce::MessageManager::getInstanceWithoutCreating();
    return toolkit != nullptr && toolkit->isThisTheMessageThread();
}

void XSetSystemParam(char const* path, double value)
{
    // Looked up each time: the application may register or remove the parameter at any
    // moment, and a pointer kept from an earlier run could name a parameter that is gone.
    if (XParam* param = FindParam(path))
        param->ReadValue(value, true);
}

XQDialog::XQDialog(XQView* parent, bool flag, char const* templateFile)
    : XQPopupWindow(parent, 0), m_Flag(flag), m_Parent(parent)
{
    SetTemplateFileName(templateFile);
}

XQDialog::XQDialog(XQView* parent, bool flag) : XQDialog(parent, flag, nullptr) {}

XQDialog::~XQDialog()
{
    *m_Alive = false;
    ClosedSignal.disconnect_all();
    if (!IsExiting())
        if (XLooper* looper = GetLooper())
            looper->RemoveHandler(this);
    deleteTemplateViews();
}

void XQDialog::deleteTemplateViews()
{
    XQView* content = GetClientView();
    if (content == this)
        deleteChildren(*this, {GetCloseButton(), GetMaximizeButton(), GetMinimizeButton()});
    else
        deleteChildren(*content);
}

// ---- Running --------------------------------------------------------------------------------

int32_t XQDialog::DoModal(XQView* parent, int32_t autoClosePeriod)
{
    if (parent == nullptr)
        if (XGuiApp* app = XGuiApp::Instance())
            parent = app->GetMainWindow();
    m_Parent = parent;

    Initialize();
    m_WindowStyle.canMove = true;
    InitDialog();
    if (m_IsErrorDialog)
        XSetSystemParam("system\\error", 2.0);
    AboutToShow();
    placeOver(parent);
    if (autoClosePeriod > 0)
        AddTimer(kXDialogAutoCloseTimer, static_cast<uint32_t>(autoClosePeriod), true);

    XMarkModalDialog(*this);
    Show();
    // A worker started before DoModal may already have ended the dialog; its exit request
    // could then have come and gone before the dialog was modal.
    if (GetResult() == kXDialogNone)
        XRunModalLoop(*this);
    // The loop also ends when the program is told to end (its session ends) or when the
    // window goes without an answer; the caller gets the answer it knows for a dialog shut
    // without one, never "no result".
    if (GetResult() == kXDialogNone)
        CompleteDialog(kXDialogCancel);
    Hide();

    XDialogResult const result = GetResult();
    DialogClosed(result);
    if (m_IsErrorDialog)
        XSetSystemParam("system\\error", 0.0);
    return GetResult();
}

void XQDialog::placeOver(XQView* parent)
{
    XRect frame = GetFrame();
    if (parent != nullptr) {
        CenterRectOverRect(frame, parent->GetFrame());
        XRect const screen = XDesktop::Instance()->GetScreenRect(*parent);
        if (!whollyInside(frame, screen))
            CenterRectOverRect(frame, screen);
    } else {
        CenterRectOverRect(frame, XDesktop::Instance()->GetScreenRect(*this));
    }
    setTopLeftPosition(frame.left, frame.top);
}

void XQDialog::CompleteDialog(XDialogResult result)
{
    m_Result = result;
    if (IsMessageThread()) {
        if (isCurrentlyModal(false))
            exitModalState(0);
    } else if (juce::MessageManager::getInstanceWithoutCreating() != nullptr) {
        // The toolkit's own cross-thread exit reads the modal stack on this thread; the
        // check belongs on the message thread, after the dialog is known to still exist.
        juce::MessageManager::callAsync([alive = m_Alive, this] {
            if (*alive && isCurrentlyModal(false))
                exitModalState(0);
        });
    }
    ClosedSignal(result);
}

// ---- Hooks ----------------------------------------------------------------------------------

void XQDialog::SetTitle(XUString const& title)
{
    SetWindowTitle(title);
    SetLabel(title.CStr(), 0);
    GetClientView()->SetLabel(title.CStr(), 0);
}

void XQDialog::AttachAndBuild()
{
    if (GetLooper() == nullptr)
        if (XApplication* app = XApplication::GetInstance())
            app->AddHandler(this);
    if (m_TemplateFile.Length() > 0)
        ParseTemplate(m_TemplateFile.CStr());
}

void XQDialog::InitDialog()
{
    AttachAndBuild();
}

void XQDialog::TimerPulse(int timerId)
{
    XQPopupWindow::TimerPulse(timerId);
    if (timerId == kXDialogAutoCloseTimer)
        CompleteDialog(kXDialogCancel);
}

void XQDialog::DialogClosed(XDialogResult) {}

void XQDialog::AboutToShow()
{
    m_Result = kXDialogNone;
}

void XQDialog::ParseTemplate(char const* file)
{
    XQView* content = GetClientView();
    content->ParseTemplate(file);
    setContentComponent(content, false, true);
}

void XQDialog::ReceiveMessage(XMessage* message)
{
    if (message != nullptr && message->GetCode() == kXMsgCloseRequested) {
        CompleteDialog(kXDialogCancel);
        return;
    }
    XHandler::ReceiveMessage(message);
}

bool XQDialog::HandleEscapeKey()
{
    CompleteDialog(kXDialogOK);
    return true;
}

bool XQDialog::HandleEnterKey()
{
    CompleteDialog(kXDialogOK);
    return true;
}

void XQDialog::userTriedToCloseWindow()
{
    if (XHeldByModalWindow(this))
        return;
    XMessage close(kXMsgCloseRequested);
    ReceiveMessage(&close);
}

XQView* XQDialog::FindDialogChild(char const* name)
{
    return GetClientView()->FindChild(name, true);
}
