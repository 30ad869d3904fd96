// pfitool: makes, lists and edits PFI images, the files that hold a whole
// P/ECE flash (the device library keeps its handheld in one).
//
//   pfitool create [--2mb] [--force] IMAGE
//   pfitool list IMAGE
//   pfitool check IMAGE
//   pfitool extract [--force] IMAGE NAME OUT|-
//   pfitool add [--device-name] IMAGE LOCALFILE [NAME]
//   pfitool delete IMAGE NAME...
//   pfitool --help | -h | --version
//
// Exit codes: 0 done, 1 failed or a damaged image (the reason, or every
// fault, on standard error), 2 wrong usage (what was wrong and where the
// usage is, on standard error).
//
// Every change is saved whole (a working file beside the image, then put in
// its place), with the image held against every other writer from its read
// to its save (the device library holds it while a program is connected);
// an image that fails its checks is never changed, but the files of a
// damaged image whose own chains are sound can still be listed and
// extracted.
#include "pieceif/image/PfiFile.h"
#include "pieceif/image/PfiImage.h"

#include "transfer/DeviceName.h"

#include "version.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <mbctype.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

const std::uint64_t kLocalLimit = 64u * 1024 * 1024;
// The largest image read: a 16 MiB flash and its header, with room.
const std::uint64_t kImageLimit = 17u * 1024 * 1024;

const char kUsage[] = "usage: pfitool create [--2mb] [--force] IMAGE\n"
                      "       pfitool list IMAGE\n"
                      "       pfitool check IMAGE\n"
                      "       pfitool extract [--force] IMAGE NAME OUT\n"
                      "       pfitool add [--device-name] IMAGE LOCALFILE [NAME]\n"
                      "       pfitool delete IMAGE NAME...\n"
                      "       pfitool --help | -h | --version\n"
                      "\n"
                      "  create   makes a blank image (512 KiB flash, or 2 MiB with --2mb);\n"
                      "           --force replaces an existing plain file\n"
                      "  list     the files and their sizes, then the free room; on a damaged\n"
                      "           image the files that can still be read, then the damage\n"
                      "  check    checks the header, directory and sector chains and names\n"
                      "           every fault\n"
                      "  extract  writes the file NAME to OUT (\"-\": standard output); --force\n"
                      "           replaces an existing plain OUT, never the image itself; from a\n"
                      "           damaged image, a file whose own chain is sound (exit 1)\n"
                      "  add      puts LOCALFILE on as NAME, by default its own file name,\n"
                      "           replacing a file of that name (whose room the new one may\n"
                      "           take); --device-name: the short name the program gives it\n"
                      "           (Thread-Log.DAT goes on as thread_l.dat)\n"
                      "  delete   removes the named files (all of them, or none when one is\n"
                      "           missing)\n"
                      "\n"
                      "Exit status: 0 done, 1 failed or damaged, 2 wrong usage.\n";

int usageError(const std::string& what)
{
    std::fprintf(stderr, "pfitool: %s\nTry 'pfitool --help'.\n", what.c_str());
    return 2;
}

int error(const std::string& text)
{
    std::fprintf(stderr, "pfitool: %s\n", text.c_str());
    return 1;
}

// A command's arguments: its options (from `known`, anywhere before "--")
// and its operands in order.
struct Args {
    std::vector<std::string> options;
    std::vector<const char*> operands;
    std::string wrong; // what was wrong, when anything was

    bool has(const char* option) const
    {
        for (const std::string& o : options) {
            if (o == option) {
                return true;
            }
        }
        return false;
    }
};

Args parseArgs(const char* command, int argc, char** argv, std::initializer_list<const char*> known)
{
    Args a;
    bool operandsOnly = false;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (operandsOnly || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
            a.operands.push_back(arg);
            continue;
        }
        if (std::strcmp(arg, "--") == 0) {
            operandsOnly = true;
            continue;
        }
        bool found = false;
        for (const char* k : known) {
            found = found || std::strcmp(arg, k) == 0;
        }
        if (!found) {
            a.wrong = std::string(command) + ": unknown option " + arg;
            return a;
        }
        a.options.push_back(arg);
    }
    return a;
}

// True when the operand count lies in [least, most]; otherwise `a.wrong`
// says what the command takes.
bool operandCount(Args& a, std::size_t least, std::size_t most, const char* takes)
{
    if (a.wrong.empty() && (a.operands.size() < least || a.operands.size() > most)) {
        a.wrong = takes;
    }
    return a.wrong.empty();
}

