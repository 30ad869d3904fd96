#include "tests/fuzz/PfiImageFuzz.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pfifuzz {

namespace {

using pfi::get32;
using pfi::put16;
using pfi::put32;

// The blank file system of the 512 KiB flash on SMALL_SECTORS sectors at
// the flash's start.
pfi::Image smallBlank()
{
    const pfi::Image realImage = pfi::Image::blank(pfi::FLASH_512K);
    const std::vector<std::uint8_t>& real = realImage.bytes();
    std::vector<std::uint8_t> file(pfi::HEADER_SIZE + SMALL_SECTORS * pfi::SECTOR_SIZE);
    std::memcpy(file.data(), real.data(), pfi::HEADER_SIZE);
    std::memcpy(file.data() + pfi::HEADER_SIZE, real.data() + pfi::AREA_OFFSET,
                file.size() - pfi::HEADER_SIZE);
    put32(file.data() + pfi::HEADER_PFFS_TOP, pfi::FLASH_BASE);
    put32(file.data() + pfi::HEADER_PFFS_END, pfi::FLASH_BASE + SMALL_SECTORS * pfi::SECTOR_SIZE);
    std::uint8_t* master = file.data() + pfi::HEADER_SIZE;
    put32(master + pfi::MARK_POINTER, pfi::FLASH_BASE + 4);
    for (int s = SMALL_SECTORS; s < pfi::FAT_ENTRIES; ++s) {
        put16(master + pfi::FAT_OFFSET + pfi::LINK_SIZE * s, pfi::LINK_NONE);
    }
    pfi::Image img;
    std::string why;
    if (!pfi::Image::parse(file.data(), file.size(), &img, &why)) {
        std::fprintf(stderr, "the small blank image is refused: %s\n", why.c_str());
        std::abort();
    }
    return img;
}

// Where the header of the image `file` puts its file area.
std::size_t areaOf(const std::vector<std::uint8_t>& file)
{
    return get32(file.data() + pfi::HEADER_FLASH_OFFSET) +
           (get32(file.data() + pfi::HEADER_PFFS_TOP) - pfi::FLASH_BASE);
}

// Copies what the input holds of [from, from + length) over `dst`.
void overlay(std::uint8_t* dst, const std::uint8_t* data, std::size_t size, std::size_t from,
             std::size_t length)
{
    if (from < size) {
        std::memcpy(dst, data + from, std::min(length, size - from));
    }
}

} // namespace

Flash flashOf(std::uint8_t control)
{
    switch ((control >> 2) & 3) {
    case 1:
        return REAL_2M;
    case 2:
        return REAL_512K;
    default:
        return SMALL_FLASH;
    }
}

const pfi::Image& blankImage(Flash flash)
{
    static const pfi::Image s_512k = pfi::Image::blank(pfi::FLASH_512K);
    static const pfi::Image s_2m = pfi::Image::blank(pfi::FLASH_2M);
    static const pfi::Image s_small = smallBlank();
    switch (flash) {
    case REAL_2M:
        return s_2m;
    case REAL_512K:
        return s_512k;
    default:
        return s_small;
    }
}

void buildImage(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>* out)
{
    const std::uint8_t control = size > CONTROL ? data[CONTROL] : 0;
    const std::uint8_t amount = size > AMOUNT ? data[AMOUNT] : 0;
    const Flash flash = flashOf(control);
    const std::vector<std::uint8_t>& blank = blankImage(flash).bytes();
    const std::size_t maxFile = flash == SMALL_FLASH ? SMALL_FILE : MAX_FILE;

    std::uint8_t header[pfi::HEADER_SIZE];
    std::memcpy(header, blank.data(), sizeof header);
    overlay(header, data, size, HEADER, sizeof header);
    const std::uint64_t offset = get32(header + pfi::HEADER_FLASH_OFFSET);
    const std::uint32_t top = get32(header + pfi::HEADER_PFFS_TOP);
    const std::uint32_t end = get32(header + pfi::HEADER_PFFS_END);

    // As long as the header asks (when it asks for anything sensible).
    std::uint64_t length = blank.size();
    if (end >= pfi::FLASH_BASE && end - pfi::FLASH_BASE <= maxFile) {
        length = offset + (end - pfi::FLASH_BASE);
    }
    switch (control & 3) {
    case 1:
        length += amount + 1u;
        break;
    case 2:
        length = length > amount + 1u ? length - (amount + 1u) : 0;
        break;
    default:
        break;
    }
    length = std::min<std::uint64_t>(length, maxFile);
    if (length == 0) {
        out->clear(); // an empty file: nothing to copy (and no buffer to copy to)
        return;
    }

    // memcpy and memset, not the vector's own copy: the sanitizer's memmove
    // goes byte by byte, and this is the most copied data of a run.
    const std::size_t fromBlank = std::min<std::size_t>(static_cast<std::size_t>(length), blank.size());
    out->resize(static_cast<std::size_t>(length));
    std::memcpy(out->data(), blank.data(), fromBlank);
    std::memset(out->data() + fromBlank, 0xFF, out->size() - fromBlank);
    std::memcpy(out->data(), header, std::min<std::size_t>(sizeof header, out->size()));

    // The master block and the file area where the header puts them.
    if (top < pfi::FLASH_BASE) {
        return;
    }
    const std::uint64_t area = offset + (top - pfi::FLASH_BASE);
    if (area >= out->size()) {
        return;
    }
    std::uint8_t master[pfi::SECTOR_SIZE];
    const std::size_t blankArea = areaOf(blank);
    std::memcpy(master, blank.data() + blankArea, sizeof master);
    overlay(master, data, size, MASTER, sizeof master);
    if (flash != SMALL_FLASH && top == get32(blank.data() + pfi::HEADER_PFFS_TOP) &&
        end == get32(blank.data() + pfi::HEADER_PFFS_END)) {
        // Past the sectors a small flash has, a real flash stays as erased
        // as its blank: what the input could say there, the small flash
        // says already, at a fraction of the cost of a run.
        const std::size_t from = pfi::FAT_OFFSET + pfi::LINK_SIZE * SMALL_SECTORS;
        std::memcpy(master + from, blank.data() + blankArea + from, sizeof master - from);
    }
    const std::size_t room = out->size() - static_cast<std::size_t>(area);
    std::memcpy(out->data() + area, master, std::min<std::size_t>(sizeof master, room));
    if (size > SECTORS && room > sizeof master) {
        std::memcpy(out->data() + area + sizeof master, data + SECTORS,
                    std::min(size - SECTORS, room - sizeof master));
    }
}

std::vector<std::uint8_t> describe(const pfi::Image& img, Flash flash, std::size_t dataBytes)
{
    const std::vector<std::uint8_t>& bytes = img.bytes();
    const std::size_t area = areaOf(bytes);
    std::vector<std::uint8_t> input(SECTORS, 0);
    input[CONTROL] = flash == REAL_2M ? 4 : flash == REAL_512K ? 8 : 0;
    std::memcpy(input.data() + HEADER, bytes.data(), pfi::HEADER_SIZE);
    std::memcpy(input.data() + MASTER, bytes.data() + area, pfi::SECTOR_SIZE);
    const std::uint8_t* sectors = bytes.data() + area + pfi::SECTOR_SIZE;
    input.insert(input.end(), sectors, sectors + dataBytes);
    return input;
}

} // namespace pfifuzz
