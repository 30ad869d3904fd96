// The link to the handheld, over its interface library pieceif.dll.
//
// Both functions report their own failures to the user through `view` (a
// warning box) and return -1; the caller shows nothing more. The connection
// is closed by the caller with the library's ismExit.
#pragma once

#include "operation/OperationView.h"

// Opens the connection: 0 when the handheld is ready, else -1.
int deviceConnect(OperationView& view);

// Writes the local file `localPath` to the handheld as `deviceName`: 0 when
// it was written, else -1.
int deviceWriteFile(OperationView& view, const char* deviceName, const char* localPath);
