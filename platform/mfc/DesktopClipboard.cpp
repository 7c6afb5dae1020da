#include "DesktopClipboard.h"

#include "CommonControls.h"
#include "foundation/XUtf8.h"

#include "OwnDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// The properties of the clipboard's window that holders put their answers in: each
// request has one that no earlier request still waiting for its answer has, so a late
// answer lands apart from the current one. Atoms live as long as the server: the set is
// made once and used again.
constexpr size_t kIncomingCount = 8;

// The most of a text read in one reply, for a line whose characters the paste drops.
constexpr size_t kLargestPiece = 1 << 20;

}  // namespace

struct DesktopClipboard::Impl {
    // A property for others' answers, and the request it was last given to.
    struct Incoming {
        Atom property = None;
        Atom target = None;
        Time time = CurrentTime;   // the request's
        Window holder = None;      // whom it asked
        uint64_t asked = 0;        // the count of requests then: the lowest was asked first
        bool awaited = false;      // its answer has not come: waited for, or given up on
    };

    Display* display = nullptr;
    Window window = 0;  // owns the selection, and receives what others give
    Atom clipboard = None;
    Atom utf8 = None;
    Atom targets = None;
    Atom now = None;  // the property whose change gives a request its time
    std::array<Incoming, kIncomingCount> incoming;
    uint64_t requests = 0;
    const Incoming* current = nullptr;  // the request a paste waits for the answer to
    Window silent = None;               // a holder that let its answer's time pass
    uint64_t handovers = 0;             // the clipboard's changes of hands seen
    int fixesEvents = 0;                // the first event of the extension that tells of them; 0 without it
    std::string text;                   // what this program copied, while it holds the clipboard
    bool holding = false;

