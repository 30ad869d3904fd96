// Fuzz target: arbitrary bytes as a whole log file for the line index.
//
// Each input is the whole log, which the reader opens (served from memory,
// see MemoryLog.h) and indexes up to its limit; then every indexed line is
// loaded, last to first and then the first line again. Besides the sanitizers' findings, every step is
// compared with what LogFile.h promises, worked out here from the bytes:
// each piece runs to its first line feed, at most 3071 bytes or to the end of
// the file; the offsets start at 0 and grow; the index stops at the end of
// the file or after 1000 lines, and an exhausted reader stays as it is; a
// loaded line is the piece up to its first zero byte, without white space at
// either end, with the cursor at its start.
#include "logreader/LogFile.h"

#include "tests/fuzz/MemoryLog.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what, int line)
{
    std::fprintf(stderr, "invariant broken on line %d: %s\n", line, what);
    std::abort();
}

bool white(unsigned char c)
{
    return c == 0x20 || (c >= 0x09 && c <= 0x0D);
}

// Where the piece that begins at `begin` ends.
std::size_t pieceEnd(const uint8_t* data, std::size_t size, std::size_t begin)
{
    const std::size_t limit = begin + (LOG_LINE_SIZE - 1) < size ? begin + (LOG_LINE_SIZE - 1) : size;
    for (std::size_t k = begin; k < limit; ++k) {
        if (data[k] == '\n') {
            return k + 1;
        }
    }
    return limit;
}

// Where the text a load of the piece [begin, end) gives lies in the file:
// the piece up to its first zero byte, without white space at either end.
void loadedText(const uint8_t* data, std::size_t begin, std::size_t end, std::size_t* from, std::size_t* to)
{
    const void* zero = std::memchr(data + begin, '\0', end - begin);
    *to = zero != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(zero) - data) : end;
    *from = begin;
    while (*from < *to && white(data[*from])) {
        ++*from;
    }
    while (*to > *from && white(data[*to - 1])) {
        --*to;
    }
}

void checkLoad(LogFile* f, const uint8_t* data, int line)
{
    logLoadLine(f, line);
    if (f->cursor != f->lineBuf) {
        fail("the cursor is not at the start of the loaded line", line);
    }
    std::size_t from = 0;
    std::size_t to = 0;
    loadedText(data, static_cast<std::size_t>(f->lineOffsets[line]),
               static_cast<std::size_t>(f->lineOffsets[line + 1]), &from, &to);
    // The text has no zero byte: the line equals it when the buffer holds
    // the same bytes and a zero right after them.
    const std::size_t length = to - from;
    if (length >= LOG_LINE_SIZE || std::memcmp(f->lineBuf, data + from, length) != 0 ||
        f->lineBuf[length] != '\0') {
        if (std::memchr(f->lineBuf, '\0', LOG_LINE_SIZE) == nullptr) {
            fail("the loaded line is not terminated in its buffer", line);
        }
        fail("the loaded line is not the piece, cut at its zero byte and trimmed", line);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    memorylog::serve(data, size);
    static LogFile s_log;
    LogFile* f = &s_log;
    if (logOpen(f, memorylog::path()) != 0) {
        std::abort();
    }
    if (f->file == nullptr || f->lineCount != 0 || f->nextOffset != 0 || f->lineOffsets[0] != 0) {
        fail("an opened reader does not start at offset 0 with nothing indexed", 0);
    }

    // Index to the end, one piece at a time.
    std::size_t begin = 0;
    for (;;) {
        const int line = f->lineCount;
        const bool more = line < LOG_MAX_LINES && begin < size;
        const int result = logIndexNext(f);
        if (!more) {
            if (result != -1) {
                fail("the index goes on past the end of the file or the line limit", line);
            }
            if (f->nextOffset != -1 || f->lineCount != line) {
                fail("a reader that ran out is not exhausted as it was", line);
            }
            break;
        }
        if (result != 0) {
            fail("a line that is there was not indexed", line);
        }
        const std::size_t end = pieceEnd(data, size, begin);
        if (f->lineCount != line + 1 || f->lineOffsets[line] != static_cast<int32_t>(begin) ||
            f->lineOffsets[line + 1] != static_cast<int32_t>(end) ||
            f->nextOffset != static_cast<int32_t>(end)) {
            fail("the piece does not end at its first line feed, 3071 bytes or the end of the file", line);
        }
        begin = end;
    }

    // An exhausted reader answers 0 and changes nothing.
    const int lines = f->lineCount;
    const std::vector<int32_t> offsets(f->lineOffsets, f->lineOffsets + lines + 1);
    for (int again = 0; again < 2; ++again) {
        if (logIndexNext(f) != 0 || f->lineCount != lines || f->nextOffset != -1 ||
            std::memcmp(offsets.data(), f->lineOffsets, offsets.size() * sizeof offsets[0]) != 0) {
            fail("an exhausted reader changed or indexed again", lines);
        }
    }

    // The lines load in any order: last to first, then the first again
    // after the others.
    for (int line = lines - 1; line >= 0; --line) {
        checkLoad(f, data, line);
    }
    if (lines > 1) {
        checkLoad(f, data, 0);
    }

    logClose(f);
    static const LogFile s_closed{};
    if (std::memcmp(f, &s_closed, sizeof s_closed) != 0) {
        fail("a closed reader has fields left", lines);
    }
    return 0;
}
