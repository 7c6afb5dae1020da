#pragma once
// One window description with a text field and a list of tracks (more than it shows), for
// the properties editor's tests in this program and in the framework program they start.
// The list's column strips are 16,000,000 pixels tall and the field's inner strip as wide,
// far beyond any window.

// Where the list lies in the view it is built into. The description's first part is that
// view's own (its name); the text field and the list become its children.
constexpr int kTracksListLeft = 20;
constexpr int kTracksListTop = 60;

inline char const* TracksViewDescription()
{
    return "view:basic\nname:Tracks\n\n"
           "view:edittext\nname:name\nframe:20,18,300,42\ntext:Evening Session\n"
           "forecolor:editTextFore\nbackcolor:editTextBack\nhilitebackcolor:editTextHighlightBack\n\n"
           "view:list\nname:tracks\nframe:20,60,380,240\n"
           "insertcolumn:Title,150,left,\ninsertcolumn:Length,70,right,\ninsertcolumn:Kind,100,center,\n"
           "addrow:Overture,3:12,Stereo\naddrow:Morning Light,4:05,Mono\naddrow:Crossing,2:58,Stereo\n"
           "addrow:Night Shift,5:40,Stereo\naddrow:Tide,3:33,Mono\naddrow:Lanterns,4:47,Stereo\n"
           "addrow:Harbour,6:02,Stereo\naddrow:Finale,3:21,Mono\naddrow:Encore,2:15,Stereo\n"
           "addrow:Reprise,1:48,Mono\n";
}
