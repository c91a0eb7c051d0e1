/* A host built the way Visual C++ builds one: MSVC's compiler mode and
 * linker, Talvane.lib for the DLL's imports, no import library or runtime
 * of MinGW's. It compiles as C and as C++, at /W4 /WX, and so shows that
 * talvane.h does too.
 *
 * There is no C runtime here (and no Windows SDK): the program declares the
 * three KERNEL32 functions it calls and is its own entry point. It loads
 * resources.txt from the current folder (the example file), prints the text
 * of [Messages] 10, checks a cut text, a default and a failed load, and
 * exits with 0 only when every answer was right. Six arguments through
 * GetResourceString, calls in a row, and a value that must survive them
 * show a calling convention that caller and DLL disagree on.
 */
#include <stdint.h>

#include <talvane.h>

#ifdef __cplusplus
extern "C" {
#endif
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* bytes, unsigned long size, unsigned long* written,
                                              void* overlapped);
__declspec(noreturn) __declspec(dllimport) void __stdcall ExitProcess(unsigned int status);
void __cdecl mainCRTStartup(void);
#ifdef __cplusplus
}
#endif

#define STD_OUTPUT (0xFFFFFFF5ul) /* STD_OUTPUT_HANDLE, (DWORD)-11 */

static void Print(const char* text) {
  unsigned long size = 0;
  unsigned long written = 0;
  while (text[size] != '\0') ++size;
  WriteFile(GetStdHandle(STD_OUTPUT), text, size, &written, 0);
}

static int Same(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

static int failures = 0;

static void Check(int ok, const char* what) {
  Print(ok ? "ok   " : "FAIL ");
  Print(what);
  Print("\r\n");
  if (!ok) ++failures;
}

void __cdecl mainCRTStartup(void) {
  char text[64];
  char small[4];
  volatile uint32_t kept = 0x5EC0DE; /* read back after the calls */
  TalvaneHandle texts = InitTalvane("resources.txt");
  int32_t found;

  Check(texts != 0, "InitTalvane(\"resources.txt\")");
  if (texts != 0) {
    found = GetResourceString(texts, "Messages", 10, text, (uint32_t)sizeof text, "");
    Check(found == 1, "GetResourceString finds [Messages] 10");
    if (found == 1) {
      Print(text);
      Print("\r\n");
    }
    found = GetResourceString(texts, " MESSAGES ", 10, small, (uint32_t)sizeof small, "");
    Check(found == 1 && Same(small, "Are"), "a text cut to the buffer's 4 bytes");
    found = GetResourceString(texts, "Messages", 4000000000u, text, (uint32_t)sizeof text, "none");
    Check(found == 0 && Same(text, "none"), "a missing id gives the default");
    ReleaseTalvane(texts);
  }
  Check(InitTalvane("no such file.txt") == 0, "a missing file gives no handle");
  ReleaseTalvane(0);
  Check(kept == 0x5EC0DE, "the caller's frame is as it was");
  Print(failures == 0 ? "PASS\r\n" : "FAILED\r\n");
  ExitProcess(failures == 0 ? 0u : 1u);
}
