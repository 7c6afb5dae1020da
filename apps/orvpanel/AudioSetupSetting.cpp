/*
 * Reads the tool list from the settings group, hands it to LaunchAudioSetupTool and turns the
 * launch result into an AudioSetupOutcome that is either started, a failure naming the program and
 * its error text, or a message listing the entries tried and where the settings file is. Each case
 * is also written to the log.
 */
#include "apps/orvpanel/AudioSetupSetting.h"

#include "foundation/XLog.h"
#include "platform/launch/AudioSetupTool.h"
#include "runtime/XSettings.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The program and its arguments, as one line of text.
std::string commandText(AudioSetupLaunch const& launch)
{
    // Joins the program and its arguments with single spaces: program "tool" with arguments {"-a",
    // "b"} gives "tool -a b".
    std::string text = launch.program;
    for (std::string const& argument : launch.arguments)
        text += " " + argument;
    return text;
}

// Where the user sets the entry: the settings file itself, the home folder written "~".
std::string settingsFileText()
{
    std::string path = XSettings::GetFilePath();
    std::string const home = GetUserHomeFolder().CStr();
    // rfind at position 0 is a prefix test, and the added "/" keeps a home of "/home/u" from
    // matching "/home/u2/...". With home "/home/u", "/home/u/.config/x.conf" becomes
    // "~/.config/x.conf". A home of "/" or an empty one is never shortened.
    if (home.size() > 1 && path.rfind(home + "/", 0) == 0)
        path = "~" + path.substr(home.size());
    return path.empty() ? std::string("(none)") : path;
}

} // namespace

XString GetAudioSetupToolList()
{
    XSettings settings;
    settings.BeginGroup(kAudioSetupGroup);
    // The well-known programs are passed as the fallback value of the entry; EndGroup closes the
    // group opened above.
    XString list(settings.ReadEntryStr(kAudioSetupEntry, kAudioSetupToolDefaults));
    settings.EndGroup();
    return list;
}

AudioSetupOutcome OpenAudioSetupTool()
{
    const XString list = GetAudioSetupToolList();
    const AudioSetupLaunch launch = LaunchAudioSetupTool(list.CStr());
    AudioSetupOutcome outcome;
    switch (launch.result) {
    case AudioSetupLaunch::Result::Started:
        // The process id is cast to int to match %d.
        WriteLog("Audio set-up tool started: %s (process %d)", commandText(launch).c_str(), static_cast<int>(launch.pid));
        outcome.started = true;
        return outcome;
    case AudioSetupLaunch::Result::Failed:
        WriteLog("Audio set-up tool %s could not be started: %s", launch.program.c_str(), std::strerror(launch.error));
        outcome.problem = XString::Formatted("The audio set-up tool %s could not be started: %s.",
                                             launch.program.c_str(), std::strerror(launch.error));
        return outcome;
    case AudioSetupLaunch::Result::NotFound:
        // NotFound falls out of the switch to the message below; the other results return inside
        // it.
        break;
    }
    WriteLog("No audio set-up tool is installed; tried: %s (setting %s/%s)", list.CStr(), kAudioSetupGroup,
             kAudioSetupEntry);
    std::string tried;
    // Entries "a" and "b" give "a, b"; an empty list gives "(none)" below.
    for (std::string const& entry : SplitToolList(list.CStr()))
        tried += (tried.empty() ? "" : ", ") + entry;
    // Lines end in CR LF, as the message boxes break them; the file's path, which no space
    // breaks, comes last.
    std::string const text = "No audio set-up tool is installed.\r\n\r\nTried: " +
                             (tried.empty() ? std::string("(none)") : tried) +
                             ".\r\n\r\nTo start another program, name it (a name on the PATH or an absolute path, "
                             "then its arguments) in the entry \"" +
                             kAudioSetupEntry + "\" of the group \"" + kAudioSetupGroup +
                             "\" of the settings file:\r\n" + settingsFileText();
    outcome.problem = XString(text.c_str());
    return outcome;
}