    // Takes every event that has come in, whether the descriptor announced it or a reply
    // brought it along.
    void ReadEvents()
    {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            Handle(event);
        }
    }

    void Handle(XEvent& event)
    {
        if (event.type == SelectionClear && event.xselectionclear.selection == clipboard) {
            // Another program copied; but the word may come late, after this one copied
            // again, which the server alone knows of.
            holding = XGetSelectionOwner(display, clipboard) == window;
            if (!holding)
                text.clear();
        } else if (event.type == SelectionRequest) {
            Answer(event.xselectionrequest);
        } else if (event.type == SelectionNotify && event.xselection.requestor == window &&
                   event.xselection.selection == clipboard) {
            DropLateAnswer(event.xselection);
        } else if (fixesEvents != 0 && event.type == fixesEvents + XFixesSelectionNotify) {
            if (reinterpret_cast<const XFixesSelectionNotifyEvent&>(event).selection == clipboard)
                HandedOver();
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == silent) {
            HandedOver();
        }
    }

    // The clipboard changed hands: whoever holds it now is asked, even with the window id
    // of the holder that did not answer (the server gives the ids of a program that ended
    // to the next that connects; a window may take the clipboard anew).
    void HandedOver()
    {
        silent = None;
        ++handovers;
    }

    // Asks `holder` no more while it holds the clipboard. Without the extension only the
    // end of its window is told: the window is watched for it, and should it have ended
    // (or the clipboard changed hands) before the watch began, the owner read afterwards
    // says so.
    void Silence(Window holder)
    {
        silent = holder;
        if (fixesEvents != 0)
            return;
        XSelectInput(display, holder, StructureNotifyMask);
        if (XGetSelectionOwner(display, clipboard) != holder)
            HandedOver();
    }

    // Gives another program what this one copied, in the form it asks for when it is one
    // of ours; says no otherwise. A requester that is gone by now raises an error, which
    // the toolkit's handler drops.
    void Answer(const XSelectionRequestEvent& request)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        // A requester of the old kind names no property: the target is the property.
        const Atom property = request.property != None ? request.property : request.target;
        if (holding && request.selection == clipboard && request.owner == window) {
            if (request.target == targets) {
                const Atom offered[] = {targets, utf8, XA_STRING};
                XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 3);
                reply.property = property;
            } else if (request.target == utf8 || request.target == XA_STRING) {
                const std::string bytes = request.target == utf8 ? text : XUtf8ToEightBit(text.data(), text.size());
                // What one request cannot carry is refused (a name never comes near).
                const long most = (XExtendedMaxRequestSize(display) ? XExtendedMaxRequestSize(display)
                                                                     : XMaxRequestSize(display)) * 4 - 64;
                if (static_cast<long>(bytes.size()) <= most) {
                    XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(bytes.data()),
                                    static_cast<int>(bytes.size()));
                    reply.property = property;
                }
            }
        }
        XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(display);
    }

    // Whether `answer` is the holder's to the request `asked`: for the form asked, with
    // the request's time (or none, from a holder that does not say it), in its property
    // or refused.
    static bool Answers(const XSelectionEvent& answer, const Incoming& asked)
    {
        return answer.target == asked.target && (answer.time == asked.time || answer.time == CurrentTime) &&
               (answer.property == asked.property || answer.property == None);
    }

    // An answer that came after its paste gave up on it, or one that no request of this
    // program's waits for: its holder answers after all, and what it left goes unread.
    void DropLateAnswer(const XSelectionEvent& answer)
    {
        for (Incoming& asked : incoming)
            if (asked.awaited && &asked != current && Answers(answer, asked)) {
                asked.awaited = false;
                if (asked.holder == silent)
                    silent = None;
                break;
            }
        if (answer.property != None && !(current && answer.property == current->property))
            XDeleteProperty(display, window, answer.property);
    }

    // Waits (until `until`) for an event that `wanted` takes, handling what else comes
    // meanwhile; false when none came in time.
    template <class Wanted>
    bool Await(Clock::time_point until, Wanted wanted)
    {
        for (;;) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (wanted(event))
                    return true;
                Handle(event);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left.count()));
        }
    }

    // The server's time now, for a request, as the conventions have it: that of a change
    // (of nothing) to a property of this program's window. CurrentTime when it did not
    // come by `until`.
    Time ServerTime(Clock::time_point until)
    {
        const unsigned char nothing = 0;
        XChangeProperty(display, window, now, XA_STRING, 8, PropModeAppend, &nothing, 0);
        XFlush(display);
        Time time = CurrentTime;
        Await(until, [&](const XEvent& event) {
            if (event.type != PropertyNotify || event.xproperty.window != window || event.xproperty.atom != now)
                return false;
            time = event.xproperty.time;
            return true;
        });
        return time;
    }

    // The property for the next request: of those no request waits for an answer in, the
    // one used longest ago. Should every one wait for an answer (as many holders that never
    // answered), the one asked longest ago: its answer, should it still come, is told from
    // the new one's by its time.
    Incoming& NextIncoming()
    {
        Incoming* next = &incoming[0];
        for (Incoming& candidate : incoming)
            if (candidate.awaited != next->awaited ? !candidate.awaited : candidate.asked < next->asked)
                next = &candidate;
        return *next;
    }

    // Asks `holder` for the clipboard's text: UTF-8 first, Latin-1 from a holder that has
    // no UTF-8, one deadline for both; a holder that does not answer in time is not asked
    // again, and is left to answer late.
    std::string Ask(Window holder, size_t most)
    {
        const uint64_t seen = handovers;
        const auto until = Clock::now() + std::chrono::milliseconds(kAnswerMs);
        const Time time = ServerTime(until);
        if (time == CurrentTime)
            return {};
        Incoming& asked = NextIncoming();
        if (asked.awaited)
            XDeleteProperty(display, window, asked.property);
        std::string got;
        for (Atom type : {utf8, static_cast<Atom>(XA_STRING)}) {
            asked.target = type;
            asked.time = time;
            asked.holder = holder;
            asked.asked = ++requests;
            asked.awaited = true;
            XConvertSelection(display, clipboard, type, asked.property, window, time);
            XFlush(display);
            current = &asked;
            Atom answered = None;
            const bool came = Await(until, [&](const XEvent& event) {
                if (event.type != SelectionNotify || event.xselection.requestor != window ||
                    event.xselection.selection != clipboard || !Answers(event.xselection, asked))
                    return false;
                answered = event.xselection.property;
                return true;
            });
            current = nullptr;
            if (!came) {
                // One that took the clipboard meanwhile may not be the one asked.
                if (handovers == seen)
                    Silence(holder);
                break;
            }
            asked.awaited = false;
            if (answered != None) {
                got = TakeIncoming(asked.property, most);
                break;
            }
        }
        return got;
    }

    // What a paste gives of the text the holder put in `property`, read no further than
    // that needs: its size and kind first, then a piece at a time. The property goes
    // afterwards. Empty for anything but text in one piece (a text too long for one
    // request comes in parts, which a name never needs).
    std::string TakeIncoming(Atom property, size_t most)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::string got;
        if (XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &count,
                               &remaining, &data) == Success &&
            format == 8 && (type == utf8 || type == XA_STRING)) {
            AfxPastedLine line(most, type == XA_STRING);
            // The protocol counts offsets and lengths in 32-bit units. Enough for `most`
            // bytes and the rest of a character at first; more only where the line drops
            // what came.
            size_t piece = std::min(most, kLargestPiece) + 3;
            long offset = 0;
            bool more = remaining > 0;
            while (more) {
                if (data)
                    XFree(data);
                data = nullptr;
                const long units = static_cast<long>((piece + 3) / 4);
                Atom pieceType = None;
                if (XGetWindowProperty(display, window, property, offset, units, False, type, &pieceType, &format,
                                       &count, &remaining, &data) != Success ||
                    pieceType != type || data == nullptr)
                    break;
                more = line.Take(reinterpret_cast<const char*>(data), count) && remaining > 0;
                offset += units;
                piece = std::min(piece * 2, kLargestPiece);
            }
            got = line.Text();
        }
        if (data)
            XFree(data);
        XDeleteProperty(display, window, property);
        return got;
    }
};

