// Fuzz target: corrupt images for the image reader.
//
// The input describes an image (see PfiImageFuzz.h); the target builds the
// whole file and judges it twice: once with the reader's check (parse),
// once with the format's rules written out here on their own. The two must
// agree. An image the check accepts must then load as the format says: the
// listed files, each one's bytes along its chain, the free sectors and
// entries, the sectors no file reaches. One write and one delete follow,
// each answering as the format says and leaving an image that is sound
// again, with nothing lost.
#include "tests/fuzz/PfiImageFuzz.h"

#include "tests/fuzz/HandheldName.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using pfi::SECTOR_SIZE;

// One directory entry as judge accepted it. The chain lists its sectors in reading order and holds
// exactly sectorsFor(size) of them, so an empty file has an empty chain.
struct ModelFile {
    std::string name;
    std::uint32_t size = 0;
    std::uint16_t first = 0;
    int entry = 0;
    std::vector<int> chain;
};

// What judge learns of an image, and the yardstick for every later check. judge appends to the
// file list without clearing it, so each call needs a fresh Model, and the numbers are complete
// only when it returned true.
struct Model {
    int sectors = 0; // of the file area, master block included
    // Offset in the image file of the master block, which is sector 0; sector s starts s *
    // SECTOR_SIZE bytes further on.
    std::size_t area = 0;
    std::vector<ModelFile> files;
    int freeSectors = 0;
    int freeEntries = 0;
    // Sectors whose link says they are in use though no file's chain reaches them. They are legal,
    // but a write or a delete must not change their number.
    int strayed = 0;
};

std::uint16_t get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened before its shift: a top byte of 0x80 or more, shifted by 24 as a plain int,
// would run into the sign bit.
std::uint32_t get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Rounds up: 0 bytes need no sector, 1 to SECTOR_SIZE bytes need one, one byte more needs two. The
// sum is made in 64 bits because a directory entry may claim a size close to the 32-bit limit,
// where it would wrap to a small count.
std::uint32_t sectorsFor(std::uint64_t size)
{
    return static_cast<std::uint32_t>((size + SECTOR_SIZE - 1) / SECTOR_SIZE);
}

// Its result is always false, so that judge can note the broken rule and leave in one statement.
bool unsound(std::string* why, const std::string& text)
{
    *why = text;
    return false;
}

