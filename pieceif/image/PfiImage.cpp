#include "pieceif/image/PfiImage.h"

#include <algorithm>
#include <cstring>

namespace pfi {

std::uint16_t get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

namespace {

const char kMasterSignature[] = "PFFS Master Block";
const std::uint32_t kSignatureBase = 0x50464900; // "PFI" and a digit
const std::uint32_t kSignature = 0x50464931;     // "PFI1"

// The largest flash we take: the sector links reach no further anyway.
const std::uint32_t kMaxFlash = 16u * 1024 * 1024;

bool nameChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '_';
}

bool fail(std::string* why, const std::string& text)
{
    if (why != nullptr) {
        *why = text;
    }
    return false;
}

// A directory entry's name for a message: in quotes, with any byte that is
// not printable ASCII (and the quote and backslash) as \xHH.
std::string quotedName(const std::uint8_t* e)
{
    std::string text = "\"";
    const std::uint8_t* name = e + ENTRY_NAME;
    for (int k = 0; k < NAME_FIELD && name[k] != 0; ++k) {
        const std::uint8_t c = name[k];
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            text += static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789abcdef";
            text += "\\x";
            text += hex[c >> 4];
            text += hex[c & 15];
        }
    }
    return text + "\"";
}

std::uint32_t sectorsFor(std::uint64_t size)
{
    return static_cast<std::uint32_t>((size + SECTOR_SIZE - 1) / SECTOR_SIZE);
}

} // namespace

bool isValidName(const char* name)
{
    if (name == nullptr) {
        return false;
    }
    int base = 0;
    while (nameChar(name[base])) {
        ++base;
    }
    if (base < 1 || base > 8) {
        return false;
    }
    if (name[base] == '\0') {
        return true;
    }
    if (name[base] != '.') {
        return false;
    }
    const char* ext = name + base + 1;
    int n = 0;
    while (nameChar(ext[n])) {
        ++n;
    }
    return n >= 1 && n <= 3 && ext[n] == '\0';
}

Image Image::blank(FlashSize size)
{
    const std::uint32_t end = (size == FLASH_2M) ? PFFS_END_2M : PFFS_END_512K;
    const std::uint32_t flashLen = end - FLASH_BASE;

    Image img;
    img.m_bytes.assign(HEADER_SIZE + flashLen, 0xFF);
    std::uint8_t* h = img.m_bytes.data();
    put32(h + HEADER_SIGNATURE, kSignature);
    put32(h + HEADER_FLASH_OFFSET, HEADER_SIZE);
    put16(h + HEADER_SYSINFO, SYSINFO_SIZE);
    put16(h + HEADER_HARD_VER, 0x0100);
    put16(h + HEADER_BIOS_VER, 0x011d);
    put16(h + HEADER_BIOS_DATE, 0x0aa7);
    put32(h + HEADER_SYS_CLOCK, 24000000);
    put16(h + HEADER_VDDE_VOLTAGE, 3300);
    put16(h + HEADER_RESERVED, 0);
    put32(h + HEADER_SRAM_TOP, 0x00100000);
    put32(h + HEADER_SRAM_END, 0x00140000);
    put32(h + HEADER_PFFS_TOP, PFFS_TOP);
    put32(h + HEADER_PFFS_END, end);

    img.m_area = AREA_OFFSET;
    img.m_sectors = static_cast<int>(std::min<std::uint32_t>((end - PFFS_TOP) / SECTOR_SIZE, FAT_ENTRIES));

    std::uint8_t* m = img.master();
    std::memset(m, 0, MARK_SIZE);
    put32(m + MARK_POINTER, PFFS_TOP + 4);
    std::memcpy(m + MARK_SIGNATURE, kMasterSignature, sizeof kMasterSignature - 1);
    // The directory stays erased (0xFF).
    img.setLink(0, LINK_SYSTEM);
    for (int n = 1; n < FAT_ENTRIES; ++n) {
        img.setLink(n, n < img.m_sectors ? LINK_FREE : LINK_NONE);
    }
    return img;
}

bool Image::parse(const std::uint8_t* data, std::size_t size, Image* out, std::string* why)
{
    std::vector<Fault> faults;
    Image img;
    if (!inspect(data, size, &img, &faults) || !faults.empty()) {
        return fail(why, faults.empty() ? std::string("the image cannot be read") : faults.front().text);
    }
    *out = std::move(img);
    return true;
}