// Every fault of a damaged image, then how many, on standard error: the
// same lines from every command that meets one.
void reportDamage(const char* path, const std::vector<pfi::Fault>& faults)
{
    for (const pfi::Fault& fault : faults) {
        error(std::string(path) + ": damaged: " + fault.text);
    }
    error(std::string(path) + ": damaged, " + std::to_string(faults.size()) +
          (faults.size() == 1 ? " fault" : " faults"));
}

// True when the file of directory entry `entry` has no fault of its own:
// its name, size and chain are sound, whatever else is damaged.
bool readable(const std::vector<pfi::Fault>& faults, int entry)
{
    for (const pfi::Fault& fault : faults) {
        if (fault.entry == entry) {
            return false;
        }
    }
    return true;
}

// Reads the whole file `path`, of at most `limit` bytes. False, with the
// reason shown, when it cannot be read. Standard input is not read: "-" is
// refused, not taken for a file of that name.
bool readInput(const char* path, std::vector<std::uint8_t>* bytes, std::uint64_t limit)
{
    if (std::strcmp(path, "-") == 0) {
        error("-: standard input is not read; name a file (./- for a file named -)");
        return false;
    }
    wholefile::Failure why;
    if (!wholefile::readWholeFile(path, bytes, limit, &why)) {
        const std::string most = why.kind == wholefile::Failure::TOO_LARGE
                                     ? " (more than " + std::to_string(limit >> 20) + " MiB)"
                                     : "";
        error(std::string(path) + ": cannot be read: " + wholefile::describe(why) + most);
        return false;
    }
    return true;
}

bool load(const char* path, pfi::Image* img)
{
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!readInput(path, &bytes, kImageLimit)) {
        return false;
    }
    if (!pfi::Image::parse(bytes.data(), bytes.size(), img, &why)) {
        error(std::string(path) + ": not a usable image: " + why);
        return false;
    }
    return true;
}

// Reads an image as far as it can be read. False, with the reason shown,
// when not even its directory can be found.
bool inspect(const char* path, pfi::Image* img, std::vector<pfi::Fault>* faults)
{
    std::vector<std::uint8_t> bytes;
    if (!readInput(path, &bytes, kImageLimit)) {
        return false;
    }
    if (!pfi::Image::inspect(bytes.data(), bytes.size(), img, faults)) {
        error(std::string(path) + ": not a usable image: " + faults->front().text);
        return false;
    }
    return true;
}

// The one image that `command` (list, check) reports on, read as far as it
// can be read. -1 when it was read; else the exit status, the reason shown:
// 2 for wrong usage, 1 when not even the image's directory can be found.
int readReportedImage(const char* command, int argc, char** argv, const char** path, pfi::Image* img,
                      std::vector<pfi::Fault>* faults)
{
    Args a = parseArgs(command, argc, argv, {});
    if (!operandCount(a, 1, 1, (std::string(command) + " takes one image").c_str())) {
        return usageError(a.wrong);
    }
    *path = a.operands[0];
    return inspect(*path, img, faults) ? -1 : 1;
}

// Holds the image `path` against every other writer for this one command
// (wholefile::WriterLock: another pfitool, or a program connected through
// the device library), waiting a few seconds for one that holds it. 0 once
// held; else the exit status, the reason shown.
int holdImage(wholefile::WriterLock* lock, const char* path)
{
    wholefile::Failure why;
    switch (lock->take(path, wholefile::WRITER_WAIT_MS, &why)) {
    case wholefile::WriterLock::HELD:
        return 0;
    case wholefile::WriterLock::BUSY:
        return error(std::string(path) + ": in use by another program; nothing changed");
    case wholefile::WriterLock::FAILED:
        break;
    }
    return error(std::string(path) + ": cannot be written: " + wholefile::describe(why));
}

// True when everything written to standard output so far has reached it.
// Else false, the reason shown once, however often it is asked again: the
// system's error of the write that failed (`code`, when the caller saw it),
// else of the flush.
bool outputWritten(int code = 0)
{
    static bool s_failed = false;
    if (s_failed) {
        return false;
    }
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) {
        return true;
    }
    code = code != 0 ? code : errno;
    s_failed = true;
    error(std::string("standard output cannot be written") +
          (code != 0 ? ": " + std::string(std::strerror(code)) : ""));
    return false;
}

