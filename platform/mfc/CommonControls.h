#pragma once
// The common controls the card panel's dialogs hold (report list view, trackbar, drop-down
// combo box, progress bar, edit box, radio buttons and group boxes), kept as models beside
// their windows. A control's state lives with its window handle, as it does in the system
// the panel was written for, so a control created from a dialog template works before any
// class-library object is bound to it, and tests read and drive it headless. Whoever
// presents the windows draws these models; nothing here draws.
//
// The "user" calls at the end act as the person at the screen would: they change the
// control and send its parent the notification the real control sends.

#include "Wnd.h"

#include <functional>
#include <string>
#include <vector>

// ---- Class names, styles and notifications -----------------------------------------------
#define WC_LISTVIEWA      "SysListView32"
#define TRACKBAR_CLASSA   "msctls_trackbar32"
#define PROGRESS_CLASSA   "msctls_progress32"
#define WC_COMBOBOXA      "ComboBox"
#define WC_EDITA          "Edit"

// Button styles (the low four bits of a "Button" window's style).
#define BS_PUSHBUTTON      0x0000u
#define BS_DEFPUSHBUTTON   0x0001u
#define BS_AUTOCHECKBOX    0x0003u
#define BS_GROUPBOX        0x0007u
#define BS_AUTORADIOBUTTON 0x0009u
#define BS_TYPEMASK        0x000Fu
#define BST_UNCHECKED 0
#define BST_CHECKED   1
#define BN_CLICKED 0

#define WS_TABSTOP 0x00010000u
#define WS_GROUP   0x00020000u
#define SS_LEFT    0x0000u
#define SS_ICON    0x0003u  // the text names the icon: "#32513" and so on (IDI_*)
#define SS_BITMAP  0x000Eu
#define SS_TYPEMASK 0x001Fu

// List view.
#define LVS_REPORT          0x0001u
#define LVS_SINGLESEL       0x0004u
#define LVS_SHOWSELALWAYS   0x0008u
#define LVS_EX_GRIDLINES        0x00000001u
#define LVS_EX_HEADERDRAGDROP   0x00000010u
#define LVS_EX_FULLROWSELECT    0x00000020u
#define LVCFMT_LEFT 0x0000
#define LVIS_FOCUSED  0x0001u
#define LVIS_SELECTED 0x0002u
#define LVNI_ALL      0x0000u
#define LVNI_FOCUSED  0x0001u
#define LVNI_SELECTED 0x0002u
#define LVIR_BOUNDS 0
#define LVIR_LABEL  2
#define LVIF_STATE  0x0008u
#define LVN_ITEMCHANGED 0xFFFFFF9Bu  // -101
#define LVM_ENSUREVISIBLE 0x1013u  // wParam the item

// Trackbar.
#define TBS_HORZ      0x0000u
#define TBS_AUTOTICKS 0x0001u
#define TB_LINEUP        0
#define TB_LINEDOWN      1
#define TB_PAGEUP        2
#define TB_PAGEDOWN      3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK    5
#define TB_TOP           6
#define TB_BOTTOM        7
#define TB_ENDTRACK      8

// Combo box.
#define CBS_DROPDOWNLIST 0x0003u
#define CBS_SORT         0x0100u
#define CBN_SELCHANGE 1
#define CB_ERR (-1)

// Edit box. Its text is the window's text, UTF-8 (the class library's code page); a
// typed character (WM_CHAR, the character's code) goes in as its UTF-8 bytes.
#define ES_AUTOHSCROLL 0x0080u
#define EM_LIMITTEXT       0x00C5u  // wParam the most bytes the user may give it (0: the most there is)
#define EM_GETLIMITTEXT    0x00D5u
#define EM_SHOWBALLOONTIP  0x1503u  // lParam an EDITBALLOONTIP
#define EM_HIDEBALLOONTIP  0x1504u
#define EN_MAXTEXT 0x0501u  // the user tried to give the box more than its limit
// The clipboard's messages to an edit box, which its keys send it too: Ctrl+X and
// Shift+Delete cut, Ctrl+C and Ctrl+Insert copy, Ctrl+V and Shift+Insert paste.
#define WM_CUT   0x0300u  // the selection to the clipboard, and out of the box
#define WM_COPY  0x0301u  // the selection to the clipboard
#define WM_PASTE 0x0302u  // the clipboard's text in place of the selection
#define WM_CLEAR 0x0303u  // the selection out of the box
#define TTI_NONE    0
#define TTI_INFO    1
#define TTI_WARNING 2
#define TTI_ERROR   3

// A word to the user pointing at an edit box: it stays until the user types into the box,
// presses the pointer in its window or on the word, moves the focus away, or for
// kAfxBalloonMs.
struct EDITBALLOONTIP {
    DWORD cbStruct;
    LPCSTR pszTitle;
    LPCSTR pszText;
    int ttiIcon;  // TTI_*
};

