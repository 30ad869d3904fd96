// A P/ECE's whole flash, as kept in a PFI image file, and the flash file
// system (PFFS) inside it.
//
// The image is held in memory as the bytes of the file. `parse` accepts only
// an image whose header, master block, directory and sector links are all
// consistent; every later operation keeps it so. `inspect` also gives a
// damaged image, with its faults: every operation on it stays within its
// bytes, but what it reads or writes is only as good as the image. Nothing
// here writes a file: `bytes()` is what a caller saves (see PfiFile.h).
//
// Results of the file operations are the handheld's own numbers (pieceif.h's
// ISM_ results, which the device library checks them against), so that the
// device library can pass them on unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pfi {

// The image's numbers are little-endian: one of 16 or 32 bits at `p`.
std::uint16_t get16(const std::uint8_t* p);
std::uint32_t get32(const std::uint8_t* p);
void put16(std::uint8_t* p, std::uint16_t v);
void put32(std::uint8_t* p, std::uint32_t v);

enum Result {
    OK = 0,
    ERR_FAILED = 1000,   // any failure without a number of its own
    ERR_NO_SPACE = 1005, // the file does not fit into the free sectors
    ERR_DIR_FULL = 1006, // no free directory entry
    ERR_BAD_NAME = 1007, // the handheld refuses the file name
};

enum FlashSize {
    FLASH_512K,
    FLASH_2M,
};

// Layout of the image file, the flash and its file system. A field's place
// is given as its offset from the start of the part that holds it.

// The header, at the start of the file.
constexpr std::uint32_t HEADER_SIZE = 40;
constexpr std::uint32_t HEADER_SIGNATURE = 0;     // u32: "PFI" and a digit
constexpr std::uint32_t HEADER_FLASH_OFFSET = 4;  // u32: where the flash begins in the file
constexpr std::uint32_t HEADER_SYSINFO = 8;       // the handheld's system information:
constexpr std::uint32_t SYSINFO_SIZE = 32;        //   its size, the first field (u16)
constexpr std::uint32_t HEADER_HARD_VER = 10;     //   u16
constexpr std::uint32_t HEADER_BIOS_VER = 12;     //   u16
constexpr std::uint32_t HEADER_BIOS_DATE = 14;    //   u16
constexpr std::uint32_t HEADER_SYS_CLOCK = 16;    //   u32
constexpr std::uint32_t HEADER_VDDE_VOLTAGE = 20; //   u16
constexpr std::uint32_t HEADER_RESERVED = 22;     //   u16
constexpr std::uint32_t HEADER_SRAM_TOP = 24;     //   u32
constexpr std::uint32_t HEADER_SRAM_END = 28;     //   u32
constexpr std::uint32_t HEADER_PFFS_TOP = 32;     //   u32: the file area's first device address
constexpr std::uint32_t HEADER_PFFS_END = 36;     //   u32: the device address after it
static_assert(HEADER_SYSINFO + SYSINFO_SIZE == HEADER_SIZE, "the system information ends the header");
static_assert(HEADER_PFFS_END + 4 == HEADER_SIZE, "pffs_end is the header's last field");

// The flash at its device addresses; the file area of the two flashes.
constexpr std::uint32_t FLASH_BASE = 0x00c00000;
constexpr std::uint32_t PFFS_TOP = 0x00c28000;
constexpr std::uint32_t PFFS_END_512K = 0x00c80000;
constexpr std::uint32_t PFFS_END_2M = 0x00e00000;
constexpr std::uint32_t SECTOR_SIZE = 4096;
// Where the file area begins in an image of this layout (a blank one).
constexpr std::uint32_t AREA_OFFSET = HEADER_SIZE + (PFFS_TOP - FLASH_BASE);
static_assert((PFFS_END_512K - PFFS_TOP) % SECTOR_SIZE == 0 && (PFFS_END_2M - PFFS_TOP) % SECTOR_SIZE == 0,
              "a file area of whole sectors");

// The master block, the file area's sector 0: the mark, the directory, the
// sector links (the FAT), filling the sector exactly.
constexpr int MARK_SIZE = 32;
constexpr int MARK_POINTER = 0;   // u32: the master block's own device address + 4
constexpr int MARK_SIGNATURE = 8; // "PFFS Master Block", padded with zero bytes
constexpr int MARK_SIGNATURE_SIZE = 24;
constexpr int DIR_OFFSET = MARK_SIZE;
constexpr int DIR_ENTRIES = 96;
constexpr int DIR_ENTRY_SIZE = 32;
constexpr int FAT_OFFSET = DIR_OFFSET + DIR_ENTRIES * DIR_ENTRY_SIZE;
constexpr int FAT_ENTRIES = 496; // links, one per sector: a flash has at most this many
constexpr int LINK_SIZE = 2;     // u16
constexpr int FAT_SIZE = FAT_ENTRIES * LINK_SIZE;
static_assert(MARK_SIGNATURE + MARK_SIGNATURE_SIZE == MARK_SIZE, "the signature ends the mark");
static_assert(FAT_OFFSET == 3104, "the sector links follow 96 entries of 32 bytes");
static_assert(FAT_OFFSET + FAT_SIZE == SECTOR_SIZE, "the sector links end the master block");
static_assert((PFFS_END_2M - PFFS_TOP) / SECTOR_SIZE <= FAT_ENTRIES,
              "a link for every sector of both flashes");

