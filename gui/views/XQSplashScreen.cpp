/*
 * Builds a popup window sized to its picture and centred on the first screen. Drawing paints the
 * picture over the whole window, then the message centred in its rectangle on top.
 */
#include "gui/views/XQSplashScreen.h"

#include "gui/views/XCanvas.h"
#include "gui/views/XDesktop.h"
#include "gui/views/XGuiModule.h"
#include "gui/views/XImage.h"

XRGB gSplashTextColor{30, 30, 30, 255};

XQSplashScreen::XQSplashScreen(XImage* image, int32_t) : XQPopupWindow(nullptr, 0), m_Image(image)
{
    // With no image the frame is never set.
    if (image == nullptr)
        return;
    XRect frame = image->GetBounds();
    // Centred on the first screen; without a display there is none to centre on.
    if (XDesktop::Instance()->CountScreens() > 0)
        CenterRectOverRect(frame, XDesktop::Instance()->GetScreenRect(0u));
    XQView::SetFrame(frame);
}

void XQSplashScreen::Draw(XCanvas& canvas)
{
    if (m_Image != nullptr)
        canvas.DrawImage(m_Image, GetBounds(true), kBlitCopy);
    // The view defaults set font, back colour and justification first; only the fore colour is
    // then replaced for the message.
    LoadCanvasDefaults(canvas);
    canvas.SetForeColor(m_TextColor);
    canvas.DrawString(m_MessageRect, m_Message, kTextHCentred, 0);
}
