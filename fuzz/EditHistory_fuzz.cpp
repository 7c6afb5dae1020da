// The edit history as stored with a document: magic, version and the undo entries, each an
// operation's class name, its data length and its own data. The reader must stop cleanly at
// anything damaged, keep what it read before, and what it keeps must be written back in a
// form that reads back the same.

#include "FuzzSupport.h"

#include "foundation/IDataIO.h"
#include "foundation/XMemory.h"
#include "model/XEditHistory.h"
#include "model/XOperation.h"

#include <memory>

namespace {

// An operation with data of several kinds, read with the byte stream's own readers.
class NoteOp : public XOperation
{
public:
    NoteOp() { SetUndoable(true); }
    char const* ClassTypeStr() const override { return "NoteOp"; }
    XElement* Clone() const override { return new NoteOp(*this); }
    XMessage* GetNotifyMsg(bool) override { return nullptr; }
    void Undo() override {}
    void Redo() override {}
    XStatus Read(IDataIO& stream) override
    {
        char* text = nullptr;
        stream >> m_Pitch >> m_Velocity >> text;
        m_Text = text != nullptr ? text : "";
        delete[] text;
        return stream.GetStatus();
    }
    XStatus Write(IDataIO& stream) override
    {
        stream << m_Pitch << m_Velocity << m_Text.CStr();
        return stream.GetStatus();
    }

    int m_Pitch = 60;
    float m_Velocity = 0.5f;
    XString m_Text;
};

// The registry keeps its prototypes until it is cleared, which the program does at exit.
void registerOperations()
{
    struct Registration
    {
        Registration() { XOperation::RegisterOperation(new NoteOp()); }
        ~Registration() { XOperation::ClearRegistry(); }
    };
    static Registration const registration;
}

std::string written(XEditHistory& history, int32_t byteOrder)
{
    XMemory block;
    XMemoryIO out(block, kAccessWrite);
    out.SetByteOrder(byteOrder);
    FUZZ_CHECK(history.Write(out) == kXNoErr);
    return std::string(static_cast<char const*>(block.GetData()), static_cast<size_t>(block.GetSize()));
}

XStatus readFrom(XEditHistory& history, std::string bytes, int32_t byteOrder)
{
    bytes.push_back('\0');   // a window of size 0 is no stream
    MemoryDataIO in(bytes.data(), static_cast<unsigned long>(bytes.size() - 1));
    in.SetByteOrder(byteOrder);
    return history.Read(in);
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    registerOperations();
    std::vector<std::string> seeds;
    for (int32_t order : {1, 0})
    {
        XEditHistory history;
        for (int i = 0; i < 3; ++i)
        {
            auto* op = new NoteOp();
            op->m_Pitch = 60 + i;
            op->m_Text = i == 1 ? "" : "velocity change";
            history.DoOp(op);
        }
        history.Undo(1);   // one entry in the redo list, which is written and never read
        seeds.push_back(std::string(1, static_cast<char>(order)) + written(history, order));
    }
    return seeds;
}

// The first byte picks the stream's byte order; the rest is the stored history.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    registerOperations();
    fuzz::Bytes input(data, size);
    int32_t const order = (input.Take() & 1) != 0 ? 1 : 0;
    std::string const stored = input.Rest();
    if (stored.empty())
        return 0;

    XEditHistory history;
    readFrom(history, stored, order);
    history.CanUndo();
    history.CurrentUndoText();
    std::string const first = written(history, order);
    XEditHistory again;
    FUZZ_CHECK(readFrom(again, first, order) == kXNoErr);
    FUZZ_CHECK(again.GetUndoList().Size() == history.GetUndoList().Size());
    FUZZ_CHECK(written(again, order) == first);
    return 0;
}
