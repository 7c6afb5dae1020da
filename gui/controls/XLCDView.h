#pragma once
// XLCDView: a character display of rows and columns, like the text display of a hardware
// unit. An application writes it by row, part of a row or character, through calls or
// through messages; each row may be split into fields that light up in the lit colour when
// written and go dark again a while after the last write; characters may be inverted.
//
// The view keeps its characters in a text buffer and its picture in an off-screen canvas
// that it copies to the screen, so a write redraws one cell, not the display. Before the
// view is attached it has neither: writes change nothing and it shows red, so a display
// that never joined a window is seen as such.

#include <cstdint>
#include <vector>

#include "foundation/XArrays.h"
#include "foundation/XString.h"
#include "gui/views/XQView.h"

class XCanvas;
class XImage;
class XMessage;

// Messages the display takes.
constexpr unsigned int kXMsgLCDSetRow = 0x6C637372;      // 'lcsr': "lcd_text", "row"
constexpr unsigned int kXMsgLCDSetSubRow = 0x6C637373;   // 'lcss': "lcd_text", "row", "col"
constexpr unsigned int kXMsgLCDSetChar = 0x6C637363;     // 'lcsc': int8 "lcd_char", "col", "row"
constexpr unsigned int kXMsgLCDClear = 0x6C63636C;       // 'lccl'
constexpr unsigned int kXMsgLCDInvert = 0x6C636963;      // 'lcic': "doInvert", "len", "startCol", "row"
constexpr unsigned int kXMsgLCDColumns = 0x636F6C73;     // 'cols': "numLCDCols"
constexpr unsigned int kXMsgLCDTextWidth = 0x74657857;   // 'texW': "textWidth"
// Timer of field i: this plus i.
constexpr int32_t kXLCDFieldTimerBase = 0x6C6974; // 'lit'

class XLCDView : public XQView
{
public:
    XLCDView();
    ~XLCDView() override;

    // Sizes the text to the grid and makes a picture the size of the view.
    void AttachedToWindow() override;
    void FrameSized(XPoint const& delta) override;
    // "numRows", "numCols", "leftIndent", "topIndent", "lineSpacing", "textWidth" (fixes the
    // cell width), "numFields", "brighten", "brightTimeout", "litColor".
    void ParseDesc(XMessage& desc) override;
    void ReceiveMessage(XMessage* message) override;
    void Draw(XCanvas& canvas) override;
    void FontChanged() override;
    // New colours (a window file read back, a skin change) redraw the picture in them.
    void PropertyChanged() override;

    // Writes one cell (codes outside 32..126 show as a space); light lets a brightening
    // display light the cell's field. Nothing outside the grid or before attachment.
    virtual void SetChar(unsigned char ch, unsigned long col, unsigned long row, bool redraw, bool light);
    // The row from column 0; a shorter text blanks the row first.
    virtual void SetRow(char const* text, unsigned long row);
    // From the column on, cut at the row's end.
    virtual void SetSubRow(char const* text, unsigned long row, unsigned long col);
    // Field timers darken their fields; others go to the handler.
    void TimerPulse(int timerId) override;

    void ClearRow(long row);
    void InvertCharacters(int row, int col, int count, bool on);
    bool IsCharInverted(int row, int col) const;
    bool FieldIsLit(unsigned long index) const;
    void SetNumFields(unsigned long n);
    void SetNumRows(long n);
    void SetTextBuffer(long index, unsigned char ch);
    void SetBackgroundImage(XImage* image);
    void RecalcMaxTextWidth();
    // Rebuilds the picture from the text.
    void RebuildOffscreen();

    // The field of a cell: row x fields + column / field width.
    unsigned long GetFieldIndex(unsigned long col, unsigned long row) const;
    static bool IsValidChar(unsigned char ch) { return ch >= 32 && ch <= 126; }

    XString const& GetText() const { return m_Text; }
    float GetTextWidth() const { return m_TextWidth; }
    bool IsTextWidthAuto() const { return m_TextWidthAuto; }
    unsigned long GetNumCols() const { return m_NumCols; }
    unsigned long GetNumRows() const { return m_NumRows; }
    XCanvas* GetOffscreen() const { return m_Offscreen; }
    // The cell's rectangle in the picture.
    XRect GetCellRect(unsigned long col, unsigned long row) const;

private:
    void resetCanvasGUI();
    void makeOffscreen();
    void lightField(unsigned long col, unsigned long row);
    void darkenField(unsigned long index);
    void clearAll();
    void sizeLitTable();
    int32_t cellHeight() const;
    unsigned long fieldWidth() const;

    XCanvas* m_Offscreen = nullptr; // owned
    unsigned long m_NumCols = 0;
    unsigned long m_NumRows = 0;
    unsigned long m_NumFields = 1;
    int32_t m_LeftIndent = 0;
    int32_t m_TopIndent = 0;
    int32_t m_LineSpacing = 5;
    float m_TextWidth = 15.0f;
    bool m_TextWidthAuto = true;
    XString m_Text;
    uint32_t m_BrightTimeout = 1000;
    bool m_Brighten = false;
    std::vector<int32_t> m_LitFields;
    BitArray m_Inverted;
    XRGB m_LitColor{0, 0, 0, 255};
    XImage* m_BackgroundImage = nullptr;
};

// The factory's create procedure for "lcdview".
XQView* CreateLCDView();
