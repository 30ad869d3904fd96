// The flash image: blank layout, writes and their refusals, damaged images.
#include "pieceif/image/PfiFile.h"
#include "pieceif/image/PfiImage.h"

#include "tests/support/ScratchDir.h"
#include "tests/support/TestBytes.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

using testfiles::ScratchDir;

// Counted from the start of the image bytes, so the 40-byte header is already included. The first
// sector of the file area, the master block, begins here.
const std::size_t kArea = pfi::AREA_OFFSET;
// Value n of the sector table lies at kFat + 2 * n: 0xCCCC marks the system sector, 0xFFFF a free
// one, 0xDDDD one the flash does not have. In a sector that a file uses, the value can name the
// next sector of its chain.
const std::size_t kFat = kArea + pfi::FAT_OFFSET;

using testfiles::pattern;

// Low byte first, whatever the machine's own order: a7 0a reads as 0x0aa7. Both at and at + 1 must
// lie inside b, as nothing here checks them.
std::uint16_t get16(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

void put16(Bytes& b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Entries are numbered from 0 in directory order, so the first file written to a blank image is
// entry 0. The result is an offset into the image bytes, ready for get16, put16 or memset.
std::size_t entryAt(int i)
{
    return kArea + pfi::DIR_OFFSET + static_cast<std::size_t>(i) * pfi::DIR_ENTRY_SIZE;
}

// ASSERT_EQ returns only from the function it stands in, and that function must return void. After
// a failed write the test is marked failed, but the caller carries on with the image as it is.
void writeOk(pfi::Image& img, const char* name, const Bytes& data)
{
    ASSERT_EQ(img.writeFile(name, data.data(), data.size()), pfi::OK) << name;
}

TEST(PfiImage, Blank512KLayoutByteForByte)
{
    const pfi::Image img = pfi::Image::blank(pfi::FLASH_512K);
    const Bytes& b = img.bytes();
    // An ASSERT rather than an EXPECT, since the lines below take ranges and offsets that need the
    // full length.
    ASSERT_EQ(b.size(), 40u + 512u * 1024u);

    // All numbers are stored low byte first: 00 36 6e 01 is 0x016e3600, 24000000. The file area
    // runs from 0x00c28000 to 0x00c80000, that is 0x58000 bytes or 88 sectors of 4096. Sector 0 is
    // the master block, which leaves the 87 file sectors expected below.
    const std::uint8_t header[40] = {
        '1',  'I',  'F',  'P',  // signature 0x50464931
        40,   0,    0,    0,    // offset of the flash
        32,   0,                // size of the system information
        0x00, 0x01,             // hard_ver 0x0100
        0x1d, 0x01,             // bios_ver 0x011d
        0xa7, 0x0a,             // bios_date 0x0aa7
        0x00, 0x36, 0x6e, 0x01, // sys_clock 24000000
        0xe4, 0x0c,             // vdde_voltage 3300
        0,    0,                // reserved
        0x00, 0x00, 0x10, 0x00, // sram_top
        0x00, 0x00, 0x14, 0x00, // sram_end
        0x00, 0x80, 0xc2, 0x00, // pffs_top
        0x00, 0x00, 0xc8, 0x00, // pffs_end
    };
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 40), Bytes(header, header + 40));

    // Starting from 0xFF makes the directory between the mark and the sector table count as
    // expected erased flash too. Of its 4096 bytes the mark takes 32 and the table 992 from offset
    // 3104, which leaves 3072, or 32 for each of 96 entries.
    Bytes master(4096, 0xFF);
    // The first four bytes are the address 0x00c28004, the start of the file area in the header
    // plus 4.
    const std::uint8_t mark[32] = {0x04, 0x80, 0xc2, 0x00, 0,   0,   0,   0,   'P', 'F', 'F',
                                   'S',  ' ',  'M',  'a',  's', 't', 'e', 'r', ' ', 'B', 'l',
                                   'o',  'c',  'k',  0,    0,   0,   0,   0,   0,   0};
    std::memcpy(master.data(), mark, sizeof mark);
    // The table has 496 values on any flash size, and 3104 + 2 * 496 = 4096 ends the sector
    // exactly. Here 0 is the system sector, 1 to 87 are free, and 88 to 495 do not exist on this
    // flash.
    for (int n = 0; n < 496; ++n) {
        const std::uint16_t v = n == 0 ? 0xCCCC : n <= 87 ? 0xFFFF : 0xDDDD;
        put16(master, 3104 + 2 * static_cast<std::size_t>(n), v);
    }
    EXPECT_EQ(Bytes(b.begin() + kArea, b.begin() + kArea + 4096), master);

    // Everything else, system area included, is erased flash.
    for (std::size_t i = 40; i < b.size(); ++i) {
        if (i < kArea || i >= kArea + 4096) {
            ASSERT_EQ(b[i], 0xFF) << "offset " << i;
        }
    }

    // The bytes compared above must also pass the reader's own checks, so blank and parse agree on
    // the layout.
    pfi::Image parsed;
    std::string why;
    ASSERT_TRUE(pfi::Image::parse(b.data(), b.size(), &parsed, &why)) << why;
    EXPECT_EQ(parsed.fileSectors(), 87);
    EXPECT_EQ(parsed.freeSectors(), 87);
    EXPECT_EQ(parsed.freeEntries(), 96);
    EXPECT_TRUE(parsed.list().empty());
}

