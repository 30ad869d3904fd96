/* The P/ECE's USB interface library: the three operations the program uses.
 *
 * C functions with the __stdcall calling convention, exported from
 * pieceif.dll under their plain names. Names and paths are zero-terminated
 * multibyte strings in the system's ANSI code page.
 */
#ifndef PIECEIF_H
#define PIECEIF_H

#ifdef __cplusplus
extern "C" {
#endif

/* The library's own build names its exports in pieceif.def. */
#ifdef PIECEIF_BUILDING
#define PIECEIF_API
#else
#define PIECEIF_API __declspec(dllimport)
#endif

/* Results. 0 is success; any failure that has no number of its own is
 * reported as ISM_ERR_FAILED. */
#define ISM_OK           0
#define ISM_ERR_FAILED   1000
#define ISM_ERR_TIMEOUT  1001
#define ISM_ERR_FIRMWARE 1002
#define ISM_ERR_NOSPACE  1005
#define ISM_ERR_DIRFULL  1006
#define ISM_ERR_BADNAME  1007

/* Opens the connection to the handheld. 0 when it is connected and ready. */
PIECEIF_API int __stdcall ismInit(void);

/* Closes the connection; harmless when none is open. */
PIECEIF_API int __stdcall ismExit(void);

/* Writes the local file `localPath` into the handheld's flash file system
 * under the bare name `deviceName`, replacing a file of that name. */
PIECEIF_API int __stdcall ismPFFSWrite(const char* deviceName, const char* localPath);

#ifdef __cplusplus
}
#endif

#endif
