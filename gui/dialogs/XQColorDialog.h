#pragma once
// XQColorDialog: the colour dialog the colour swatches open, one of the framework's modal
// dialogs. It holds the toolkit's colour selector with OK and Cancel, titled "Colour", kept
// above and centred over the main window, with the framework's title bar and close box.
// OK and Return choose the colour shown; Cancel, Escape, the close box and a window
// manager's close request leave the colour as it was.

#include "foundation/XValueTypes.h"
#include "gui/dialogs/XQDialog.h"
#include "gui/views/XColorDialog.h"

class XQColorDialog : public XQDialog
{
public:
    explicit XQColorDialog(XRGB const& initial);
    ~XQColorDialog() override;

    // Sizes the window to the selector and puts it in.
    void InitDialog() override;
    bool HandleEscapeKey() override;

    XRGB GetColour() const { return m_Panel.GetColour(); }
    XColorDialogPanel& GetPanel() { return m_Panel; }

    // One dialog over the main window: true with the chosen colour in colour, false (colour
    // untouched) otherwise. What the dialogs layer gives the view layer's colour dialog.
    static bool Run(XRGB& colour);

private:
    XColorDialogPanel m_Panel;
};
