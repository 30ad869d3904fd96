// The program's entry point. Kept apart from the rest of the framework so
// that programs with a main() of their own (the tests) do not take it.
#include <afxwin.h>

#include <mbctype.h>

int WINAPI WinMain(HINSTANCE /*hInstance*/, HINSTANCE /*hPrevInstance*/, LPSTR /*lpCmdLine*/,
                   int /*nCmdShow*/)
{
    // The runtime's multibyte functions follow the system's ANSI code page.
    _setmbcp(_MB_CP_ANSI);

    // The application does all its work, its modal dialog included, inside
    // InitInstance; there is no message loop after it.
    CWinApp* app = AfxGetApp();
    if (app != NULL) {
        app->InitInstance();
    }
    return 0;
}
