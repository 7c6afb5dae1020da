#pragma once
// The core module (VelCore): the runtime and the model layer, started and ended as one.
// Its start registers the base commands and opens the program's log; its end clears the
// operation registry and every message port.
//
// This file is also the model layer's share of the application object. The application
// (runtime/XApplication.h) runs named commands, keeps a parameter preference document,
// registers parameter groups, shows parameter values, calls the profiling idle hook and
// starts and ends this module; all of that needs this layer, which the runtime must not
// include. VelCore_Register hands the application a factory for an XAppModelPart, the
// object that does those things for one application, and so closes the loop without an
// upward include: an application class above this layer (or a program's main) calls it
// once before LaunchApp.

#include "foundation/XString.h"
#include "foundation/XTypes.h"
#include "runtime/XApplication.h"

#include <memory>

class XPrefDoc;

// Registers "quit" and the edit-history commands, then opens the program's log afresh:
// "log.txt" in a folder named after the executable inside the user data folder, made
// the standard file log and the active log.
void VelCore_Init();
// Once per process (later calls do nothing): clears the operation registry and deletes
// every message port.
void VelCore_Exit();

namespace VelCore
{
// True once VelCore_Exit has run; never lowered.
bool HasExited();
// Where VelCore_Init puts the log of the program running now.
XString LogFilePath();
} // namespace VelCore

// Lets every application object of the process reach this layer. Calling it again does no
// harm.
void VelCore_Register();

// The application's preference document; null without an application or before
// VelCore_Register.
XPrefDoc* GetAppPrefDoc(XApplication* app);

// What the application asks of this layer, for one application object.
class XAppModelPart : public IXAppModelPart
{
public:
    explicit XAppModelPart(XApplication& app);
    ~XAppModelPart() override;

    void InitCoreModule() override;  // VelCore_Init
    void ExitCoreModule() override;  // VelCore_Exit
    void RunNamedCommand(XMessage* message) override;
    void IdleProfile() override;
    XStatus SavePrefDocument() override;
    // Always 0 for a group (as the registry's own answer is not reported); the group's saved
    // parameters go to the preference document.
    XStatus RegisterParamGroup(XParamGroup* group, char const* name) override;
    XParamGroup* FindParamGroup(char const* name) override;
    // Translate("MainMenu", display text of the value); a switch (units 2) without display
    // text shows its translated name instead.
    XString TranslateParamStr(XParam* param, float value) override;

    XPrefDoc& GetPrefDoc() { return *m_PrefDoc; }

private:
    XApplication& m_App;
    std::unique_ptr<XPrefDoc> m_PrefDoc;
};
