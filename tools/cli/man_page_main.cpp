// talvane_man: writes talvane.1 (cli/man_page.h) to standard output at
// build time:
//
//   talvane_man FORMAT_GUIDE > talvane.1
//
// FORMAT_GUIDE is where the format guide (docs/format.md) is installed,
// for SEE ALSO to name: an absolute path, or one relative to the top
// folder of a package that may be unpacked anywhere.
#include <cstdio>

#include "cli/man_page.h"
#include "report/output.h"

#ifndef TALVANE_VERSION_TEXT
#error "TALVANE_VERSION_TEXT comes from the CMake project version"
#endif

int main(int argc, char** argv) {
  if (argc != 2) {
    talvane_cli::FileOutput err(stderr);
    err << "usage: talvane_man FORMAT_GUIDE > talvane.1\n";
    return 2;
  }
  talvane_cli::FileOutput out(stdout);
  talvane_cli::WriteManPage(out, TALVANE_VERSION_TEXT, argv[1]);
  return out.Flush() ? 0 : 1;
}