constexpr UINT kAfxBalloonMs = 5000;

// Progress bar.
#define PBS_SMOOTH 0x01u

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};

// ---- Models ---------------------------------------------------------------------------
struct AfxListColumn {
    std::string title;
    int format = LVCFMT_LEFT;
    int width = 0;
};

struct AfxListItem {
    std::vector<std::string> texts;  // one per column, missing ones empty
    DWORD_PTR data = 0;
    UINT state = 0;  // LVIS_*
};

struct AfxListViewModel {
    DWORD exStyle = 0;
    std::vector<AfxListColumn> columns;
    std::vector<AfxListItem> items;
    int top = 0;  // the first row shown: a list with more rows than room scrolls

    // Geometry in the control's client pixels, shared by hit tests and drawing.
    static constexpr int kHeaderHeight = 20;
    static constexpr int kRowHeight = 18;
    RECT ItemRect(int item, int code) const;  // LVIR_BOUNDS or LVIR_LABEL (column 0)
    // How many whole rows a list `height` pixels high shows (at least one).
    static int RowsShown(int height);

    // The vertical scroll bar of a list `width` by `height` pixels, inside its border at
    // its right edge, the header beside it: shown only while the rows do not all fit. An
    // arrow at each end, the channel between them, and in the channel the thumb, whose
    // length is the shown rows' share of all rows and whose place is the first shown row's.
    static constexpr int kScrollBarWidth = 17;
    static constexpr int kMinimumThumb = 8;
    struct ScrollBar {
        RECT bar, up, down, thumb;
    };
    bool VerticalScrollBar(int width, int height, ScrollBar& parts) const;
    // The first shown row that puts the thumb's top at `thumbTop` (client pixels), within
    // the rows there are.
    int TopForThumbAt(int width, int height, int thumbTop) const;
    // The first row that can be shown first in a list `height` pixels high.
    int LastTop(int height) const;
};

struct AfxTrackbarModel {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    int ticFrequency = 1;
    int pageSize = 1;
    int lineSize = 1;
};

struct AfxComboItem {
    std::string text;
    DWORD_PTR data = 0;
};

struct AfxComboBoxModel {
    std::vector<AfxComboItem> items;
    int selection = CB_ERR;
};

struct AfxProgressModel {
    int lower = 0;
    int upper = 100;
    int position = 0;
};

// An edit box's caret and the other end of its selection, as byte offsets into its text
// (the window's text), always at the start of a character; equal when nothing is
// selected. The user gives it at most `limit` bytes; the balloon is shown while its text
// is not empty.
constexpr int kAfxEditDefaultLimit = 30000;
struct AfxEditModel {
    int caret = 0;
    int anchor = 0;
    int limit = kAfxEditDefaultLimit;
    std::string balloonTitle;
    std::string balloonText;
    int balloonIcon = TTI_NONE;
    int SelectionStart() const { return caret < anchor ? caret : anchor; }
    int SelectionEnd() const { return caret < anchor ? anchor : caret; }
};

// Columns of a list view can be made wider or narrower down to this.
constexpr int kAfxMinimumColumnWidth = 8;

// Registers the common control classes with the window layer (once; any thread).
void AfxInitCommonControls();

// The model of a control window, or null when the window is not such a control. Models
// belong to the window's thread and go with the window.
AfxListViewModel* AfxListViewOf(HWND window);
AfxTrackbarModel* AfxTrackbarOf(HWND window);
AfxComboBoxModel* AfxComboBoxOf(HWND window);
AfxProgressModel* AfxProgressOf(HWND window);
AfxEditModel* AfxEditOf(HWND window);

// Changes the LVIS_* bits of `mask` of an item and, when they changed, tells the parent
// with LVN_ITEMCHANGED.
BOOL AfxListSetItemState(HWND list, int item, UINT state, UINT mask);

// Check state of a check box or radio button (kept in the button's user word).
int AfxButtonCheck(HWND button);
void AfxSetButtonCheck(HWND button, int check);
// The BS_* type of a "Button" window.
UINT AfxButtonType(HWND button);

