#pragma once
// One panel per user. The first start holds a lock file in the user's runtime folder for
// its whole run and, once its window shows, opens a door there (a socket named after the
// window) through which a later start asks it to bring its window forward. A later start
// finds the lock held, knocks, and ends before it has touched the log, the settings or the
// display: two panels would show two windows that disagree after a click, and the second
// would start the first one's log afresh. A panel that is ending (closed, or told to end)
// answers no knock; a start made then waits until that panel's process has ended and its
// lock is free, and starts.

#include <functional>

namespace PanelInstance {

// The program's start check (XGuiMain): -1 when this start is the panel and holds the lock
// from now on; 0 when a running panel was asked to come forward; 1 when neither worked
// (said on standard error).
int TakeOrHandOver();

// Opens the door once the window shows: each knock runs bringForward on the message
// thread. Nothing when this process does not hold the lock (tests).
void OpenDoor(std::function<void()> bringForward);
// Closes the door: when the window goes, and before the toolkit ends.
void CloseDoor();

} // namespace PanelInstance
