#pragma once
// The per-user folders both panels keep their own files in: the runtime folder for locks
// and the sockets a second start knocks at (one per user, see below), and the state folder
// for what outlives a run (after the desktop's folder conventions, XDG).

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

// The state folder for "app": "$XDG_STATE_HOME/app", else "$HOME/.local/state/app".
// The folder is not created here.
std::string OrvUserStateFolder(const std::string& app);
