#!/usr/bin/env python3
"""Prints the README's performance tables from the JSON files scripts/bench.sh leaves.

Every figure is the median of the repetitions, with the range (lowest-highest) beside it.
A ratio is computed per repetition (ours against the anchor measured in the same
repetition round) and given as the median and range of those ratios.

    scripts/bench-report.py <results folder>
"""

import glob
import json
import os
import statistics
import sys

UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def load(folder):
    """run name -> list of (repetition index, entry), over every JSON file."""
    runs = {}
    for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
        with open(path) as f:
            data = json.load(f)
        for entry in data.get("benchmarks", []):
            if entry.get("run_type") != "iteration":
                continue
            if "error_occurred" in entry and entry["error_occurred"]:
                continue
            runs.setdefault(entry["run_name"], []).append((entry.get("repetition_index", 0), entry))
    return runs


class Results:
    def __init__(self, folder):
        self.runs = load(folder)
        self.missing = []

    def values(self, name, field="real_time", scale=1.0):
        """Per repetition: the field, in seconds for times, times scale."""
        entries = self.runs.get(name)
        if not entries:
            self.missing.append(name)
            return {}
        out = {}
        for index, entry in entries:
            value = entry.get(field)
            if value is None:
                continue
            if field in ("real_time", "cpu_time"):
                value *= UNIT[entry.get("time_unit", "ns")]
            out[index] = value * scale
        return out

    def figure(self, name, field="real_time", scale=1.0, digits=3, suffix=""):
        v = list(self.values(name, field, scale).values())
        return spread(v, digits, suffix)

    def ratio(self, ours, anchor, field="real_time"):
        """Ours over the anchor, per repetition: of times (less is faster) or, with
        field="items_per_second", of rates (more is faster)."""
        a = self.values(ours, field)
        b = self.values(anchor, field)
        pairs = [a[i] / b[i] for i in a if i in b and b[i] > 0]
        return spread(pairs, 3, "x")


def fmt(value, digits):
    if value == 0:
        return "0"
    if abs(value) >= 100:
        return "%.0f" % value
    return ("%." + str(digits) + "g") % value


def spread(values, digits, suffix=""):
    if not values:
        return "n/a"
    m = statistics.median(values)
    if len(values) == 1:
        return fmt(m, digits) + suffix
    return "%s%s (%s-%s)" % (fmt(m, digits), suffix, fmt(min(values), digits), fmt(max(values), digits))


def table(title, header, rows):
    print()
    print(title)
    print()
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for row in rows:
        print("| " + " | ".join(row) + " |")


