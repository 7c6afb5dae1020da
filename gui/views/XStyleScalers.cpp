// The style's drawing of scaler bars. The painting needs the scaler's geometry, which
// belongs to the controls layer, so it runs there through XGuiHooks.

#include "gui/views/XStyle.h"

#include "gui/views/XGuiHooks.h"

void XStyle::DrawScaler(XScaler* scaler, XRect const& rect, XCanvas& canvas, bool pressed)
{
    GetGuiHooks().drawScaler(*this, scaler, rect, canvas, pressed);
}
