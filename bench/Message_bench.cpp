// Flattening and reading back a typical message (a view description or a parameter notice
// carrying a few numbers, texts, a rectangle, a colour and a nested message), against
// writing and reading the same values with juce::MemoryOutputStream / MemoryInputStream and,
// when juce_data_structures is linked, with a juce::ValueTree streamed to memory; and messages
// with many named fields built and read back, against a juce::ValueTree with as many properties,
// and changed field by field, against a juce::NamedValueSet.

#include "runtime/XMessage.h"

#include "foundation/XString.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>
#if JUCE_MODULE_AVAILABLE_juce_data_structures
#include <juce_data_structures/juce_data_structures.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

namespace
{
int gTarget = 0;

// Builds the message that every flatten and unflatten benchmark measures: two numbers, two texts,
// a rectangle, a colour, a double, a bool, a pointer and a nested message. writeJuceStream and
// typicalTree carry the same values, so the byte counts compare like with like.
XMessage typicalMessage()
{
    XMessage inner(0x6E657374);
    inner.AddString("label", "Inner label");
    inner.AddInt32("value", 12);

    XMessage m(0x706D7367);
    m.AddInt32("code", 1000000);
    m.AddInt32("userData", 42);
    m.AddString("name", "global\\SyncMode");
    m.AddString("label", "External clock");
    m.AddRect("frame", XRect(10, 20, 210, 60));
    m.AddColor("ForeColor", XRGB(200, 200, 200));
    m.AddDouble("value", 1.0);
    m.AddBool("enabled", true);
    m.AddPointer("source", &gTarget);
    // The inner message already has its label and value when it is added, so flattening the outer
    // message includes them.
    m.AddMessage("inner", inner);
    return m;
}

// The buffer is sized once from GetFlattenedSize, outside the loop, so only the writing is timed.
// Bytes processed is iterations times that size.
void BM_MessageFlattenStored(benchmark::State& state)
{
    XMessage const m = typicalMessage();
    std::vector<unsigned char> buffer(m.GetFlattenedSize());
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.Flatten(buffer.data(), static_cast<unsigned int>(buffer.size())));
        // ClobberMemory treats the writes into buffer as observed, so the flatten cannot be
        // dropped as dead work.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}
BENCHMARK(BM_MessageFlattenStored);

// Same as the stored form but flattened with an XMessagePointers. One pointers object is reused
// for every iteration.
void BM_MessageFlattenInProcess(benchmark::State& state)
{
    XMessage const m = typicalMessage();
    std::vector<unsigned char> buffer(m.GetFlattenedSize());
    XMessagePointers pointers;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.Flatten(buffer.data(), static_cast<unsigned int>(buffer.size()), pointers));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}
BENCHMARK(BM_MessageFlattenInProcess);