TEST(PfiImage, Blank2MLayout)
{
    const pfi::Image img = pfi::Image::blank(pfi::FLASH_2M);
    const Bytes& b = img.bytes();
    ASSERT_EQ(b.size(), 40u + 2u * 1024u * 1024u);
    // Only the end of the file area is compared, now 0x00e00000. From 0x00c28000 that is 0x1d8000
    // bytes, or 472 sectors: the master block and 471 for files. The last free value is therefore
    // number 471 and the first absent one number 472.
    EXPECT_EQ(Bytes(b.begin() + 36, b.begin() + 40), (Bytes{0x00, 0x00, 0xe0, 0x00}));
    EXPECT_EQ(get16(b, kFat), 0xCCCC);
    EXPECT_EQ(get16(b, kFat + 2 * 471), 0xFFFF);
    EXPECT_EQ(get16(b, kFat + 2 * 472), 0xDDDD);
    EXPECT_EQ(get16(b, kFat + 2 * 495), 0xDDDD);
    pfi::Image parsed;
    ASSERT_TRUE(pfi::Image::parse(b.data(), b.size(), &parsed));
    EXPECT_EQ(parsed.fileSectors(), 471);
    EXPECT_EQ(parsed.freeSectors(), 471);
}

TEST(PfiImage, WriteListReadAndReplace)
{
    pfi::Image img = pfi::Image::blank(pfi::FLASH_512K);
    // 5000 bytes need two sectors, while 4096 fill exactly one, so three of the 87 are taken. A
    // count rounded up once too often would show in the second file.
    const Bytes first = pattern(5000, 1);
    const Bytes other = pattern(4096, 2);
    writeOk(img, "log.dat", first);
    writeOk(img, "b", other);
    EXPECT_EQ(img.freeSectors(), 87 - 3);
    EXPECT_EQ(img.freeEntries(), 94);

    const auto files = img.list();
    // The size must be right before files[0] and files[1] are used. The order checked is that of
    // writing, not of the alphabet.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "log.dat");
    EXPECT_EQ(files[0].size, 5000u);
    EXPECT_EQ(files[1].name, "b");
    EXPECT_EQ(files[1].size, 4096u);

    Bytes back;
    ASSERT_TRUE(img.readFile("log.dat", &back));
    EXPECT_EQ(back, first);
    // The unused tail of the last sector is erased flash.
    const std::size_t tail =
        kArea + static_cast<std::size_t>(files[0].firstSector + 1) * 4096 + (5000 - 4096);
    // The last 904 bytes of the file stand in its second sector, so this is the first byte after
    // its end. The offset counts on the two sectors being neighbours, as they are on a blank
    // image.
    EXPECT_EQ(img.bytes()[tail], 0xFF);

    // Same name again: one entry, the new contents, the old sectors free.
    const Bytes shorter = pattern(100, 3);
    writeOk(img, "log.dat", shorter);
    ASSERT_EQ(img.list().size(), 2u);
    ASSERT_TRUE(img.readFile("log.dat", &back));
    EXPECT_EQ(back, shorter);
    // The new log.dat needs one sector and b keeps its one. Had the two old sectors of log.dat
    // stayed taken, the count would be 83 or less and not 85.
    EXPECT_EQ(img.freeSectors(), 87 - 2);
    ASSERT_TRUE(img.readFile("b", &back));
    EXPECT_EQ(back, other);

    EXPECT_FALSE(img.readFile("none", &back));
}

