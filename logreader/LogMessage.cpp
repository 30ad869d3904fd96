#include "logreader/LogMessage.h"

#include "logreader/WhiteSpace.h"

#include "common/Mbcs.h"

#include <cstring>

LogMessage g_message;

namespace {

struct Entity {
    const char* name;
    size_t length;
    unsigned char character;
};

// Tried in this order; a name counts only when ';' follows it directly.
// clang-format off
const Entity kEntities[] = {
    {"nbsp", 4, 0x20},
    {"quot", 4, 0x22},
    {"amp", 3, 0x26},
    {"lt", 2, 0x3C},
    {"gt", 2, 0x3E},
};
// clang-format on

} // namespace

int logGetToken(LogFile* f, int skipSpace)
{
    unsigned char c;
    for (;;) {
        c = static_cast<unsigned char>(*f->cursor);
        if (c == '\0') {
            return LOG_TOKEN_END; // the cursor stays on the terminator
        }
        ++f->cursor;
        if (skipSpace == 0 || !logIsWhiteSpace(c)) {
            break;
        }
    }

    if (c == '<') {
        // Everything up to the next '>' is the tag's text, read as plain
        // bytes; the '>' becomes its terminator.
        f->tagText = f->cursor;
        char* p = f->cursor;
        while (*p != '>') {
            if (*p == '\0') {
                f->cursor = p;
                return LOG_TOKEN_BROKEN;
            }
            ++p;
        }
        *p = '\0';
        f->cursor = p + 1;
        return LOG_TOKEN_TAG;
    }

    if (c == '&') {
        for (const Entity& e : kEntities) {
            // strncmp stops at the text's terminator, so a short text ends
            // the comparison before anything past it is read.
            if (std::strncmp(f->cursor, e.name, e.length) == 0 && f->cursor[e.length] == ';') {
                f->cursor += e.length + 1;
                return e.character;
            }
        }
        // Not an entity: the '&' stands for itself.
    }

    // Lead bytes lie at 0x81 and above in every double-byte code page, so
    // the code page's table is asked about those bytes only.
    if (c >= 0x80 && mbcs::isLeadByte(c)) {
        const unsigned char trail = static_cast<unsigned char>(*f->cursor);
        if (trail == '\0' || !mbcs::isTrailByte(trail)) {
            return LOG_TOKEN_BROKEN;
        }
        ++f->cursor;
        return c * 256 + trail;
    }

    return c;
}

int logGetField(char* buf, int limit, LogFile* f)
{
    int stored = 0;
    bool full = false; // a double-byte character did not fit: keep no more
    for (;;) {
        const int token = logGetToken(f, 0);
        if (token == LOG_TOKEN_END) {
            logTrim(buf);
            return LOG_TOKEN_END;
        }
        if (token == LOG_TOKEN_BROKEN) {
            return LOG_TOKEN_BROKEN;
        }
        if (token == LOG_TOKEN_TAG) {
            if (f->tagText[0] == '\0') {
                logTrim(buf);
                return LOG_TOKEN_TAG;
            }
            continue; // a tag with text is dropped
        }
        if (full) {
            continue;
        }
        if (token < 256) {
            if (stored + 1 <= limit) {
                buf[stored++] = static_cast<char>(token);
            }
        } else if (stored + 2 <= limit) {
            buf[stored++] = static_cast<char>(token >> 8);
            buf[stored++] = static_cast<char>(token & 0xFF);
        } else {
            full = true;
        }
    }
}

namespace {

// Parses the loaded line of `f` into `msg`, which is all zero on entry.
int parseLoadedLine(LogMessage* msg, LogFile* f)
{
    bool accepted = logGetField(msg->name, LOG_FIELD_MAX, f) == LOG_TOKEN_TAG &&
                    logGetField(msg->mail, LOG_FIELD_MAX, f) == LOG_TOKEN_TAG &&
                    logGetField(msg->date, LOG_FIELD_MAX, f) == LOG_TOKEN_TAG;

    // The body is read to its empty tag and not kept.
    while (accepted) {
        const int token = logGetToken(f, 1);
        if (token == LOG_TOKEN_END || token == LOG_TOKEN_BROKEN) {
            accepted = false;
        } else if (token == LOG_TOKEN_TAG && f->tagText[0] == '\0') {
            break;
        }
    }

    if (accepted && logGetField(msg->title, LOG_FIELD_MAX, f) == LOG_TOKEN_END) {
        return 0;
    }
    std::memset(msg, 0, sizeof *msg);
    return -1;
}

} // namespace

int logParseMessage(LogMessage* msg, LogFile* f, int index)
{
    std::memset(msg, 0, sizeof *msg);
    logLoadLine(f, index);
    return parseLoadedLine(msg, f);
}

int logReadTitle(LogMessage* msg, LogFile* f, const char* path)
{
    if (logOpen(f, path) != 0) {
        return -1;
    }
    if (logIndexNext(f) != 0) {
        return -1;
    }
    // The indexing has just read the first line's bytes into the line
    // buffer, and nothing can happen to the file between the two steps
    // here, so the line is loaded from them rather than read again: the
    // same text logLoadLine(f, 0) would load.
    std::memset(msg, 0, sizeof *msg);
    const size_t length = static_cast<size_t>(f->lineOffsets[1]);
    f->lineBuf[length] = '\0';
    logTrim(f->lineBuf);
    f->cursor = f->lineBuf;
    return parseLoadedLine(msg, f);
}
