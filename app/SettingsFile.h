// The settings file, read once whole and written whole in one step, with
// what the system's profile functions would read from it and leave in it
// (settings/ProfileFile.h). The profile functions read a file that begins
// with a byte-order mark as UTF-8 or UTF-16 and write it back so, and turn
// every other file's text through the ANSI code page and back (a character
// that the code page keeps twice comes back in the form it prefers, a byte
// that is no character as "・"); the same is done here with the system's
// own conversions.
#pragma once

#include "settings/ProfileFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace settingsfile {

// What the start-up takes from the file's section `section`, each value as
// a read per key into a buffer of MAX_PATH bytes hands it out: "folder",
// "zfname", and the remembered selection (profile::rememberedValues of
// "count" read as an integer). Empty values and none remembered for a
// missing file or one that cannot be read, as the profile functions give
// their defaults then.
struct Stored {
    std::string folder;
    std::string zipName;
    // The remembered paths in their order, each a text ended by a NUL. They
    // lie in `text`, a buffer of this object's own: the start-up may take
    // tens of thousands of them, and each allocation and each page of new
    // memory costs.
    std::vector<const char*> remembered;
    std::vector<std::uint8_t> text;

    Stored() = default;
    Stored(Stored&&) = default;
    Stored& operator=(Stored&&) = default;
    Stored(const Stored&) = delete;
    Stored& operator=(const Stored&) = delete;
};
Stored readStored(const char* path, const char* section);

enum class Saved {
    WRITTEN,   // the file holds the new text
    UNCHANGED, // every key held its value already: the file was not touched
    FAILED,    // the file could not be read or written: it is as it was
};

// Writes `keys` (texts in the ANSI code page) into the section `section` of
// the file at `path`, with the text that one profile write per key, in
// their order, would leave (profile::applyWrites), in one step
// (wholefile::saveFileAtomically): a kill at any moment leaves the old file
// or the whole new one. A missing file is made. A file that cannot be read
// whole (a folder, no rights) is not written; nor is one that cannot be
// replaced (read-only, no room on the disk).
Saved writeKeys(const char* path, const char* section, const std::vector<profile::Write>& keys);

} // namespace settingsfile