TEST(PfiImage, FillsUpToTheLastSectorAndNoFurther)
{
    // 87 * 4096 bytes fill every file sector, and one byte more would need an 88th. The last size
    // is larger than the whole flash.
    struct Case {
        std::size_t size;
        int result;
    } cases[] = {
        {87u * 4096, pfi::OK},
        {87u * 4096 + 1, pfi::ERR_NO_SPACE},
        {4u * 1024 * 1024, pfi::ERR_NO_SPACE},
    };
    for (const Case& c : cases) {
        pfi::Image img = pfi::Image::blank(pfi::FLASH_512K);
        const Bytes before = img.bytes();
        const Bytes data = pattern(c.size, 4);
        // checkWrite has to run first, because a successful writeFile changes the room it judges.
        // Both must give the same result, and the comparison with before covers both calls when
        // the file is refused.
        EXPECT_EQ(img.checkWrite("big", c.size), c.result) << c.size;
        EXPECT_EQ(img.writeFile("big", data.data(), data.size()), c.result) << c.size;
        if (c.result != pfi::OK) {
            EXPECT_EQ(img.bytes(), before) << c.size;
        } else {
            EXPECT_EQ(img.freeSectors(), 0);
        }
    }

    // Sector by sector: 86 used, then exactly one more sector fits, then
    // not one byte.
    pfi::Image img = pfi::Image::blank(pfi::FLASH_512K);
    // These two writes leave "a" with 86 sectors and "b" with 1, the state the table of
    // replacements below starts from.
    writeOk(img, "a", pattern(86u * 4096, 5));
    writeOk(img, "b", pattern(4096, 6));
    const Bytes full = img.bytes();
    const Bytes one = pattern(1, 7);
    EXPECT_EQ(img.writeFile("c", one.data(), 1), pfi::ERR_NO_SPACE);
    EXPECT_EQ(img.bytes(), full);
    // On the full flash a file's own sectors are room for its replacement:
    // as large as it, or smaller, and not one sector more.
    const struct {
        const char* name;
        std::size_t size;
        int result;
        int freeAfter;
    } replacements[] = {
        {"b", 4097, pfi::ERR_NO_SPACE, 0},
        {"a", 86u * 4096 + 1, pfi::ERR_NO_SPACE, 0},
        {"b", 1, pfi::OK, 0},
        {"a", 86u * 4096, pfi::OK, 0},
        {"a", 80u * 4096, pfi::OK, 6},
        {"b", 7u * 4096, pfi::OK, 0},
    };
    // The rows build on one another and must stay in this order. Shrinking "a" from 86 to 80
    // sectors frees 6, and only with those and its own one can "b" grow to 7 in the last row.
    for (const auto& r : replacements) {
        const Bytes before = img.bytes();
        const Bytes data = pattern(r.size, static_cast<unsigned>(r.size));
        EXPECT_EQ(img.checkWrite(r.name, r.size), r.result) << r.name << " " << r.size;
        // An ASSERT, because a wrong result here would leave the wrong number of sectors for all
        // the rows after it.
        ASSERT_EQ(img.writeFile(r.name, data.data(), data.size()), r.result) << r.name << " " << r.size;
        EXPECT_EQ(img.freeSectors(), r.freeAfter) << r.name << " " << r.size;
        if (r.result != pfi::OK) {
            EXPECT_EQ(img.bytes(), before) << r.name << " " << r.size;
            continue;
        }
        Bytes back;
        ASSERT_TRUE(img.readFile(r.name, &back));
        EXPECT_EQ(back, data) << r.name << " " << r.size;
        ASSERT_EQ(img.list().size(), 2u);
        // A replacement reuses sectors that were just in use, so the table is parsed again after
        // each one to show that no chain was left crossed or cut.
        pfi::Image parsed;
        std::string why;
        EXPECT_TRUE(pfi::Image::parse(img.bytes().data(), img.bytes().size(), &parsed, &why)) << why;
    }
    EXPECT_EQ(img.list()[0].name, "a") << "a replacement keeps its directory entry";
}

TEST(PfiImage, DirectoryHoldsNinetySixFiles)
{
    // The 2M flash is needed: 96 files of one sector each would run out of the 87 sectors of the
    // small one before the directory was full.
    pfi::Image img = pfi::Image::blank(pfi::FLASH_2M);
    const Bytes data = pattern(10, 8);
    for (int i = 0; i < 96; ++i) {
        writeOk(img, ("f" + std::to_string(i)).c_str(), data);
    }
    EXPECT_EQ(img.freeEntries(), 0);
    EXPECT_EQ(img.freeSectors(), 471 - 96);
    const Bytes full = img.bytes();
    // There are still 375 free sectors, so the refusal can come only from the directory.
    EXPECT_EQ(img.writeFile("more", data.data(), data.size()), pfi::ERR_DIR_FULL);
    EXPECT_EQ(img.bytes(), full);
    // An existing name needs no new entry.
    const Bytes other = pattern(9000, 9);
    writeOk(img, "f95", other);
    Bytes back;
    ASSERT_TRUE(img.readFile("f95", &back));
    EXPECT_EQ(back, other);
}

