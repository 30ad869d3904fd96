// The link to the handheld, over its interface library pieceif.dll.
//
// Both functions report their own failures to the user (a warning box) and
// return -1; the caller shows nothing more. The connection is closed by the
// caller with the library's ismExit.
#pragma once

#include <functional>

// Opens the connection: 0 when the handheld is ready, else -1.
int deviceConnect();

// Writes the local file `localPath` to the handheld as `deviceName`: 0 when
// it was written, else -1. `beforeReport` is called just before a failure is
// reported, so that the caller can first bring its progress title up to date.
int deviceWriteFile(const char* deviceName, const char* localPath,
                    const std::function<void()>& beforeReport = nullptr);
