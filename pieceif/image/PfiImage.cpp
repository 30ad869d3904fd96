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
const std::uint32_t kSignatureBase = 0x50464900;  // "PFI" and a digit
const std::uint32_t kSignature = 0x50464931;      // "PFI1"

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
    for (int k = 0; k < NAME_FIELD && e[k] != 0; ++k) {
        const std::uint8_t c = e[k];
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
    put32(h + 0, kSignature);
    put32(h + 4, HEADER_SIZE);
    put16(h + 8, SYSINFO_SIZE);
    put16(h + 10, 0x0100);    // hardware version
    put16(h + 12, 0x011d);    // BIOS version
    put16(h + 14, 0x0aa7);    // BIOS date
    put32(h + 16, 24000000);  // system clock
    put16(h + 20, 3300);      // VDDE voltage
    put16(h + 22, 0);
    put32(h + 24, 0x00100000);  // SRAM top
    put32(h + 28, 0x00140000);  // SRAM end
    put32(h + 32, PFFS_TOP);
    put32(h + 36, end);

    img.m_flash = HEADER_SIZE;
    img.m_area = HEADER_SIZE + (PFFS_TOP - FLASH_BASE);
    img.m_sectors = static_cast<int>(std::min<std::uint32_t>((end - PFFS_TOP) / SECTOR_SIZE, FAT_ENTRIES));

    std::uint8_t* m = img.master();
    put32(m + 0, PFFS_TOP + 4);
    put32(m + 4, 0);
    std::memset(m + 8, 0, 24);
    std::memcpy(m + 8, kMasterSignature, sizeof kMasterSignature - 1);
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

bool Image::inspect(const std::uint8_t* data, std::size_t size, Image* out, std::vector<Fault>* faults)
{
    auto fault = [faults](int entry, const std::string& text) {
        faults->push_back(Fault{entry, text});
        return false;
    };

    // The header and the flash: without them nothing can be found.
    if (data == nullptr || size < HEADER_SIZE) {
        return fault(-1, "the file is shorter than an image header");
    }
    const std::uint32_t sig = get32(data);
    if ((sig & 0xFFFFFF00u) != kSignatureBase || (sig & 0xFF) < '0' || (sig & 0xFF) > '9') {
        return fault(-1, "no PFI signature");
    }
    const std::uint32_t offset = get32(data + 4);
    if (offset < HEADER_SIZE || offset > size) {
        return fault(-1, "the flash offset lies outside the file");
    }
    if (get16(data + 8) != SYSINFO_SIZE) {
        return fault(-1, "the system information has the wrong size");
    }
    const std::uint32_t top = get32(data + 32);
    const std::uint32_t end = get32(data + 36);
    if (top < FLASH_BASE || end <= top || end - FLASH_BASE > kMaxFlash) {
        return fault(-1, "the file area's bounds are impossible");
    }
    if ((end - top) % SECTOR_SIZE != 0) {
        return fault(-1, "the file area is not a whole number of sectors");
    }
    const std::uint32_t sectors = std::min<std::uint32_t>((end - top) / SECTOR_SIZE, FAT_ENTRIES);
    if (sectors < 2) {
        return fault(-1, "the file area has no room for files");
    }
    const std::uint32_t flashLen = end - FLASH_BASE;
    if (size - offset < flashLen) {
        return fault(-1, "the file is shorter than its flash (truncated image)");
    }

    Image img;
    img.m_bytes.assign(data, data + size);
    img.m_flash = offset;
    img.m_area = offset + (top - FLASH_BASE);
    img.m_sectors = static_cast<int>(sectors);

    const std::uint8_t* m = img.master();
    char sigField[24] = {};
    std::memcpy(sigField, kMasterSignature, sizeof kMasterSignature - 1);
    if (get32(m) != top + 4 || std::memcmp(m + 8, sigField, sizeof sigField) != 0) {
        return fault(-1, "no master block mark at the start of the file area");
    }

    // From here on the directory can be read; every further fault is noted
    // and the search goes on.
    if (size - offset > flashLen) {
        fault(-1, std::to_string(size - offset - flashLen) + " bytes after the end of the flash");
    }
    if (img.link(0) != LINK_SYSTEM) {
        fault(-1, "the master block's sector is not marked as system");
    }
    for (int n = 1; n < FAT_ENTRIES; ++n) {
        const std::uint16_t l = img.link(n);
        if (n >= img.m_sectors) {
            if (l != LINK_NONE) {
                fault(-1, "sector " + std::to_string(n) + " lies past the flash but is not marked so");
            }
        } else if (l != LINK_FREE && l != LINK_LAST && (l < 1 || l >= img.m_sectors)) {
            fault(-1, "sector " + std::to_string(n) + " has an impossible link");
        }
    }

    // Follow every file's chain: each sector belongs to at most one file,
    // and the chain is exactly as long as the file's size asks.
    std::vector<int> owner(img.m_sectors, -1);
    for (int i = 0; i < DIR_ENTRIES; ++i) {
        const std::uint8_t* e = img.entry(i);
        if (!entryUsed(e)) {
            continue;
        }
        const std::string prefix = "entry " + std::to_string(i) + " " + quotedName(e) + ": ";
        if (std::memchr(e, 0, NAME_FIELD) == nullptr) {
            fault(i, prefix + "the name has no terminator");
            continue;
        }
        const FileInfo f = img.info(i);
        if (!isValidName(f.name.c_str())) {
            fault(i, prefix + "the handheld refuses this name");
        }
        for (int j = 0; j < i; ++j) {
            if (entryUsed(img.entry(j)) && std::memchr(img.entry(j), 0, NAME_FIELD) != nullptr &&
                std::strcmp(reinterpret_cast<const char*>(img.entry(j)), f.name.c_str()) == 0) {
                fault(i, prefix + "the name appears twice in the directory (also entry " + std::to_string(j) + ")");
                break;
            }
        }
        const std::uint32_t need = sectorsFor(f.size);
        if (need == 0) {
            // An empty file has no sectors: its chain field names none of
            // the file area, not even a free one that a later write fills.
            const int s = f.firstSector;
            if (s >= 1 && s < img.m_sectors) {
                fault(i, prefix + "the size is 0 but the entry has a chain from sector " + std::to_string(s));
            }
            continue;
        }
        if (need > static_cast<std::uint32_t>(img.m_sectors - 1)) {
            fault(i, prefix + "the size is larger than the file area");
            continue;
        }
        std::uint32_t count = 0;
        int s = f.firstSector;
        std::string broken;
        while (broken.empty()) {
            if (s < 1 || s >= img.m_sectors) {
                broken = "the chain leaves the file area";
            } else if (owner[s] == i) {
                broken = "the chain runs in a loop";
            } else if (owner[s] >= 0) {
                broken = "the chain shares sector " + std::to_string(s) + " with entry " + std::to_string(owner[s]);
            } else if (img.link(s) == LINK_FREE) {
                broken = "the chain runs into free sector " + std::to_string(s);
            } else {
                owner[s] = i;
                ++count;
                if (img.link(s) == LINK_LAST || count > need) {
                    break;
                }
                s = img.link(s);
            }
        }
        if (!broken.empty()) {
            fault(i, prefix + broken);
        } else if (count != need) {
            fault(i, prefix + "the size does not match the chain's length");
        }
    }

    *out = std::move(img);
    return true;
}

std::uint16_t Image::link(int sector) const
{
    return get16(master() + FAT_OFFSET + 2 * sector);
}

void Image::setLink(int sector, std::uint16_t value)
{
    put16(master() + FAT_OFFSET + 2 * sector, value);
}

FileInfo Image::info(int i) const
{
    const std::uint8_t* e = entry(i);
    FileInfo f;
    f.name.assign(reinterpret_cast<const char*>(e), strnlen(reinterpret_cast<const char*>(e), NAME_FIELD));
    f.firstSector = get16(e + 26);
    f.size = get32(e + 28);
    f.entry = i;
    return f;
}

int Image::findEntry(const char* name) const
{
    for (int i = 0; i < DIR_ENTRIES; ++i) {
        const std::uint8_t* e = entry(i);
        if (entryUsed(e) && strncmp(reinterpret_cast<const char*>(e), name, NAME_FIELD) == 0 &&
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
        const std::uint8_t* p = m_bytes.data() + m_area + static_cast<std::size_t>(s) * SECTOR_SIZE;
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
        return ERR_FAILED;  // the handheld cannot store an empty file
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
        std::memcpy(e, name, std::strlen(name));
    }

    // The data, into the lowest free sectors.
    std::vector<int> chain;
    for (int s = 1; s < m_sectors && chain.size() < sectorsFor(size); ++s) {
        if (link(s) == LINK_FREE) {
            chain.push_back(s);
        }
    }
    for (std::size_t k = 0; k < chain.size(); ++k) {
        std::uint8_t* p = m_bytes.data() + m_area + static_cast<std::size_t>(chain[k]) * SECTOR_SIZE;
        const std::size_t from = k * SECTOR_SIZE;
        const std::size_t n = std::min<std::size_t>(size - from, SECTOR_SIZE);
        std::memcpy(p, data + from, n);
        std::memset(p + n, 0xFF, SECTOR_SIZE - n);
        setLink(chain[k], k + 1 < chain.size() ? static_cast<std::uint16_t>(chain[k + 1]) : LINK_LAST);
    }

    std::uint8_t* e = entry(i);
    put16(e + 26, static_cast<std::uint16_t>(chain.front()));
    put32(e + 28, static_cast<std::uint32_t>(size));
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

void Image::release(const std::vector<int>& sectors)
{
    for (int s : sectors) {
        std::memset(m_bytes.data() + m_area + static_cast<std::size_t>(s) * SECTOR_SIZE, 0xFF, SECTOR_SIZE);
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