namespace {

// Where the header puts the flash and the file area.
struct Layout {
    std::uint32_t flash = 0;    // the flash's file offset
    std::uint32_t top = 0;      // the file area's first device address
    std::uint32_t flashLen = 0; // the flash's length in bytes
    int sectors = 0;            // of the file area, master block included
};

// Reads the header of the `size` bytes at `data` into `out`. The fault
// without which the file area cannot be found, or nullptr when there is none.
const char* readHeader(const std::uint8_t* data, std::size_t size, Layout* out)
{
    if (data == nullptr || size < HEADER_SIZE) {
        return "the file is shorter than an image header";
    }
    const std::uint32_t sig = get32(data + HEADER_SIGNATURE);
    if ((sig & 0xFFFFFF00u) != kSignatureBase || (sig & 0xFF) < '0' || (sig & 0xFF) > '9') {
        return "no PFI signature";
    }
    const std::uint32_t offset = get32(data + HEADER_FLASH_OFFSET);
    if (offset < HEADER_SIZE || offset > size) {
        return "the flash offset lies outside the file";
    }
    if (get16(data + HEADER_SYSINFO) != SYSINFO_SIZE) {
        return "the system information has the wrong size";
    }
    const std::uint32_t top = get32(data + HEADER_PFFS_TOP);
    const std::uint32_t end = get32(data + HEADER_PFFS_END);
    if (top < FLASH_BASE || end <= top || end - FLASH_BASE > kMaxFlash) {
        return "the file area's bounds are impossible";
    }
    if ((end - top) % SECTOR_SIZE != 0) {
        return "the file area is not a whole number of sectors";
    }
    const std::uint32_t sectors = std::min<std::uint32_t>((end - top) / SECTOR_SIZE, FAT_ENTRIES);
    if (sectors < 2) {
        return "the file area has no room for files";
    }
    if (size - offset < end - FLASH_BASE) {
        return "the file is shorter than its flash (truncated image)";
    }
    *out = Layout{offset, top, end - FLASH_BASE, static_cast<int>(sectors)};
    return nullptr;
}

void note(std::vector<Fault>* faults, int entry, const std::string& text)
{
    faults->push_back(Fault{entry, text});
}

// True when the master block `m`, at device address `top`, begins with its
// mark.
bool hasMark(const std::uint8_t* m, std::uint32_t top)
{
    char signature[MARK_SIGNATURE_SIZE] = {};
    std::memcpy(signature, kMasterSignature, sizeof kMasterSignature - 1);
    return get32(m + MARK_POINTER) == top + 4 &&
           std::memcmp(m + MARK_SIGNATURE, signature, sizeof signature) == 0;
}

bool nameTerminated(const std::uint8_t* e)
{
    return std::memchr(e + ENTRY_NAME, 0, NAME_FIELD) != nullptr;
}

} // namespace

bool Image::inspect(const std::uint8_t* data, std::size_t size, Image* out, std::vector<Fault>* faults)
{
    // The header, the flash and the master block's mark: without them
    // nothing can be found.
    Layout layout;
    if (const char* unreadable = readHeader(data, size, &layout)) {
        note(faults, -1, unreadable);
        return false;
    }
    Image img;
    img.m_bytes.assign(data, data + size);
    img.m_area = layout.flash + (layout.top - FLASH_BASE);
    img.m_sectors = layout.sectors;
    if (!hasMark(img.master(), layout.top)) {
        note(faults, -1, "no master block mark at the start of the file area");
        return false;
    }

    // From here on the directory can be read; every further fault is noted
    // and the search goes on.
    if (size - layout.flash > layout.flashLen) {
        note(faults, -1,
             std::to_string(size - layout.flash - layout.flashLen) + " bytes after the end of the flash");
    }
    img.checkLinks(faults);
    std::vector<int> owner(img.m_sectors, -1);
    for (int i = 0; i < DIR_ENTRIES; ++i) {
        if (entryUsed(img.entry(i))) {
            img.checkEntry(i, &owner, faults);
        }
    }
    *out = std::move(img);
    return true;
}

// Each link is free, last or a sector of the file area; past the flash,
// marked so.
void Image::checkLinks(std::vector<Fault>* faults) const
{
    if (link(0) != LINK_SYSTEM) {
        note(faults, -1, "the master block's sector is not marked as system");
    }
    for (int n = 1; n < FAT_ENTRIES; ++n) {
        const std::uint16_t l = link(n);
        if (n >= m_sectors) {
            if (l != LINK_NONE) {
                note(faults, -1, "sector " + std::to_string(n) + " lies past the flash but is not marked so");
            }
        } else if (l != LINK_FREE && l != LINK_LAST && (l < 1 || l >= m_sectors)) {
            note(faults, -1, "sector " + std::to_string(n) + " has an impossible link");
        }
    }
}

