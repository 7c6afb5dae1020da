#pragma once
// One window description holding a list of tracks (more than fit, so it scrolls), a text
// field, a spinner and a time-code field, each with its label. The off-screen rendering
// test and the program it shows on a virtual X display build the same text, so the two
// pictures can be compared point for point.

#include "model/FloatParam.h"
#include "model/TimeParam.h"
#include "model/XTime.h"
#include "tests/model/ParamRecord.h"

#include <memory>

// The window's size; the description fills it.
constexpr int kCombinedWidth = 400;
constexpr int kCombinedHeight = 320;

// The names of the views the description builds, each a child of the view it is built into.
inline char const* const kCombinedViewNames[] = {"root", "nameLabel", "name", "gainLabel", "gain",
                                                 "locateLabel", "locate", "tracks"};

// The parameters the description's fields show; registered while the object lives.
struct CombinedViewParams
{
    CombinedViewParams()
        : gainInfo(ParamRecord(1, "gain", kUnitsWhole, 0.0, 100.0, 101)),
          gain(&gainInfo),
          locate(XTime("01:23:45:12", kTimeFormatSMPTE).GetSMPTE())
    {
        registered = gain.Register("combined\\gain") && locate.Register("combined\\locate");
        gain.SetValue(42.0, true);
    }

    XParamInfo gainInfo;
    FloatParam gain;
    TimeParam locate;
    bool registered = false;
};

inline char const* CombinedViewDescription()
{
    return "view:basic\nname:root\n\n"
           "view:text\nname:nameLabel\nframe:20,20,110,40\nlabel:Name\nforecolor:windowText\n\n"
           "view:edittext\nname:name\nframe:110,18,300,42\ntext:Evening Session\n"
           "forecolor:editTextFore\nbackcolor:editTextBack\nhilitebackcolor:editTextHighlightBack\n\n"
           "view:text\nname:gainLabel\nframe:20,56,110,76\nlabel:Gain\nforecolor:windowText\n\n"
           "view:spinner\nname:gain\nframe:110,54,200,78\nparam:combined\\gain\nstyle:numeric\nbuttonwidth:18\n"
           "forecolor:editTextBack\ntextcolor:editTextFore\nhilitebackcolor:editTextHighlightBack\n"
           "color1:buttonDim\ncolor2:buttonLit\ncolor3:windowText\ncolor4:windowText\n\n"
           "view:text\nname:locateLabel\nframe:20,92,110,112\nlabel:Locate\nforecolor:windowText\n\n"
           "view:timeedit\nname:locate\nframe:110,90,230,114\nparam:combined\\locate\ntimeformat:smpte\n"
           "textjustify:center\nforecolor:editTextFore\nbackcolor:editTextBack\n\n"
           "view:list\nname:tracks\nframe:20,130,380,300\n"
           "insertcolumn:Title,150,left,\ninsertcolumn:Length,70,right,\ninsertcolumn:Kind,100,center,\n"
           "addrow:Overture,3:12,Stereo\naddrow:Morning Light,4:05,Mono\naddrow:Crossing,2:58,Stereo\n"
           "addrow:Night Shift,5:40,Stereo\naddrow:Tide,3:33,Mono\naddrow:Lanterns,4:47,Stereo\n"
           "addrow:Harbour,6:02,Stereo\naddrow:Finale,3:21,Mono\naddrow:Encore,2:15,Stereo\n"
           "addrow:Reprise,1:48,Mono\n";
}
