#pragma once
// XABGroup: a parameter group that keeps two snapshots, A and B, of its parameters'
// values and switches between them. A selector parameter says which is active: changing
// it stores the present values into the snapshot being left and applies the other. A
// trigger parameter starts a timed linear glide from the active snapshot to the other one
// over the time (seconds) of a third parameter; the owner calls IdleMorphing regularly to
// move the glide on, and when the time has passed the selector flips.
//
// The group takes no lock: its notices and IdleMorphing belong to the owner's looper.

#include <cstdint>
#include <vector>

#include "model/XParamGroup.h"

class XABGroup : public XParamGroup
{
public:
    XABGroup();
    // Stops watching the selector, trigger and time parameters (a watched parameter that
    // goes away first is dropped when it announces it).
    ~XABGroup() override;

    // Takes the selector (once; null refused) and watches it with an immediate notice.
    // Snapshots shorter than the records are remade, filled with the defaults.
    void SetABParam(XParam* selector);
    // Takes the trigger and the morph time (once) and watches each that is not null.
    void SetMorphParams(XParam* trigger, XParam* morphTime);

    // Drops a posted notice whose parameter is gone before its address is read.
    void ReceiveMessage(XMessage* message) override;
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;

    // One step of a running glide; see the source.
    void IdleMorphing();

    // A snapshot's value for the record at index (snapshot 0 is A, 1 is B); 0 outside.
    float GetSnapshotValue(int snapshot, int32_t index) const;
    uint16_t GetSnapshotCount() const { return m_Count; }

private:
    bool snapshotsMatch() const;
    void storeInto(std::vector<float>& snapshot);
    void apply(std::vector<float> const& snapshot);
    void unwatch(XParam* param);

    std::vector<float> m_A;
    std::vector<float> m_B;
    uint16_t m_Count = 0;
    XParam* m_Selector = nullptr;
    XParam* m_Trigger = nullptr;
    XParam* m_MorphTime = nullptr;
    uint32_t m_MorphStart = 0;
};