// The exit status of a command that ended with `status`, once standard
// output is closed: a command whose output did not all arrive failed.
int closeOutput(int status)
{
    const bool written = outputWritten();
    errno = 0;
    // A standard output that was never open fails to close, and whatever was
    // written to it has failed already.
    if (std::fclose(stdout) != 0 && errno != EBADF && written) {
        error("standard output cannot be written: " + std::string(std::strerror(errno)));
        return status != 0 ? status : 1;
    }
    return written || status != 0 ? status : 1;
}

// Writes `data` to the file `out`, which replaces a plain file of that name
// only when `force`; 0, else the exit status, the reason shown.
int writeFile(const char* out, const std::vector<std::uint8_t>& data, bool force)
{
    wholefile::Failure why;
    if (wholefile::writeNewFile(out, data, force, &why)) {
        return 0;
    }
    if (why.kind == wholefile::Failure::EXISTS) {
        return error(std::string(out) + ": already exists (use --force to replace it)");
    }
    return error(std::string(out) + ": cannot be written: " + wholefile::describe(why));
}

// Writes `data` to `out` ("-": standard output); 0, else the exit status,
// the reason shown.
int writeOut(const char* out, const std::vector<std::uint8_t>& data, bool force)
{
    if (std::strcmp(out, "-") == 0) {
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        errno = 0;
        const bool all = std::fwrite(data.data(), 1, data.size(), stdout) == data.size();
        return outputWritten(all ? 0 : errno) ? 0 : 1;
    }
    return writeFile(out, data, force);
}