TEST(PfiImage, NameRule)
{
    // The refused names break the length limits (8 characters, then 3 after the dot), have an
    // empty part or a second dot, or hold capitals, spaces, signs or bytes above 0x7F. The
    // accepted ones reach both limits, 12345678.123, and include a leading digit and an
    // underscore.
    const char* refused[] = {
        "",        "123456789", "ABC", "Log.dat",       "a.",  ".a",   ".",        "a.abcd",     "a..b",
        "a.b.c",   "a-b",       "a b", "a~1",           "a/b", "a\\b", "\x83\x41", "a.\x83\x41", "\xb1",
        "abc.TXT", " a",        "a ",  "12345678.1234",
    };
    const char* accepted[] = {"a", "_", "12345678", "12345678.123", "a.b", "x_y.z_1", "2chlog.zip"};

    for (const char* name : refused) {
        // A new image for each name, so that no result depends on the names before it.
        pfi::Image img = pfi::Image::blank(pfi::FLASH_512K);
        const Bytes before = img.bytes();
        const Bytes data = pattern(10, 10);
        // isValidName and writeFile must agree on every name: a caller may ask the first and rely
        // on the second.
        EXPECT_FALSE(pfi::isValidName(name)) << name;
        EXPECT_EQ(img.writeFile(name, data.data(), data.size()), pfi::ERR_BAD_NAME) << name;
        EXPECT_EQ(img.bytes(), before) << name;
    }
    for (const char* name : accepted) {
        pfi::Image img = pfi::Image::blank(pfi::FLASH_512K);
        const Bytes data = pattern(10, 11);
        EXPECT_TRUE(pfi::isValidName(name)) << name;
        EXPECT_EQ(img.writeFile(name, data.data(), data.size()), pfi::OK) << name;
        EXPECT_TRUE(img.find(name)) << name;
    }
}

TEST(PfiImage, EmptyFileFailsWithoutAChange)
{
    pfi::Image img = pfi::Image::blank(pfi::FLASH_512K);
    // The name exists already, so a write that dropped the old file before it looked at the size
    // would be caught by the last comparison.
    writeOk(img, "keep", pattern(10, 12));
    const Bytes before = img.bytes();
    const int rc = img.writeFile("keep", nullptr, 0);
    // The failure must be told apart from the three refusals with a code of their own, and its
    // exact value is left open.
    EXPECT_NE(rc, pfi::OK);
    EXPECT_NE(rc, pfi::ERR_NO_SPACE);
    EXPECT_NE(rc, pfi::ERR_DIR_FULL);
    EXPECT_NE(rc, pfi::ERR_BAD_NAME);
    EXPECT_EQ(img.bytes(), before);
}

TEST(PfiImage, DeleteFreesSectorsAndEntry)
{
    pfi::Image img = pfi::Image::blank(pfi::FLASH_512K);
    // 9000 bytes take three sectors and "b" takes one. After the deletion only that one is in use,
    // which gives 86 free sectors and 95 free entries.
    writeOk(img, "a", pattern(9000, 13));
    writeOk(img, "b", pattern(10, 14));
    ASSERT_TRUE(img.deleteFile("a"));
    EXPECT_FALSE(img.find("a"));
    EXPECT_EQ(img.freeSectors(), 86);
    EXPECT_EQ(img.freeEntries(), 95);
    EXPECT_FALSE(img.deleteFile("a"));
    // What is left is a sound image again.
    pfi::Image parsed;
    std::string why;
    EXPECT_TRUE(pfi::Image::parse(img.bytes().data(), img.bytes().size(), &parsed, &why)) << why;
}

TEST(PfiImage, SavedImageReadsBackEqual)
{
    const ScratchDir scratch("pieceif-image");
    const std::string path = scratch.file("image.pfi");
    pfi::Image img = pfi::Image::blank(pfi::FLASH_512K);
    const Bytes a = pattern(12345, 15);
    const Bytes b = pattern(1, 16);
    writeOk(img, "a.dat", a);
    writeOk(img, "b", b);
    // Saving goes through a working file, named as the path with .tmp added, which must be gone
    // once the save has succeeded.
    ASSERT_TRUE(pfi::saveImage(path.c_str(), img));
    EXPECT_LT(wholefile::fileSize((path + ".tmp").c_str()), 0) << "working file left behind";

    pfi::Image again;
    std::string why;
    ASSERT_TRUE(pfi::loadImage(path.c_str(), &again, &why)) << why;
    EXPECT_EQ(again.bytes(), img.bytes());
    Bytes back;
    ASSERT_TRUE(again.readFile("a.dat", &back));
    EXPECT_EQ(back, a);
    ASSERT_TRUE(again.readFile("b", &back));
    EXPECT_EQ(back, b);

    // A second save replaces the first.
    writeOk(again, "a.dat", b);
    ASSERT_TRUE(pfi::saveImage(path.c_str(), again));
    ASSERT_TRUE(pfi::loadImage(path.c_str(), &img));
    ASSERT_TRUE(img.readFile("a.dat", &back));
    EXPECT_EQ(back, b);

    // The folder does not exist, so the save has to report failure instead of making it.
    EXPECT_FALSE(pfi::saveImage(scratch.file("no-such-folder/x.pfi").c_str(), img));
}

