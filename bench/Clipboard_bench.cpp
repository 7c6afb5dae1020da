// A paste of one long line into the card panel's rename field, an edit box that keeps 39
// bytes, through the desktop's clipboard of the panel's layer (DesktopClipboard), beside
// the toolkit's own clipboard read (juce::SystemClipboard::getTextFromClipboard) of the
// same text. Another program holds the clipboard: a thread of this one with a display
// connection of its own, which gives its text in one piece. The line is 64 KiB, 1 MiB or
// 16 MiB of words in several scripts (Latin, accented, Cyrillic, CJK, emoji), no line break.
//
// Two ways of answering, each timed from the request to what the asker has read:
// - HolderWrites: the holder writes the whole text into the asker's property when asked,
//   as such a program does. This is what a user waits for; at 16 MiB most of it is the X
//   server taking 16 MiB from the holder, whoever asks.
// - TextAtHand: the text is on the server already (written to the asker's window under
//   another name before the timing), and the holder's answer only renames it: what is left
//   is the asker's own part, its request and what it reads.
// The panel reads what the field can take (40 bytes here) and waits at most a second for
// an answer. The toolkit reads at most 400,000 bytes of a text (the rest is left out) and
// waits at most about 200 ms; an answer that comes later stays in its queue and is taken
// as the answer to its next request. "empty" counts the reads that gave nothing.
//
// Needs an X display: run it under xvfb-run, with --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true, so that both sides see the same load.

#include "platform/mfc/CommonControls.h"
#include "platform/mfc/DesktopClipboard.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include <X11/Xatom.h>  // last: the X headers define short macro names
#include <X11/Xlib.h>

// The toolkit's own display connection, on which its clipboard reads wait (ToolkitDisplay.cpp).
Display* ToolkitDisplay();

