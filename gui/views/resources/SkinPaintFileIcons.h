#pragma once
// The small pictures of the file browser's rows (below "Skins/Skin1/Images/FileDialog"):
// pages for files, a folder, and one picture per kind of volume.

#include "SkinPaintSliders.h"

#include <vector>

std::vector<SkinPicture> FileIconSkinPictures();
