// Fuzz target: arbitrary bytes as a path for the device-name rule.
//
// The input, up to its first zero byte, is the path. Both results of
// makeDeviceName are compared with a model of the rule written out here on
// its own (the drive, the last component judged by character in code page
// 932, the mapping, the cuts), and the normalised name must be one the
// handheld takes: 1 to 8 of [0-9a-z_], optionally a dot and 1 to 3 more.
#include "transfer/DeviceName.h"
#include "pieceif/image/PfiImage.h"

#include "tests/fuzz/HandheldName.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using fuzzname::deviceChar;
using fuzzname::takenByHandheld;

// The path buffers hold 259 bytes and a terminator; no more is looked at.
const std::size_t kPathMax = 259;

// The gap from A0 to DF matters: A1 to DF are single-byte katakana. The parameter is unsigned
// because a plain char may be negative from 0x80 up, and these ranges would then fail.
bool lead(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The range takes in 5C, the backslash, and the ASCII letters, but not the dot or the slash. A
// path therefore has to be walked by character.
bool trail(unsigned char c)
{
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

bool asciiLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Returns the text after the last separator or drive prefix and sets *dot to its last dot, counted
// from the component's start, or npos. "C:\a.b\x.dat" gives "x.dat" and 1. A path ending in a
// separator gives an empty component.
std::string lastComponent(const std::string& path, std::size_t* dot)
{
    std::size_t from = 0;
    if (path.size() >= 2 && asciiLetter(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        from = 2;
    }
    std::size_t start = from;
    std::size_t lastDot = std::string::npos;
    for (std::size_t i = from; i < path.size();) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        // A lead byte without a valid trail byte counts as a single byte. In 81 2F the slash still
        // separates, while in 81 5C the backslash belongs to the character.
        if (lead(c) && i + 1 < path.size() && trail(static_cast<unsigned char>(path[i + 1]))) {
            i += 2;
            continue;
        }
        if (c == '\\' || c == '/') {
            start = i + 1;
            // A dot in a folder name must not count as the start of the extension.
            lastDot = std::string::npos;
        } else if (c == '.') {
            lastDot = i;
        }
        ++i;
    }
    *dot = lastDot == std::string::npos ? std::string::npos : lastDot - start;
    return path.substr(start);
}

// Writes one character for each byte read, so the length stays the same. "A 表.b" becomes "a____b".
std::string mapped(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (deviceChar(c)) {
            out += c;
            ++i;
        } else if (lead(static_cast<unsigned char>(c)) && i + 1 < text.size() &&
                   trail(static_cast<unsigned char>(text[i + 1]))) {
            // Both bytes are replaced together, since a trail byte such as 41 would otherwise come
            // out as a letter.
            out += "__";
            i += 2;
        } else {
            out += '_';
            ++i;
        }
    }
    return out;
}

// Maps first and cuts afterwards: "Report2024.text" becomes "report20.tex". Only the last dot
// splits, so "a.b.c" gives "a_b.c"; ".dat" gives "________.dat", and "a." loses its dot.
std::string modelNormalised(const std::string& component, std::size_t dot)
{
    std::string base = component.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : component.substr(dot + 1);
    base = mapped(base);
    ext = mapped(ext);
    if (base.empty()) {
        base = "________";
    }
    base = base.substr(0, 8);
    ext = ext.substr(0, 3);
    return ext.empty() ? base : base + "." + ext;
}

std::string printable(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        char buf[8];
        // The backslash is escaped too, so a literal one cannot be mistaken for the start of an
        // escape.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out;
}

[[noreturn]] void fail(const char* what, const std::string& path, const std::string& got,
                       const std::string& want)
{
    std::fprintf(stderr, "%s\n  path: \"%s\"\n  got:  \"%s\"\n  want: \"%s\"\n", what,
                 printable(path).c_str(), printable(got).c_str(), printable(want).c_str());
    // The fuzzer takes the abort as a crash and keeps the input that led to it.
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string whole = input.substr(0, input.find('\0'));
    // Only the model gets the cut path. The functions under test receive the whole text and must
    // apply the limit themselves.
    const std::string path = whole.substr(0, kPathMax);

    std::size_t dot = 0;
    const std::string component = lastComponent(path, &dot);

    // With one argument this is the function under test, not the two-argument model above.
    const CString plain = lastComponent(whole.c_str());
    // Built from GetLength, so a stored length that disagrees with the text shows up as a
    // difference.
    const std::string plainText(plain, static_cast<std::size_t>(plain.GetLength()));
    if (plainText != component) {
        fail("the plain name is not the last component of the path", whole, plainText, component);
    }

    const CString normal = makeDeviceName(whole.c_str());
    const std::string normalText(normal, static_cast<std::size_t>(normal.GetLength()));
    if (!takenByHandheld(normalText)) {
        fail("the normalised name is one the handheld refuses", whole, normalText,
             "1-8 of [0-9a-z_], . and 1-3");
    }
    if (pfi::isValidName(normalText.c_str()) == 0) {
        fail("the image's own name check refuses the normalised name", whole, normalText, "accepted");
    }
    const std::string want = modelNormalised(component, dot);
    if (normalText != want) {
        fail("the normalised name differs from the rule", whole, normalText, want);
    }
    return 0;
}