// A name the handheld takes, once in the directory; false when the name has
// no terminator, and nothing more of the entry can be read.
bool Image::checkName(int i, const std::string& prefix, std::vector<Fault>* faults) const
{
    const std::uint8_t* e = entry(i);
    if (!nameTerminated(e)) {
        note(faults, i, prefix + "the name has no terminator");
        return false;
    }
    const char* name = reinterpret_cast<const char*>(e + ENTRY_NAME);
    if (!isValidName(name)) {
        note(faults, i, prefix + "the handheld refuses this name");
    }
    for (int j = 0; j < i; ++j) {
        const std::uint8_t* other = entry(j);
        if (entryUsed(other) && nameTerminated(other) &&
            std::strcmp(reinterpret_cast<const char*>(other + ENTRY_NAME), name) == 0) {
            note(faults, i,
                 prefix + "the name appears twice in the directory (also entry " + std::to_string(j) + ")");
            break;
        }
    }
    return true;
}

// The name, then a chain as long as the size asks, in sectors of no other
// file (no sector at all for an empty file).
void Image::checkEntry(int i, std::vector<int>* owner, std::vector<Fault>* faults) const
{
    const std::string prefix = "entry " + std::to_string(i) + " " + quotedName(entry(i)) + ": ";
    if (!checkName(i, prefix, faults)) {
        return;
    }
    const FileInfo f = info(i);
    const std::uint32_t need = sectorsFor(f.size);
    if (need == 0) {
        // An empty file has no sectors: its chain field names none of the
        // file area, not even a free one that a later write fills.
        const int s = f.firstSector;
        if (s >= 1 && s < m_sectors) {
            note(faults, i,
                 prefix + "the size is 0 but the entry has a chain from sector " + std::to_string(s));
        }
        return;
    }
    if (need > static_cast<std::uint32_t>(m_sectors - 1)) {
        note(faults, i, prefix + "the size is larger than the file area");
        return;
    }
    const std::string broken = chainFault(i, need, owner);
    if (!broken.empty()) {
        note(faults, i, prefix + broken);
    }
}

std::string Image::chainFault(int i, std::uint32_t need, std::vector<int>* owner) const
{
    std::vector<int>& own = *owner;
    std::uint32_t count = 0;
    for (int s = info(i).firstSector;; s = link(s)) {
        if (s < 1 || s >= m_sectors) {
            return "the chain leaves the file area";
        }
        if (own[s] == i) {
            return "the chain runs in a loop";
        }
        if (own[s] >= 0) {
            return "the chain shares sector " + std::to_string(s) + " with entry " + std::to_string(own[s]);
        }
        if (link(s) == LINK_FREE) {
            return "the chain runs into free sector " + std::to_string(s);
        }
        own[s] = i;
        ++count;
        if (link(s) == LINK_LAST || count > need) {
            break;
        }
    }
    return count == need ? std::string() : std::string("the size does not match the chain's length");
}

std::uint16_t Image::link(int sector) const
{
    return get16(master() + FAT_OFFSET + LINK_SIZE * sector);
}

void Image::setLink(int sector, std::uint16_t value)
{
    put16(master() + FAT_OFFSET + LINK_SIZE * sector, value);
}

FileInfo Image::info(int i) const
{
    const std::uint8_t* e = entry(i);
    FileInfo f;
    const char* name = reinterpret_cast<const char*>(e + ENTRY_NAME);
    f.name.assign(name, strnlen(name, NAME_FIELD));
    f.firstSector = get16(e + ENTRY_CHAIN);
    f.size = get32(e + ENTRY_FILE_SIZE);
    f.entry = i;
    return f;
}

int Image::findEntry(const char* name) const
{
    for (int i = 0; i < DIR_ENTRIES; ++i) {
        const std::uint8_t* e = entry(i);
        if (entryUsed(e) && strncmp(reinterpret_cast<const char*>(e + ENTRY_NAME), name, NAME_FIELD) == 0 &&
            std::strlen(name) < NAME_FIELD) {
            return i;
        }
    }
    return -1;
}

std::vector<FileInfo> Image::list() const
{
    std::vector<FileInfo> files;
    for (int i = 0; i < DIR_ENTRIES; ++i) {
        if (entryUsed(entry(i))) {
            files.push_back(info(i));
        }
    }
    return files;
}

bool Image::find(const char* name, FileInfo* out) const
{
    const int i = findEntry(name);
    if (i < 0) {
        return false;
    }
    if (out != nullptr) {
        *out = info(i);
    }
    return true;
}

int Image::freeSectors() const
{
    int n = 0;
    for (int s = 1; s < m_sectors; ++s) {
        if (link(s) == LINK_FREE) {
            ++n;
        }
    }
    return n;
}

int Image::freeEntries() const
{
    int n = 0;
    for (int i = 0; i < DIR_ENTRIES; ++i) {
        if (!entryUsed(entry(i))) {
            ++n;
        }
    }
    return n;
}

