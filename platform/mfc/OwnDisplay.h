#pragma once
// A display connection of a watcher's own, beside the toolkit's, read on the toolkit's
// message thread when it has something to say; nothing polls. The watcher keeps its state
// in a shared `Impl` with a `Display* display` and a `ReadEvents()` that takes every event
// waiting (and may ask the server about them); the loop's callbacks hold it weakly, so the
// watcher may end first.

#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <memory>

// Has the watcher take what came in, and again for as long as events wait in the library's
// queue: its own questions (a property read, a sync) take in whatever came with their
// answers, where the descriptor no longer shows it, and it would wait there until some
// other event arrived (a window manager's second word on a window it gave back, and the
// program kept the shown window minimised).
template <class Impl>
void AfxReadAllThatCameIn(Impl& impl)
{
    do
        impl.ReadEvents();
    while (impl.display && XEventsQueued(impl.display, QueuedAlready) > 0);
}

// Opens the connection into impl->display and has the loop read it whenever it has input;
// false (and nothing served) when the display cannot be reached. Atoms and windows the
// watcher needs are made before its first event can be read, as this returns first.
template <class Impl>
bool AfxOpenOwnDisplay(const std::shared_ptr<Impl>& impl)
{
    impl->display = XOpenDisplay(nullptr);
    if (!impl->display)
        return false;
    std::weak_ptr<Impl> weak = impl;
    juce::LinuxEventLoop::registerFdCallback(ConnectionNumber(impl->display), [weak](int) {
        if (auto alive = weak.lock(); alive && alive->display)
            AfxReadAllThatCameIn(*alive);
    });
    return true;
}

// After a question, events that came in with its reply wait in the library's queue, where
// the descriptor no longer shows them: they are read at the next turn of the loop.
template <class Impl>
void AfxReadLaterWhatCameIn(const std::shared_ptr<Impl>& impl)
{
    if (!impl->display || XPending(impl->display) == 0)
        return;
    std::weak_ptr<Impl> weak = impl;
    juce::MessageManager::callAsync([weak] {
        if (auto alive = weak.lock(); alive && alive->display)
            AfxReadAllThatCameIn(*alive);
    });
}

// Stops reading the connection and closes it.
template <class Impl>
void AfxCloseOwnDisplay(Impl& impl)
{
    if (!impl.display)
        return;
    juce::LinuxEventLoop::unregisterFdCallback(ConnectionNumber(impl.display));
    XCloseDisplay(impl.display);
    impl.display = nullptr;
}
