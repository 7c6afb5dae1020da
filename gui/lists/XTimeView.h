#pragma once
// XTimeView ("timeedit"): a text field that holds a time and shows it as samples, SMPTE
// time code or bars, beats and ticks. Its edit works in time-edit mode: a double click
// picks one field of the code, the mouse and the arrow and page keys step it, only digits,
// ":" and "." can be typed, and a commit reads the text back into a time and writes it into
// a bound time parameter. Text that is not a time never reaches the parameter.
//
// MasterTimeView ("mastertimeedit") hides SMPTE subframes and after every completed edit
// sends the entered time to the application's handler for 1001506.

#include "gui/lists/XTextEditView.h"
#include "model/XTime.h"

class XImage;

constexpr unsigned int kXMsgMasterTime = 1001506; // double "timestamp": samples

class XTimeView : public XTextEditView
{
public:
    // The factory's form: frame (0, 0, 100, 100), 0 samples, no background image.
    XTimeView();
    ~XTimeView() override;

    // The stored time, converted into out's own format.
    void GetTime(XTime& out) const;
    // Changes how the stored time reads; its value is not converted.
    void SetTimeFormat(TimeFormatType format);
    TimeFormatType GetTimeFormat() const { return m_Time.GetFormat(); }
    // The parameter's time when it is a time parameter, else 0 samples.
    virtual XTime GetTimeFromParam(XParam* param) const;
    // Whether SMPTE text shows its subframes.
    virtual bool DisplaySubframes();
    // The bounds, narrowed to the width of "00:00:00:00" plus 2 and lowered to the font's
    // height, centred, where they are larger.
    void CalcInsideTextArea(XRect& r);
    XImage* GetBackgroundImage() const { return m_BackImage; }

    // ---- XTextEditView -------------------------------------------------------------------
    void AttachedToWindow() override;
    void FrameSized(XPoint const& delta) override;
    // The field's keys, then "imagename" and "timeformat" ("SAMPLES", "SMPTE", "BBT").
    void ParseDesc(XMessage& desc) override;
    void ReceiveMessage(XMessage* message) override;
    void ParamMessage(unsigned int code, XParam* param, int32_t userData) override;
    void Draw(XCanvas& canvas) override;
    void FontChanged() override;
    // The ASCII digits, ":" and ".".
    bool FilterKeyStroke(XKey key) override;
    // Repairs or refuses the typed time code, shows the time it holds and gives it to a
    // bound time parameter.
    void EditComplete() override;
    void TimerPulse(int timerId) override;

protected:
    // The stored time as the field shows it.
    XString StoredText();

private:
    // Sets the text without a record and leaves the cursor where it was, so that a field
    // being stepped stays the one the cursor is in.
    void showText(XString const& text);
    bool boundToTimeParam();
    void fitChildren();

    XTime m_Time;
    XImage* m_BackImage = nullptr; // the resource manager's
};

class MasterTimeView : public XTimeView
{
public:
    bool WheelDelta(XPoint const& point, int32_t delta) override;
    void EditComplete() override;
    bool DisplaySubframes() override;
};
