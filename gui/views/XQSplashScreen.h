#pragma once
// XQSplashScreen: a window that shows a picture with a message over it, centred on the
// screen at the picture's size.

#include "foundation/XUString.h"
#include "gui/views/XQPopupWindow.h"

class XImage;

// The colour splash messages are drawn in unless a splash says otherwise.
extern XRGB gSplashTextColor;

class XQSplashScreen : public XQPopupWindow
{
public:
    // The image is not owned; the number has no effect.
    XQSplashScreen(XImage* image, int32_t unused);

    void SetMessage(XUString const& message) { m_Message = message; }
    XUString const& GetMessage() const { return m_Message; }
    void SetMessageRect(XRect const& rect) { m_MessageRect = rect; }
    void SetTextColor(XRGB const& colour) { m_TextColor = colour; }

    // The picture over the whole window, then the message centred in its rectangle.
    void Draw(XCanvas& canvas) override;

private:
    XUString m_Message{""};
    XRect m_MessageRect;
    XRGB m_TextColor = gSplashTextColor;
    XImage* m_Image;
};