def gui(r):
    rounds = [("framework application with one window", "started first", "BM_OnScreenRounds_FrameworkFirst"),
              ("framework application with one window", "started second", "BM_OnScreenRounds_FrameworkSecond"),
              ("`ORVPanel` on the simulated bus", "started first", "BM_OnScreenRounds_PanelFirst"),
              ("`ORVPanel` on the simulated bus", "started second", "BM_OnScreenRounds_PanelSecond")]
    table("Start until the window's pixels on the screen stop changing, in rounds of two starts (ours and a "
          "bare JUCE window of the same size drawing one line of text), each start half a second after the "
          "last program's exit; each order on its own (`GuiStartup_bench`), ms, median of the rounds",
          ["program", "in its round", "time", "bare window", "ours / bare window, round by round",
           "from the end of the first paint callback to the screen"],
          [[label, order, r.figure(name + "/iterations:5/manual_time", "ours_ms"),
            r.figure(name + "/iterations:5/manual_time", "bare_ms"),
            r.figure(name + "/iterations:5/manual_time", "ratio", suffix="x"),
            r.figure(name + "/iterations:5/manual_time", "paint_to_screen_ms", digits=2)]
           for label, order, name in rounds])
    start = [("bare JUCE window", "BM_FirstFrame_BareToolkit/iterations:10/manual_time"),
             ("bare JUCE window drawing one line of text", "BM_FirstFrame_BareToolkitWithText/iterations:10/manual_time"),
             ("framework application with one window", "BM_FirstFrame_Framework/iterations:10/manual_time"),
             ("`ORVPanel` on the simulated bus", "BM_FirstFrame_Panel/iterations:10/manual_time")]
    anchor = start[1][1]
    table("Start to the end of the first paint callback, inside the program, starts back to back "
          "(`GuiStartup_bench`), ms",
          ["program", "time", "/ bare window with text"],
          [[label, r.figure(name, scale=1e3), r.ratio(name, anchor)] for label, name in start])
    idle = [("bare JUCE window", "BM_Idle5s_BareToolkit/iterations:1/manual_time"),
            ("bare JUCE window with a tooltip window", "BM_Idle5s_BareToolkitWithTooltips/iterations:1/manual_time"),
            ("framework application with one window", "BM_Idle5s_Framework/iterations:1/manual_time"),
            ("`ORVPanel` on the simulated bus", "BM_Idle5s_Panel/iterations:1/manual_time")]
    table("Idle, over the five seconds after the first frame (`GuiStartup_bench`)",
          ["program", "CPU, % of one processor", "wake-ups a second"],
          [[label, r.figure(name, "cpu_%", digits=2), r.figure(name, "wakeups_per_s", digits=3)]
           for label, name in idle])


def params(r):
    same = "BM_ParamNotifySameThread"
    table("Parameter change notification, same thread (`ParamNotify_bench`), ns a change",
          ["case", "time", "parameter / this"],
          [["parameter, watcher on the calling thread", r.figure(same, scale=1e9), ""],
           ["`juce::Value` listener, told at once", r.figure("BM_JuceValueListenerSync", scale=1e9),
            r.ratio(same, "BM_JuceValueListenerSync")],
           ["`juce::ValueTree` listener", r.figure("BM_JuceValueTreeListenerSync", scale=1e9),
            r.ratio(same, "BM_JuceValueTreeListenerSync")]])
    jsame = "BM_JuceValueListenerAsyncSameThread/manual_time"
    rows = []
    for asleep, how in ((0, "back to back"), (1, "the receiving thread asleep before each change")):
        cross = "BM_ParamNotifyCrossThread/receiver_asleep:%d/manual_time" % asleep
        jcross = "BM_JuceValueListenerAsyncCrossThread/receiver_asleep:%d/manual_time" % asleep
        rows += [["%s: parameter, watcher on another looper's thread" % how, r.figure(cross, "median_us"),
                  r.figure(cross, "p99_us")],
                 ["%s: `juce::Value` listener on JUCE's message thread" % how, r.figure(jcross, "median_us"),
                  r.figure(jcross, "p99_us")],
                 ["%s: ratio" % how, r.ratio(cross, jcross, "median_us"), r.ratio(cross, jcross, "p99_us")]]
    rows.append(["`juce::Value` listener, the setting thread pumping JUCE's queue", r.figure(jsame, "median_us"),
                 r.figure(jsame, "p99_us")])
    table("One change, then wait until it is heard on another thread (`ParamNotify_bench`), us",
          ["case", "median", "99th percentile"], rows)
    batch = "BM_ParamNotifyCrossThreadBatched/real_time"
    table("64 changes in flight to a watcher on another looper's thread (`ParamNotify_bench`)",
          ["case", "us a notice"],
          [["parameter", r.figure(batch, scale=1e6 / 64)]])


