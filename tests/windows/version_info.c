/* Reads a file's version resource as Windows reports it and compares the
 * fixed file and product versions, and the version strings, with the
 * expected a.b.c.d, and the file's own name and copyright with those given.
 *
 *   version_info FILE VERSION ORIGINAL_FILENAME LEGAL_COPYRIGHT
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int Matches(const char* what, const char* got, const char* expected) {
  const int ok = strcmp(got, expected) == 0;
  printf("%s %-16s %s\n", ok ? "ok  " : "FAIL", what, got);
  return ok;
}

/* The value found points into `data`, so `data` must stay allocated until the comparison is done.
   A missing string counts as a failure. */
static int StringValue(void* data, const char* name, const char* expected) {
  char query[96];
  char* value = NULL;
  UINT length = 0;
  /* Only this one language and code page block is searched; a string stored under another counts
     as missing. */
  snprintf(query, sizeof query, "\\StringFileInfo\\040904b0\\%s", name);
  if (!VerQueryValueA(data, query, (void**)&value, &length) || value == NULL) {
    printf("FAIL %-16s missing\n", name);
    return 0;
  }
  return Matches(name, value, expected);
}

int main(int argc, char** argv) {
  DWORD ignored = 0;
  DWORD size;
  void* data;
  VS_FIXEDFILEINFO* fixed = NULL;
  UINT length = 0;
  char text[64];
  int ok = 1;

  if (argc != 5) {
    fprintf(stderr, "usage: version_info FILE VERSION ORIGINAL_FILENAME LEGAL_COPYRIGHT\n");
    return 2;
  }
  size = GetFileVersionInfoSizeA(argv[1], &ignored);
  if (size == 0) {
    printf("FAIL no version resource in %s (error %lu)\n", argv[1], (unsigned long)GetLastError());
    return 1;
  }
  data = malloc(size);
  /* The order matters: each step needs the one before it, and the length test comes before any
     field of `fixed` is read. If malloc failed, free(NULL) below does nothing. */
  if (data == NULL || !GetFileVersionInfoA(argv[1], 0, size, data) ||
      !VerQueryValueA(data, "\\", (void**)&fixed, &length) || fixed == NULL || length < sizeof *fixed) {
    printf("FAIL cannot read the version resource of %s\n", argv[1]);
    free(data);
    return 1;
  }
  snprintf(text, sizeof text, "%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
           HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
  /* Unlike &&, &= still runs the later checks after a mismatch, so one run prints every
     difference. */
  ok &= Matches("FILEVERSION", text, argv[2]);
  snprintf(text, sizeof text, "%u.%u.%u.%u", HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
           HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS));
  ok &= Matches("PRODUCTVERSION", text, argv[2]);
  ok &= StringValue(data, "FileVersion", argv[2]);
  ok &= StringValue(data, "ProductVersion", argv[2]);
  ok &= StringValue(data, "OriginalFilename", argv[3]);
  ok &= StringValue(data, "LegalCopyright", argv[4]);
  /* `fixed` points into this block too, so it is freed only after the last check. */
  free(data);
  printf("%s\n", ok ? "PASS" : "FAILED");
  return ok ? 0 : 1;
}
