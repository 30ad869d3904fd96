#include "app/SettingsFile.h"

#include "common/WholeFile.h"

#include <windows.h>

#include <cstring>
#include <deque>
#include <string_view>

namespace settingsfile {
namespace {

using profile::Chars;

// The largest settings file taken: far beyond what the program writes.
const std::uint64_t kFileLimit = 256u * 1024 * 1024;

// How the profile functions take a file's bytes: by its byte-order mark.
enum class Form {
    ANSI,
    UTF8,
    UTF16LE,
    UTF16BE,
};

Form formOf(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        return Form::UTF8;
    }
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        return Form::UTF16LE;
    }
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        return Form::UTF16BE;
    }
    return Form::ANSI;
}

std::size_t markLength(Form form)
{
    return form == Form::UTF8 ? 3 : form == Form::ANSI ? 0 : 2;
}

std::wstring wide(UINT codePage, std::string_view text)
{
    std::wstring out;
    if (text.empty()) {
        return out;
    }
    const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n));
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    }
    return out;
}

std::string narrow(UINT codePage, std::wstring_view text)
{
    std::string out;
    if (text.empty()) {
        return out;
    }
    const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n));
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr,
                            nullptr);
    }
    return out;
}

std::wstring utf16Of(const std::uint8_t* p, std::size_t size, bool bigEndian)
{
    std::wstring out(size / 2, L'\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        const unsigned a = p[2 * i];
        const unsigned b = p[2 * i + 1];
        out[i] = static_cast<wchar_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    }
    return out;
}

// True when no byte of `text` is 0x80 or above; four bytes at a time, for
// the tens of thousands of paths of a long remembered selection.
bool isAscii(std::string_view text)
{
    std::size_t at = 0;
    for (; at + 4 <= text.size(); at += 4) {
        std::uint32_t x;
        std::memcpy(&x, text.data() + at, sizeof x);
        if ((x & 0x80808080u) != 0) {
            return false;
        }
    }
    for (; at < text.size(); ++at) {
        if (static_cast<unsigned char>(text[at]) >= 0x80) {
            return false;
        }
    }
    return true;
}

// The file's text in the form the parser takes (ANSI bytes or UTF-8),
// `normalised`: an ANSI text passed through the code page and back, as the
// profile functions write it. A marked file's text is always turned into
// UTF-8 through the system's conversion, which replaces what is no text.
std::string textOf(const std::vector<std::uint8_t>& bytes, Form form, bool normalised)
{
    const std::size_t mark = markLength(form);
    const char* p = reinterpret_cast<const char*>(bytes.data()) + mark;
    const std::string_view rest(p, bytes.size() - mark);
    switch (form) {
    case Form::ANSI:
        return normalised && !isAscii(rest) ? narrow(CP_ACP, wide(CP_ACP, rest)) : std::string(rest);
    case Form::UTF8:
        return narrow(CP_UTF8, wide(CP_UTF8, rest));
    case Form::UTF16LE:
    case Form::UTF16BE:
        return narrow(CP_UTF8, utf16Of(bytes.data() + mark, rest.size(), form == Form::UTF16BE));
    }
    return std::string();
}

// Values of the file's text as a read in the ANSI code page hands them out,
// each at most MAX_PATH - 1 bytes of whole characters and followed by a
// NUL, in one text. One conversion for all of them: the values hold no NUL,
// which keeps them apart through it.
std::vector<std::uint8_t> ansiValues(const std::vector<std::string_view>& values, Form form)
{
    std::size_t size = 0;
    for (const std::string_view v : values) {
        size += v.size() + 1;
    }
    std::string joined;
    joined.reserve(size);
    for (const std::string_view v : values) {
        joined += v;
        joined += '\0';
    }
    const std::string turned = isAscii(joined) && form == Form::ANSI
                                   ? std::move(joined)
                                   : narrow(CP_ACP, wide(form == Form::ANSI ? CP_ACP : CP_UTF8, joined));
    std::vector<std::uint8_t> out;
    out.reserve(turned.size());
    for (std::size_t at = 0; at < turned.size();) {
        const std::size_t end = turned.find('\0', at);
        if (end == std::string::npos) {
            break;
        }
        const std::string_view v =
            profile::wholeCharacters(std::string_view(turned).substr(at, end - at), MAX_PATH - 1);
        out.insert(out.end(), v.begin(), v.end());
        out.push_back('\0');
        at = end + 1;
    }
    return out;
}

// The texts ended by a NUL that lie one after the other in `text`.
std::vector<const char*> textsIn(const std::vector<std::uint8_t>& text)
{
    std::vector<const char*> out;
    const char* const p = reinterpret_cast<const char*>(text.data());
    for (std::size_t at = 0; at < text.size(); at += std::strlen(p + at) + 1) {
        out.push_back(p + at);
    }
    return out;
}

// `value`, in the ANSI code page, in the form of a file's text.
std::string fileFormOf(const std::string& value, Form form)
{
    return narrow(form == Form::ANSI ? CP_ACP : CP_UTF8, wide(CP_ACP, value));
}