DesktopClipboard::DesktopClipboard() : impl_(std::make_shared<Impl>())
{
    if (!AfxOpenOwnDisplay(impl_))
        return;
    Impl& clip = *impl_;
    Display* display = clip.display;
    // Told of changes to its properties: that is where a request's time comes from.
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    clip.window = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, CopyFromParent, InputOnly,
                                CopyFromParent, CWEventMask, &attributes);
    char names[kIncomingCount][16];
    char* atoms[kIncomingCount + 4] = {const_cast<char*>("CLIPBOARD"), const_cast<char*>("UTF8_STRING"),
                                       const_cast<char*>("TARGETS"), const_cast<char*>("ORV_PASTE_TIME")};
    for (size_t i = 0; i < kIncomingCount; ++i) {
        snprintf(names[i], sizeof names[i], "ORV_PASTED_%zu", i);
        atoms[4 + i] = names[i];
    }
    Atom made[kIncomingCount + 4] = {};
    XInternAtoms(display, atoms, static_cast<int>(kIncomingCount + 4), False, made);
    clip.clipboard = made[0];
    clip.utf8 = made[1];
    clip.targets = made[2];
    clip.now = made[3];
    for (size_t i = 0; i < kIncomingCount; ++i)
        clip.incoming[i].property = made[4 + i];
    // Told of every change of the clipboard's holder, which the core protocol tells only
    // the holder that loses it.
    int errors = 0;
    if (XFixesQueryExtension(display, &clip.fixesEvents, &errors))
        XFixesSelectSelectionInput(display, clip.window, clip.clipboard,
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
    else
        clip.fixesEvents = 0;
    XFlush(display);
}

DesktopClipboard::~DesktopClipboard()
{
    if (impl_->display)
        XDestroyWindow(impl_->display, impl_->window);
    AfxCloseOwnDisplay(*impl_);
}

void DesktopClipboard::Put(const std::string& text)
{
    Impl& clip = *impl_;
    if (!clip.display)
        return;
    clip.text = text;
    XSetSelectionOwner(clip.display, clip.clipboard, clip.window, CurrentTime);
    clip.holding = XGetSelectionOwner(clip.display, clip.clipboard) == clip.window;
    if (!clip.holding)
        clip.text.clear();
    AfxReadLaterWhatCameIn(impl_);
}

std::string DesktopClipboard::Get(size_t most)
{
    Impl& clip = *impl_;
    if (!clip.display)
        return {};
    const Window holder = XGetSelectionOwner(clip.display, clip.clipboard);
    // What came before the owner's word: a late answer among it says its holder answers.
    clip.ReadEvents();
    if (holder != clip.silent)
        clip.silent = None;
    std::string got;
    if (holder == clip.window) {
        if (clip.holding)
            got = AfxPastedLine::Of(clip.text, most);
    } else if (holder != None && holder != clip.silent) {
        got = clip.Ask(holder, most);
    }
    AfxReadLaterWhatCameIn(impl_);
    return got;
}
