// The handheld's flash as the emulated device keeps it: a PFI image file.
//
// The driver reads and writes images on its own, from the published layout
// of the image and of the flash file system, so that what the program put
// on the handheld is checked without the device library's help.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct FlashFile {
    std::string name;
    std::string data;
};

struct FlashImage {
    std::vector<FlashFile> files; // in directory order
    int freeSectors = 0;
    int fileSectors = 0; // sectors that can hold file data

    const FlashFile* find(const std::string& name) const;
    std::string names() const; // "a.dat, b.zip" for messages
};

const int kFlashSector = 4096;

// Writes a 512 KiB image holding the given files (in that order, each in
// consecutive sectors from sector 1 on).
bool writeFlashImage(const std::string& path, const std::vector<FlashFile>& files, std::string* error);

bool readFlashImage(const std::string& path, FlashImage* image, std::string* error);

} // namespace e2e
