// The archive's default base name, shared from below by the two places that
// fall back on it: the compressed copy (transfer/), when the archive-name box
// is empty, and the settings (app/), which show it when the file names none.
#pragma once

// The archive's name when the archive-name box is empty; also what the box
// shows when the settings file names none.
const char DEFAULT_ARCHIVE_NAME[] = "2chlog";