// The format's rules (the handheld's flash file system in a PFI file), with
// the reader's stated leniency: any signature digit, any flash offset from
// 40 on, any file area of whole sectors within 16 MiB of flash.
bool judge(const std::vector<std::uint8_t>& file, Model* m, std::string* why)
{
    const std::size_t size = file.size();
    const std::uint8_t* d = file.data();
    if (size < pfi::HEADER_SIZE) {
        return unsound(why, "no header");
    }
    const std::uint32_t sig = get32(d + pfi::HEADER_SIGNATURE);
    if ((sig >> 8) != 0x504649u || (sig & 0xFF) < '0' || (sig & 0xFF) > '9') {
        return unsound(why, "signature");
    }
    const std::uint32_t offset = get32(d + pfi::HEADER_FLASH_OFFSET);
    // The upper bound also keeps size - offset, used further down, from wrapping below zero.
    if (offset < pfi::HEADER_SIZE || offset > size) {
        return unsound(why, "flash offset");
    }
    if (get16(d + pfi::HEADER_SYSINFO) != pfi::SYSINFO_SIZE) {
        return unsound(why, "system information size");
    }
    const std::uint32_t top = get32(d + pfi::HEADER_PFFS_TOP);
    const std::uint32_t end = get32(d + pfi::HEADER_PFFS_END);
    // The order matters: only once top is at or above the flash base and end is above top can end
    // - FLASH_BASE not wrap.
    if (top < pfi::FLASH_BASE || end <= top || end - pfi::FLASH_BASE > 16u * 1024 * 1024) {
        return unsound(why, "file area bounds");
    }
    if ((end - top) % SECTOR_SIZE != 0) {
        return unsound(why, "file area not whole sectors");
    }
    // The link table has FAT_ENTRIES links, so sectors of a larger area beyond that number cannot
    // be addressed and do not count.
    m->sectors = static_cast<int>(std::min<std::uint32_t>((end - top) / SECTOR_SIZE, pfi::FAT_ENTRIES));
    // Sector 0 is the master block, so an area of one sector has no room for files.
    if (m->sectors < 2) {
        return unsound(why, "no file sectors");
    }
    const std::uint32_t flashLen = end - pfi::FLASH_BASE;
    // The file must end exactly where the flash does. After these two tests every sector of the
    // area lies within the file, and the reads below need no bounds checks of their own.
    if (size - offset < flashLen) {
        return unsound(why, "truncated");
    }
    if (size - offset != flashLen) {
        return unsound(why, "bytes after the flash");
    }
    m->area = offset + (top - pfi::FLASH_BASE);
    const std::uint8_t* master = d + m->area;
    // The array has room for the text's final zero, so the comparison covers that byte as well as
    // the letters.
    static const char kMark[pfi::MARK_SIGNATURE_SIZE] = "PFFS Master Block";
    if (get32(master + pfi::MARK_POINTER) != top + 4 ||
        std::memcmp(master + pfi::MARK_SIGNATURE, kMark, sizeof kMark) != 0) {
        return unsound(why, "master block mark");
    }
    const std::uint8_t* fat = master + pfi::FAT_OFFSET;
    auto link = [fat](int s) { return get16(fat + pfi::LINK_SIZE * s); };
    if (link(0) != pfi::LINK_SYSTEM) {
        return unsound(why, "sector 0 not system");
    }
    // The whole table is checked, not just the links in use: with 16 sectors, links 1 to 15 must
    // be free, last or a number from 1 to 15, and those from 16 on must be LINK_NONE. No link may
    // lead to sector 0.
    for (int s = 1; s < pfi::FAT_ENTRIES; ++s) {
        const std::uint16_t l = link(s);
        const bool ok = s >= m->sectors
                            ? l == pfi::LINK_NONE
                            : (l == pfi::LINK_FREE || l == pfi::LINK_LAST || (l >= 1 && l < m->sectors));
        if (!ok) {
            return unsound(why, "link of sector " + std::to_string(s));
        }
    }

    // Shared by all entries, so a sector claimed by two files is caught, and so is a chain that
    // returns to itself.
    std::vector<bool> owned(static_cast<std::size_t>(m->sectors), false);
    m->freeEntries = 0;
    for (int i = 0; i < pfi::DIR_ENTRIES; ++i) {
        const std::uint8_t* e = master + pfi::DIR_OFFSET + i * pfi::DIR_ENTRY_SIZE;
        if (e[pfi::ENTRY_NAME] == 0x00 || e[pfi::ENTRY_NAME] == 0xFF) {
            ++m->freeEntries;
            continue;
        }
        // Must come before the name is made into a string, which reads up to the first zero byte.
        if (std::memchr(e + pfi::ENTRY_NAME, 0, pfi::NAME_FIELD) == nullptr) {
            return unsound(why, "entry " + std::to_string(i) + ": unterminated name");
        }
        ModelFile f;
        f.name = reinterpret_cast<const char*>(e + pfi::ENTRY_NAME);
        f.first = get16(e + pfi::ENTRY_CHAIN);
        f.size = get32(e + pfi::ENTRY_FILE_SIZE);
        f.entry = i;
        if (!fuzzname::takenByHandheld(f.name)) {
            return unsound(why, "entry " + std::to_string(i) + ": a name the handheld refuses");
        }
        for (const ModelFile& g : m->files) {
            if (g.name == f.name) {
                return unsound(why, "entry " + std::to_string(i) + ": a name twice");
            }
        }
        const std::uint32_t need = sectorsFor(f.size);
        // An empty file may hold any first sector that is not a real file sector, such as 0.
        if (need == 0 && f.first >= 1 && f.first < m->sectors) {
            return unsound(why, "entry " + std::to_string(i) + ": empty with a chain");
        }
        int s = f.first;
        // Walks exactly as many sectors as the size needs. A size in the billions does not make
        // this long: the chain breaks at the latest when it meets a sector already owned.
        for (std::uint32_t k = 1; k <= need; ++k) {
            // The range test comes first because the other two use s as an index.
            if (s < 1 || s >= m->sectors || owned[static_cast<std::size_t>(s)] || link(s) == pfi::LINK_FREE) {
                return unsound(why, "entry " + std::to_string(i) + ": broken chain");
            }
            owned[static_cast<std::size_t>(s)] = true;
            f.chain.push_back(s);
            const std::uint16_t l = link(s);
            // Catches both a chain that ends early and one that runs on. With two sectors needed,
            // the first must link onward and the second must be LINK_LAST.
            if ((k == need) != (l == pfi::LINK_LAST)) {
                return unsound(why, "entry " + std::to_string(i) + ": chain length");
            }
            s = l;
        }
        m->files.push_back(f);
    }
    m->freeSectors = 0;
    m->strayed = 0;
    // No owned sector is free, as the walk refuses free links, so free, owned and strayed sectors
    // add up to m->sectors - 1.
    for (int s = 1; s < m->sectors; ++s) {
        if (link(s) == pfi::LINK_FREE) {
            ++m->freeSectors;
        } else if (!owned[static_cast<std::size_t>(s)]) {
            ++m->strayed;
        }
    }
    return true;
}

