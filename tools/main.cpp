// talvane: see tool.h.
#include <cstdio>
#include <string>
#include <vector>

#include "loader/file_layer.h"
#include "output.h"
#include "tool.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // Byte-exact output: no LF to CR LF translation.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // In text mode Windows would turn CR LF into LF and stop at Ctrl-Z, so the bytes read would
  // differ from the bytes piped in.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  // Skips the program name; with argc 0 both ends are argv and the list is empty.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  talvane_cli::FileOutput out(stdout);
  talvane_cli::FileOutput err(stderr);
  return talvane_cli::RunTool(args, out, err, talvane::SystemFileLayer(), stdin);
}