// The buffer is filled once before the loop, and each iteration reads it into the same XMessage.
// No message is constructed inside the timed loop.
void BM_MessageUnFlatten(benchmark::State& state)
{
    XMessage const m = typicalMessage();
    std::vector<unsigned char> buffer(m.GetFlattenedSize());
    m.Flatten(buffer.data(), static_cast<unsigned int>(buffer.size()));
    XMessage read;
    for (auto _ : state) {
        benchmark::DoNotOptimize(read.UnFlatten(buffer.data(), static_cast<unsigned int>(buffer.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}
BENCHMARK(BM_MessageUnFlatten);

// A full round trip each iteration: flatten and unflatten share one pointers object, and a fresh
// XMessage receives the fields. Reading back two fields shows the values are usable. No byte count
// is reported here.
void BM_MessageRoundTripAndRead(benchmark::State& state)
{
    XMessage const m = typicalMessage();
    std::vector<unsigned char> buffer(m.GetFlattenedSize());
    XMessagePointers pointers;
    for (auto _ : state) {
        m.Flatten(buffer.data(), static_cast<unsigned int>(buffer.size()), pointers);
        XMessage read;
        read.UnFlatten(buffer.data(), static_cast<unsigned int>(buffer.size()), pointers);
        benchmark::DoNotOptimize(read.GetInt32("userData"));
        benchmark::DoNotOptimize(read.GetString("label"));
    }
}
BENCHMARK(BM_MessageRoundTripAndRead);

// Writes the same values as typicalMessage in its field order but without names. The rectangle
// becomes four ints, the colour one int, the pointer an int64, then the inner label and value.
// BM_JuceMemoryStreamRead must read them back in exactly this order.
void writeJuceStream(juce::MemoryOutputStream& out)
{
    out.writeInt(1000000);
    out.writeInt(42);
    out.writeString("global\\SyncMode");
    out.writeString("External clock");
    for (int v : {10, 20, 210, 60})
        out.writeInt(v);
    // The constant is above int's positive range, so it is cast before it is passed to writeInt.
    out.writeInt(static_cast<int>(0xC8C8C8FF));
    out.writeDouble(1.0);
    out.writeBool(true);
    out.writeInt64(reinterpret_cast<juce::int64>(&gTarget));
    out.writeString("Inner label");
    out.writeInt(12);
}

// The stream starts with 256 bytes reserved. reset() rewinds it each iteration so the same block
// is reused. The byte count comes from the size left after the last pass.
void BM_JuceMemoryStreamWrite(benchmark::State& state)
{
    juce::MemoryOutputStream out(256);
    for (auto _ : state) {
        out.reset();
        writeJuceStream(out);
        benchmark::DoNotOptimize(out.getData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.getDataSize()));
}
BENCHMARK(BM_JuceMemoryStreamWrite);

void BM_JuceMemoryStreamRead(benchmark::State& state)
{
    juce::MemoryOutputStream out(256);
    writeJuceStream(out);
    for (auto _ : state) {
        // The data is written once outside the loop. Passing false wraps it without making a copy,
        // so each iteration times only the reads.
        juce::MemoryInputStream in(out.getData(), out.getDataSize(), false);
        benchmark::DoNotOptimize(in.readInt());
        benchmark::DoNotOptimize(in.readInt());
        benchmark::DoNotOptimize(in.readString());
        benchmark::DoNotOptimize(in.readString());
        // These five ints are the rectangle's four values followed by the colour.
        for (int i = 0; i < 5; ++i)
            benchmark::DoNotOptimize(in.readInt());
        benchmark::DoNotOptimize(in.readDouble());
        benchmark::DoNotOptimize(in.readBool());
        benchmark::DoNotOptimize(in.readInt64());
        benchmark::DoNotOptimize(in.readString());
        benchmark::DoNotOptimize(in.readInt());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.getDataSize()));
}
BENCHMARK(BM_JuceMemoryStreamRead);

// Messages with many named fields (a large settings message): build one field at a time,
// and read back from its bytes. The time should grow with the field count, not its square.
std::vector<std::string> fieldNames(int64_t count)
{
    // Gives "field0" up to "field<count-1>": all share one prefix and each name is distinct.
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i)
        names.push_back("field" + std::to_string(i));
    return names;
}

void fieldCounts(benchmark::internal::Benchmark* b)
{
    // Times are shown in milliseconds, because the largest run builds 100,000 fields.
    b->ArgName("fields")->Unit(benchmark::kMillisecond);
    for (int64_t n : {1000, 3000, 10000, 30000, 100000})
        b->Arg(n);
}

// A new message is built every iteration, one AddInt32 per name. Using GetFlattenedSize keeps the
// build from being optimised away.
void BM_MessageBuildManyFields(benchmark::State& state)
{
    std::vector<std::string> const names = fieldNames(state.range(0));
    for (auto _ : state) {
        XMessage m;
        for (size_t i = 0; i < names.size(); ++i)
            m.AddInt32(names[i].c_str(), static_cast<int>(i));
        benchmark::DoNotOptimize(m.GetFlattenedSize());
    }
}
BENCHMARK(BM_MessageBuildManyFields)->Apply(fieldCounts);

// The message is built and flattened once, outside the loop. Each iteration unflattens into a new
// XMessage, so destroying it is timed as well.
void BM_MessageUnFlattenManyFields(benchmark::State& state)
{
    std::vector<std::string> const names = fieldNames(state.range(0));
    XMessage m;
    for (size_t i = 0; i < names.size(); ++i)
        m.AddInt32(names[i].c_str(), static_cast<int>(i));
    std::vector<unsigned char> buffer(m.GetFlattenedSize());
    m.Flatten(buffer.data(), static_cast<unsigned int>(buffer.size()));
    for (auto _ : state) {
        XMessage read;
        benchmark::DoNotOptimize(read.UnFlatten(buffer.data(), static_cast<unsigned int>(buffer.size())));
    }
}
BENCHMARK(BM_MessageUnFlattenManyFields)->Apply(fieldCounts);

// Changing a message of many fields one field at a time: adding a second value to a field,
// replacing a text, removing a field, and walking the names by index. Each should cost about
// the same per field at 30,000 fields as at 1,000. Beside each, the same change to a
// juce::NamedValueSet (a field of values there is a var holding an array), whose look-ups
// walk its list. Names come in several shapes, and every pass touches the fields in an
// order of its own.
std::vector<std::string> variedFieldNames(int64_t count)
{
    // The shape is picked by i % 5, and the index is printed into it. For example, i = 1 gives
    // "global\param0000001", i = 3 gives "view.3.frame" and i = 7 gives "Col7". Because the index
    // is in every name, the names never repeat.
    static char const* const shapes[] = {"%lld", "global\\param%07lld", "Col%lld", "view.%lld.frame",
                                         "a_rather_longer_field_name_%lld"};
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    char buffer[64];
    for (int64_t i = 0; i < count; ++i)
    {
        std::snprintf(buffer, sizeof buffer, shapes[i % 5], static_cast<long long>(i));
        names.emplace_back(buffer);
    }
    return names;
}

// A new order of 0 to count - 1 each time.
std::vector<size_t> shuffledOrder(size_t count)
{
    // The seed is static, so each call continues the same sequence and gets a new order. Each step
    // is a linear congruential update followed by a Fisher–Yates swap from the back. (seed >> 8) %
    // i picks a slot in 0 to i - 1. With a count of 0 or 1 the loop never runs, and the order
    // stays as it is.
    static uint32_t seed = 12345;
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    for (size_t i = count; i > 1; --i)
    {
        seed = seed * 1664525u + 1013904223u;
        std::swap(order[i - 1], order[(seed >> 8) % i]);
    }
    return order;
}

void changeFieldCounts(benchmark::internal::Benchmark* b)
{
    // Counts go up to 30,000, and times are shown in microseconds, since each pass only changes
    // fields.
    b->ArgName("fields")->Unit(benchmark::kMicrosecond);
    for (int64_t n : {1000, 3000, 10000, 30000})
        b->Arg(n);
}

// The message and the set, filled alike: every other field a number, the rest texts.
XMessage filledMessage(std::vector<std::string> const& names)
{
    // Even indices hold numbers and odd ones hold texts. For example, names[0] holds 0 and
    // names[1] holds "value text". The change benchmarks rely on this split to pick their fields.
    XMessage m;
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i % 2 == 0)
            m.AddInt32(names[i].c_str(), static_cast<int>(i));
        else
            m.AddString(names[i].c_str(), "value text");
    }
    return m;
}

