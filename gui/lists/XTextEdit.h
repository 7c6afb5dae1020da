#pragma once
// XTextEdit: the one-line editing engine inside every text field and time-code field. It
// owns the text, the cursor, the selection, the undo records and the mode flags, reads the
// framework's key codes, steps the numeric fields of a time code, draws itself and selects
// with the mouse. It tells the field that made it about edits by calling it directly.
//
// Positions are XPoints: x counts characters (not bytes) from 0 to the text's length, y is
// the line and always 0. The text is kept as UTF-8 when it is valid UTF-8, and then a
// character is one UTF-8 sequence; a text that is not valid UTF-8 is read byte for byte, as
// the canvas draws it. So the cursor, the selection, deletion, undo and the clipboard always
// move whole characters and never split a multi-byte one.
//
// The edit is a very wide strip inside its field's clipping child. It keeps its own
// horizontal scroll offset (never above 0) so that the cursor stays inside the field: the
// text, the selection and the cursor are drawn shifted by it, and mouse points are mapped
// through it.
//
// Main thread only. The focused edit and the mouse-selection anchor are process-wide.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/XString.h"
#include "foundation/XUString.h"
#include "gui/views/XQView.h"

class XTextEditView;

// Messages the edit sends its owner, synchronously.
constexpr unsigned int kXMsgEditCommitted = 20000012; // the edited text should be taken
constexpr unsigned int kXMsgEditSelectionSet = 20000013;

// Timers of the edit.
constexpr int32_t kXTextBlinkTimer = 10;
constexpr uint32_t kXTextBlinkPeriod = 400;
constexpr int32_t kXTextStepTimer = 0x74784944; // 'txID'
constexpr uint32_t kXTextStepPeriod = 300;

// The view system's cursor numbers the edit asks for: the arrow, the text beam, and over
// a selected time-code field the step cursors.
constexpr int32_t kXCursorArrow = 0;
constexpr int32_t kXCursorTextBeam = 1;
constexpr int32_t kXCursorStepDown = 22;
constexpr int32_t kXCursorStepUp = 23;

// One undo record: an insertion (the range it filled) or a deletion (the range and the
// text it removed). An insertion made by typing grows while the typing goes on, so that
// undo takes back a run of typing at once.
struct UndoNode
{
    enum Kind : int32_t
    {
        kInsertion = 0,
        kDeletion = 1,
    };
    int32_t kind = kInsertion;
    XPoint start;
    XPoint end;
    XString text;
    bool typing = false;
};

class XTextEdit : public XQView
{
public:
    XTextEdit(XTextEditView* owner, XRect const& frame, char const* label);
    ~XTextEdit() override;

    // ---- Modes ---------------------------------------------------------------------------
    void SetReadOnly(bool readOnly) { m_ReadOnly = readOnly; }
    bool GetReadOnly() const { return m_ReadOnly; }
    void SetPasswordMode(bool password);
    bool IsPasswordMode() const { return m_PasswordMode; }
    void SetIsTimeEdit(bool timeEdit) { m_TimeEdit = timeEdit; }
    bool GetIsTimeEdit() const { return m_TimeEdit; }
    void SetNumeric(bool numeric) { m_Numeric = numeric; }
    bool IsNumeric() const { return m_Numeric; }
    void SetInSpinner(bool inSpinner) { m_InSpinner = inSpinner; }
    bool IsInSpinner() const { return m_InSpinner; }
    bool IsChanged() const { return m_Changed; }
    void SetChanged(bool changed) { m_Changed = changed; }
    bool IsStepping() const { return m_Stepping; }

    // ---- Text and editing ----------------------------------------------------------------
    XString GetText() const { return m_Text; }
    // The number of characters (not bytes).
    int32_t GetLength() const;
    // Empties the text and scrolls back; the selection is left as it is.
    void Clear();
    // At the point (the cursor when null); the cursor moves right by the inserted length.
    void InsertString(XPoint const* at, XUString const& text, bool addUndo);
    void InsertChar(char c);
    // Removes the characters between the two points; the cursor ends at the earlier one.
    void Delete(XPoint a, XPoint b, bool addUndo);
    // Forward delete (the selection, else the character after the cursor).
    void Delete();
    // Backward delete (the selection, else the character before the cursor).
    void Backspace();
    // Undoes the newest record; nothing when there is none.
    void Undo();
    // Drops every record: the text as it stands is where undo stops.
    void ClearUndo();
    void SetMaxUndoSize(int32_t limit);
    // Takes ownership of the record; at most one old record is dropped per call.
    void AddUndoNode(UndoNode* node);
    int32_t CountUndoNodes() const { return static_cast<int32_t>(m_Undo.size()); }
    // Index 0 is the newest record.
    UndoNode const* GetUndoNode(int32_t index) const { return m_Undo[static_cast<size_t>(index)].get(); }
    int32_t GetUndoSize() const { return m_UndoSize; }

    // ---- Selection -----------------------------------------------------------------------
    // Orders and clamps the points; tells the owner (20000013) when the selection changed.
    void SetSelectionRange(XPoint start, XPoint end, bool makeVisible);
    void SelectAll();
    bool HasSelection() const;
    bool IsAllSelected() const;
    XPoint GetSelectionStart() const { return m_SelStart; }
    XPoint GetSelectionEnd() const { return m_SelEnd; }
    // The ":"- or "."-separated field around the cursor; changes nothing.
    void SetSelToField(XPoint& start, XPoint& end) const;
    // The text between the points (the selection for the short form); with toClipboard it
    // also becomes the default clipboard's "text/plain".
    void GetTextRegion(XPoint a, XPoint b, XString& out, bool toClipboard);
    void GetTextRegion(XString& out, bool toClipboard);

