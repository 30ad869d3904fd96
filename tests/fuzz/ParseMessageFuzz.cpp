// Fuzz target: arbitrary bytes as a thread log, indexed and parsed line by
// line with the program's one reader and message record.
//
// Each input is one log, which the reader opens as any log (served from
// memory, see MemoryLog.h). Besides the sanitizers' findings, it checks what
// the callers rely on: a result of 0 or -1, every field terminated within
// its 129 bytes, an all-zero record after a refusal, a title of whole
// characters without white space at its ends, an index of pieces of 1 to
// 3071 bytes covering the file, and the same result when a line is parsed a
// second time.
#include "logreader/LogFile.h"
#include "logreader/LogMessage.h"

#include "common/Mbcs.h"

#include "tests/fuzz/MemoryLog.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void fail(const char* what, int line)
{
    std::fprintf(stderr, "invariant broken on line %d: %s\n", line, what);
    std::abort();
}

bool isWhite(unsigned char c)
{
    return c == 0x20 || (c >= 0x09 && c <= 0x0D);
}

void checkField(const char* field, int line)
{
    if (std::memchr(field, '\0', LOG_FIELD_MAX + 1) == nullptr) {
        fail("a field is not terminated within its 129 bytes", line);
    }
}

void checkTitle(const char* title, int line)
{
    const size_t length = std::strlen(title);
    if (length > LOG_FIELD_MAX) {
        fail("the title is longer than 128 bytes", line);
    }
    if (length > 0 && (isWhite(static_cast<unsigned char>(title[0])) ||
                       isWhite(static_cast<unsigned char>(title[length - 1])))) {
        fail("the title has white space at an end", line);
    }
    for (size_t k = 0; k < length;) {
        const unsigned char c = static_cast<unsigned char>(title[k]);
        if (mbcs::isLeadByte(c)) {
            if (k + 1 >= length || !mbcs::isTrailByte(static_cast<unsigned char>(title[k + 1]))) {
                fail("the title holds a split double-byte character", line);
            }
            k += 2;
        } else {
            k += 1;
        }
    }
}

int parseChecked(int line)
{
    const int result = logParseMessage(&g_message, &g_logFile, line);
    if (result != 0 && result != -1) {
        fail("the parser returned neither 0 nor -1", line);
    }
    checkField(g_message.name, line);
    checkField(g_message.mail, line);
    checkField(g_message.date, line);
    checkField(g_message.title, line);
    if (result == -1) {
        static const LogMessage s_zero{};
        if (std::memcmp(&g_message, &s_zero, sizeof s_zero) != 0) {
            fail("a refused message left data in the record", line);
        }
    } else {
        checkTitle(g_message.title, line);
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    memorylog::serve(data, size);
    if (logOpen(&g_logFile, memorylog::path()) != 0) {
        std::abort();
    }
    while (logIndexNext(&g_logFile) == 0) {
        const int k = g_logFile.lineCount;
        const int32_t length = g_logFile.lineOffsets[k] - g_logFile.lineOffsets[k - 1];
        if (length < 1 || length > LOG_LINE_SIZE - 1) {
            fail("an indexed line is not 1 to 3071 bytes long", k - 1);
        }
    }
    const int lines = g_logFile.lineCount;
    if (lines < LOG_MAX_LINES && g_logFile.lineOffsets[lines] != static_cast<int32_t>(size)) {
        fail("the index does not end at the end of the file", lines);
    }

    for (int line = 0; line < lines; ++line) {
        const int first = parseChecked(line);
        const std::string title = g_message.title;
        // Parsing changes the loaded line in place; loading it again must
        // give the same message.
        if (parseChecked(line) != first || title != g_message.title) {
            fail("a second parse of the line differs from the first", line);
        }
    }
    logClose(&g_logFile);
    return 0;
}
