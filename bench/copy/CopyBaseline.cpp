// The plain copy's baseline, natively: what `pfitool add --device-name IMAGE
// FILE` does, for every FILE in turn, in one process.
//
//   copy_baseline IMAGE FILE...
//
// Each file is added as pfitool adds it, and as the device library writes
// it: the image is read and checked, the file read whole and written in
// under the short name a plain copy gives it, and the image saved through
// its working file. Prints "ms N", the time of all the adds.
#include "pieceif/image/PfiFile.h"
#include "transfer/DeviceName.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: copy_baseline IMAGE FILE...\n");
        return 2;
    }
    const char* image = argv[1];
    const auto start = std::chrono::steady_clock::now();
    for (int i = 2; i < argc; ++i) {
        pfi::Image img;
        std::string why;
        if (!pfi::loadImage(image, &img, &why)) {
            std::fprintf(stderr, "copy_baseline: %s: %s\n", image, why.c_str());
            return 1;
        }
        std::vector<std::uint8_t> data;
        if (!wholefile::readWholeFile(argv[i], &data, 1u << 24)) {
            std::fprintf(stderr, "copy_baseline: %s cannot be read\n", argv[i]);
            return 1;
        }
        const CString name = makeDeviceName(argv[i]);
        if (img.writeFile(name, data.data(), data.size()) != pfi::OK || !pfi::saveImage(image, img)) {
            std::fprintf(stderr, "copy_baseline: %s cannot be added\n", argv[i]);
            return 1;
        }
    }
    const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
    std::printf("ms %.1f\n", ms.count());
    return 0;
}