def lists(r):
    rows = []
    prev = {}
    for n in (12500, 25000, 50000, 100000):
        ours = "BM_ListSortRandomRows/rows:%d" % n
        std = "BM_StdSortRandomTexts/rows:%d" % n
        growth = ""
        o = r.values(ours)
        if prev:
            pairs = [o[i] / prev[i] for i in o if i in prev and prev[i] > 0]
            growth = spread(pairs, 3, "x")
        prev = o
        rows.append(["{:,}".format(n), r.figure(ours, scale=1e3), r.figure(std, scale=1e3), r.ratio(ours, std), growth])
    table("List view sort of text rows in random order (`ListView_bench`), ms",
          ["rows", "list view", "`std::sort` of the texts", "ratio", "list time / half as many rows"], rows)
    table("List view, 100,000 rows (`ListView_bench`)",
          ["operation", "time"],
          [["sort rows already in order the other way (a second title click), ms",
            r.figure("BM_ListSortReversesSortedRows", scale=1e3)],
           ["select every row, then one, ms", r.figure("BM_ListSelectEveryRowThenOne", scale=1e3)],
           ["repaint one screen, us", r.figure("BM_ListRepaintOneScreen", scale=1e6)],
           ["scroll a page and repaint, us", r.figure("BM_ListScrollAPageAndRepaint", scale=1e6)],
           ["JUCE's list box repainting one screen, us", r.figure("BM_ToolkitListBoxRepaintOneScreen", scale=1e6)]])


def editbox(r):
    rows = []
    for n in (1000, 10000, 30000):
        row = ["{:,}".format(n)]
        for kind in ("CaretKey", "TypedKey"):
            ours = "BM_EditBox%s/bytes:%d" % (kind, n)
            juce = "BM_ToolkitTextEditor%s/bytes:%d" % (kind, n)
            row += [r.figure(ours, scale=1e3), r.figure(juce, scale=1e3), r.ratio(ours, juce)]
        rows.append(row)
    table("A key near the end of one long line in the card panel's edit box (a pasted line in a name "
          "field), with the paint it causes, beside JUCE's `TextEditor` taking the same key on the same "
          "text and painted whole (`EditBox_bench`), ms a key",
          ["line, bytes", "Left or Right", "`TextEditor`", "ratio", "Backspace or a letter", "`TextEditor`",
           "ratio"], rows)


def maps(r):
    for kind, label in (("Long", "number keys"), ("Text", "text keys")):
        rows = []
        ops = [("Insert", "insert"), ("Destroy", "destroy"), ("Find", "find"), ("Erase", "erase"),
               ("DestroyAfterFrees", "destroy right after other code freed many small blocks")]
        if kind == "Text":
            ops.append(("InsertVaried", "insert, keys of several shapes"))
        for op, what in ops:
            for asc, order in ((0, "random"), (1, "ascending")):
                row = ["%s, %s" % (what, order)]
                for n in (1000, 10000, 100000):
                    ours = "BM_%s<%sTree>/keys:%d/ascending:%d" % (op, kind, n, asc)
                    std = "BM_%s<%sStd>/keys:%d/ascending:%d" % (op, kind, n, asc)
                    row.append(r.ratio(ours, std, "cpu_time"))
                rows.append(row)
        table("Tree maps with %s (`Containers_bench`), our time / `std::map`'s" % label,
              ["operation", "1,000 keys", "10,000 keys", "100,000 keys"], rows)


def message_changes(r):
    rows = []
    for label, ours, juce in (("add a second value to a field", "BM_MessageAddToField", "BM_JuceNamedValueSetAddToField"),
                              ("replace a text", "BM_MessageReplaceString", "BM_JuceNamedValueSetReplaceString"),
                              ("remove a field", "BM_MessageRemoveName", "BM_JuceNamedValueSetRemove"),
                              ("walk the names by index", "BM_MessageWalkNames", "BM_JuceNamedValueSetWalkNames")):
        for n in (1000, 3000, 10000, 30000):
            o = "%s/fields:%d" % (ours, n)
            j = "%s/fields:%d" % (juce, n)
            # ns a field from the rate; the ratio of times is the inverse ratio of the rates
            ns_o = {i: 1e9 / v for i, v in r.values(o, "items_per_second").items() if v > 0}
            ns_j = {i: 1e9 / v for i, v in r.values(j, "items_per_second").items() if v > 0}
            rows.append([label if n == 1000 else "", "{:,}".format(n), spread(list(ns_o.values()), 3),
                         spread(list(ns_j.values()), 3),
                         spread([ns_o[i] / ns_j[i] for i in ns_o if i in ns_j], 3, "x")])
    table("Changing a message of many fields, one field at a time in random order, beside a "
          "`juce::NamedValueSet` with as many values (`Message_bench`), ns a field",
          ["change", "fields", "message", "`NamedValueSet`", "message / `NamedValueSet`"], rows)