#ifdef _WIN32

// Carries the path into the thread and the results out. The starting values are the opposite of
// what the test expects (false, false, -1), so a result the thread never stored fails the test.
struct ReadCall {
    std::string path;
    bool read = true;
    bool loaded = true;
    std::int64_t size = 0;
};

// Runs the three ways of reaching a file one after another, in a thread of its own so that the
// test can stop waiting if one blocks. It uses arg until it returns, so the ReadCall must live
// that long.
DWORD WINAPI readThread(void* arg)
{
    auto* call = static_cast<ReadCall*>(arg);
    call->size = wholefile::fileSize(call->path.c_str());
    Bytes b;
    call->read = wholefile::readWholeFile(call->path.c_str(), &b, 1u << 20);
    pfi::Image img;
    call->loaded = pfi::loadImage(call->path.c_str(), &img);
    return 0;
}

// A name that the system takes for a device (aux, com1, in any case, with
// any extension, in any folder) opens the device, and a serial port's read
// never returns: such a file is one that cannot be opened, even where a real
// image of that name lies on the disk.
TEST(PfiFile, NameOfADeviceIsNotRead)
{
    const ScratchDir scratch("pieceif-image");
    const std::string dir = scratch.path(); // a full path, as the literal form needs
    const Bytes image = pfi::Image::blank(pfi::FLASH_512K).bytes();
    for (const char* name : {"aux.pfi", "COM1.PFI", "Aux", "com1.dat"}) {
        const std::string path = dir + "\\" + name;
        const std::string literal = "\\\\?\\" + path; // judges no device names
        HANDLE h = CreateFileA(literal.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
        DWORD wrote = 0;
        WriteFile(h, image.data(), static_cast<DWORD>(image.size()), &wrote, nullptr);
        // The file was opened without sharing. It must be closed before the thread starts, or the
        // reads would fail for that reason and the test would pass without proving anything about
        // device names.
        CloseHandle(h);

        auto* call = new ReadCall{path}; // left behind if it blocks
        HANDLE t = CreateThread(nullptr, 0, readThread, call, 0, nullptr);
        ASSERT_NE(t, nullptr);
        // Twenty seconds is the limit for all three reads together. Closing the handle afterwards
        // does not end the thread.
        const bool done = WaitForSingleObject(t, 20000) == WAIT_OBJECT_0;
        CloseHandle(t);
        // Leaves the test before the delete below, since a blocked thread may still use *call. The
        // results may be read only once the thread has ended.
        ASSERT_TRUE(done) << name << ": the read blocked";
        EXPECT_EQ(call->size, -1) << name;
        EXPECT_FALSE(call->read) << name;
        EXPECT_FALSE(call->loaded) << name;
        delete call;
    }
}

#endif

// Clears the whole field first, so nothing of a longer old name remains and the zeros end the new
// one. The name must be shorter than the field, and the rest of the entry stays as it was.
void setName(Bytes& b, int entry, const char* name)
{
    std::memset(&b[entryAt(entry)], 0, pfi::NAME_FIELD);
    std::memcpy(&b[entryAt(entry)], name, std::strlen(name));
}

// Writes the 32-bit size as two halves, low half first, and leaves the chain alone. Size and chain
// can so be made to disagree: 100 for a file of two sectors, for instance.
void setSize(Bytes& b, int entry, std::uint32_t size)
{
    put16(b, entryAt(entry) + pfi::ENTRY_FILE_SIZE, static_cast<std::uint16_t>(size));
    put16(b, entryAt(entry) + pfi::ENTRY_FILE_SIZE + 2, static_cast<std::uint16_t>(size >> 16));
}

// An image with two files of two sectors each: "a" in sectors 1-2, "b" in 3-4.
Bytes twoFiles();

// "b" made an empty file with the chain field `chain`, its sectors free.
void emptyB(Bytes& b, std::uint16_t chain)
{
    // Counts on the layout of twoFiles, where "b" is entry 1. With its sectors 3 and 4 marked
    // free, the value in the chain field is the only thing left that can decide whether the image
    // is sound.
    setSize(b, 1, 0);
    put16(b, entryAt(1) + pfi::ENTRY_CHAIN, chain);
    put16(b, kFat + 2 * 3, 0xFFFF);
    put16(b, kFat + 2 * 4, 0xFFFF);
}

// 8000 bytes need two sectors, 4096 and 3904. The damage functions use the resulting sector and
// entry numbers directly, so a change of the sizes or the order here changes what they hit.
Bytes twoFiles()
{
    pfi::Image img = pfi::Image::blank(pfi::FLASH_512K);
    writeOk(img, "a", pattern(8000, 17));
    writeOk(img, "b", pattern(8000, 18));
    return img.bytes();
}

TEST(PfiImage, DamagedImagesAreRefused)
{
    // Each damage is a small edit of the bytes of twoFiles. For example, 0x7F in byte 6 makes the
    // flash offset 0x007F0028, far past the end, and 0xc1 in byte 38 puts the area's end at
    // 0x00c10000, below its start. Adding 0x10 to the second size byte turns 8000 into 12096,
    // which needs three sectors where the chain has two.
    struct Case {
        const char* what;
        void (*damage)(Bytes&);
    } cases[] = {
        {"bad signature", [](Bytes& b) { b[3] = 'X'; }},
        {"signature digit out of range", [](Bytes& b) { b[0] = 'A'; }},
        {"truncated by one byte", [](Bytes& b) { b.pop_back(); }},
        {"header only", [](Bytes& b) { b.resize(40); }},
        {"shorter than a header", [](Bytes& b) { b.resize(39); }},
        {"empty file", [](Bytes& b) { b.clear(); }},
        {"offset past the end", [](Bytes& b) { b[6] = 0x7F; }},
        {"file area end before its start", [](Bytes& b) { b[38] = 0xc1; }},
        {"file area of a part sector", [](Bytes& b) { b[36] = 0x10; }},
        {"master block mark", [](Bytes& b) { b[kArea + pfi::MARK_SIGNATURE] = 'X'; }},
        {"master block pointer", [](Bytes& b) { b[kArea] = 0; }},
        {"system sector not marked", [](Bytes& b) { put16(b, kFat, 0xFFFF); }},
        {"sector past the flash not marked", [](Bytes& b) { put16(b, kFat + 2 * 100, 0xFFFF); }},
        {"last real sector marked absent", [](Bytes& b) { put16(b, kFat + 2 * 87, 0xDDDD); }},
        {"chain loop", [](Bytes& b) { put16(b, kFat + 2 * 2, 1); }},
        {"chain into itself", [](Bytes& b) { put16(b, kFat + 2 * 1, 1); }},
        {"chain into a free sector", [](Bytes& b) { put16(b, kFat + 2 * 1, 10); }},
        {"chain into the system sector", [](Bytes& b) { put16(b, kFat + 2 * 1, 0); }},
        {"chain past the flash", [](Bytes& b) { put16(b, kFat + 2 * 1, 88); }},
        {"chain shared by two files", [](Bytes& b) { put16(b, kFat + 2 * 3, 2); }},
        {"first sector free", [](Bytes& b) { put16(b, entryAt(0) + pfi::ENTRY_CHAIN, 20); }},
        {"first sector is the master block", [](Bytes& b) { put16(b, entryAt(0) + pfi::ENTRY_CHAIN, 0); }},
        {"first sector past the flash", [](Bytes& b) { put16(b, entryAt(0) + pfi::ENTRY_CHAIN, 300); }},
        {"size longer than its chain", [](Bytes& b) { b[entryAt(0) + pfi::ENTRY_FILE_SIZE + 1] += 0x10; }},
        {"size shorter than its chain", [](Bytes& b) { setSize(b, 0, 100); }},
        {"size beyond the flash", [](Bytes& b) { b[entryAt(0) + pfi::ENTRY_FILE_SIZE + 3] = 0x80; }},
        {"unterminated name", [](Bytes& b) { std::memset(&b[entryAt(0)], 'a', 24); }},
        {"name twice", [](Bytes& b) { b[entryAt(1)] = 'a'; }},
        {"name in capitals", [](Bytes& b) { setName(b, 1, "R1.BIN"); }},
        {"name of nine characters", [](Bytes& b) { setName(b, 1, "abcdefghi"); }},
        {"name that is a dot", [](Bytes& b) { setName(b, 1, "."); }},
        {"name with a double-byte character", [](Bytes& b) { setName(b, 1, "\x83\x41.dat"); }},
        {"empty file with a chain", [](Bytes& b) { setSize(b, 1, 0); }},
        {"empty file naming a free sector", [](Bytes& b) { emptyB(b, 20); }},
        {"a byte after the flash", [](Bytes& b) { b.push_back(0xFF); }},
        {"a sector after the flash", [](Bytes& b) { b.resize(b.size() + 4096, 0xFF); }},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so that the refusal comes from this one damage and not from an
        // earlier one.
        Bytes b = twoFiles();
        c.damage(b);
        pfi::Image img;
        std::string why;
        EXPECT_FALSE(pfi::Image::parse(b.data(), b.size(), &img, &why)) << c.what;
        // A refusal must also give its reason.
        EXPECT_FALSE(why.empty()) << c.what;
    }

    // What the format allows: any digit in the signature, an empty file
    // whose chain field names no sector of the file area.
    const Case sound[] = {
        {"as made", [](Bytes&) {}},
        {"signature digit 7", [](Bytes& b) { b[0] = '7'; }},
        {"empty file, chain field erased", [](Bytes& b) { emptyB(b, 0xFFFF); }},
        {"empty file, chain field 0", [](Bytes& b) { emptyB(b, 0); }},
        {"empty file, chain field past the flash", [](Bytes& b) { emptyB(b, 88); }},
    };
    // 0xFFFF, 0 and 88 all lie outside the file sectors 1 to 87. The refused case above names 20,
    // which lies inside them, free or not.
    for (const Case& c : sound) {
        Bytes b = twoFiles();
        c.damage(b);
        pfi::Image img;
        std::string why;
        EXPECT_TRUE(pfi::Image::parse(b.data(), b.size(), &img, &why)) << c.what << ": " << why;
    }
}

// Each fault is reported with the entry it concerns, all of them at once,
// and the files without a fault of their own can still be read.
TEST(PfiImage, InspectReportsEveryFaultByEntry)
{
    pfi::Image img = pfi::Image::blank(pfi::FLASH_512K);
    const Bytes keep = pattern(5000, 30);
    writeOk(img, "keep.dat", keep);        // entry 0, sectors 1-2
    writeOk(img, "r1", pattern(10, 31));   // entry 1, sector 3
    writeOk(img, "zero", pattern(10, 32)); // entry 2, sector 4
    writeOk(img, "long", pattern(10, 33)); // entry 3, sector 5
    // A copy: the four faults are put into these bytes and img stays sound. Entry 0 gets no fault,
    // so that it can be read back later.
    Bytes b = img.bytes();
    setName(b, 1, "R1.BIN");
    setSize(b, 2, 0);
    setName(b, 3, "abcdefghi");
    b.resize(b.size() + 10, 0);

    std::vector<pfi::Fault> faults;
    pfi::Image seen;
    ASSERT_TRUE(pfi::Image::inspect(b.data(), b.size(), &seen, &faults));
    // Faults of the image as a whole carry entry -1 and come first, although the bytes at the end
    // were added last. The others follow in directory order.
    const struct {
        int entry;
        const char* text;
    } expected[] = {
        {-1, "10 bytes after the end of the flash"},
        {1, "entry 1 \"R1.BIN\": the handheld refuses this name"},
        {2, "entry 2 \"zero\": the size is 0 but the entry has a chain from sector 4"},
        {3, "entry 3 \"abcdefghi\": the handheld refuses this name"},
    };
    // Must hold before the loop, which runs to faults.size() and would otherwise read past the end
    // of expected.
    ASSERT_EQ(faults.size(), std::size(expected));
    for (std::size_t k = 0; k < faults.size(); ++k) {
        EXPECT_EQ(faults[k].entry, expected[k].entry) << k;
        EXPECT_EQ(faults[k].text, expected[k].text) << k;
    }
    Bytes back;
    ASSERT_TRUE(seen.readFile("keep.dat", &back));
    EXPECT_EQ(back, keep);

    // parse gives the first of them and takes nothing.
    std::string why;
    EXPECT_FALSE(pfi::Image::parse(b.data(), b.size(), &seen, &why));
    EXPECT_EQ(why, expected[0].text);

    // Bytes that cannot even be searched: one fault, nothing to read.
    faults.clear();
    // The 40-byte header is still whole, but only 60 bytes of flash follow it, so the master block
    // is not there.
    b.resize(100);
    EXPECT_FALSE(pfi::Image::inspect(b.data(), b.size(), &seen, &faults));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].entry, -1);
}

