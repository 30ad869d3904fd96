/* The P/ECE's USB interface library: the three operations the program uses.
 *
 * C functions with the __stdcall calling convention, exported from
 * pieceif.dll under their decorated names (_ismInit@0, _ismPFFSWrite@8,
 * _ismExit@0), as the handheld's own library exports them. Names and paths
 * are zero-terminated multibyte strings in the system's ANSI code page.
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

/* Results. 0 is success, any other number a failure; the program tells
 * the user of every failure of ismInit alike, and of ismPFFSWrite by the
 * numbers 1005 to 1007. */
#define ISM_OK           0    /* done */
#define ISM_ERR_FAILED   1000 /* any failure that has no number of its own */
#define ISM_ERR_TIMEOUT  1001 /* the handheld did not answer in time (never from the stand-in) */
#define ISM_ERR_FIRMWARE 1002 /* the handheld's firmware check failed (never from the stand-in) */
#define ISM_ERR_NOSPACE  1005 /* ismPFFSWrite: the file does not fit into the free room */
#define ISM_ERR_DIRFULL  1006 /* ismPFFSWrite: no free directory entry for a new name */
#define ISM_ERR_BADNAME  1007 /* ismPFFSWrite: the handheld refuses the file name */
#define ISM_ERR_INUSE    1010 /* ismInit: another program holds the handheld (the library already in use) */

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
