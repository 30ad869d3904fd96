// Hooks for the program's tests. Nothing in the program itself uses them.
#pragma once

#include <windows.h>

#include <functional>

// While a hook is set, AfxMessageBox shows nothing: it calls the hook with
// the text and the style and returns the hook's answer. An empty function
// removes the hook.
void AfxSetMessageBoxHook(std::function<int(const char* text, UINT type)> hook);