def pools(r):
    rows = []
    for batch in (100, 1000):
        for threads in (1, 2, 4):
            pool = "BM_Pool_AllocFree/batch:%d/real_time/threads:%d" % (batch, threads)
            heap = "BM_NewDelete_AllocFree/batch:%d/real_time/threads:%d" % (batch, threads)
            # items_per_second is the throughput of all threads together; CPU time per
            # iteration covers all threads too.
            rows.append(["%d / %d" % (batch, threads),
                         r.figure(pool, "items_per_second", 1e-6), r.figure(heap, "items_per_second", 1e-6),
                         r.figure(pool, "cpu_time", 1e9 / batch), r.figure(heap, "cpu_time", 1e9 / batch)])
    table("Pool allocation and release against `new`/`delete` (`Containers_bench`)",
          ["batch / threads", "pool, M items/s", "new/delete, M items/s", "pool, CPU ns an item",
           "new/delete, CPU ns an item"], rows)


def strings(r):
    ops = [("copy", "BM_Copy"), ("copy of an empty string", "BM_CopyEmpty"),
           ("compare two copies", "BM_CompareCopies"), ("compare equal texts in separate blocks", "BM_CompareEqualTexts"),
           ("compare different texts", "BM_CompareDifferentTexts"), ("assign a string", "BM_AssignString"),
           ("assign a C text", "BM_AssignText"), ("append (16 times 4 characters)", "BM_Append<%s>/16/4"),
           ("append (64 times 5 characters)", "BM_Append<%s>/64/5"), ("find in a 1 KB text", "BM_Find"),
           ("integer to text", "BM_FormatInt"), ("number with 2 decimals", "BM_FormatDouble")]
    rows = []
    for label, base in ops:
        row = [label]
        for t in ("XString", "juce::String", "std::string"):
            name = base % t if "%s" in base else "%s<%s>" % (base, t)
            row.append(r.figure(name, scale=1e9))
        rows.append(row)
    table("Text (`XString_bench`), ns an operation", ["operation", "`XString`", "`juce::String`", "`std::string`"],
          rows)


def messages(r):
    table("Messages, time an operation (`Message_bench`), ns", ["operation", "ours", "JUCE", "ours / JUCE, times"],
          [["flatten a message (stored form) / `MemoryOutputStream` write",
            r.figure("BM_MessageFlattenStored", scale=1e9), r.figure("BM_JuceMemoryStreamWrite", scale=1e9),
            r.ratio("BM_MessageFlattenStored", "BM_JuceMemoryStreamWrite")],
           ["unflatten / `MemoryInputStream` read", r.figure("BM_MessageUnFlatten", scale=1e9),
            r.figure("BM_JuceMemoryStreamRead", scale=1e9), r.ratio("BM_MessageUnFlatten", "BM_JuceMemoryStreamRead")],
           ["flatten / `ValueTree` write", r.figure("BM_MessageFlattenStored", scale=1e9),
            r.figure("BM_JuceValueTreeWrite", scale=1e9), r.ratio("BM_MessageFlattenStored", "BM_JuceValueTreeWrite")],
           ["unflatten / `ValueTree` read", r.figure("BM_MessageUnFlatten", scale=1e9),
            r.figure("BM_JuceValueTreeRead", scale=1e9), r.ratio("BM_MessageUnFlatten", "BM_JuceValueTreeRead")]])
    rate = "items_per_second"
    rows = []
    for label, ours, juce in (("post and dispatch on one thread, 1 a turn / `callAsync`",
                               "BM_LooperPostAndDispatch_SameThread/1", "BM_JuceCallAsync_SameThread/1"),
                              ("post and dispatch on one thread, 100 a turn / `callAsync`",
                               "BM_LooperPostAndDispatch_SameThread/100", "BM_JuceCallAsync_SameThread/100"),
                              ("post to another thread's looper / `callAsync` from a thread",
                               "BM_LooperPostAndDispatch_BetweenThreads/real_time",
                               "BM_JuceCallAsync_BetweenThreads/real_time")):
        rows.append([label, r.figure(ours, rate, 1e-6), r.figure(juce, rate, 1e-6), r.ratio(ours, juce, rate)])
    table("Messages, posted and dispatched (`Looper_bench`), millions a second", ["operation", "ours", "JUCE",
          "ours / JUCE, rates (more is faster)"], rows)


