// Writes the image fuzz target's seeds: small real images (blank, with
// files, full, with a sector no file reaches, an empty file, a cut or
// lengthened file), each as the target's input (see PfiImageFuzz.h).
//
//   pfi_image_seeds [--real] DIR
//
// The committed seeds in tests/fuzz/corpus/pfi_image come from this program
// without --real; run it again after a change of the input's layout. With
// --real it writes the real 512 KiB and 2 MiB images (blank, with files,
// cut or lengthened) as well. Those runs cost many times more, and the
// search reaches their sizes through the control byte anyway, so they are
// not among the committed seeds.
#include "tests/fuzz/PfiImageFuzz.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using pfi::put16;
using pfi::put32;

using Input = std::vector<std::uint8_t>;

std::string g_dir;
bool g_real = false;

// The write and delete that the target tries on the image.
void choose(Input* in, std::uint16_t size, const char* name, std::uint8_t which, std::uint8_t del)
{
    put16(in->data() + pfifuzz::WRITE_SIZE, size);
    (*in)[pfifuzz::WRITE_WHICH] = which;
    std::memset(in->data() + pfifuzz::WRITE_NAME, 0, pfifuzz::WRITE_NAME_LEN);
    std::memcpy(in->data() + pfifuzz::WRITE_NAME, name, std::strlen(name));
    (*in)[pfifuzz::DELETE_WHICH] = del;
}

std::vector<std::uint8_t> filled(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> data(size);
    for (std::size_t k = 0; k < size; ++k) {
        data[k] = static_cast<std::uint8_t>(seed + k * 13);
    }
    return data;
}

void add(pfi::Image* img, const char* name, std::size_t size)
{
    const std::vector<std::uint8_t> data = filled(size, static_cast<std::uint8_t>(name[0]));
    if (img->writeFile(name, data.data(), data.size()) != pfi::OK) {
        std::fprintf(stderr, "pfi_image_seeds: cannot write %s\n", name);
        std::exit(1);
    }
}

void save(const char* name, const Input& in)
{
    if (!g_real && pfifuzz::flashOf(in[pfifuzz::CONTROL]) != pfifuzz::SMALL_FLASH) {
        return;
    }
    const std::string path = g_dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(in.data(), 1, in.size(), f) != in.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "pfi_image_seeds: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

std::uint8_t* dirEntry(Input* in, int i)
{
    return in->data() + pfifuzz::MASTER + pfi::DIR_OFFSET + i * pfi::DIR_ENTRY_SIZE;
}

std::uint8_t* fatEntry(Input* in, int sector)
{
    return in->data() + pfifuzz::MASTER + pfi::FAT_OFFSET + pfi::LINK_SIZE * sector;
}

// The same file system on a flash of `sectors` sectors with no system area
// below it, within the target's small blank image: a layout the reader
// takes like any other, and a file small enough for fast runs.
Input shrunk(Input in, int sectors)
{
    const std::uint32_t top = pfi::FLASH_BASE;
    in[pfifuzz::CONTROL] &= static_cast<std::uint8_t>(~0x0C);
    put32(in.data() + pfifuzz::HEADER + pfi::HEADER_PFFS_TOP, top);
    put32(in.data() + pfifuzz::HEADER + pfi::HEADER_PFFS_END,
          top + static_cast<std::uint32_t>(sectors) * pfi::SECTOR_SIZE);
    put32(in.data() + pfifuzz::MASTER + pfi::MARK_POINTER, top + 4);
    for (int s = sectors; s < pfi::FAT_ENTRIES; ++s) {
        put16(fatEntry(&in, s), pfi::LINK_NONE);
    }
    return in;
}

} // namespace

