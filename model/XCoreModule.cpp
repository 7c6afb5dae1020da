#include "model/XCoreModule.h"

#include "foundation/XLog.h"
#include "model/XCommand.h"
#include "model/XOperation.h"
#include "model/XParam.h"
#include "model/XParamGroup.h"
#include "model/XParamRegistry.h"
#include "model/XPerformanceVariable.h"
#include "model/XPrefDoc.h"
#include "platform/common/UserFolders.h"
#include "runtime/XMessage.h"
#include "runtime/XMessagePort.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdio>

namespace
{
std::atomic<bool> gExitStarted{false};
std::atomic<bool> gHasExited{false};

IXAppModelPart* makeModelPart(XApplication& app)
{
    return new XAppModelPart(app);
}
} // namespace

// ---- The module ---------------------------------------------------------------------------

namespace
{
juce::String programName()
{
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFileName();
}
} // namespace

XString VelCore::LogFilePath()
{
    return GetLogFilePath(programName().toRawUTF8());
}

void VelCore_Init()
{
    RegisterBaseCommands();
    RegisterProfileIds();

    // The file log makes the folders on the way to a new file, so a fresh account's data
    // folder gets its program folder here.
    XString const path = VelCore::LogFilePath();
    // A second start in one process replaces the log it opened before instead of leaking it.
    if (ILog* previous = _STD_FILE_LOG.load())
        CloseLog(previous);
    ILog* log = OpenLog(kFileLog, path.CStr(), true);
    _STD_FILE_LOG.store(log);
    SetActiveLog(log);
    // A folder of the user's that root left for its own is kept in the log too, those left
    // before the log was open (the log's own among them) first.
    OrvSetFolderNoteHook([](char const* note) { WriteLog("%s", note); });
    // Without its log a run leaves no trace of what it met: said where someone can see it.
    if (auto* file = dynamic_cast<XFileLog*>(log); file != nullptr && file->OpenError() != 0)
        std::fprintf(stderr, "%s: the log cannot be written to \"%s\" (%s); the program goes on without it\n",
                     programName().toRawUTF8(), path.CStr(), file->OpenProblem().CStr());
}

void VelCore_Exit()
{
    if (gExitStarted.exchange(true))
        return;
    XOperation::ClearRegistry();
    XMsgPort::ExitDeleteAllPorts();
    gHasExited.store(true);
}

bool VelCore::HasExited()
{
    return gHasExited.load();
}

void VelCore_Register()
{
    XApplication::SetModelPartFactory(&makeModelPart);
}

XPrefDoc* GetAppPrefDoc(XApplication* app)
{
    if (app == nullptr)
        return nullptr;
    auto* part = dynamic_cast<XAppModelPart*>(app->GetModelPart());
    return part != nullptr ? &part->GetPrefDoc() : nullptr;
}

// ---- The application's model part ---------------------------------------------------------

XAppModelPart::XAppModelPart(XApplication& app) : m_App(app), m_PrefDoc(new XPrefDoc)
{
    // Notices of saved parameters changed on other threads reach the document on the
    // application's thread.
    m_App.AddHandler(m_PrefDoc.get());
}

XAppModelPart::~XAppModelPart() = default;

void XAppModelPart::InitCoreModule()
{
    VelCore_Init();
}

void XAppModelPart::ExitCoreModule()
{
    VelCore_Exit();
}

void XAppModelPart::RunNamedCommand(XMessage* message)
{
    XCommand* command = FindCommand(message->GetString("commandname"));
    if (command != nullptr && command->CanDo(message))
        command->Execute(message);
}

void XAppModelPart::IdleProfile()
{
    IdleSystemProfile();
}

XStatus XAppModelPart::SavePrefDocument()
{
    return m_PrefDoc->Save();
}

XStatus XAppModelPart::RegisterParamGroup(XParamGroup* group, char const* name)
{
    if (group == nullptr)
        return kXErrFailed;
    ParamGroupRegistry().Register(group, name);
    m_PrefDoc->AddSaveParams(group);
    return kXNoErr;
}

XParamGroup* XAppModelPart::FindParamGroup(char const* name)
{
    return ParamGroupRegistry().Find(name);
}

XString XAppModelPart::TranslateParamStr(XParam* param, float value)
{
    if (param == nullptr)
        return XString();
    char const* display = param->GetDisplayStr(static_cast<double>(value));
    if ((display == nullptr || display[0] == '\0') && param->GetUnits() == kUnitsOnOff)
        return m_App.Translate("MainMenu", param->GetName());
    return m_App.Translate("MainMenu", display != nullptr ? display : "");
}