def many_fields(r):
    rows = []
    for n in (1000, 3000, 10000, 30000, 100000):
        row = ["{:,}".format(n)]
        for ours, juce in (("BM_MessageBuildManyFields", "BM_JuceValueTreeBuildManyFields"),
                           ("BM_MessageUnFlattenManyFields", "BM_JuceValueTreeReadManyFields")):
            o = "%s/fields:%d" % (ours, n)
            j = "%s/fields:%d" % (juce, n)
            row += [r.figure(o, scale=1e3), r.figure(j, scale=1e3), r.ratio(o, j)]
        rows.append(row)
    table("Messages with many named fields: build one field at a time, and read back from the flattened "
          "bytes, against a `juce::ValueTree` with as many properties (`Message_bench`), ms",
          ["fields", "build", "`ValueTree` build", "ratio", "read", "`ValueTree` read", "ratio"], rows)


def settings(r):
    rows = []
    for n in (1000, 10000, 30000, 100000):
        ours = "BM_ReadSettings_Ours/%d" % n
        juce = "BM_ReadSettings_Juce/%d" % n
        rows.append(["{:,}".format(n),
                     r.figure(ours, scale=1e3) if n != 30000 else "not measured",
                     r.figure(juce, scale=1e3) if n != 100000 else "not measured (minutes)"])
    table("Reading a settings file of so many entries at start (`Settings_bench`), ms",
          ["entries", "settings store", "`juce::PropertiesFile` on the same file"], rows)
    rows = []
    for n in (1000, 10000):
        ours = "BM_ThousandWrites_Ours/%d" % n
        juce = "BM_ThousandWrites_Juce/%d" % n
        rows.append(["{:,}".format(n), r.figure(ours, "cpu_time", 1e6 / 1000), r.figure(juce, "cpu_time", 1e6 / 1000),
                     r.ratio(ours, juce, "cpu_time")])
    table("1,000 writes to a settings file of so many entries, saved as the store and the toolkit's "
          "properties file save (`Settings_bench`), CPU us a write",
          ["entries", "settings store", "`juce::PropertiesFile`", "ratio"], rows)
    rows = []
    for n in (10000, 100000):
        for moment, label in ((0, "just after a change"), (1, "just after the change was saved"), (2, "long after both"),
                              (3, "long after both, just after a sweep of 64 MiB of other memory")):
            ours = "BM_ReadAfter_Ours/entries:%d/moment:%d/iterations:300/manual_time" % (n, moment)
            juce = "BM_ReadAfter_Juce/entries:%d/moment:%d/iterations:300/manual_time" % (n, moment)
            rows.append(["{:,}".format(n), label, r.figure(ours, scale=1e6),
                         r.figure(juce, scale=1e6) if n <= 10000 else "not measured (minutes)"])
    table("Reading one entry of a settings file (`Settings_bench`), us",
          ["entries", "when", "settings store", "`juce::PropertiesFile`"], rows)