// A directory entry.
constexpr int ENTRY_NAME = 0; // zero-terminated
constexpr int NAME_FIELD = 24;
constexpr int ENTRY_ATTR = 24;      // u8, then a reserved u8
constexpr int ENTRY_CHAIN = 26;     // u16: the file's first sector
constexpr int ENTRY_FILE_SIZE = 28; // u32: the file's length in bytes
static_assert(ENTRY_NAME + NAME_FIELD == ENTRY_ATTR, "the name field ends at the attribute");
static_assert(ENTRY_FILE_SIZE + 4 == DIR_ENTRY_SIZE, "the size is the entry's last field");

// Sector links.
constexpr std::uint16_t LINK_FREE = 0xFFFF;
constexpr std::uint16_t LINK_LAST = 0xEEEE;
constexpr std::uint16_t LINK_NONE = 0xDDDD;   // past the end of the flash
constexpr std::uint16_t LINK_SYSTEM = 0xCCCC; // the master block's own sector
static_assert(FAT_ENTRIES < LINK_SYSTEM, "no sector number is a mark");

struct FileInfo {
    std::string name;
    std::uint32_t size = 0;
    std::uint16_t firstSector = 0;
    int entry = 0; // index in the directory
};

// A fault found in an image: the directory entry it concerns (-1 when it
// concerns no one entry) and what is wrong, naming the entry or sector.
struct Fault {
    int entry = -1;
    std::string text;
};

// True when the handheld takes `name`: 1 to 8 characters of [0-9a-z_],
// optionally a dot and 1 to 3 more.
bool isValidName(const char* name);

class Image {
public:
    // A blank image: header, erased flash, an empty file system.
    static Image blank(FlashSize size);

    // Takes `data` as an image file. Returns false, with a reason in `why`
    // when given, unless the image is sound; `out` is left alone then.
    // Sound means: the header, the flash and nothing after it, the master
    // block mark, sector links that are free, last, a sector of the file
    // area, or past the flash exactly where the flash ends; in use, names
    // the handheld takes, each once; each chain as long as its file's size
    // asks (none for an empty file), in sectors of no other file.
    static bool parse(const std::uint8_t* data, std::size_t size, Image* out, std::string* why = nullptr);

    // Reads what can be read of a damaged image. Appends every fault found
    // to `faults` (in the order parse meets them; parse's reason is the
    // first). True, with the image in `out`, when the file area can be found
    // at all (header, flash and master block mark); the files whose entries
    // have no fault of their own can then be read. False, with `out` left
    // alone, otherwise. An image with no fault is exactly one parse takes.
    static bool inspect(const std::uint8_t* data, std::size_t size, Image* out, std::vector<Fault>* faults);

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

    std::vector<FileInfo> list() const;
    bool find(const char* name, FileInfo* info = nullptr) const;

    // Sectors of the file area besides the master block.
    int fileSectors() const { return m_sectors - 1; }
    int freeSectors() const;
    int freeEntries() const;
    // Used sectors that no file reaches (space lost by an earlier writer).
    int strayedSectors() const;

    bool readFile(const char* name, std::vector<std::uint8_t>* out) const;

    // The answer `writeFile` would give for a file of `size` bytes, without
    // writing anything.
    int checkWrite(const char* name, std::uint64_t size) const;

    // Writes `size` bytes under `name`, replacing a file of that name. A
    // refused write changes nothing. A replaced file's sectors count as free
    // for its replacement: it is given up first, and the data goes into the
    // lowest-numbered free sectors, so a file can be replaced by one of the
    // same size on a full flash. A replacement keeps the directory entry.
    int writeFile(const char* name, const std::uint8_t* data, std::size_t size);

    // Removes the file and frees every sector of its chain; false when
    // there is none of that name.
    bool deleteFile(const char* name);

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_area = 0; // file offset of the file area (its sector 0)
    int m_sectors = 0;      // sectors of the file area, master block included

    std::uint8_t* master() { return m_bytes.data() + m_area; }
    const std::uint8_t* master() const { return m_bytes.data() + m_area; }
    std::uint16_t link(int sector) const;
    void setLink(int sector, std::uint16_t value);
    // Sector `s` of the file area.
    const std::uint8_t* sector(int s) const { return master() + static_cast<std::size_t>(s) * SECTOR_SIZE; }
    std::uint8_t* sector(int s) { return master() + static_cast<std::size_t>(s) * SECTOR_SIZE; }
    const std::uint8_t* entry(int i) const { return master() + DIR_OFFSET + i * DIR_ENTRY_SIZE; }
    std::uint8_t* entry(int i) { return master() + DIR_OFFSET + i * DIR_ENTRY_SIZE; }
    static bool entryUsed(const std::uint8_t* e) { return e[ENTRY_NAME] != 0x00 && e[ENTRY_NAME] != 0xFF; }
    // inspect's phases after the header, each noting its faults: the sector
    // links, then one used entry's name, size and chain; `owner` holds the
    // entry each sector belongs to, as far as the chains are followed.
    void checkLinks(std::vector<Fault>* faults) const;
    void checkEntry(int i, std::vector<int>* owner, std::vector<Fault>* faults) const;
    bool checkName(int i, const std::string& prefix, std::vector<Fault>* faults) const;
    // Follows entry `i`'s chain of `need` sectors, taking them in `owner`;
    // what breaks it, or empty when it has exactly `need` sectors.
    std::string chainFault(int i, std::uint32_t need, std::vector<int>* owner) const;
    int findEntry(const char* name) const;
    FileInfo info(int i) const;
    std::vector<int> chainOf(int i) const;
    // The `count` lowest-numbered free sectors, or as many as there are.
    std::vector<int> lowestFree(std::size_t count) const;
    void release(const std::vector<int>& sectors);
};

} // namespace pfi
