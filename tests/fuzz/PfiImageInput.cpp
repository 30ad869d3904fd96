#include "tests/fuzz/PfiImageFuzz.h"

#include <algorithm>
#include <cstring>

namespace pfifuzz {

namespace {

std::uint32_t get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

const std::vector<std::uint8_t>& blankBytes(bool big)
{
    static const pfi::Image s_small = pfi::Image::blank(pfi::FLASH_512K);
    static const pfi::Image s_big = pfi::Image::blank(pfi::FLASH_2M);
    return big ? s_big.bytes() : s_small.bytes();
}

// Copies what the input holds of [from, from + length) over `dst`.
void overlay(std::uint8_t* dst, const std::uint8_t* data, std::size_t size, std::size_t from, std::size_t length)
{
    if (from < size) {
        std::memcpy(dst, data + from, std::min(length, size - from));
    }
}

} // namespace

void buildImage(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>* out)
{
    const std::uint8_t control = size > CONTROL ? data[CONTROL] : 0;
    const std::uint8_t amount = size > AMOUNT ? data[AMOUNT] : 0;
    const std::vector<std::uint8_t>& blank = blankBytes((control & 4) != 0);

    std::uint8_t header[pfi::HEADER_SIZE];
    std::memcpy(header, blank.data(), sizeof header);
    overlay(header, data, size, HEADER, sizeof header);
    const std::uint64_t offset = get32(header + 4);
    const std::uint32_t top = get32(header + 32);
    const std::uint32_t end = get32(header + 36);

    // As long as the header asks (when it asks for anything sensible).
    std::uint64_t length = blank.size();
    if (end >= pfi::FLASH_BASE && end - pfi::FLASH_BASE <= MAX_FILE) {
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
    length = std::min<std::uint64_t>(length, MAX_FILE);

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
    const std::size_t blankArea = pfi::HEADER_SIZE + (pfi::PFFS_TOP - pfi::FLASH_BASE);
    std::memcpy(master, blank.data() + blankArea, sizeof master);
    overlay(master, data, size, MASTER, sizeof master);
    const std::size_t room = out->size() - static_cast<std::size_t>(area);
    std::memcpy(out->data() + area, master, std::min<std::size_t>(sizeof master, room));
    if (size > SECTORS && room > sizeof master) {
        std::memcpy(out->data() + area + sizeof master, data + SECTORS, std::min(size - SECTORS, room - sizeof master));
    }
}

std::vector<std::uint8_t> describe(const pfi::Image& img, bool big, std::size_t dataBytes)
{
    const std::vector<std::uint8_t>& bytes = img.bytes();
    const std::size_t area = pfi::HEADER_SIZE + (pfi::PFFS_TOP - pfi::FLASH_BASE);
    std::vector<std::uint8_t> input(SECTORS, 0);
    input[CONTROL] = big ? 4 : 0;
    std::memcpy(input.data() + HEADER, bytes.data(), pfi::HEADER_SIZE);
    std::memcpy(input.data() + MASTER, bytes.data() + area, pfi::SECTOR_SIZE);
    const std::uint8_t* sectors = bytes.data() + area + pfi::SECTOR_SIZE;
    input.insert(input.end(), sectors, sectors + dataBytes);
    return input;
}

} // namespace pfifuzz
