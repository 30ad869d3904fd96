/*
 * Builds a flash image in memory and takes one apart again, both by the same constants: a header,
 * then the flash contents, in which the file area starts with one master sector. That sector holds
 * a mark, a directory of fixed-size entries and a table with one 16-bit link per sector. The
 * writer fills directory and links while it places the data, the reader starts at a directory
 * entry and follows the links. Numbers go through the little-endian put and get helpers, so the
 * host's byte order and alignment do not matter. Failures come back as false with *error set.
 */
#include "tests/e2e/Flash.h"

#include <cstdint>
#include <cstring>

#include "tests/e2e/Driver.h"

namespace e2e {

namespace {

const uint32_t kFlashBase = 0x00c00000;
const uint32_t kFileAreaTop = 0x00c28000;
const uint32_t kFileAreaEnd = 0x00c80000;
const uint32_t kHeaderSize = 40;
const int kEntries = 96;
const int kEntrySize = 32;
const int kMarkSize = 32;
const int kFatEntries = 496;
// The marks from here on share the link table with real sector numbers. They are far above
// kFatEntries, so a link can't be mistaken for one.
const uint16_t kFree = 0xFFFF;
const uint16_t kLast = 0xEEEE;
const uint16_t kMissing = 0xDDDD;
const uint16_t kSystem = 0xCCCC;

// Low byte first: 0x0100 is stored as 00 01. The string must already reach past at + 1, since
// nothing here grows it.
void put16(std::string* s, size_t at, uint16_t v)
{
    (*s)[at] = static_cast<char>(v & 0xFF);
    (*s)[at + 1] = static_cast<char>(v >> 8);
}

void put32(std::string* s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        (*s)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

uint16_t get16(const std::string& s, size_t at)
{
    // Without the casts a byte from 0x80 up would be negative where char is signed, and its sign
    // bits would overwrite the high byte.
    return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) |
                                 (static_cast<unsigned char>(s[at + 1]) << 8));
}

uint32_t get32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    }
    return v;
}

} // namespace

// The match is exact, including case. The pointer leads into files and holds only as long as that
// vector is not changed.
const FlashFile* FlashImage::find(const std::string& name) const
{
    for (const FlashFile& f : files) {
        if (f.name == name) {
            return &f;
        }
    }
    return nullptr;
}

std::string FlashImage::names() const
{
    if (files.empty()) {
        return "(no files)";
    }
    std::string s;
    for (const FlashFile& f : files) {
        if (!s.empty()) {
            s += ", ";
        }
        s += f.name + " (" + std::to_string(f.data.size()) + " bytes)";
    }
    return s;
}