// The abort is what makes the fuzzer report the input as a failure.
[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "image property broken: %s\n", what.c_str());
    std::abort();
}

// Expects the file and the model judge made from it. Every sector but the last gives SECTOR_SIZE
// bytes and the last gives what is left: 5000 bytes are 4096 and then 904.
std::vector<std::uint8_t> contents(const std::vector<std::uint8_t>& file, const Model& m, const ModelFile& f)
{
    std::vector<std::uint8_t> out;
    std::uint32_t left = f.size;
    for (int s : f.chain) {
        const std::uint8_t* p = file.data() + m.area + static_cast<std::size_t>(s) * SECTOR_SIZE;
        const std::uint32_t n = std::min<std::uint32_t>(left, SECTOR_SIZE);
        out.insert(out.end(), p, p + n);
        left -= n;
    }
    return out;
}

// An accepted image loads as the model says.
void checkLoad(const pfi::Image& img, const std::vector<std::uint8_t>& file, const Model& m, const char* when)
{
    const std::string at = std::string(" (") + when + ")";
    if (img.bytes() != file) {
        fail("the image's bytes are not the file's" + at);
    }
    const std::vector<pfi::FileInfo> list = img.list();
    if (list.size() != m.files.size()) {
        fail("the list holds " + std::to_string(list.size()) + " files, the directory " +
             std::to_string(m.files.size()) + at);
    }
    // Compared position by position, so the reader must list the files in directory order.
    for (std::size_t k = 0; k < list.size(); ++k) {
        const ModelFile& f = m.files[k];
        if (list[k].name != f.name || list[k].size != f.size || list[k].firstSector != f.first ||
            list[k].entry != f.entry) {
            fail("listed file " + std::to_string(k) + " is not its directory entry" + at);
        }
        pfi::FileInfo found;
        if (!img.find(f.name.c_str(), &found) || found.entry != f.entry) {
            fail(f.name + " is listed but not found" + at);
        }
        std::vector<std::uint8_t> data;
        if (!img.readFile(f.name.c_str(), &data) || data != contents(file, m, f)) {
            fail(f.name + " does not read as the bytes along its chain" + at);
        }
    }
    // The reader's count of file sectors leaves out the master block, the model's includes it.
    if (img.fileSectors() != m.sectors - 1 || img.freeSectors() != m.freeSectors ||
        img.freeEntries() != m.freeEntries || img.strayedSectors() != m.strayed) {
        fail("the counts of sectors and entries differ from the image's" + at);
    }
}

// After a change: `img` must hold a sound image again, and read as one.
void recheck(const pfi::Image& img, Model* m, const char* when)
{
    std::string why;
    if (!judge(img.bytes(), m, &why)) {
        fail(std::string("the image is no longer sound (") + when + "): " + why);
    }
    checkLoad(img, img.bytes(), *m, when);
}

// The order of the tests is part of the expectation: a write that breaks several rules must be
// answered with the first of them, so a bad name wins over a size of 0, and a full directory over
// a lack of space.
int expectedWrite(const Model& m, const std::string& name, std::uint32_t size)
{
    if (!fuzzname::takenByHandheld(name)) {
        return pfi::ERR_BAD_NAME;
    }
    if (size == 0) {
        return pfi::ERR_FAILED;
    }
    const auto old =
        std::find_if(m.files.begin(), m.files.end(), [&](const ModelFile& f) { return f.name == name; });
    // A replacement takes over the entry of the old file, so a full directory stops only new
    // names.
    if (old == m.files.end() && m.freeEntries == 0) {
        return pfi::ERR_DIR_FULL;
    }
    // A replaced file's sectors are room for its replacement.
    const std::size_t room =
        static_cast<std::size_t>(m.freeSectors) + (old != m.files.end() ? old->chain.size() : 0);
    // With 1 free sector and an old file of 2, the room is 3 sectors: 12288 bytes fit, 12289 do
    // not.
    if (sectorsFor(size) > room) {
        return pfi::ERR_NO_SPACE;
    }
    return pfi::OK;
}