// Binds `control` to the child `id` of `parent`, which was made from a template: from
// here on the child's messages reach the object's message map.
BOOL AfxSubclassDlgItem(CWnd& control, UINT id, CWnd* parent);
// Dialog data exchange for a control object: binds it on first use.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// ---- The user at the controls ------------------------------------------------------------
// Each returns false (and does nothing) for a missing, hidden or disabled control.
bool AfxUserClickButton(HWND button);             // radios check themselves first
bool AfxUserSelectListItem(HWND list, int item);  // single selection; -1 clears it
bool AfxUserDoubleClick(HWND window, POINT client);
bool AfxUserMoveTrackbar(HWND trackbar, int position);
bool AfxUserSelectComboItem(HWND combo, int index);
bool AfxUserSetText(HWND edit, const std::string& text);
// A press in an edit box at the text offset `offset`: the focus and the caret go there.
bool AfxUserPlaceCaret(HWND edit, int offset);
// Drags the right edge of column `column` of a list view to make it `width` wide.
bool AfxUserResizeColumn(HWND list, int column, int width);
// A press in a trackbar's channel beside the thumb: one page towards the position
// `towards`, as TB_PAGEUP or TB_PAGEDOWN to the parent.
bool AfxUserPageTrackbar(HWND trackbar, int towards);
// Opens a drop-down list's list (with the pointer, F4 or Alt+Down) through the presenter's
// handler; false when there is none or the box is not usable.
bool AfxUserOpenDropDown(HWND combo);
// Scrolls a list view by `rows` (negative: up) within its rows.
bool AfxUserScrollList(HWND list, int rows);

// Whoever presents the windows shows a drop-down list's list: the handler lets the user
// choose (AfxUserSelectComboItem) and returns when the list has closed. Tests install
// one that plays the user. One handler a process; null removes it.
void AfxSetDropDownHandler(std::function<void(HWND combo)> handler);

// Whoever presents the windows shows an edit box's balloon, as a window of its own: the
// handler hears of every change of it (shown, shown again, taken away, the box gone) and
// shows what the box's model holds then (nothing once the model is gone or holds no
// balloon). One handler a process; null removes it.
void AfxSetBalloonHandler(std::function<void(HWND edit)> handler);

// The clipboard the edit boxes cut and copy to and paste from, as UTF-8 text. Whoever
// presents the windows gives the desktop's; without one the process keeps its own text.
struct AfxClipboard {
    std::function<void(const std::string& text)> put;
    // What a paste of its text gives, read no further than `most` bytes of that need
    // (AfxPastedLine); empty when it holds no text.
    std::function<std::string(size_t most)> get;
};
void AfxSetClipboard(AfxClipboard clipboard);

// What a paste gives a single-line edit box, from the start of the clipboard's text, which
// may come a piece at a time: the text up to its first line break (CR or LF), as the
// platform's single-line box keeps it, as UTF-8, without the characters that are no text
// when typed either; and no more of it than `most` bytes, in whole characters (the last
// may pass `most`: a box with room for `most` - 1 learns that there was more). So a text of
// any size costs what a box can take. The line is read as UTF-8 when it is, else a byte a
// character, as Latin-1 (`latin1`: the text is that anyway); a line too long for either
// reading is decided by what both needed of it.
class AfxPastedLine {
public:
    AfxPastedLine(size_t most, bool latin1) : most_(most), latin1_(latin1) {}
    // What a paste of `text` (UTF-8, held whole) gives.
    static std::string Of(const std::string& text, size_t most)
    {
        AfxPastedLine line(most, false);
        line.Take(text.data(), text.size());
        return line.Text();
    }
    // Takes the next bytes of the text; false once it needs no more.
    bool Take(const char* bytes, size_t length);
    // What the paste gives, the text having ended after the bytes taken (a character cut
    // short there is no UTF-8), or been taken as far as needed.
    std::string Text() const { return latin1_ || (!done_ && !partial_.empty()) ? eightBit_ : utf8_; }

private:
    size_t most_;
    bool latin1_;        // a byte a character: so given, or not UTF-8 after all
    bool done_ = false;  // the line ended, or enough of it was taken
    std::string utf8_;      // the line, its bytes read as UTF-8
    std::string eightBit_;  // the line, a byte a character
    std::string partial_;   // the start of a UTF-8 character that the bytes taken cut short
};

// Keys reach the controls as WM_KEYDOWN and WM_CHAR from the focus: a list view's and a
// drop-down list's arrow, Home and End keys move their selection (a list scrolls to keep
// it in sight), a drop-down list opens on F4 and Alt+Down and a typed character chooses
// the next entry that begins with it, a trackbar's arrow, Page and Home/End keys move it
// (WM_HSCROLL to the parent), and an edit box takes characters (up to its limit, else
// EN_MAXTEXT to the parent), Backspace, Delete, the arrows, Home and End (with Shift to
// select), Ctrl+A (all of it) and the clipboard's keys (WM_CUT, WM_COPY, WM_PASTE). Characters
// are text whatever the keyboard's language. A paste is a single line: the clipboard's
// text up to its first line break, without control characters, as much as the limit
// leaves room for in whole characters (EN_MAXTEXT when that is not all of it).
