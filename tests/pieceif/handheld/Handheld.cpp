// A stand-in of the handheld's own pieceif.dll as far as a program binds to
// it: the three functions under the names that library exports, the
// decorated names of __stdcall functions (_ismInit@0, _ismPFFSWrite@8,
// _ismExit@0), and no other. No handheld answers it: every connection fails.
#include <pieceif.h>

extern "C" int __stdcall ismInit(void)
{
    return ISM_ERR_TIMEOUT;
}

extern "C" int __stdcall ismPFFSWrite(const char*, const char*)
{
    return ISM_ERR_FAILED;
}

extern "C" int __stdcall ismExit(void)
{
    return ISM_OK;
}
