#include "pieceif/image/PfiFile.h"

#include "common/WholeFile.h"

#include <vector>

namespace pfi {

namespace {

// The largest image we read: a 16 MiB flash and its header, with room.
const std::uint64_t kImageLimit = 17u * 1024 * 1024;

} // namespace

bool loadImage(const char* path, Image* out, std::string* why)
{
    std::vector<std::uint8_t> bytes;
    if (!wholefile::readWholeFile(path, &bytes, kImageLimit)) {
        if (why != nullptr) {
            *why = "the file cannot be read (missing, unreadable or far too large)";
        }
        return false;
    }
    return Image::parse(bytes.data(), bytes.size(), out, why);
}

} // namespace pfi