// Replacing or deleting a file frees every sector of its chain, also where
// its size (0) claims none.
TEST(PfiImage, ReplacedChainIsFreedWhateverTheSize)
{
    for (const bool replace : {true, false}) {
        Bytes b = twoFiles();
        // This gives the one fault counted below: a size of 0 with a chain still attached. inspect
        // is used since parse would refuse the image.
        setSize(b, 1, 0); // "b" keeps sectors 3 and 4
        pfi::Image img;
        std::vector<pfi::Fault> faults;
        ASSERT_TRUE(pfi::Image::inspect(b.data(), b.size(), &img, &faults));
        ASSERT_EQ(faults.size(), 1u);
        if (replace) {
            writeOk(img, "b", pattern(100, 34));
        } else {
            ASSERT_TRUE(img.deleteFile("b"));
        }
        EXPECT_EQ(img.strayedSectors(), 0) << replace;
        // "a" keeps two sectors and the new "b" takes one, so 84 are free after a replacement and
        // 85 after a deletion. If the size decided what to free, sectors 3 and 4 would stay taken
        // and each count would be two lower.
        EXPECT_EQ(img.freeSectors(), 87 - 2 - (replace ? 1 : 0)) << replace;
        std::string why;
        pfi::Image again;
        // The fault went with the old entry, so even the strict reader accepts the image now.
        EXPECT_TRUE(pfi::Image::parse(img.bytes().data(), img.bytes().size(), &again, &why)) << why;
    }
}

