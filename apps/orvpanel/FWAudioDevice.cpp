/*
 * Owns one open library reference under a card's name. It closes that reference once, whether
 * through CloseReference or the destructor. Commands go through the static SendCommand, so a
 * caller that holds only a reference can send the same frames.
 */
#include "apps/orvpanel/FWAudioDevice.h"

#include "foundation/XArrays.h"

#include <cstring>

FWAudioDevice::FWAudioDevice(const char* name, FWARef ref) : m_Name(name), m_Reference(ref) {}

FWAudioDevice::~FWAudioDevice()
{
    CloseReference();
}

void FWAudioDevice::CloseReference()
{
    if (!m_Reference)
        return;
    FWAClose(m_Reference);
    // Forgetting the reference makes a second CloseReference, and the destructor, do nothing.
    m_Reference = nullptr;
}

bool FWAudioDevice::AVCSendCommand(unsigned char* frame, unsigned long length)
{
    return SendCommand(m_Reference, frame, length);
}

bool FWAudioDevice::SendCommand(FWARef ref, unsigned char* frame, unsigned long length)
{
    if (!ref)
        return false;
    XArray<unsigned char> response;
    // The response buffer is as long as the command frame; responseLength goes in as that size and
    // comes back as what the card wrote.
    if (response.SetSize(static_cast<int32_t>(length)) != kXNoErr || !response.GetArray())
        return false;
    uint32_t responseLength = static_cast<uint32_t>(length);
    const FWAStatus status =
        FWAExecuteAVC(ref, frame, static_cast<uint32_t>(length), response.GetArray(), &responseLength);
    // ACCEPTED needs all three: no library error, a non-empty response, and 0x09 in its first
    // byte.
    return status == kFWANoErr && responseLength != 0 && response[0] == kAVCResponseAcceptedCode;
}

int FWAudioDevice::SetMasterStream(bool)
{
    unsigned char frame[sizeof kAVCMasterStreamFrame];
    // The constant frame is copied because the send calls take a non-const pointer.
    std::memcpy(frame, kAVCMasterStreamFrame, sizeof frame);
    AVCSendCommand(frame, sizeof frame);
    return 0;
}

int FWAudioDevice::ChangeClockSource(ClockSource)
{
    return 0;
}