std::vector<juce::Identifier> identifiers(std::vector<std::string> const& names)
{
    std::vector<juce::Identifier> ids;
    ids.reserve(names.size());
    for (std::string const& name : names)
        ids.emplace_back(name.c_str());
    return ids;
}

// Each number is stored as a one-element var array. That lets a second value be appended, as
// AddInt32 does to an existing field of the message.
juce::NamedValueSet filledSet(std::vector<juce::Identifier> const& ids)
{
    juce::NamedValueSet set;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (i % 2 == 0)
            set.set(ids[i], juce::Array<juce::var>{juce::var(static_cast<int>(i))});
        else
            set.set(ids[i], juce::String("value text"));
    }
    return set;
}

// Changes a fresh copy of filled, one field at a time in a new order each pass; only the
// changes are timed. change(fields, i) reports whether it changed field i.
template <class Fields, class Change>
void changeEveryField(benchmark::State& state, Fields const& filled, size_t count, Change change)
{
    int64_t changed = 0;
    for (auto _ : state)
    {
        // The copy of filled and the shuffle both run with timing paused. Every pass still starts
        // from the unchanged fields, but only the changes are timed.
        state.PauseTiming();
        Fields fields(filled);
        std::vector<size_t> const order = shuffledOrder(count);
        state.ResumeTiming();
        for (size_t i : order)
            changed += change(fields, i) ? 1 : 0;
        // Taking the address keeps the changes from being discarded as unused.
        benchmark::DoNotOptimize(&fields);
    }
    state.SetItemsProcessed(changed);
}

// The number fields, each given a second value.
void BM_MessageAddToField(benchmark::State& state)
{
    std::vector<std::string> const names = variedFieldNames(state.range(0));
    changeEveryField(state, filledMessage(names), names.size(), [&](XMessage& m, size_t i) {
        // Odd indices are texts, so they return false without touching the message. Only even
        // fields get a second value, and success is checked against kXNoErr.
        return i % 2 == 0 && m.AddInt32(names[i].c_str(), static_cast<int>(i)) == kXNoErr;
    });
}
BENCHMARK(BM_MessageAddToField)->Apply(changeFieldCounts);

