// Reading and saving image files, whole (common/WholeFile.h): a save
// never leaves a half-written image behind.
#pragma once

#include "common/WholeFile.h"
#include "pieceif/image/PfiImage.h"

#include <string>

namespace pfi {

// Reads and checks an image file.
bool loadImage(const char* path, Image* out, std::string* why = nullptr);

// Saves the image in one step (wholefile::saveFileAtomically).
inline bool saveImage(const char* path, const Image& img)
{
    return wholefile::saveFileAtomically(path, img.bytes());
}

} // namespace pfi