    // ---- Cursor --------------------------------------------------------------------------
    XPoint GetCursor() const { return m_Cursor; }
    void MoveCursorTo(XPoint p);
    void SetCursor(int32_t x, int32_t y);
    // Only while this edit has the focus.
    void MoveHoriz(int32_t delta);

    // ---- Fields of a time code -----------------------------------------------------------
    // Steps the selected numeric field by the amount, without carrying into its neighbours.
    void IncDecField(bool up, int32_t amount);

    // ---- Focus and life ------------------------------------------------------------------
    static XTextEdit* FocusEdit() { return s_FocusEdit; }
    bool HasInternalFocus();
    void PrepareToDelete() { Activated(false); }
    XTextEditView* GetOwner() const { return m_Owner; }

    // ---- Colours -------------------------------------------------------------------------
    void SetHiliteForeColor(XRGB const& colour) { m_HiliteFore = colour; }
    void SetHiliteBackColor(XRGB const& colour) { m_HiliteBack = colour; }
    XRGB GetHiliteForeColor() const { return m_HiliteFore; }
    XRGB GetHiliteBackColor() const { return m_HiliteBack; }

    // ---- Layout, drawing and mouse (XTextEditDrawing.cpp) --------------------------------
    // The pixel position of a text position, without the scroll offset.
    XPoint CharPositionToPixels(XPoint const& position);
    // The gap between characters nearest the point (edit coordinates, scroll applied).
    XPoint PixelsToCharPosition(XPoint const& point);
    void GetCursorRect(XRect& rect);
    XRect GetSelRangeRect();
    void InvalSelRange();
    void GetLineRect(XRect& rect, int32_t line);
    void MakeCursorVisible();
    void EraseCursor();
    void DrawCursor();
    void IdleCursor();
    void RenderLine(XCanvas& canvas, int32_t line);
    // The scroll offset (x never above 0, y always 0).
    XPoint GetScrollPosition() const { return m_Scroll; }
    void ScrollTo(XPoint position);
    // What is drawn: the text, or one "*" a character in password mode.
    XString ShownText() const;
    static bool CursorBlinkPhase();
    static void SetCursorBlinkPhase(bool on);

    // ---- XQView --------------------------------------------------------------------------
    void AttachedToWindow() override;
    void FrameSized(XPoint const& delta) override;
    void Activated(bool active) override;
    // The edit asks its owner instead.
    bool IsEnabled() const override { return true; }
    void Draw(XCanvas& canvas) override;
    int32_t GetPartCursor(XPoint const& point) override;
    // The keys of the edit engine, and the usual editing keys: Ctrl+A selects all, Ctrl+C
    // copies, Ctrl+X cuts, Ctrl+V pastes over the selection, Ctrl+Z undoes. Copies go to
    // the framework's clipboard and, on a display, the desktop's.
    bool KeyDown(XKey key, KeyModifier const& modifiers) override;
    bool MouseDown(XPoint const& point, unsigned int button) override;
    bool MouseMove(XPoint const& point, unsigned int buttons) override;
    bool MouseUp(XPoint const& point, unsigned int buttons) override;
    void MakeFocus(bool focus) override;
    // The field around the edit is the tab stop and shows the focus.
    bool IsTabStop() override { return false; }
    bool ShowsFocusMark() override { return false; }
    void FontChanged() override;
    void TimerPulse(int timerId) override;

    // The shifted symbol of a digit on a US keyboard; other characters unchanged.
    static char NumericCharUpper(char c);

private:
    // Byte offset of each character of the text, and the text's byte length at the end.
    std::vector<int32_t> charStarts() const;
    int32_t byteOffset(int32_t charIndex) const;
    // The characters [from, to) of the text.
    XString charRange(int32_t from, int32_t to) const;
    // The character at the index as its own text (empty outside the text).
    XString charAt(int32_t index) const;
    XPoint clampToText(XPoint p) const;
    bool ownerEnabled() const;
    void sendToOwner(unsigned int code);
    void ownerEditComplete();
    void dropOldestUndoNode();
    void collapseTo(XPoint p);
    void shiftLeft();
    void shiftRight();
    bool commitTimeField(XKey key);
    bool typeCharacter(XKey key, KeyModifier const& modifiers);
    void typeInRun(XString const& character);
    bool editingKey(XKey key);
    void copySelection();
    void paste();
    int32_t textWidth(XString const& text);
    int32_t pixelX(int32_t charIndex);

    XPoint m_Cursor;
    bool m_PasswordMode = false;
    bool m_ReadOnly = false;
    bool m_Numeric = false;
    bool m_InSpinner = false;
    bool m_Changed = false;
    XPoint m_SelStart;
    XPoint m_SelEnd;
    XTextEditView* m_Owner;
    std::vector<std::unique_ptr<UndoNode>> m_Undo; // newest first
    int32_t m_UndoSize = 0;
    int32_t m_UndoLimit = 10000;
    uint32_t m_LastTyped = 0; // ticks of the last typed character
    bool m_TimeEdit = false;
    bool m_Tracking = false;
    XRGB m_HiliteBack = XRGB(0, 0, 0, 255);
    XRGB m_HiliteFore = XRGB(0, 0, 0, 255);
    bool m_Stepping = false;
    bool m_StepUp = false;
    XString m_Text;
    XPoint m_Scroll;

    static XTextEdit* s_FocusEdit;
};

// The fixed end of a mouse selection.
extern XPoint gTrackingAnchor;
