// The image fuzz target's input: what of an image is worth fuzzing (the
// header, the master block with its directory and sector links, the first
// bytes of the file area), with the rest of the image built around it. A
// real image is 512 KiB or more, most of it erased flash that no check
// looks at; this keeps each input small. Most images built are small too:
// a flash of a few sectors with no system area below the file area (a
// layout the reader takes like any other), so that the whole file stays
// well under the size from which the sanitizer maps every allocation
// afresh. The real flashes are chosen by the control byte.
//
// Layout of an input (every part may be cut short; what is missing comes
// from a blank image):
//
//   0      control: bits 0-1 the file's end (0 and 3: right after the flash,
//          1: `amount` + 1 bytes after it, 2: `amount` + 1 bytes short of it),
//          bits 2-3 the blank image around the parts: 1 the 2 MiB flash,
//          2 the 512 KiB flash, 0 and 3 a small flash of SMALL_SECTORS
//          sectors, with a file of at most SMALL_FILE bytes; with a real
//          flash's file area, its sector links from SMALL_SECTORS on stay
//          those of the blank flash
//   1      amount
//   2-3    size of the file the target writes (u16, little-endian)
//   4      which name it writes: even, the name at 5-16; odd, the name of
//          the listed file (byte >> 1) modulo the number of files
//   5-16   a name, up to its first zero byte
//   17     which listed file it deletes afterwards, modulo their number
//   18     the header (40 bytes)
//   58     the master block (4096 bytes)
//   4154   the file area from its sector 1 on
#pragma once

#include "pieceif/image/PfiImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pfifuzz {

enum : std::size_t {
    CONTROL = 0,
    AMOUNT = 1,
    WRITE_SIZE = 2,
    WRITE_WHICH = 4,
    WRITE_NAME = 5,
    WRITE_NAME_LEN = 12,
    DELETE_WHICH = 17,
    HEADER = 18,
    MASTER = HEADER + pfi::HEADER_SIZE,
    SECTORS = MASTER + pfi::SECTOR_SIZE,
};

// The blank image around the parts.
enum Flash {
    SMALL_FLASH,
    REAL_512K,
    REAL_2M
};

// The largest file the target builds: a 2 MiB flash, its header and room
// after it. Headers that ask for more give a file cut at this size.
constexpr std::size_t MAX_FILE = pfi::HEADER_SIZE + 2 * 1024 * 1024 + 64 * 1024;

// The small flash: its sectors (master block included), and the largest
// file built around it, whatever the header asks.
constexpr int SMALL_SECTORS = 16;
constexpr std::size_t SMALL_FILE = 100 * 1024;

// The flash that control byte `control` chooses.
Flash flashOf(std::uint8_t control);

// A blank image of `flash`.
const pfi::Image& blankImage(Flash flash);

// Builds the image file that `data` describes into `out`.
void buildImage(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>* out);

// The input that describes `img` (and the first `dataBytes` bytes of its
// file area from sector 1 on) within the blank image of `flash`; the bytes
// that choose the write and the delete are zero.
std::vector<std::uint8_t> describe(const pfi::Image& img, Flash flash, std::size_t dataBytes);

} // namespace pfifuzz