int main(int argc, char** argv)
{
    const bool real = argc == 3 && std::strcmp(argv[1], "--real") == 0;
    if (argc != 2 && !real) {
        std::fprintf(stderr, "usage: pfi_image_seeds [--real] DIR\n");
        return 2;
    }
    g_dir = argv[argc - 1];
    g_real = real;

    const pfi::Image small = pfi::Image::blank(pfi::FLASH_512K);
    const pfi::Image big = pfi::Image::blank(pfi::FLASH_2M);

    Input in = pfifuzz::describe(small, pfifuzz::REAL_512K, 0);
    choose(&in, 10, "new.txt", 0, 0);
    save("blank-512k", in);

    in = pfifuzz::describe(big, pfifuzz::REAL_2M, 0);
    choose(&in, 4097, "2chlog.zip", 0, 0);
    save("blank-2m", in);

    // Three files, one of them over two sectors, and a gap left by a delete.
    pfi::Image files = small;
    add(&files, "a.txt", 10);
    add(&files, "gone", 20);
    add(&files, "readme", 5000);
    add(&files, "z_9.bin", 1);
    files.deleteFile("gone");
    in = pfifuzz::describe(files, pfifuzz::REAL_512K, 4 * pfi::SECTOR_SIZE);
    choose(&in, 100, "", 1, 1); // replace the first file, delete the second
    save("files", in);

    // No free sector left (below, on a small flash).
    pfi::Image full = small;
    add(&full, "big.dat", static_cast<std::size_t>(full.fileSectors() - 1) * pfi::SECTOR_SIZE);
    add(&full, "last", 3);

    // Every directory entry in use: a few files of one sector, the others
    // empty (which the handheld cannot write, but reads).
    pfi::Image some = small;
    for (int i = 0; i < 8; ++i) {
        const std::string name = "f" + std::to_string(i);
        add(&some, name.c_str(), 1);
    }
    in = shrunk(pfifuzz::describe(some, pfifuzz::REAL_512K, 0), pfifuzz::SMALL_SECTORS);
    for (int i = 8; i < pfi::DIR_ENTRIES; ++i) {
        const std::string name = "f" + std::to_string(i);
        std::uint8_t* entry = dirEntry(&in, i);
        std::memset(entry, 0, pfi::DIR_ENTRY_SIZE);
        std::memcpy(entry + pfi::ENTRY_NAME, name.data(), name.size());
        put16(entry + pfi::ENTRY_CHAIN, pfi::LINK_FREE);
    }
    choose(&in, 1, "one.more", 0, 95);
    save("dir-full", in);

    // A used sector that no file reaches, and an empty file without a chain.
    in = pfifuzz::describe(files, pfifuzz::REAL_512K, 2 * pfi::SECTOR_SIZE);
    put16(fatEntry(&in, 12), pfi::LINK_LAST);
    std::uint8_t* e = dirEntry(&in, 10);
    std::memset(e, 0, pfi::DIR_ENTRY_SIZE);
    std::memcpy(e + pfi::ENTRY_NAME, "empty", 5);
    put16(e + pfi::ENTRY_CHAIN, pfi::LINK_FREE);
    put32(e + pfi::ENTRY_FILE_SIZE, 0);
    choose(&in, 4096, "empty", 0, 2);
    const Input strayed = in;

    // Small flashes, where most of the search runs: the same file systems
    // on 2 to 16 sectors, cut short or with bytes after the flash too.
    in = shrunk(pfifuzz::describe(files, pfifuzz::REAL_512K, 4 * pfi::SECTOR_SIZE), 16);
    const Input smallFiles = in;
    choose(&in, 9000, "log.dat", 0, 0);
    save("small-files", in);
    in = shrunk(pfifuzz::describe(small, pfifuzz::REAL_512K, 0), 2);
    choose(&in, 4096, "x", 0, 0);
    save("small-blank", in);
    in = shrunk(pfifuzz::describe(full, pfifuzz::REAL_512K, 8), 8);
    save("small-broken-chain", in);
    in = shrunk(strayed, 16);
    save("small-strayed-and-empty", in);
    // Damage the check must refuse: the empty file's chain field names the
    // stray sector; a name the handheld refuses.
    put16(dirEntry(&in, 10) + pfi::ENTRY_CHAIN, 12);
    save("small-empty-with-chain", in);
    in = shrunk(strayed, 16);
    std::memcpy(dirEntry(&in, 0) + pfi::ENTRY_NAME, "R1.BIN", 6);
    save("small-capital-name", in);
    // No free sector: a file's replacement fits into its own sectors, and
    // no larger one does.
    pfi::Image tight = small;
    add(&tight, "big.dat", 6 * pfi::SECTOR_SIZE);
    add(&tight, "last", 3);
    in = shrunk(pfifuzz::describe(tight, pfifuzz::REAL_512K, 8), 8);
    choose(&in, 3, "", 3, 0);
    save("small-replace-when-full", in);
    choose(&in, pfi::SECTOR_SIZE + 1, "", 3, 0);
    save("small-no-space", in);
    in = smallFiles;
    in[pfifuzz::CONTROL] = (in[pfifuzz::CONTROL] & 0x0C) | 2;
    save("small-cut-short", in);
    in[pfifuzz::CONTROL] = (in[pfifuzz::CONTROL] & 0x0C) | 1;
    in[pfifuzz::AMOUNT] = 15;
    save("small-bytes-after", in);

    // A header whose flash begins and ends at its start: a file of no bytes.
    in.assign(pfifuzz::MASTER, 0);
    put32(in.data() + pfifuzz::HEADER + pfi::HEADER_PFFS_END, pfi::FLASH_BASE);
    save("empty-file", in);

    // The real flash cut short, and with bytes after it.
    in = pfifuzz::describe(files, pfifuzz::REAL_512K, 0);
    in[pfifuzz::CONTROL] = (in[pfifuzz::CONTROL] & 0x0C) | 2;
    save("cut-short", in);
    in[pfifuzz::CONTROL] = (in[pfifuzz::CONTROL] & 0x0C) | 1;
    in[pfifuzz::AMOUNT] = 15;
    save("bytes-after", in);
    return 0;
}
