// Synchronisation objects.
#pragma once

#include <windows.h>

#include "afxstr.h"

// A Win32 mutex, possibly named and so shared between processes.
class CMutex {
public:
    explicit CMutex(BOOL bInitiallyOwn = FALSE, const char* lpszName = NULL,
                    LPSECURITY_ATTRIBUTES lpsaAttribute = NULL);
    ~CMutex(); // closes the handle; an owned mutex is not released first
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    // TRUE when the mutex is owned within the time-out: acquired, or
    // abandoned by a thread that ended while holding it.
    BOOL Lock(DWORD dwTimeout = INFINITE);
    BOOL Unlock();

    HANDLE m_hObject;
};
