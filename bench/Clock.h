// The benchmarks' clock: milliseconds from the performance counter.
#pragma once

#include <windows.h>

namespace bench {

// Milliseconds since an arbitrary start, for differences within one run.
inline double nowMs()
{
    static const LARGE_INTEGER s_frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(s_frequency.QuadPart);
}

} // namespace bench