bool writeFlashImage(const std::string& path, const std::vector<FlashFile>& files, std::string* error)
{
    const uint32_t flashSize = kFileAreaEnd - kFlashBase;
    std::string img(kHeaderSize + flashSize, '\xFF');
    memcpy(&img[0], "1IFP", 4);
    put32(&img, 4, kHeaderSize);
    put16(&img, 8, 32);        // size of the system information
    put16(&img, 10, 0x0100);   // hardware version
    put16(&img, 12, 0x011d);   // BIOS version
    put16(&img, 14, 0x0aa7);   // BIOS date
    put32(&img, 16, 24000000); // system clock
    put16(&img, 20, 3300);     // VDDE voltage
    put16(&img, 22, 0);
    put32(&img, 24, 0x00100000); // SRAM
    put32(&img, 28, 0x00140000);
    put32(&img, 32, kFileAreaTop);
    put32(&img, 36, kFileAreaEnd);

    // 40 + 0x28000 = 163880, the offset of sector 0 in the image; the file area has 0x58000 / 4096
    // = 88 sectors.
    const size_t area = kHeaderSize + (kFileAreaTop - kFlashBase);
    const int sectors = static_cast<int>((kFileAreaEnd - kFileAreaTop) / kFlashSector);
    // Directory entries that no file takes keep their 0xFF bytes, which the reader skips as
    // unused.
    std::string master(kFlashSector, '\xFF');
    memset(&master[0], 0, kMarkSize);
    put32(&master, 0, kFileAreaTop + 4);
    put32(&master, 4, 0);
    memcpy(&master[8], "PFFS Master Block", 17);
    // 32 + 96 * 32 = 3104; the 496 links of two bytes then end exactly at 4096, the end of the
    // sector.
    const size_t fat = kMarkSize + kEntries * kEntrySize;
    for (int i = 0; i < kFatEntries; ++i) {
        // Sector 0 is the master block itself, 1 to 87 start out free, and 88 to 495 lie beyond
        // the file area.
        put16(&master, fat + 2 * i, i == 0 ? kSystem : i < sectors ? kFree : kMissing);
    }

    int next = 1;
    for (size_t k = 0; k < files.size(); ++k) {
        const FlashFile& f = files[k];
        // Rounded up: 5000 bytes need 2 sectors. An empty file needs none and is refused below, as
        // it would have no first sector to enter.
        int need = static_cast<int>((f.data.size() + kFlashSector - 1) / kFlashSector);
        // A name stops at 23 bytes so that a zero still ends it within its 24-byte field. Nothing
        // has been written to disk yet when this fails.
        if (need == 0 || next + need > sectors || k >= static_cast<size_t>(kEntries) || f.name.size() > 23) {
            *error = "cannot place " + f.name + " on the image";
            return false;
        }
        size_t e = kMarkSize + k * kEntrySize;
        memset(&master[e], 0, kEntrySize);
        memcpy(&master[e], f.name.data(), f.name.size());
        put16(&master, e + 26, static_cast<uint16_t>(next));
        put32(&master, e + 28, static_cast<uint32_t>(f.data.size()));
        for (int s = 0; s < need; ++s) {
            int sector = next + s;
            // A file of two sectors placed at 1 gets link 1 = 2 and link 2 = kLast.
            put16(&master, fat + 2 * sector, s + 1 == need ? kLast : static_cast<uint16_t>(sector + 1));
            // The last sector takes only the rest, 904 of 5000 bytes; what follows it in the
            // sector stays 0xFF.
            size_t len = f.data.size() - static_cast<size_t>(s) * kFlashSector;
            if (len > static_cast<size_t>(kFlashSector)) {
                len = kFlashSector;
            }
            memcpy(&img[area + static_cast<size_t>(sector) * kFlashSector],
                   f.data.data() + static_cast<size_t>(s) * kFlashSector, len);
        }
        next += need;
    }
    memcpy(&img[area], master.data(), master.size());
    if (!writeFile(path, img)) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool readFlashImage(const std::string& path, FlashImage* image, std::string* error)
{
    std::string img;
    if (!readFile(path, &img)) {
        *error = "cannot read the image " + path;
        return false;
    }
    // The size test comes first, as the header fields read below reach up to byte 39. Any digit is
    // accepted before "IFP".
    if (img.size() < kHeaderSize || memcmp(&img[1], "IFP", 3) != 0 || img[0] < '0' || img[0] > '9') {
        *error = "no PFI signature in " + path;
        return false;
    }
    uint32_t offset = get32(img, 4);
    uint32_t top = get32(img, 32);
    uint32_t end = get32(img, 36);
    // The first two tests keep the unsigned subtractions here and below from wrapping around.
    if (top < kFlashBase || end <= top || offset + (end - kFlashBase) > img.size()) {
        *error = "the image's header does not match its size";
        return false;
    }
    int sectors = static_cast<int>((end - top) / kFlashSector);
    // The link table has no entries past this number, so a larger area is only read as far as the
    // table goes.
    if (sectors > kFatEntries) {
        sectors = kFatEntries;
    }
    const size_t area = offset + (top - kFlashBase);
    const std::string master = img.substr(area, kFlashSector);
    if (master.compare(8, 17, "PFFS Master Block") != 0) {
        *error = "no master block on the image";
        return false;
    }
    const size_t fat = kMarkSize + kEntries * kEntrySize;
    // Filled apart from *image, which therefore keeps its old value when a broken chain ends the
    // reading.
    FlashImage out;
    // Sector 0 holds the master block and never file data, so 88 sectors leave 87.
    out.fileSectors = sectors - 1;
    for (int i = 1; i < sectors; ++i) {
        if (get16(master, fat + 2 * i) == kFree) {
            ++out.freeSectors;
        }
    }
    for (int k = 0; k < kEntries; ++k) {
        size_t e = kMarkSize + static_cast<size_t>(k) * kEntrySize;
        unsigned char first = static_cast<unsigned char>(master[e]);
        if (first == 0x00 || first == 0xFF) {
            continue;
        }
        FlashFile f;
        // The length is bounded because a name that fills all 24 bytes has no zero after it.
        f.name = std::string(master.c_str() + e, strnlen(master.c_str() + e, 24));
        uint32_t size = get32(master, e + 28);
        int sector = get16(master, e + 26);
        int steps = 0;
        while (f.data.size() < size) {
            // Marks are out of range as sector numbers, so a chain that ends too early stops here.
            // The step count stops one that runs in a circle.
            if (sector <= 0 || sector >= sectors || ++steps > sectors) {
                *error = "the chain of " + f.name + " is broken";
                return false;
            }
            size_t len = size - f.data.size();
            if (len > static_cast<size_t>(kFlashSector)) {
                len = kFlashSector;
            }
            f.data.append(img, area + static_cast<size_t>(sector) * kFlashSector, len);
            uint16_t link = get16(master, fat + 2 * sector);
            // The link of the last sector needed is not followed but must be kLast, so a chain
            // longer than the recorded size is an error too.
            if (f.data.size() < size) {
                sector = link;
            } else if (link != kLast) {
                *error = "the chain of " + f.name + " does not end where the file does";
                return false;
            }
        }
        out.files.push_back(f);
    }
    *image = out;
    return true;
}

} // namespace e2e
