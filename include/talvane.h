/*
 * talvane.h -- numbered texts from a plain-text resource file.
 *
 * A resource file groups texts under bracketed section headers and numbers
 * them within each section:
 *
 *     [Menu]
 *     1=Open
 *     2=Save as...
 *
 * A host loads a file once with InitTalvane(), asks for single texts with
 * GetResourceString() as often as it likes, and gives the handle back with
 * ReleaseTalvane():
 *
 *     TalvaneHandle h = InitTalvane("app.txt");
 *     char text[64];
 *     GetResourceString(h, "Menu", 1, text, sizeof text, "?");   // "Open"
 *     ReleaseTalvane(h);
 *
 * Texts are byte strings without a declared character set. Section names are
 * matched without regard to ASCII case (A-Z only; no locale takes part), ids
 * are unsigned 32-bit numbers. Nothing is printed, logged or raised: a
 * failure shows only as a null handle or a 0 result.
 *
 * The library needs no initialisation of its own and keeps no state outside
 * its handles.
 */
#ifndef TALVANE_H
#define TALVANE_H

#include <stdint.h>

/* TALVANE_CALL: the calling convention of every export (cdecl on 32-bit
 * Windows, where the caller removes the arguments; the platform default
 * elsewhere). */
#if defined(_WIN32) && !defined(_WIN64)
#  define TALVANE_CALL __cdecl
#else
#  define TALVANE_CALL
#endif

/* TALVANE_API: exported while the library itself is built, imported by
 * hosts. A host that links a static copy of the library defines
 * TALVANE_STATIC. */
#if defined(TALVANE_STATIC)
#  define TALVANE_API
#elif defined(_WIN32)
#  if defined(TALVANE_BUILDING)
#    define TALVANE_API __declspec(dllexport)
#  else
#    define TALVANE_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__) && defined(TALVANE_BUILDING)
#  define TALVANE_API __attribute__((visibility("default")))
#else
#  define TALVANE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One loaded resource file. Opaque and pointer-sized; NULL means none. */
typedef struct TalvaneTable* TalvaneHandle;

/*
 * InitTalvane() -- load a resource file and return a handle to its texts.
 *
 * path: NUL-terminated file name, passed to the system's ANSI/byte file
 *       functions as it is. Owned by the caller and never written; no
 *       pointer to it is kept. NULL is accepted and returns NULL.
 *
 * The file must be an existing regular file. It is read whole and closed
 * before the call returns; later changes to it are not seen by the handle.
 *
 * Returns a new handle, or NULL on any failure: NULL path, missing file, no
 * permission, a directory or other non-regular file, a file that another
 * program holds open for writing (Windows), a file of 4 GiB or more, a read
 * error or a file that changes size while it is read, or memory running out.
 * A failed call leaves nothing behind (no open file, no memory).
 *
 * An empty file, or one without any section header, loads and gives a
 * handle on which every lookup misses.
 *
 * Threads: may run on several threads at once; each call makes its own
 * handle and shares nothing with the others.
 */
TALVANE_API TalvaneHandle TALVANE_CALL InitTalvane(const char* path);

/*
 * GetResourceString() -- copy the text filed under (section, id) into buffer.
 *
 * handle:       a live handle from InitTalvane(), or NULL.
 * section:      NUL-terminated section name, or NULL. Leading and trailing
 *               space bytes (0x20 only, not tabs) are ignored and A-Z match
 *               a-z; an empty or all-space name finds the header "[]".
 *               Never written.
 * id:           the text's number within its section.
 * buffer:       caller's area of `capacity` bytes, or NULL.
 * capacity:     size of buffer in bytes, terminator included.
 * default_text: NUL-terminated text copied when no entry is found, or NULL.
 *               Never written.
 *
 * Returns 1 when the entry exists, 0 otherwise (also for a NULL handle or a
 * NULL section).
 *
 * What is written to buffer, with T the found text (return 1) or else
 * default_text (return 0) and n its length:
 *   - n < capacity:  the n bytes of T and a NUL terminator;
 *   - n >= capacity: the first capacity-1 bytes of T and a NUL terminator
 *                    (a cut may split a multi-byte character; the result is
 *                    still 1 when the entry was found);
 *   - nothing at all when capacity is 0, when buffer is NULL, when handle or
 *     section is NULL, or when the entry is missing and default_text is NULL.
 * Bytes of buffer after the terminator are never touched. No pointer to any
 * argument is kept, and the call allocates no memory.
 *
 * Threads: any number of threads may call this at once on the same handle;
 * the handle is only read. It must not overlap ReleaseTalvane() on that
 * handle.
 */
TALVANE_API int32_t TALVANE_CALL GetResourceString(TalvaneHandle handle,
                                                   const char* section,
                                                   uint32_t id,
                                                   char* buffer,
                                                   uint32_t capacity,
                                                   const char* default_text);

/*
 * ReleaseTalvane() -- free a handle and all of its texts.
 *
 * handle: a live handle from InitTalvane(), or NULL (which does nothing).
 *         The handle is dead afterwards and must not be passed again.
 *
 * Threads: handles are independent, so different handles may be released on
 * different threads at once; no other call on the same handle may overlap.
 */
TALVANE_API void TALVANE_CALL ReleaseTalvane(TalvaneHandle handle);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TALVANE_H */
