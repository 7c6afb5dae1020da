#include "apps/orvpanel/AudioSetupSetting.h"

#include "foundation/XLog.h"
#include "platform/launch/AudioSetupTool.h"
#include "runtime/XSettings.h"

#include <cstring>

XString GetAudioSetupToolList()
{
    XSettings settings;
    settings.BeginGroup(kAudioSetupGroup);
    XString list(settings.ReadEntryStr(kAudioSetupEntry, kAudioSetupToolDefaults));
    settings.EndGroup();
    return list;
}

bool OpenAudioSetupTool()
{
    const XString list = GetAudioSetupToolList();
    const AudioSetupLaunch launch = LaunchAudioSetupTool(list.CStr());
    switch (launch.result) {
    case AudioSetupLaunch::Result::Started:
        WriteLog("Audio set-up tool started: %s (process %d)", launch.program.c_str(), static_cast<int>(launch.pid));
        return true;
    case AudioSetupLaunch::Result::Failed:
        WriteLog("Audio set-up tool %s could not be started: %s", launch.program.c_str(), std::strerror(launch.error));
        return false;
    case AudioSetupLaunch::Result::NotFound:
        break;
    }
    WriteLog("No audio set-up tool is installed; tried: %s (setting %s/%s)", list.CStr(), kAudioSetupGroup,
             kAudioSetupEntry);
    return false;
}
