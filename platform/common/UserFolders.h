#pragma once
// The per-user folders every program here keeps its own files in: the runtime folder for
// locks and the sockets a second start knocks at (one per user, see below), and the home,
// configuration, data and state folders for what outlives a run (after the desktop's folder
// conventions, XDG). This is the one place that finds them: the framework's settings,
// preferences and log and the card panel's simulated driver all ask here.

#include <string>

// The runtime folder, where the one-panel locks and the windows' sockets live. It is the
// same for every start of this user whatever the session's environment says (a panel
// started with $XDG_RUNTIME_DIR set and one started without must find each other):
// "/tmp/orv-runtime-<uid>", made with mode 0700 and checked to be a real folder (not a
// symbolic link) of this user that no one else may enter. When another user has taken that
// name first (or made it a folder others may write to), the private folder ".orv-runtime"
// in the user's home (from the password database) instead, which no one else can take.
// $ORV_RUNTIME_DIR, when set, replaces both: a separate set of panels on purpose (the
// tests run theirs so); it must name an absolute folder of this user that neither group nor
// others may write to. Empty, with *error set, when no safe folder is found.
std::string OrvUserRuntimeFolder(std::string* error = nullptr);

// The same choice between the folder "<sharedBase>/orv-runtime-<uid>" and
// "<home>/.orv-runtime", without looking at the environment.
std::string OrvChooseRuntimeFolder(const std::string& sharedBase, const std::string& home,
                                   std::string* error = nullptr);

// Makes `folder` with mode 0700 when missing and checks that it is a real folder (not a
// symbolic link) of this user that no one else may enter. The folder, or empty with
// *error set.
std::string OrvPrivateFolder(const std::string& folder, std::string* error = nullptr);

// The user's folders a program keeps its files in, none created here, with no trailing '/'
// (but the home folder, which is $HOME as it is written):
//   Home    $HOME when it is an absolute path, else the home of the password database
//   Config  $XDG_CONFIG_HOME when it is an absolute path, else <home>/.config
//   Data    $XDG_DATA_HOME, else <home>/.local/share
//   State   $XDG_STATE_HOME, else <home>/.local/state
// A program running as root keeps its files only in root's own folders. Root in a user's
// session (sudo -E, su without "-") finds that user's $HOME and $XDG_* folders, where the
// user may turn any link at any moment, and every file root read or wrote there would make
// the user a door into other users' files. So as root, when the folder, or a folder or link
// on the way to it, belongs to another user, or others may change what is in it, the same
// folder of root's own home (from the password database) serves instead, and that is said
// once on standard error and to the note hook. A program of an ordinary user is not checked.
enum class OrvFolder { Home, Config, Data, State };
std::string OrvUserFolder(OrvFolder which);

// The state folder for "app": OrvUserFolder(State) + "/app". Empty when there is no home.
std::string OrvUserStateFolder(const std::string& app);

// Why root may not keep its files in `folder` (an absolute path): the part on the way that
// belongs to another user or that others may change, in words; empty when the folder and
// every folder and link on the way belong to root, none lets others change what is in it
// (a shared folder with the sticky bit, as /tmp, only on the way and only to a part of
// root's that is already there), and a missing part is one that only root can make.
std::string OrvWhyNotRootsOwnFolder(const std::string& folder);

// Called with the words of each folder left (as said on standard error, without the
// program's name), those said before the hook was set included, so that a program with a
// log keeps them there too. Null stops the calls.
using OrvFolderNoteHook = void (*)(const char* note);
void OrvSetFolderNoteHook(OrvFolderNoteHook hook);
