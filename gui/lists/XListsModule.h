#pragma once
// The lists' start-up: joins them to the view system, which never includes this layer. It
// gives the view factory's row "list" its create procedure and the style its painting of
// lists. A program calls it once, before the GUI module starts, after the controls'.

// Fills the factory row and the hooks; calling it again changes nothing.
void VelLists_Register();