TEST(PfiImage, DamagedImageFileIsNotTouched)
{
    const ScratchDir scratch("pieceif-image");
    const std::string path = scratch.file("image.pfi");
    Bytes b = twoFiles();
    // Sector 1 leads to 2 already, so the chain of "a" now runs 1, 2, 1 without an end.
    put16(b, kFat + 2 * 2, 1); // a loop
    ASSERT_TRUE(wholefile::writeNewFile(path.c_str(), b, true));
    pfi::Image img;
    EXPECT_FALSE(pfi::loadImage(path.c_str(), &img));
    Bytes after;
    ASSERT_TRUE(wholefile::readWholeFile(path.c_str(), &after, 1u << 24));
    // The file on the disk must be the same byte for byte: a failed load neither repairs nor
    // replaces it.
    EXPECT_EQ(after, b);
    EXPECT_FALSE(pfi::loadImage(scratch.file("none.pfi").c_str(), &img));
}

// Random damage to the header and the master block never crashes a reader;
// whatever is accepted can be listed, read and written to.
TEST(PfiImage, RandomDamageIsHandled)
{
    const Bytes good = twoFiles();
    // The fixed seed gives the same damage on every run, so the round number in a failure message
    // is enough to find the case again.
    std::mt19937 rng(20240601);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes b = good;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < flips; ++k) {
            // One hit in eight goes to the header. Spread evenly over the 40 and 4096 bytes, only
            // about one in a hundred would.
            const bool inHeader = rng() % 8 == 0;
            const std::size_t at = inHeader ? rng() % 40 : kArea + rng() % 4096;
            // The new value can equal the old one, so a round may leave the image as it was.
            b[at] = static_cast<std::uint8_t>(rng());
        }
        // What inspect reads of a damaged image can be read and changed
        // without harm, and it finds a fault exactly where parse refuses.
        pfi::Image seen;
        std::vector<pfi::Fault> faults;
        const bool found = pfi::Image::inspect(b.data(), b.size(), &seen, &faults);
        pfi::Image img;
        const bool sound = pfi::Image::parse(b.data(), b.size(), &img);
        ASSERT_EQ(sound, found && faults.empty()) << round;
        if (found && !faults.empty()) {
            Bytes data;
            for (const pfi::FileInfo& f : seen.list()) {
                // The results of reading, writing and deleting are ignored in this branch. On a
                // damaged image each may fail, and the test asks only that they return.
                seen.readFile(f.name.c_str(), &data);
            }
            const Bytes more = pattern(9000, 20);
            seen.writeFile("zz", more.data(), more.size());
            for (const pfi::FileInfo& f : seen.list()) {
                seen.deleteFile(f.name.c_str());
            }
        }
        if (!sound) {
            continue;
        }
        ++accepted;
        Bytes data;
        for (const pfi::FileInfo& f : img.list()) {
            if (img.readFile(f.name.c_str(), &data)) {
                EXPECT_EQ(data.size(), f.size);
            }
        }
        const Bytes more = pattern(5000, 19);
        // The write may be refused, for instance if the damage left too little room. When it
        // succeeds, the image must still be sound.
        if (img.writeFile("zz", more.data(), more.size()) == pfi::OK) {
            pfi::Image again;
            std::string why;
            EXPECT_TRUE(pfi::Image::parse(img.bytes().data(), img.bytes().size(), &again, &why)) << why;
        }
    }
    // If every round had been refused, the checks on accepted images would never have run and the
    // test would pass without them.
    EXPECT_GT(accepted, 0);
}

} // namespace