void BM_JuceNamedValueSetAddToField(benchmark::State& state)
{
    std::vector<juce::Identifier> const ids = identifiers(variedFieldNames(state.range(0)));
    changeEveryField(state, filledSet(ids), ids.size(), [&](juce::NamedValueSet& set, size_t i) {
        if (i % 2 != 0)
            return false;
        // The even field's var already holds an array from filledSet, and append adds the new
        // number to it.
        set.getVarPointer(ids[i])->append(static_cast<int>(i));
        return true;
    });
}
BENCHMARK(BM_JuceNamedValueSetAddToField)->Apply(changeFieldCounts);

// The text fields, each text replaced by another.
void BM_MessageReplaceString(benchmark::State& state)
{
    std::vector<std::string> const names = variedFieldNames(state.range(0));
    changeEveryField(state, filledMessage(names), names.size(), [&](XMessage& m, size_t i) {
        // Only the odd (text) fields are replaced. Each pass works on a fresh copy, so every
        // replacement is a real change.
        return i % 2 == 1 && m.ReplaceString(names[i].c_str(), "another text") == kXNoErr;
    });
}
BENCHMARK(BM_MessageReplaceString)->Apply(changeFieldCounts);

void BM_JuceNamedValueSetReplaceString(benchmark::State& state)
{
    std::vector<juce::Identifier> const ids = identifiers(variedFieldNames(state.range(0)));
    juce::var const text(juce::String("another text"));
    changeEveryField(state, filledSet(ids), ids.size(), [&](juce::NamedValueSet& set, size_t i) {
        // set() returns whether the value changed. "another text" differs from "value text", so
        // each odd field counts once per pass.
        return i % 2 == 1 && set.set(ids[i], text);
    });
}
BENCHMARK(BM_JuceNamedValueSetReplaceString)->Apply(changeFieldCounts);

// Every field removed, one by one.
void BM_MessageRemoveName(benchmark::State& state)
{
    std::vector<std::string> const names = variedFieldNames(state.range(0));
    // Fields are removed in shuffled order, so removals come from all over the message, not just
    // its end.
    changeEveryField(state, filledMessage(names), names.size(),
                     [&](XMessage& m, size_t i) { return m.RemoveName(names[i].c_str()) == kXNoErr; });
}
BENCHMARK(BM_MessageRemoveName)->Apply(changeFieldCounts);

void BM_JuceNamedValueSetRemove(benchmark::State& state)
{
    std::vector<juce::Identifier> const ids = identifiers(variedFieldNames(state.range(0)));
    // remove() reports whether the name was found. A full pass counts every field once.
    changeEveryField(state, filledSet(ids), ids.size(),
                     [&](juce::NamedValueSet& set, size_t i) { return set.remove(ids[i]); });
}
BENCHMARK(BM_JuceNamedValueSetRemove)->Apply(changeFieldCounts);

// Every name read by its index: all of them, then those of the texts alone. The message has
// been changed first (every tenth number field grown), as a message in use has.
void BM_MessageWalkNames(benchmark::State& state)
{
    std::vector<std::string> const names = variedFieldNames(state.range(0));
    XMessage m = filledMessage(names);
    // Every 20th index is even, so this grows every tenth number field with a second value before
    // the walk.
    for (size_t i = 0; i < names.size(); i += 20)
        m.AddInt32(names[i].c_str(), 0);
    XString name;
    for (auto _ : state)
    {
        // The count is read once per loop. The first walk covers every name; the second covers
        // only string fields, which are half of them here.
        for (int i = 0, n = m.CountNames(kXAnyType); i < n; ++i)
        {
            m.GetName(kXAnyType, static_cast<unsigned int>(i), name);
            benchmark::DoNotOptimize(name.CStr());
        }
        for (int i = 0, n = m.CountNames(kXStringType); i < n; ++i)
        {
            m.GetName(kXStringType, static_cast<unsigned int>(i), name);
            benchmark::DoNotOptimize(name.CStr());
        }
    }
    // Names read per pass are the field count plus half of it. For example, 1,000 fields give
    // 1,500.
    state.SetItemsProcessed(state.iterations() * (state.range(0) + state.range(0) / 2));
}
BENCHMARK(BM_MessageWalkNames)->Apply(changeFieldCounts);

