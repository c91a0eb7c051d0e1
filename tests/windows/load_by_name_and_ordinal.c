/* A host that does not link Talvane: it loads Talvane.dll at run time,
 * finds each function by name and by ordinal, checks both give the same
 * address (and that decorated names and other ordinals give none), then
 * uses the functions through their ordinals. The library's entry function
 * must let the DLL load, see a thread come and go, unload, and load again.
 *
 *   load_by_name_and_ordinal <folder for a scratch file>
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

typedef void*(__cdecl* InitFn)(const char*);
typedef int32_t(__cdecl* GetFn)(void*, const char*, uint32_t, char*, uint32_t, const char*);
typedef void(__cdecl* ReleaseFn)(void*);

static int failures = 0;

static void Check(int ok, const char* what) {
  printf("%s %s\n", ok ? "ok  " : "FAIL", what);
  if (!ok) ++failures;
}

static DWORD WINAPI Idle(LPVOID unused) {
  (void)unused;
  return 0;
}

static int WriteFileBytes(const char* path, const char* bytes) {
  FILE* out = fopen(path, "wb");
  if (out == NULL) return 0;
  const size_t size = strlen(bytes);
  const int ok = fwrite(bytes, 1, size, out) == size;
  return fclose(out) == 0 && ok;
}

int main(int argc, char** argv) {
  static const struct {
    const char* name;
    WORD ordinal;
  } exports[] = {{"GetResourceString", 1}, {"InitTalvane", 2}, {"ReleaseTalvane", 3}};
  static const char* const absent[] = {"_InitTalvane", "InitTalvane@4", "_GetResourceString@24", "DllMain"};
  char path[MAX_PATH];
  char line[160];
  FARPROC by_ordinal[4] = {0};
  HMODULE dll;
  unsigned i;

  if (argc != 2 || strlen(argv[1]) > MAX_PATH - 32) {
    fprintf(stderr, "usage: load_by_name_and_ordinal FOLDER\n");
    return 2;
  }
  dll = LoadLibraryA("Talvane.dll");
  if (dll == NULL) {
    printf("FAIL LoadLibraryA(\"Talvane.dll\"): error %lu\n", (unsigned long)GetLastError());
    return 1;
  }
  for (i = 0; i < 3; ++i) {
    const FARPROC by_name = GetProcAddress(dll, exports[i].name);
    by_ordinal[exports[i].ordinal] = GetProcAddress(dll, MAKEINTRESOURCEA(exports[i].ordinal));
    snprintf(line, sizeof line, "%-17s by name %p, by ordinal %u %p", exports[i].name, (void*)by_name,
             (unsigned)exports[i].ordinal, (void*)by_ordinal[exports[i].ordinal]);
    Check(by_name != NULL && by_name == by_ordinal[exports[i].ordinal], line);
  }
  for (i = 0; i < sizeof absent / sizeof absent[0]; ++i) {
    snprintf(line, sizeof line, "no export named %s", absent[i]);
    Check(GetProcAddress(dll, absent[i]) == NULL, line);
  }
  Check(GetProcAddress(dll, MAKEINTRESOURCEA(4)) == NULL, "no export with ordinal 4");

  snprintf(path, sizeof path, "%s\\by-ordinal.txt", argv[1]);
  if (!WriteFileBytes(path, "[Menu]\r\n1=Open\r\n")) {
    printf("FAIL cannot write %s\n", path);
    return 1;
  }
  if (by_ordinal[1] != NULL && by_ordinal[2] != NULL && by_ordinal[3] != NULL) {
    const InitFn init = (InitFn)(void (*)(void))by_ordinal[2];
    const GetFn get = (GetFn)(void (*)(void))by_ordinal[1];
    const ReleaseFn release = (ReleaseFn)(void (*)(void))by_ordinal[3];
    char buffer[16];
    void* handle = init(path);
    Check(handle != NULL, "InitTalvane through ordinal 2");
    if (handle != NULL) {
      memset(buffer, 'x', sizeof buffer);
      Check(get(handle, "  MENU ", 1, buffer, sizeof buffer, "?") == 1 && strcmp(buffer, "Open") == 0,
            "GetResourceString through ordinal 1 finds 'Open'");
      Check(get(handle, "Menu", 2, buffer, sizeof buffer, "?") == 0 && strcmp(buffer, "?") == 0,
            "a missing id gives the default");
      release(handle);
    }
  }

  /* Thread attach and detach while loaded, then unload and load again. */
  {
    HANDLE thread = CreateThread(NULL, 0, Idle, NULL, 0, NULL);
    Check(thread != NULL && WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0, "a thread starts and ends");
    if (thread != NULL) CloseHandle(thread);
  }
  Check(FreeLibrary(dll) != 0, "FreeLibrary");
  dll = LoadLibraryA("Talvane.dll");
  Check(dll != NULL && GetProcAddress(dll, "InitTalvane") != NULL, "LoadLibraryA again after unloading");
  if (dll != NULL) FreeLibrary(dll);
  DeleteFileA(path);

  printf("%s\n", failures == 0 ? "PASS" : "FAILED");
  return failures == 0 ? 0 : 1;
}
