// talvane: see tool.h.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/tool.h"
#include "platform/file_layer.h"
#include "report/output.h"
#include "system/standard_streams.h"

int main(int argc, char** argv) {
  talvane_cli::UseBinaryStandardStreams();
  // Skips the program name. With argc 0 the range begins and ends at argv, so the list is empty.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  talvane_cli::FileOutput out(stdout);
  talvane_cli::FileOutput err(stderr);
  return talvane_cli::RunTool(args, out, err, talvane::SystemFileLayer(), stdin);
}
