// Prints the version resource of a Windows program as Windows itself reads
// it for the file's properties (GetFileVersionInfoA, VerQueryValueA), one
// "key<TAB>value" line each, the strings in the ANSI code page:
//
//   version_dump FILE
//
//   fixed.FileVersion     a.b.c.d         fixed.ProductVersion  a.b.c.d
//   fixed.FileFlags       hex (masked)    fixed.FileOS          hex
//   fixed.FileType        hex             fixed.FileSubtype     hex
//   translation           LLLL CP         one line per translation (hex, decimal)
//   string.NAME           value           per translation, for each of the
//                                         standard names that is present
//
// Exit status: 0 printed, 1 the file has no readable version resource,
// 2 wrong usage or an ANSI code page other than 932 (whose strings the
// checks could not compare: run under LC_ALL=ja_JP.UTF-8).
#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

// The names Windows' property pages know in a version block's strings.
const char* const kStringNames[] = {
    "Comments",     "CompanyName",    "FileDescription", "FileVersion",
    "InternalName", "LegalCopyright", "LegalTrademarks", "OriginalFilename",
    "PrivateBuild", "ProductName",    "ProductVersion",  "SpecialBuild",
};

struct Translation {
    WORD language;
    WORD codePage;
};

void printVersion(const char* key, DWORD high, DWORD low)
{
    std::printf("%s\t%u.%u.%u.%u\n", key, static_cast<unsigned>(HIWORD(high)),
                static_cast<unsigned>(LOWORD(high)), static_cast<unsigned>(HIWORD(low)),
                static_cast<unsigned>(LOWORD(low)));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: version_dump FILE\n");
        return 2;
    }
    if (GetACP() != 932) {
        std::fprintf(stderr, "version_dump: the ANSI code page is %u, not 932\n",
                     static_cast<unsigned>(GetACP()));
        return 2;
    }
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(argv[1], &handle);
    if (size == 0) {
        std::fprintf(stderr, "version_dump: %s has no version resource (error %lu)\n", argv[1],
                     static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(argv[1], 0, size, block.data())) {
        std::fprintf(stderr, "version_dump: cannot read the version resource of %s (error %lu)\n", argv[1],
                     static_cast<unsigned long>(GetLastError()));
        return 1;
    }

    void* value = nullptr;
    UINT length = 0;
    char root[] = "\\";
    if (!VerQueryValueA(block.data(), root, &value, &length) || length < sizeof(VS_FIXEDFILEINFO) ||
        static_cast<VS_FIXEDFILEINFO*>(value)->dwSignature != VS_FFI_SIGNATURE) {
        std::fprintf(stderr, "version_dump: %s has no fixed version information\n", argv[1]);
        return 1;
    }
    const VS_FIXEDFILEINFO* fixed = static_cast<VS_FIXEDFILEINFO*>(value);
    printVersion("fixed.FileVersion", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    printVersion("fixed.ProductVersion", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    std::printf("fixed.FileFlags\t%lx\n",
                static_cast<unsigned long>(fixed->dwFileFlags & fixed->dwFileFlagsMask));
    std::printf("fixed.FileOS\t%lx\n", static_cast<unsigned long>(fixed->dwFileOS));
    std::printf("fixed.FileType\t%lx\n", static_cast<unsigned long>(fixed->dwFileType));
    std::printf("fixed.FileSubtype\t%lx\n", static_cast<unsigned long>(fixed->dwFileSubtype));

    char translations[] = "\\VarFileInfo\\Translation";
    if (!VerQueryValueA(block.data(), translations, &value, &length)) {
        length = 0;
    }
    const Translation* list = static_cast<const Translation*>(value);
    for (UINT i = 0; i < length / sizeof(Translation); ++i) {
        std::printf("translation\t%04x %u\n", static_cast<unsigned>(list[i].language),
                    static_cast<unsigned>(list[i].codePage));
        for (const char* name : kStringNames) {
            char key[64];
            std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\%s",
                          static_cast<unsigned>(list[i].language), static_cast<unsigned>(list[i].codePage),
                          name);
            void* text = nullptr;
            UINT textLength = 0;
            if (VerQueryValueA(block.data(), key, &text, &textLength) && text != nullptr) {
                std::printf("string.%s\t%s\n", name, static_cast<const char*>(text));
            }
        }
    }
    return 0;
}