int Image::strayedSectors() const
{
    std::vector<bool> reached(m_sectors, false);
    for (const FileInfo& f : list()) {
        int s = f.firstSector;
        for (std::uint32_t k = sectorsFor(f.size); k > 0 && s >= 1 && s < m_sectors; --k) {
            reached[s] = true;
            s = link(s);
        }
    }
    int n = 0;
    for (int s = 1; s < m_sectors; ++s) {
        if (link(s) != LINK_FREE && !reached[s]) {
            ++n;
        }
    }
    return n;
}

bool Image::readFile(const char* name, std::vector<std::uint8_t>* out) const
{
    FileInfo f;
    if (!find(name, &f)) {
        return false;
    }
    out->clear();
    // The size of a damaged entry may be anything; no file is larger than
    // the file area.
    out->reserve(std::min<std::size_t>(f.size, static_cast<std::size_t>(m_sectors) * SECTOR_SIZE));
    std::uint32_t left = f.size;
    int s = f.firstSector;
    while (left > 0 && s >= 1 && s < m_sectors) {
        const std::uint32_t n = std::min<std::uint32_t>(left, SECTOR_SIZE);
        const std::uint8_t* p = sector(s);
        out->insert(out->end(), p, p + n);
        left -= n;
        s = link(s);
    }
    return left == 0;
}

int Image::checkWrite(const char* name, std::uint64_t size) const
{
    if (!isValidName(name)) {
        return ERR_BAD_NAME;
    }
    if (size == 0) {
        return ERR_FAILED; // the handheld cannot store an empty file
    }
    const int i = findEntry(name);
    if (i < 0 && freeEntries() == 0) {
        return ERR_DIR_FULL;
    }
    const std::size_t room = static_cast<std::size_t>(freeSectors()) + (i >= 0 ? chainOf(i).size() : 0);
    if (size > static_cast<std::uint64_t>(m_sectors) * SECTOR_SIZE || sectorsFor(size) > room) {
        return ERR_NO_SPACE;
    }
    return OK;
}

int Image::writeFile(const char* name, const std::uint8_t* data, std::size_t size)
{
    const int rc = checkWrite(name, size);
    if (rc != OK) {
        return rc;
    }

    // The replaced file gives up its sectors first; its entry is kept.
    int i = findEntry(name);
    if (i >= 0) {
        release(chainOf(i));
    } else {
        for (i = 0; entryUsed(entry(i)); ++i) {
        }
        std::uint8_t* e = entry(i);
        std::memset(e, 0, DIR_ENTRY_SIZE);
        std::memcpy(e + ENTRY_NAME, name, std::strlen(name));
    }

    // The data, into the lowest free sectors.
    const std::vector<int> chain = lowestFree(sectorsFor(size));
    for (std::size_t k = 0; k < chain.size(); ++k) {
        std::uint8_t* p = sector(chain[k]);
        const std::size_t from = k * SECTOR_SIZE;
        const std::size_t n = std::min<std::size_t>(size - from, SECTOR_SIZE);
        std::memcpy(p, data + from, n);
        std::memset(p + n, 0xFF, SECTOR_SIZE - n);
        setLink(chain[k], k + 1 < chain.size() ? static_cast<std::uint16_t>(chain[k + 1]) : LINK_LAST);
    }

    std::uint8_t* e = entry(i);
    put16(e + ENTRY_CHAIN, static_cast<std::uint16_t>(chain.front()));
    put32(e + ENTRY_FILE_SIZE, static_cast<std::uint32_t>(size));
    return OK;
}

// The sectors entry `i` holds: its chain from its first sector, up to the
// last one, a free one, or one seen before. An empty file of a sound image
// holds none.
std::vector<int> Image::chainOf(int i) const
{
    std::vector<int> sectors;
    std::vector<bool> seen(m_sectors, false);
    int s = info(i).firstSector;
    while (s >= 1 && s < m_sectors && !seen[s] && link(s) != LINK_FREE) {
        seen[s] = true;
        sectors.push_back(s);
        if (link(s) == LINK_LAST) {
            break;
        }
        s = link(s);
    }
    return sectors;
}

std::vector<int> Image::lowestFree(std::size_t count) const
{
    std::vector<int> sectors;
    for (int s = 1; s < m_sectors && sectors.size() < count; ++s) {
        if (link(s) == LINK_FREE) {
            sectors.push_back(s);
        }
    }
    return sectors;
}

void Image::release(const std::vector<int>& sectors)
{
    for (int s : sectors) {
        std::memset(sector(s), 0xFF, SECTOR_SIZE);
        setLink(s, LINK_FREE);
    }
}

bool Image::deleteFile(const char* name)
{
    const int i = findEntry(name);
    if (i < 0) {
        return false;
    }
    release(chainOf(i));
    std::memset(entry(i), 0xFF, DIR_ENTRY_SIZE);
    return true;
}

} // namespace pfi
