// talvane_man: writes talvane.1 to standard output at build time, from the
// same source as `talvane --help`.
#include <cstdio>

#include "help_text.h"
#include "output.h"

int main() {
  talvane_cli::FileOutput out(stdout);
  talvane_cli::WriteManPage(out, TALVANE_VERSION_TEXT);
  return out.Flush() ? 0 : 1;
}
