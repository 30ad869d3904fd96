// pfitool: makes, lists and edits PFI images, the files that hold a whole
// P/ECE flash (the device library keeps its handheld in one).
//
//   pfitool create [--2mb] [--force] IMAGE
//   pfitool list IMAGE
//   pfitool extract IMAGE NAME OUT
//   pfitool add IMAGE LOCALFILE [NAME]
//   pfitool delete IMAGE NAME
//   pfitool check IMAGE
//
// Every change is saved whole (a working file beside the image, then put in
// its place); an image that fails its checks is never changed.
#include "image/PfiFile.h"
#include "image/PfiImage.h"

#include "PathParts.h"

#ifdef _WIN32
#include <mbctype.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::uint64_t kLocalLimit = 64u * 1024 * 1024;

int usage()
{
    std::fputs("usage: pfitool create [--2mb] [--force] IMAGE\n"
               "       pfitool list IMAGE\n"
               "       pfitool extract IMAGE NAME OUT\n"
               "       pfitool add IMAGE LOCALFILE [NAME]\n"
               "       pfitool delete IMAGE NAME\n"
               "       pfitool check IMAGE\n",
               stderr);
    return 2;
}

int error(const std::string& text)
{
    std::fprintf(stderr, "pfitool: %s\n", text.c_str());
    return 1;
}

bool load(const char* path, pfi::Image* img)
{
    std::string why;
    if (!pfi::loadImage(path, img, &why)) {
        error(std::string(path) + ": not a usable image: " + why);
        return false;
    }
    return true;
}

// The last component of a path, judged by character.
std::string lastComponent(const char* path)
{
    pathparts::SplitPath parts;
    pathparts::splitPath(path, &parts);
    return std::string(parts.fname) + parts.ext;
}

std::string describe(int result)
{
    switch (result) {
    case pfi::ERR_BAD_NAME:
        return "the handheld refuses this name (1 to 8 of 0-9 a-z _, optionally '.' and 1 to 3 more)";
    case pfi::ERR_NO_SPACE:
        return "the file does not fit into the free sectors";
    case pfi::ERR_DIR_FULL:
        return "the directory is full";
    default:
        return "the file cannot be written (the handheld stores no empty file)";
    }
}

int cmdCreate(int argc, char** argv)
{
    bool big = false;
    bool force = false;
    const char* path = nullptr;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--2mb") == 0) {
            big = true;
        } else if (std::strcmp(argv[i], "--force") == 0) {
            force = true;
        } else if (path == nullptr && argv[i][0] != '-') {
            path = argv[i];
        } else {
            return usage();
        }
    }
    if (path == nullptr) {
        return usage();
    }
    if (!force && pfi::fileSize(path) >= 0) {
        return error(std::string(path) + ": already exists (use --force to replace it)");
    }
    const pfi::Image img = pfi::Image::blank(big ? pfi::FLASH_2M : pfi::FLASH_512K);
    if (!pfi::writeNewFile(path, img.bytes(), force)) {
        return error(std::string(path) + ": cannot be written");
    }
    return 0;
}

int cmdList(const char* path)
{
    pfi::Image img;
    if (!load(path, &img)) {
        return 1;
    }
    for (const pfi::FileInfo& f : img.list()) {
        std::printf("%-12s %8lu\n", f.name.c_str(), static_cast<unsigned long>(f.size));
    }
    std::printf("free: %lu bytes in %d of %d sectors, %d of %d directory entries\n",
                static_cast<unsigned long>(img.freeSectors()) * pfi::SECTOR_SIZE, img.freeSectors(),
                img.fileSectors(), img.freeEntries(), static_cast<int>(pfi::DIR_ENTRIES));
    return 0;
}

int cmdExtract(const char* path, const char* name, const char* out)
{
    pfi::Image img;
    if (!load(path, &img)) {
        return 1;
    }
    std::vector<std::uint8_t> data;
    if (!img.readFile(name, &data)) {
        return error(std::string(path) + ": no file named " + name);
    }
    if (!pfi::writeNewFile(out, data, true)) {
        return error(std::string(out) + ": cannot be written");
    }
    return 0;
}

int cmdAdd(const char* path, const char* local, const char* name)
{
    pfi::Image img;
    if (!load(path, &img)) {
        return 1;
    }
    const std::string deviceName = name != nullptr ? name : lastComponent(local);
    std::vector<std::uint8_t> data;
    if (!pfi::readWholeFile(local, &data, kLocalLimit)) {
        return error(std::string(local) + ": cannot be read");
    }
    const int rc = img.writeFile(deviceName.c_str(), data.data(), data.size());
    if (rc != pfi::OK) {
        return error(deviceName + ": " + describe(rc) + " (" + std::to_string(rc) + ")");
    }
    if (!pfi::saveImage(path, img)) {
        return error(std::string(path) + ": cannot be saved; the image is unchanged");
    }
    return 0;
}

int cmdDelete(const char* path, const char* name)
{
    pfi::Image img;
    if (!load(path, &img)) {
        return 1;
    }
    if (!img.deleteFile(name)) {
        return error(std::string(path) + ": no file named " + name);
    }
    if (!pfi::saveImage(path, img)) {
        return error(std::string(path) + ": cannot be saved; the image is unchanged");
    }
    return 0;
}

int cmdCheck(const char* path)
{
    pfi::Image img;
    if (!load(path, &img)) {
        return 1;
    }
    const int strayed = img.strayedSectors();
    if (strayed > 0) {
        std::printf("%s: note: %d used sectors belong to no file\n", path, strayed);
    }
    std::printf("%s: ok, %d files, %d of %d sectors free\n", path, static_cast<int>(img.list().size()),
                img.freeSectors(), img.fileSectors());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    _setmbcp(_MB_CP_ANSI);  // paths are judged in the ANSI code page
#endif
    if (argc < 2) {
        return usage();
    }
    const std::string cmd = argv[1];
    const int n = argc - 2;
    char** args = argv + 2;
    if (cmd == "create") {
        return cmdCreate(n, args);
    }
    if (cmd == "list" && n == 1) {
        return cmdList(args[0]);
    }
    if (cmd == "extract" && n == 3) {
        return cmdExtract(args[0], args[1], args[2]);
    }
    if (cmd == "add" && (n == 2 || n == 3)) {
        return cmdAdd(args[0], args[1], n == 3 ? args[2] : nullptr);
    }
    if (cmd == "delete" && n == 2) {
        return cmdDelete(args[0], args[1]);
    }
    if (cmd == "check" && n == 1) {
        return cmdCheck(args[0]);
    }
    return usage();
}