// The bytes of a marked file of `form` whose text, in UTF-8, is `text`.
std::vector<std::uint8_t> fileBytes(const std::string& text, Form form)
{
    std::vector<std::uint8_t> out;
    if (form == Form::UTF8) {
        out = {0xEF, 0xBB, 0xBF};
        out.insert(out.end(), text.begin(), text.end());
        return out;
    }
    const std::wstring w = wide(CP_UTF8, text);
    const bool big = form == Form::UTF16BE;
    out = big ? std::vector<std::uint8_t>{0xFE, 0xFF} : std::vector<std::uint8_t>{0xFF, 0xFE};
    out.reserve(2 + 2 * w.size());
    for (const wchar_t c : w) {
        const std::uint8_t hi = static_cast<std::uint8_t>(c >> 8);
        const std::uint8_t lo = static_cast<std::uint8_t>(c & 0xFF);
        out.push_back(big ? hi : lo);
        out.push_back(big ? lo : hi);
    }
    return out;
}

} // namespace

Stored readStored(const char* path, const char* section)
{
    Stored stored;
    std::vector<std::uint8_t> bytes;
    if (!wholefile::readWholeFile(path, &bytes, kFileLimit)) {
        return stored;
    }
    const Form form = formOf(bytes);
    const Chars chars = form == Form::ANSI ? Chars::DOUBLE_BYTE : Chars::UTF8;
    // A file in the code page is taken apart where it lies; only the values
    // handed out go through the code page.
    const std::string turned = form == Form::ANSI ? std::string() : textOf(bytes, form, false);
    const std::string_view text =
        form == Form::ANSI ? std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())
                           : turned;
    std::vector<profile::Section> sections = profile::parseFile(text, chars);
    const profile::Section* s = profile::findSection(sections, section);
    if (s == nullptr) {
        return stored;
    }

    std::vector<std::string_view> values;
    for (const char* key : {"folder", "zfname"}) {
        const profile::Entry* e = profile::findEntry(*s, key);
        values.push_back(e != nullptr && e->hasValue ? profile::valueAsRead(e->value, MAX_PATH, chars)
                                                     : std::string_view());
    }
    const std::vector<std::uint8_t> two = ansiValues(values, form);
    stored.folder = reinterpret_cast<const char*>(two.data());
    stored.zipName = reinterpret_cast<const char*>(two.data()) + stored.folder.size() + 1;

    const int count = profile::intAsRead(profile::findEntry(*s, "count"), 0, chars);
    const std::vector<std::string_view> remembered = profile::rememberedValues(*s, count, MAX_PATH, chars);
    sections.clear();
    bool plain = form == Form::ANSI;
    for (std::size_t i = 0; i < remembered.size() && plain; ++i) {
        plain =
            isAscii(remembered[i]) && remembered[i].data() + remembered[i].size() < text.data() + text.size();
    }
    if (!plain) {
        stored.text = ansiValues(remembered, form);
        stored.remembered = textsIn(stored.text);
        return stored;
    }
    // Paths in plain ASCII, each followed by a byte of its own line (its
    // line end, a space or a quote): ended by a NUL where they lie, in the
    // file's bytes, which become the object's text.
    stored.remembered.reserve(remembered.size());
    for (const std::string_view v : remembered) {
        char* const at = const_cast<char*>(v.data());
        at[v.size()] = '\0';
        stored.remembered.push_back(at);
    }
    stored.text = std::move(bytes);
    return stored;
}

Saved writeKeys(const char* path, const char* section, const std::vector<profile::Write>& keys)
{
    // A file that is there is read whole first; one that cannot be (a
    // folder, no rights to read it) is left as it is.
    std::vector<std::uint8_t> bytes;
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
                                                  !wholefile::readWholeFile(path, &bytes, kFileLimit))) {
        return Saved::FAILED;
    }
    const Form form = formOf(bytes);
    const Chars chars = form == Form::ANSI ? Chars::DOUBLE_BYTE : Chars::UTF8;
    const std::string text = textOf(bytes, form, true);

    // The keys' values as the file holds them: through the code page and
    // back, as the profile functions take a value they write.
    std::vector<profile::Write> turned;
    std::deque<std::string> values; // where each one lies
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (isAscii(keys[i].value)) {
            continue;
        }
        if (turned.empty()) {
            turned = keys;
        }
        values.push_back(fileFormOf(std::string(profile::firstLine(keys[i].value)), form));
        turned[i].value = values.back();
    }
    std::string next;
    if (!profile::applyWrites(text, chars, section, turned.empty() ? keys : turned, &next)) {
        return Saved::UNCHANGED;
    }
    if (form == Form::ANSI) {
        return wholefile::saveFileAtomically(path, next.data(), next.size()) ? Saved::WRITTEN : Saved::FAILED;
    }
    const std::vector<std::uint8_t> out = fileBytes(next, form);
    return wholefile::saveFileAtomically(path, out.data(), out.size()) ? Saved::WRITTEN : Saved::FAILED;
}

} // namespace settingsfile