// Bytes past the end of a short input count as 0, so every input, even an empty one, yields a
// complete write and delete.
std::uint8_t inputByte(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    return at < size ? data[at] : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Kept between runs to reuse its memory; buildImage sets its length and all its bytes anew. It
    // then stays untouched, as the refused write below is compared with it.
    static std::vector<std::uint8_t> s_file;
    pfifuzz::buildImage(data, size, &s_file);

    Model m;
    std::string rule;
    const bool sound = judge(s_file, &m, &rule);
    pfi::Image img;
    std::string why;
    const bool accepted = pfi::Image::parse(s_file.data(), s_file.size(), &img, &why);
    // The reason shown comes from whichever side refused, since the other has none to give.
    if (accepted != sound) {
        fail(accepted ? "the check accepts an image that breaks the format: " + rule
                      : "the check refuses a sound image: " + why);
    }
    if (!accepted) {
        if (why.empty()) {
            fail("the check refuses without a reason");
        }
        return 0;
    }
    checkLoad(img, s_file, m, "as read");

    // One write: a name from the input or that of a listed file.
    const std::uint32_t writeSize =
        inputByte(data, size, pfifuzz::WRITE_SIZE) | (inputByte(data, size, pfifuzz::WRITE_SIZE + 1) << 8);
    const std::uint8_t which = inputByte(data, size, pfifuzz::WRITE_WHICH);
    std::string name;
    // With 3 files, a byte of 5 picks file 2 (5 >> 1 is 2). An odd byte on an image without files
    // falls back to the name in the input.
    if ((which & 1) != 0 && !m.files.empty()) {
        name = m.files[(which >> 1) % m.files.size()].name;
    } else {
        for (std::size_t k = 0; k < pfifuzz::WRITE_NAME_LEN; ++k) {
            const std::uint8_t c = inputByte(data, size, pfifuzz::WRITE_NAME + k);
            if (c == 0) {
                break;
            }
            name += static_cast<char>(c);
        }
    }
    // The size comes from two bytes, so it is at most 0xFFFF and fits.
    static std::uint8_t s_payload[0x10000];
    for (std::uint32_t k = 0; k < writeSize; ++k) {
        s_payload[k] = static_cast<std::uint8_t>(k * 7 + writeSize);
    }
    // Both the expectation and the question to checkWrite must come before writeFile, which
    // changes the free space they depend on.
    const int want = expectedWrite(m, name, writeSize);
    const int asked = img.checkWrite(name.c_str(), writeSize);
    const int rc = img.writeFile(name.c_str(), s_payload, writeSize);
    if (asked != want || rc != want) {
        fail("writing " + std::to_string(writeSize) + " bytes as \"" + name + "\" gives " +
             std::to_string(rc) + " (asked first: " + std::to_string(asked) + "), the format says " +
             std::to_string(want));
    }
    Model after;
    if (rc != pfi::OK) {
        if (img.bytes() != s_file) {
            fail("a refused write changed the image");
        }
        // Nothing changed, so the old model still holds and the delete below is judged against it.
        after = m;
    } else {
        const ModelFile* old = nullptr;
        for (const ModelFile& f : m.files) {
            if (f.name == name) {
                old = &f;
            }
        }
        recheck(img, &after, "after a write");
        const int freed = old != nullptr ? static_cast<int>(old->chain.size()) : 0;
        // With 10 free sectors, replacing a 2-sector file by one of 5000 bytes must leave 10 - 2 +
        // 2 = 10. The file count grows only for a new name.
        if (after.freeSectors != m.freeSectors - static_cast<int>(sectorsFor(writeSize)) + freed ||
            after.strayed != m.strayed || after.files.size() != m.files.size() + (old == nullptr ? 1 : 0)) {
            fail("the write of \"" + name + "\" lost or leaked sectors or entries");
        }
        std::vector<std::uint8_t> back;
        // The length is compared first, so that memcmp does not read past a short result.
        if (!img.readFile(name.c_str(), &back) || back.size() != writeSize ||
            std::memcmp(back.data(), s_payload, writeSize) != 0) {
            fail("\"" + name + "\" does not read back as written");
        }
    }

    // One delete of a listed file.
    if (!after.files.empty()) {
        const ModelFile gone = after.files[inputByte(data, size, pfifuzz::DELETE_WHICH) % after.files.size()];
        if (!img.deleteFile(gone.name.c_str())) {
            fail("a listed file cannot be deleted: " + gone.name);
        }
        Model last;
        recheck(img, &last, "after a delete");
        // The model in last was taken before the second deleteFile, which must find nothing to
        // delete. Every sector of the old chain has to be free again, along with one directory
        // entry.
        if (img.find(gone.name.c_str()) || img.deleteFile(gone.name.c_str()) ||
            last.freeSectors != after.freeSectors + static_cast<int>(gone.chain.size()) ||
            last.strayed != after.strayed || last.freeEntries != after.freeEntries + 1) {
            fail("deleting \"" + gone.name + "\" did not free exactly its entry and sectors");
        }
    }
    return 0;
}
