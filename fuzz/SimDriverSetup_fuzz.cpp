// The simulated card driver's two files: the configuration named by TVL_SIM_CONFIG and the
// state file it keeps across runs. A refused file must be reported, not half applied; an
// accepted one must describe a card set-up the driver can run, and the state the driver
// then writes must read back as itself.

#include "FuzzSupport.h"

#include "platform/win32/SimDriverSetup.h"

#include <algorithm>
#include <set>

namespace {

void checkSetUp(SimDriverSetup const& setup)
{
    FUZZ_CHECK(setup.rates.size() >= 1 && setup.rates.size() <= kSimMaxRates);
    FUZZ_CHECK(std::find(setup.rates.begin(), setup.rates.end(), setup.rate) != setup.rates.end());
    FUZZ_CHECK(SimDriverSetup::ValidBuffer(setup.asio));
    FUZZ_CHECK(SimDriverSetup::ValidBuffer(setup.wdm));
    FUZZ_CHECK(setup.cards.size() <= kSimMaxCards);
    std::set<std::string> serials;
    for (SimCardSetup const& card : setup.cards)
    {
        FUZZ_CHECK(!card.serial.empty() && card.serial.size() <= kSimMaxSerialLength);
        FUZZ_CHECK(serials.insert(card.serial).second);
        FUZZ_CHECK(card.name.size() <= kSimMaxNameLength);
        FUZZ_CHECK(card.inputPairs <= kSimMaxPairs && card.outputPairs <= kSimMaxPairs);
        FUZZ_CHECK(card.syncEntry < kSimSyncEntryCount);
    }
}

// The state written for the set-up, applied to the same set-up and written again.
void checkStateRoundTrip(SimDriverSetup const& setup)
{
    std::string const state = setup.FormatState();
    SimDriverSetup again = setup;
    std::string error;
    FUZZ_CHECK(again.ApplyState(state, error));
    FUZZ_CHECK(again.FormatState() == state);
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    SimDriverSetup changed = SimDriverSetup::Default();
    changed.rate = 96000;
    changed.cards[0].name = "Caf\xE9 \\ \x01";
    changed.masterSerial = changed.cards[1].serial;
    return {
        "\x01" + SimDriverSetup::Default().FormatState(),
        "\x01" + changed.FormatState(),
        "\x02"
        "version = 2.12\n"
        "rates = 44100 48000 88200 96000\n"
        "rate = 48000\n"
        "asio = 10000 1000 500\n"
        "wdm = 20000 2000 1000\n"
        "stream = running\n"
        "dropouts = 0\n"
        "syncparam = 0\n"
        "[card]\n"
        "name = ORV Card - Studio\n"
        "serial = 905A00014711\n"
        "firmware = 0x0020C103\n"
        "inputs = 4\n"
        "outputs = 4\n"
        "midi = yes\n"
        "sync = internal\n"
        "# a comment\n"
        "[card]\n"
        "name = Stage \\x41\\\\\n"
        "serial = 905B00023098\n"
        "sync = syt\n",
    };
}

// Byte 0: bit 0 reads a state text over the default set-up, else a configuration text.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    fuzz::Bytes input(data, size);
    bool const state = (input.Take() & 1) != 0;
    std::string const text = input.Rest();
    std::string error;
    SimDriverSetup setup = SimDriverSetup::Default();
    if (state)
    {
        SimDriverSetup const before = setup;
        if (!setup.ApplyState(text, error))
        {
            FUZZ_CHECK(!error.empty());
            FUZZ_CHECK(setup.FormatState() == before.FormatState());
            return 0;
        }
    }
    else
    {
        setup.cards.clear();
        if (!setup.ParseConfig(text, error))
        {
            FUZZ_CHECK(!error.empty());
            return 0;
        }
    }
    checkSetUp(setup);
    checkStateRoundTrip(setup);
    return 0;
}
