// GetTickCount64 for Windows XP.
//
// pieceif.dll also serves users who keep Windows XP SP3 for the handheld's
// USB driver, and XP's kernel32 has no GetTickCount64. The thread library
// that the compiler's runtime links in statically refers to it all the
// same, through its import slot (__imp__GetTickCount64@0). This file
// defines that slot, so the linker takes no import from kernel32 for it;
// the slot points to a function that calls the system's GetTickCount64
// where there is one, and counts with the performance counter where not.
#include <windows.h>

namespace {

typedef ULONGLONG(WINAPI* TickCountCall)(void);

ULONGLONG WINAPI tickCount64()
{
    const TickCountCall system = reinterpret_cast<TickCountCall>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount64")));
    if (system != nullptr) {
        return system();
    }
    // Milliseconds since the counter's start, without the overflow of
    // count * 1000.
    LARGE_INTEGER count;
    LARGE_INTEGER perSecond;
    if (QueryPerformanceFrequency(&perSecond) && perSecond.QuadPart > 0 && QueryPerformanceCounter(&count)) {
        const ULONGLONG c = static_cast<ULONGLONG>(count.QuadPart);
        const ULONGLONG f = static_cast<ULONGLONG>(perSecond.QuadPart);
        return c / f * 1000 + c % f * 1000 / f;
    }
    return GetTickCount();
}

} // namespace

extern "C" TickCountCall pieceifTickCount64 __asm__("__imp__GetTickCount64@0");
TickCountCall pieceifTickCount64 = tickCount64;
