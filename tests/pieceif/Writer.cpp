// pieceif_writer: a second program that writes the handheld through the
// device library, for the tests of one writer at a time.
//
//   pieceif_writer [--held FILE] [--hold MS] NAME LOCALFILE
//
// Connects (ismInit; the image from PIECEIF_IMAGE or beside the library),
// writes LOCALFILE under NAME, keeps the connection MS milliseconds more
// (default 0) and closes it. With --held, makes FILE (empty) once it has
// written, while it still holds the connection. Prints "ismInit <result>", then "ismPFFSWrite <result>" when
// connected. Exit status: 0 written, 1 not, 2 wrong usage.
#include <pieceif.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    const char* held = nullptr;
    DWORD hold = 0;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        if (std::strcmp(argv[i], "--held") == 0) {
            held = argv[i + 1];
        } else if (std::strcmp(argv[i], "--hold") == 0) {
            hold = static_cast<DWORD>(std::strtoul(argv[i + 1], nullptr, 10));
        } else {
            break;
        }
    }
    if (argc - i != 2) {
        std::fprintf(stderr, "usage: pieceif_writer [--held FILE] [--hold MS] NAME LOCALFILE\n");
        return 2;
    }
    const int connected = ismInit();
    std::printf("ismInit %d\n", connected);
    std::fflush(stdout);
    int written = -1;
    if (connected == ISM_OK) {
        written = ismPFFSWrite(argv[i], argv[i + 1]);
        std::printf("ismPFFSWrite %d\n", written);
        std::fflush(stdout);
        if (held != nullptr) {
            CloseHandle(
                CreateFileA(held, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        }
        Sleep(hold);
    }
    ismExit();
    return written == ISM_OK ? 0 : 1;
}
