#include "logreader/LogFile.h"

#include "logreader/WhiteSpace.h"
#include "common/DiskFile.h"

#include <cstdlib>
#include <cstring>

LogFile g_logFile;

namespace {

// A caller broke the reader's calling order: there is no sensible way on.
[[noreturn]] void logFatal(const char* what, int index, int lineCount)
{
    std::fprintf(stderr, "log reader: %s (line %d, %d lines indexed)\n", what, index, lineCount);
    std::fflush(stderr);
    std::abort();
}

} // namespace

void logClose(LogFile* f)
{
    if (f->file != nullptr) {
        std::fclose(f->file);
    }
    std::memset(f, 0, sizeof *f);
}

int logOpen(LogFile* f, const char* path)
{
    logClose(f);
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return -1;
    }
    if (!isDiskFile(file)) {
        std::fclose(file);
        return -1;
    }
    // Unbuffered: every read goes to the file as it is now, and the indexing
    // reads its piece with one call anyway. A stream buffer could otherwise
    // serve a line from bytes the file no longer has.
    std::setvbuf(file, nullptr, _IONBF, 0);
    f->file = file;
    return 0;
}

int logIndexNext(LogFile* f)
{
    if (f->file == nullptr) {
        logFatal("indexing with no log open", f->lineCount, f->lineCount);
    }
    if (f->nextOffset == -1) {
        return 0;
    }
    // Nothing has read a reader that has indexed nothing: it is still at
    // the start where logOpen left it.
    if (f->lineCount > 0) {
        std::fseek(f->file, f->nextOffset, SEEK_SET);
    }
    if (f->lineCount >= LOG_MAX_LINES) {
        f->nextOffset = -1;
        return -1;
    }
    // Read the longest piece a line may have and keep up to its first line
    // feed; the bytes after that are read again as the next line.
    const size_t got = std::fread(f->lineBuf, 1, LOG_LINE_SIZE - 1, f->file);
    if (got == 0) {
        f->nextOffset = -1;
        return -1;
    }
    const void* lineFeed = std::memchr(f->lineBuf, '\n', got);
    const size_t length =
        lineFeed != nullptr ? static_cast<size_t>(static_cast<const char*>(lineFeed) - f->lineBuf) + 1 : got;
    f->lineCount += 1;
    f->nextOffset += static_cast<int32_t>(length);
    f->lineOffsets[f->lineCount] = f->nextOffset;
    return 0;
}

void logLoadLine(LogFile* f, int index)
{
    if (index < 0 || index >= f->lineCount || f->file == nullptr) {
        logFatal("loading a line that is not indexed", index, f->lineCount);
    }
    const int32_t begin = f->lineOffsets[index];
    const size_t length = static_cast<size_t>(f->lineOffsets[index + 1] - begin);
    std::fseek(f->file, begin, SEEK_SET);
    size_t got = std::fread(f->lineBuf, 1, length, f->file);
    if (got != length) {
        // The file was shortened since the line was indexed: a part of a
        // line is no message, so leave nothing to parse.
        got = 0;
    }
    f->lineBuf[got] = '\0';
    logTrim(f->lineBuf);
    f->cursor = f->lineBuf;
}

void logTrim(char* text)
{
    size_t lead = 0;
    while (logIsWhiteSpace(static_cast<unsigned char>(text[lead]))) {
        ++lead;
    }
    if (lead > 0) {
        std::memmove(text, text + lead, std::strlen(text + lead) + 1);
    }
    size_t length = std::strlen(text);
    while (length > 0 && logIsWhiteSpace(static_cast<unsigned char>(text[length - 1]))) {
        text[--length] = '\0';
    }
}
