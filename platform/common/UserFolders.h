#pragma once
// The per-user folders both panels keep their own files in, after the desktop's folder
// conventions (XDG): the runtime folder for locks and the sockets a second start knocks
// at, and the state folder for what outlives a run.

#include <string>

// The runtime folder: $XDG_RUNTIME_DIR when it names an absolute folder of this user that
// neither group nor others may write to, otherwise a private folder
// "$TMPDIR/orv-runtime-<uid>" ("/tmp" without an absolute $TMPDIR) made with mode 0700 and
// checked to be a real folder (not a symbolic link) owned by this user. Empty, with
// *error set, when unsafe.
std::string OrvUserRuntimeFolder(std::string* error = nullptr);

// Makes `folder` with mode 0700 when missing and checks that it is a real folder (not a
// symbolic link) of this user that no one else may enter. The folder, or empty with
// *error set.
std::string OrvPrivateFolder(const std::string& folder, std::string* error = nullptr);

// The state folder for "app": "$XDG_STATE_HOME/app", else "$HOME/.local/state/app".
// The folder is not created here.
std::string OrvUserStateFolder(const std::string& app);
