#pragma once
// One opened ORV card on the FireWire bus: its name and its open reference in the
// FireWire audio user library, and the AV/C commands the panel sends it.
//
// The card's own commands are three-byte vendor frames: 0x0F, a selector and a value.
//   internal clock   0F 01 00   the card clocks itself
//   external clock   0F 01 01   the card follows the word clock at its input
//   master stream    0F 02 01   the card's stream is the bus's timing master
// The card answers ACCEPTED (0x09) in the first byte of its response when it takes one.

#include "foundation/XString.h"
#include "platform/firewire/FWAUserLib.h"

constexpr unsigned char kAVCInternalClockFrame[3] = {0x0F, 0x01, 0x00};
constexpr unsigned char kAVCExternalClockFrame[3] = {0x0F, 0x01, 0x01};
constexpr unsigned char kAVCMasterStreamFrame[3] = {0x0F, 0x02, 0x01};
constexpr unsigned char kAVCResponseAcceptedCode = 0x09;

class FWAudioDevice
{
public:
    enum ClockSource { kInternalClock, kExternalClock };

    FWAudioDevice(const char* name, FWARef ref);
    // Closes the reference when it is still open.
    ~FWAudioDevice();
    FWAudioDevice(const FWAudioDevice&) = delete;
    FWAudioDevice& operator=(const FWAudioDevice&) = delete;

    // Sends one command; true only when the card answered ACCEPTED.
    bool AVCSendCommand(unsigned char* frame, unsigned long length);
    // The same through an open reference of the library, for a thread that holds no record.
    static bool SendCommand(FWARef ref, unsigned char* frame, unsigned long length);
    // Sends the master-stream frame whatever the argument; always 0.
    int SetMasterStream(bool master);
    // Sends nothing; always 0.
    int ChangeClockSource(ClockSource source);

    // Closes the reference (once) and forgets it.
    void CloseReference();

    const XString& GetName() const { return m_Name; }
    FWARef GetReference() const { return m_Reference; }

private:
    XString m_Name;
    FWARef m_Reference;
};