namespace
{
constexpr int kFieldRoom = 39;  // the bytes a card's name keeps
char const* const kStaged = "ORV_BENCH_STAGED";
char const* const kMarker = "ORV_BENCH_SETTLED";

// One line of `bytes` bytes of words, in whole characters, drawn from several scripts.
std::string longLine(size_t bytes, unsigned seed)
{
    char const* const words[] = {"Studio", "desk", "caf\xC3\xA9", "na\xC3\xAFve", "\xD0\xB7\xD0\xB2\xD1\x83\xD0\xBA",
                                 "\xE9\x9F\xB3\xE5\xA3\xB0", "\xF0\x9F\x8E\xB5", "Mix-2", "take_17", "B\xC3\xBChne"};
    std::mt19937 random(seed);
    std::string line;
    line.reserve(bytes + 16);
    while (line.size() < bytes) {
        line += words[random() % 10];
        line += ' ';
    }
    line.resize(bytes);
    // No character cut short at the end.
    size_t start = line.size();
    while (start > 0 && (static_cast<unsigned char>(line[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start > 0 && static_cast<unsigned char>(line[start - 1]) >= 0xC0)
        line.resize(start - 1);
    return line;
}

// Writes `text` into `property` of `window` in as few requests as the server takes.
void writeText(Display* display, Window window, Atom property, Atom type, std::string const& text)
{
    long const units = XExtendedMaxRequestSize(display) != 0 ? XExtendedMaxRequestSize(display)
                                                             : XMaxRequestSize(display);
    size_t const piece = static_cast<size_t>(units) * 4 - 64;
    size_t at = 0;
    do {
        size_t const part = std::min(piece, text.size() - at);
        XChangeProperty(display, window, property, type, 8, at == 0 ? PropModeReplace : PropModeAppend,
                        reinterpret_cast<unsigned char const*>(text.data() + at), static_cast<int>(part));
        at += part;
    } while (at < text.size());
}

// Another program holding the clipboard: answers requests for UTF8_STRING with its text,
// on a thread and a display connection of its own, until it goes.
class Holder
{
public:
    Holder()
    {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr)
            return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        staged_ = XInternAtom(display_, kStaged, False);
        marker_ = XInternAtom(display_, kMarker, False);
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        XSync(display_, False);
        thread_ = std::thread([this] { serve(); });
    }
    ~Holder()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    bool holds() const { return display_ != nullptr; }

    void offer(std::string const& text)
    {
        std::lock_guard<std::mutex> guard(lock_);
        text_ = text;
    }
    // Returns once the holder has answered every request the server took before this
    // call from `display` (the asker's connection): the server hands the holder a mark
    // after them, and the holder takes its events in order.
    void settle(Display* display, Display* marker)
    {
        XSync(display, False);
        uint64_t mark = 0;
        {
            std::lock_guard<std::mutex> guard(settledLock_);
            mark = settled_ + 1;
        }
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_;
        event.xclient.message_type = XInternAtom(marker, kMarker, False);
        event.xclient.format = 32;
        XSendEvent(marker, window_, False, NoEventMask, &event);
        XSync(marker, False);
        std::unique_lock<std::mutex> guard(settledLock_);
        settledChanged_.wait(guard, [&] { return settled_ >= mark; });
    }
    // The window the last request came from.
    Window lastAsker() const { return asker_; }
    // The next answer to `asker` renames what was put on it under kStaged.
    void stagedOn(Window asker) { stagedOn_ = asker; }

private:
    void serve()
    {
        while (!stop_) {
            if (XPending(display_) == 0) {
                pollfd connection{ConnectionNumber(display_), POLLIN, 0};
                poll(&connection, 1, 50);
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == SelectionRequest) {
                answer(event.xselectionrequest);
            } else if (event.type == ClientMessage && event.xclient.message_type == marker_) {
                std::lock_guard<std::mutex> guard(settledLock_);
                ++settled_;
                settledChanged_.notify_all();
            }
        }
    }

    void answer(XSelectionRequestEvent const& request)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        if (request.target == utf8_ && request.property != None) {
            if (stagedOn_.exchange(0) == request.requestor) {
                // The asked property must exist to take the staged one's place.
                unsigned char const nothing = 0;
                XChangeProperty(display_, request.requestor, request.property, utf8_, 8, PropModeReplace, &nothing, 0);
                Atom both[2] = {staged_, request.property};
                XRotateWindowProperties(display_, request.requestor, both, 2, 1);
            } else {
                std::lock_guard<std::mutex> guard(lock_);
                writeText(display_, request.requestor, request.property, utf8_, text_);
            }
            reply.property = request.property;
        }
        asker_ = request.requestor;
        XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
    }

    Display* display_ = nullptr;
    Window window_ = 0;
    Atom clipboard_ = None;
    Atom utf8_ = None;
    Atom staged_ = None;
    Atom marker_ = None;
    std::mutex settledLock_;
    std::condition_variable settledChanged_;
    uint64_t settled_ = 0;
    std::mutex lock_;
    std::string text_;
    std::atomic<Window> asker_{0};
    std::atomic<Window> stagedOn_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The toolkit, the clipboard's holder, the panel layer's desktop clipboard, a rename field
// in a window, and a connection that puts texts on the server beforehand: made once for
// the program and left for the process's end.
struct Desk
{
    std::unique_ptr<Holder> holder;
    std::unique_ptr<DesktopClipboard> clipboard;
    HWND field = nullptr;
    Display* stager = nullptr;
    std::string text;  // the holder's

    Desk()
    {
        new juce::ScopedJuceInitialiser_GUI;
        holder = std::make_unique<Holder>();
        stager = XOpenDisplay(nullptr);
        clipboard = std::make_unique<DesktopClipboard>();
        AfxSetClipboard({[this](std::string const& copied) { clipboard->Put(copied); },
                         [this](size_t most) { return clipboard->Get(most); }});
        AfxInitCommonControls();
        WNDCLASSA dialog{};
        dialog.lpfnWndProc = &DefWindowProcA;
        dialog.lpszClassName = "ClipboardBenchDialog";
        RegisterClassA(&dialog);
        HWND const window = CreateWindowExA(0, "ClipboardBenchDialog", "Edit Device Name", WS_OVERLAPPED | WS_VISIBLE,
                                            0, 0, 300, 100, nullptr, nullptr, nullptr, nullptr);
        field = CreateWindowExA(0, WC_EDITA, "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 90, 11, 178, 22, window,
                                nullptr, nullptr, nullptr);
        SendMessageA(field, EM_LIMITTEXT, kFieldRoom, 0);
    }

    // Puts the holder's text on the window of the last asker, for the holder's next answer
    // to it to rename.
    void stage()
    {
        Window const asker = holder->lastAsker();
        writeText(stager, asker, XInternAtom(stager, kStaged, False), XInternAtom(stager, "UTF8_STRING", False), text);
        XSync(stager, False);
        holder->stagedOn(asker);
    }
};

Desk& desk()
{
    static Desk* const made = new Desk;
    return *made;
}

enum Answer { HolderWrites, TextAtHand };

// A paste through the panel's layer: the field's name, then the clipboard's text pasted
// over it whole. Whether the field holds what the clipboard gave.
bool paste(Desk& d)
{
    SetWindowTextA(d.field, "Studio");
    SendMessageA(d.field, EM_SETSEL, 0, -1);
    SendMessageA(d.field, WM_PASTE, 0, 0);
    char text[64] = {};
    GetWindowTextA(d.field, text, sizeof text);
    return std::strcmp(text, "Studio") != 0 && d.text.compare(0, std::strlen(text), text) == 0;
}

// The toolkit's read. An answer it no longer waited for stays in its queue, to be taken
// as the next one's: each read is left to itself here.
bool juceRead(Desk&)
{
    return juce::SystemClipboard::getTextFromClipboard().isNotEmpty();
}

// After a read, untimed: the holder has answered all it was asked, and what came late to
// the toolkit is gone from its queue.
void settle(Desk& d)
{
    // The panel's requests were answered, or waited for a second, before its read returned.
    Display* const toolkit = ToolkitDisplay();
    d.holder->settle(toolkit, d.stager);
    XSync(toolkit, False);
    XEvent late;
    while (XCheckTypedEvent(toolkit, SelectionNotify, &late))
        continue;
}

// Each iteration one read (`read`), the holder answering as `answer` says; the text at
// hand is put there untimed before each read, after one untimed read that shows where.
// Between reads, untimed, the holder finishes what it was asked.
template <bool (*read)(Desk&)>
void run(benchmark::State& state, Answer answer)
{
    Desk& d = desk();
    if (!d.holder->holds() || d.stager == nullptr) {
        state.SkipWithError("no X display");
        return;
    }
    size_t const bytes = static_cast<size_t>(state.range(0));
    d.text = longLine(bytes, static_cast<unsigned>(bytes));
    d.holder->offer(d.text);
    settle(d);
    if (answer == TextAtHand) {
        read(d);
        settle(d);
    }
    int64_t empty = 0;
    for (auto _ : state) {
        if (answer == TextAtHand) {
            state.PauseTiming();
            d.stage();
            state.ResumeTiming();
        }
        empty += read(d) ? 0 : 1;
        state.PauseTiming();
        settle(d);
        state.ResumeTiming();
    }
    state.counters["empty"] = benchmark::Counter(static_cast<double>(empty));
}

void BM_PasteIntoRenameField_HolderWrites(benchmark::State& state)
{
    run<paste>(state, HolderWrites);
}
void BM_PasteIntoRenameField_TextAtHand(benchmark::State& state)
{
    run<paste>(state, TextAtHand);
}
void BM_JuceGetTextFromClipboard_HolderWrites(benchmark::State& state)
{
    run<juceRead>(state, HolderWrites);
}
void BM_JuceGetTextFromClipboard_TextAtHand(benchmark::State& state)
{
    run<juceRead>(state, TextAtHand);
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(64 << 10)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_PasteIntoRenameField_HolderWrites)->Apply(sizes);
BENCHMARK(BM_JuceGetTextFromClipboard_HolderWrites)->Apply(sizes);
// Putting the text at hand takes the server as long as a holder's writing it: a fixed
// count of reads keeps the run's length in bounds.
BENCHMARK(BM_PasteIntoRenameField_TextAtHand)->Apply(sizes)->Iterations(30);
BENCHMARK(BM_JuceGetTextFromClipboard_TextAtHand)->Apply(sizes)->Iterations(30);
