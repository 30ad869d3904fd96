// One 2channel message line taken apart: five fields separated by empty tags
// ("<>"), the fifth being the thread's title on a log's first line.
//
//   name<>mail<>date<>body<>title
//
// The tokenizer yields single-byte characters, double-byte characters
// (lead byte * 256 + trail byte), the characters of the entities &nbsp;
// &quot; &amp; &lt; &gt;, and tags, whose text it terminates in place inside
// the reader's line buffer.
#pragma once

#include "logreader/LogFile.h"

enum {
    LOG_FIELD_MAX = 128 // bytes of text kept of a stored field
};

// Results of the tokenizer and the field reader besides character codes.
enum {
    LOG_TOKEN_END = 0,     // the end of the text was reached
    LOG_TOKEN_BROKEN = -1, // a tag without '>', or a lead byte without a trail byte
    LOG_TOKEN_TAG = -2     // a tag; its text is at LogFile::tagText
};

struct LogMessage {
    char name[LOG_FIELD_MAX + 1];
    char mail[LOG_FIELD_MAX + 1];
    char date[LOG_FIELD_MAX + 1];
    char title[LOG_FIELD_MAX + 1];
};

// The program's one parsed message; only its title is read.
extern LogMessage g_message;

// The next token of the loaded line, from f->cursor: a character code (1 to
// 255 single-byte, 256 and above double-byte), LOG_TOKEN_END, LOG_TOKEN_BROKEN
// or LOG_TOKEN_TAG. With `skipSpace` non-zero, white space in front of the
// token is passed over. At the end of the text the cursor stays on the
// terminator, so a further call returns LOG_TOKEN_END again.
int logGetToken(LogFile* f, int skipSpace);

// Reads one field into `buf`, storing at most `limit` whole characters' bytes
// (a double-byte character is never split; once one does not fit, nothing
// more of the field is stored), with tags dropped and entities replaced, and
// trims it. `buf` holds limit + 1 bytes and must be all zero on entry.
// LOG_TOKEN_TAG when the field ended at an empty tag, LOG_TOKEN_END when it
// ran to the end of the text, LOG_TOKEN_BROKEN (untrimmed) on broken text.
int logGetField(char* buf, int limit, LogFile* f);

// Loads indexed line `index` of `f` and parses it into `msg`. 0 when the
// message is accepted; -1 when it is refused, `msg` then being all zero.
int logParseMessage(LogMessage* msg, LogFile* f, int index);

// The title of the log at `path`: opens it with `f`, indexes its first line
// and parses it into `msg`. 0 when all three succeed, the title then being
// in msg->title (possibly empty); -1 when any of them fails. `f` stays open
// on the log, as after any open.
int logReadTitle(LogMessage* msg, LogFile* f, const char* path);
