// Imports the device library and closes a connection that was never opened.
#include <pieceif.h>

int main()
{
    return ismExit();
}