std::string describe(int result)
{
    switch (result) {
    case pfi::ERR_BAD_NAME:
        return "the handheld refuses this name (1 to 8 of 0-9 a-z _, optionally '.' and 1 to 3 more; "
               "--device-name makes one)";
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
    Args a = parseArgs("create", argc, argv, {"--2mb", "--force"});
    if (!operandCount(a, 1, 1, "create takes one image")) {
        return usageError(a.wrong);
    }
    const char* path = a.operands[0];
    const bool force = a.has("--force");
    // Only a replaced image has writers to wait for; a new one is made
    // afresh or not at all.
    wholefile::WriterLock lock;
    if (force && holdImage(&lock, path) != 0) {
        return 1;
    }
    const pfi::Image img = pfi::Image::blank(a.has("--2mb") ? pfi::FLASH_2M : pfi::FLASH_512K);
    return writeFile(path, img.bytes(), force);
}

int cmdList(int argc, char** argv)
{
    const char* path = nullptr;
    pfi::Image img;
    std::vector<pfi::Fault> faults;
    const int status = readReportedImage("list", argc, argv, &path, &img, &faults);
    if (status >= 0) {
        return status;
    }
    for (const pfi::FileInfo& f : img.list()) {
        if (readable(faults, f.entry)) {
            std::printf("%-12s %8lu\n", f.name.c_str(), static_cast<unsigned long>(f.size));
        }
    }
    if (!faults.empty()) {
        std::fflush(stdout);
        reportDamage(path, faults);
        return 1;
    }
    std::printf("free: %lu bytes in %d of %d sectors, %d of %d directory entries\n",
                static_cast<unsigned long>(img.freeSectors()) * pfi::SECTOR_SIZE, img.freeSectors(),
                img.fileSectors(), img.freeEntries(), static_cast<int>(pfi::DIR_ENTRIES));
    return 0;
}

int cmdCheck(int argc, char** argv)
{
    const char* path = nullptr;
    pfi::Image img;
    std::vector<pfi::Fault> faults;
    const int status = readReportedImage("check", argc, argv, &path, &img, &faults);
    if (status >= 0) {
        return status;
    }
    if (!faults.empty()) {
        reportDamage(path, faults);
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

int cmdExtract(int argc, char** argv)
{
    Args a = parseArgs("extract", argc, argv, {"--force"});
    if (!operandCount(a, 3, 3, "extract takes an image, a name and an output file (- for standard output)")) {
        return usageError(a.wrong);
    }
    const char* path = a.operands[0];
    const char* name = a.operands[1];
    const char* out = a.operands[2];
    pfi::Image img;
    std::vector<pfi::Fault> faults;
    if (!inspect(path, &img, &faults)) {
        return 1;
    }
    pfi::FileInfo file;
    if (!img.find(name, &file)) {
        return error(std::string(path) + ": no file named " + name);
    }
    if (!readable(faults, file.entry)) {
        reportDamage(path, faults);
        return error(std::string(name) + ": damaged itself; nothing written");
    }
    if (wholefile::sameFile(out, path)) {
        return error(std::string(out) + ": is the image itself; nothing written");
    }
    std::vector<std::uint8_t> data;
    img.readFile(name, &data); // whole: its chain is sound
    const int status = writeOut(out, data, a.has("--force"));
    if (status != 0 || faults.empty()) {
        return status;
    }
    reportDamage(path, faults);
    return error(std::string(name) + ": its own chain is sound, and it was written whole");
}

int cmdAdd(int argc, char** argv)
{
    Args a = parseArgs("add", argc, argv, {"--device-name"});
    if (!operandCount(a, 2, 3, "add takes an image, a local file and optionally a name")) {
        return usageError(a.wrong);
    }
    const bool derive = a.has("--device-name");
    if (derive && a.operands.size() == 3) {
        return usageError("add: give either a name or --device-name, not both");
    }
    const char* path = a.operands[0];
    const char* local = a.operands[1];
    // Read once to say what is wrong with the image before anything is made
    // beside it, and again once it is held.
    pfi::Image img;
    wholefile::WriterLock lock;
    if (!load(path, &img) || holdImage(&lock, path) != 0 || !load(path, &img)) {
        return 1;
    }
    std::string deviceName;
    if (a.operands.size() == 3) {
        deviceName = a.operands[2];
    } else if (derive) {
        deviceName = static_cast<const char*>(makeDeviceName(local));
    } else {
        deviceName = static_cast<const char*>(lastComponent(local));
    }
    std::vector<std::uint8_t> data;
    if (!readInput(local, &data, kLocalLimit)) {
        return 1;
    }
    const int rc = img.writeFile(deviceName.c_str(), data.data(), data.size());
    if (rc != pfi::OK) {
        return error(deviceName + ": " + describe(rc));
    }
    wholefile::Failure why;
    if (!pfi::saveImage(path, img, &why)) {
        return error(std::string(path) + ": cannot be saved: " + wholefile::describe(why) +
                     "; the image is unchanged");
    }
    return 0;
}

int cmdDelete(int argc, char** argv)
{
    Args a = parseArgs("delete", argc, argv, {});
    if (!operandCount(a, 2, static_cast<std::size_t>(-1), "delete takes an image and one or more names")) {
        return usageError(a.wrong);
    }
    const char* path = a.operands[0];
    pfi::Image img; // read before it is held and again once held, as add reads it
    wholefile::WriterLock lock;
    if (!load(path, &img) || holdImage(&lock, path) != 0 || !load(path, &img)) {
        return 1;
    }
    int missing = 0;
    for (std::size_t k = 1; k < a.operands.size(); ++k) {
        if (!img.find(a.operands[k])) {
            error(std::string(path) + ": no file named " + a.operands[k]);
            ++missing;
        }
    }
    if (missing > 0) {
        return error(std::string(path) + ": nothing deleted");
    }
    for (std::size_t k = 1; k < a.operands.size(); ++k) {
        img.deleteFile(a.operands[k]); // a name given twice is gone already
    }
    wholefile::Failure why;
    if (!pfi::saveImage(path, img, &why)) {
        return error(std::string(path) + ": cannot be saved: " + wholefile::describe(why) +
                     "; the image is unchanged");
    }
    return 0;
}

int runCommand(int argc, char** argv)
{
#ifdef _WIN32
    _setmbcp(_MB_CP_ANSI); // paths and names are judged in the ANSI code page
#endif
    if (argc < 2) {
        return usageError("no command given");
    }
    const std::string cmd = argv[1];
    const int n = argc - 2;
    char** args = argv + 2;
    // --help asked anywhere (before "--") is answered before anything else.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    if (cmd == "--version") {
        std::printf("pfitool %s\n", MIRERO_VERSION_TEXT);
        return 0;
    }
    const struct {
        const char* name;
        int (*run)(int, char**);
    } commands[] = {
        {"create", cmdCreate},   {"list", cmdList}, {"check", cmdCheck},
        {"extract", cmdExtract}, {"add", cmdAdd},   {"delete", cmdDelete},
    };
    for (const auto& c : commands) {
        if (cmd == c.name) {
            return c.run(n, args);
        }
    }
    return usageError("unknown command " + cmd);
}

} // namespace

int main(int argc, char** argv)
{
    return closeOutput(runCommand(argc, argv));
}
