// Reader of one thread log: opens the file, indexes where its lines begin and
// end, and loads one indexed line, trimmed, into a buffer from which the
// message tokenizer (LogMessage.h) takes its tokens.
//
// Text is taken as the bytes of the ANSI code page (Shift-JIS on a Japanese
// system) and never converted. White space is exactly the bytes 0x09 to 0x0D
// and 0x20; no byte of 0x80 or above is white space.
//
// The program has one reader, g_logFile, in static storage; nothing here
// allocates. It is not re-entrant: one open-index-parse sequence must be
// finished before the next log is opened with it.
#pragma once

#include <cstdint>
#include <cstdio>

enum {
    LOG_MAX_LINES = 1000, // lines one reader can index
    LOG_LINE_SIZE = 3072  // line buffer: at most 3071 bytes of text and a terminator
};

struct LogFile {
    // The log, opened in byte mode; null while the reader is closed.
    FILE* file;
    // Offset at which the next line to be indexed begins; -1 once exhausted.
    int32_t nextOffset;
    // Lines indexed so far, 0 to LOG_MAX_LINES.
    int32_t lineCount;
    // Entry k is the offset at which line k begins; entry lineCount is the
    // offset just past the last indexed line.
    int32_t lineOffsets[LOG_MAX_LINES + 1];
    // The loaded line, terminated; also the scratch area of the indexing.
    char lineBuf[LOG_LINE_SIZE];
    // Next byte for the tokenizer.
    char* cursor;
    // Text of the tag last read by the tokenizer, terminated in place.
    char* tagText;
};

// The program's one reader.
extern LogFile g_logFile;

// Closes whatever `f` had open, then opens `path` for reading in byte mode.
// 0 on success (nothing indexed yet); -1 when the file cannot be opened or
// is not a file on a disk (a name such as "aux.dat" or "com1.dat" opens a
// device, which is never read), the reader then being closed.
int logOpen(LogFile* f, const char* path);

// Closes the file, if any, and sets every field to zero. Harmless when closed.
void logClose(LogFile* f);

// Indexes one more line: up to and including the first line feed, at most
// LOG_LINE_SIZE - 1 bytes, so that a longer line is indexed in pieces.
// 0 when a line was indexed; -1 at the end of the file, on a read error or
// when LOG_MAX_LINES lines are indexed, the reader then being exhausted. On an
// exhausted reader it changes nothing and returns 0. Needs an open reader:
// calling it on a closed one is a programming error and ends the program.
int logIndexNext(LogFile* f);

// Loads indexed line `index` into lineBuf, trims it and puts the cursor at its
// start. The text ends at the line's first zero byte. When the line can no
// longer be read in full (the file was shortened since it was indexed), the
// loaded text is empty, so that no message is taken from it.
// `index` must lie in 0 to lineCount - 1: anything else is a programming
// error and ends the program at once.
void logLoadLine(LogFile* f, int index);

// Removes leading, then trailing white space of a terminated text, in place.
void logTrim(char* text);
