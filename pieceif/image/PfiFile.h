// Reading and saving image files, whole (common/WholeFile.h): a save
// never leaves a half-written image behind.
#pragma once

#include "common/WholeFile.h"
#include "pieceif/image/PfiImage.h"

#include <string>

namespace pfi {

// Reads and checks an image file.
bool loadImage(const char* path, Image* out, std::string* why = nullptr);

// Saves the image in one step (wholefile::saveFileAtomically, which says
// why it failed in `why`).
inline bool saveImage(const char* path, const Image& img, wholefile::Failure* why = nullptr)
{
    return wholefile::saveFileAtomically(path, img.bytes(), why);
}

} // namespace pfi
