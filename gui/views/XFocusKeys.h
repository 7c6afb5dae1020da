#pragma once
// What the key a window is handling did to its focus child, for the window's own handling
// of that key (XQView::HandleKeyDown routes a key to the focus child first).

class XQView;

// Whether the key the window's HandleKeyDown is handling made its focus child let go of the
// keys without taking the key: a text field cancelling its edit on Escape. The key was
// spent on that. False outside HandleKeyDown.
bool XKeyEndedFocus(XQView const& window);