void BM_JuceNamedValueSetWalkNames(benchmark::State& state)
{
    std::vector<juce::Identifier> const ids = identifiers(variedFieldNames(state.range(0)));
    juce::NamedValueSet const set = filledSet(ids);
    for (auto _ : state)
    {
        for (int i = 0, n = set.size(); i < n; ++i)
            benchmark::DoNotOptimize(set.getName(i).getCharPointer().getAddress());
        // The set has no per-type index, so the second walk checks every value and reads the names
        // of the strings only. That matches the message's item count.
        for (int i = 0, n = set.size(); i < n; ++i)
            if (set.getValueAt(i).isString())
                benchmark::DoNotOptimize(set.getName(i).getCharPointer().getAddress());
    }
    state.SetItemsProcessed(state.iterations() * (state.range(0) + state.range(0) / 2));
}
BENCHMARK(BM_JuceNamedValueSetWalkNames)->Apply(changeFieldCounts);

#if JUCE_MODULE_AVAILABLE_juce_data_structures
// Uses the same names and int values as BM_MessageBuildManyFields. The null undo manager means no
// undo actions are recorded.
void BM_JuceValueTreeBuildManyFields(benchmark::State& state)
{
    std::vector<std::string> const names = fieldNames(state.range(0));
    for (auto _ : state) {
        juce::ValueTree tree("settings");
        for (size_t i = 0; i < names.size(); ++i)
            tree.setProperty(juce::Identifier(names[i].c_str()), static_cast<int>(i), nullptr);
        benchmark::DoNotOptimize(tree.getNumProperties());
    }
}
BENCHMARK(BM_JuceValueTreeBuildManyFields)->Apply(fieldCounts);

void BM_JuceValueTreeReadManyFields(benchmark::State& state)
{
    std::vector<std::string> const names = fieldNames(state.range(0));
    juce::ValueTree tree("settings");
    for (size_t i = 0; i < names.size(); ++i)
        tree.setProperty(juce::Identifier(names[i].c_str()), static_cast<int>(i), nullptr);
    // The tree is written once. Each iteration parses the whole stream into a new tree, and
    // isValid is checked so the parse is kept.
    juce::MemoryOutputStream out;
    tree.writeToStream(out);
    for (auto _ : state) {
        auto read = juce::ValueTree::readFromData(out.getData(), out.getDataSize());
        benchmark::DoNotOptimize(read.isValid());
    }
}
BENCHMARK(BM_JuceValueTreeReadManyFields)->Apply(fieldCounts);

// Holds the same values as typicalMessage. The rectangle is a single text, the colour one int and
// the pointer an int64. The inner message is a child tree.
juce::ValueTree typicalTree()
{
    juce::ValueTree inner("inner");
    inner.setProperty("label", "Inner label", nullptr);
    inner.setProperty("value", 12, nullptr);
    juce::ValueTree tree("pmsg");
    tree.setProperty("code", 1000000, nullptr);
    tree.setProperty("userData", 42, nullptr);
    tree.setProperty("name", "global\\SyncMode", nullptr);
    tree.setProperty("label", "External clock", nullptr);
    tree.setProperty("frame", "10,20,210,60", nullptr);
    tree.setProperty("ForeColor", static_cast<int>(0xC8C8C8FF), nullptr);
    tree.setProperty("value", 1.0, nullptr);
    tree.setProperty("enabled", true, nullptr);
    tree.setProperty("source", reinterpret_cast<juce::int64>(&gTarget), nullptr);
    tree.appendChild(inner, nullptr);
    return tree;
}

void BM_JuceValueTreeWrite(benchmark::State& state)
{
    juce::ValueTree const tree = typicalTree();
    // The stream starts with 512 bytes reserved and is reset every iteration, so only writing the
    // tree is timed.
    juce::MemoryOutputStream out(512);
    for (auto _ : state) {
        out.reset();
        tree.writeToStream(out);
        benchmark::DoNotOptimize(out.getData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.getDataSize()));
}
BENCHMARK(BM_JuceValueTreeWrite);

void BM_JuceValueTreeRead(benchmark::State& state)
{
    juce::MemoryOutputStream out(512);
    // The temporary tree is written once before the loop. The reads then parse these bytes every
    // iteration.
    typicalTree().writeToStream(out);
    for (auto _ : state) {
        auto tree = juce::ValueTree::readFromData(out.getData(), out.getDataSize());
        benchmark::DoNotOptimize(tree.isValid());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.getDataSize()));
}
BENCHMARK(BM_JuceValueTreeRead);
#endif
} // namespace