def wildcard(r):
    rows = [["\"*.txt\" against an ordinary file name, ns", r.figure("BM_FilterOrdinaryName_XString", scale=1e9),
             r.figure("BM_FilterOrdinaryName_Juce", scale=1e9)]]
    for kind, pattern in ((0, "\"****x\""), (1, "\"*a*a*a*a*a*a*b\"")):
        for n in (16, 32, 64, 255):
            juce = "BM_HostilePattern_Juce/%d/%d" % (kind, n)
            rows.append(["%s against %d characters, us" % (pattern, n),
                         r.figure("BM_HostilePattern_XString/%d/%d" % (kind, n), scale=1e6),
                         r.figure(juce, scale=1e6) if n != 255 else "not measured"])
    table("Wildcard match (`Wildcard_bench`)", ["case", "`XString`", "`juce::String`"], rows)


def clipboard(r):
    rows = []
    for n, label in ((64 << 10, "64 KiB"), (1 << 20, "1 MiB"), (16 << 20, "16 MiB")):
        for answer, how in (("HolderWrites/%d", "written when asked"),
                            ("TextAtHand/%d/iterations:30", "at hand on the server")):
            ours = "BM_PasteIntoRenameField_" + answer % n
            juce = "BM_JuceGetTextFromClipboard_" + answer % n
            rows.append([label, how, r.figure(ours, scale=1e3), r.figure(juce, scale=1e3), r.ratio(ours, juce),
                         "%s / %s" % (r.figure(ours, "empty", digits=2), r.figure(juce, "empty", digits=2))])
    table("A paste of one line of words in several scripts, held by another program, into the rename field "
          "(39 bytes) through the card panel's desktop clipboard, beside the toolkit reading the same holder's "
          "text (`Clipboard_bench`), ms, from the request to what was read",
          ["line", "the holder's text", "paste into the rename field",
           "`juce::SystemClipboard::getTextFromClipboard()`", "paste / toolkit", "reads that gave nothing"], rows)


def idleloop(r):
    table("The application loop (`IdleLoop_bench`)", ["case", "figure"],
          [["idle application loop: CPU, %", r.figure("BM_IdleApplicationLoop/iterations:1/real_time", "cpu_percent", digits=2)],
           ["idle application loop: wake-ups a second",
            r.figure("BM_IdleApplicationLoop/iterations:1/real_time", "wakeups_per_s")],
           ["idle JUCE loop: CPU, %", r.figure("BM_IdleJuceLoop/iterations:1/real_time", "cpu_percent", digits=2)],
           ["idle JUCE loop: wake-ups a second", r.figure("BM_IdleJuceLoop/iterations:1/real_time", "wakeups_per_s")],
           ["10,000 turns with nothing to do, CPU ms",
            r.figure("BM_IdleTurnsWithNothingToDo/process_time", "cpu_time", 1e3)],
           ["10,000 turns each dispatching one message, CPU ms",
            r.figure("BM_IdleTurnsEachDispatchingOneMessage/process_time", "cpu_time", 1e3)]])


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    r = Results(folder)
    info = os.path.join(folder, "machine.txt")
    if os.path.exists(info):
        print(open(info).read().rstrip())
    gui(r)
    params(r)
    lists(r)
    editbox(r)
    maps(r)
    pools(r)
    strings(r)
    messages(r)
    message_changes(r)
    many_fields(r)
    settings(r)
    wildcard(r)
    clipboard(r)
    idleloop(r)
    card = os.path.join(folder, "card-panel-idle.txt")
    if os.path.exists(card):
        print()
        print("The card panel left alone (`scripts/measure-idle.sh`):")
        print()
        print(open(card).read().rstrip())
    if r.missing:
        print()
        print("Not measured: " + ", ".join(sorted(set(r.missing))))


if __name__ == "__main__":
    main()
