// The tool run in-process, as a test sees it: its status and what it wrote
// to standard output and standard error.
#pragma once

#include <string>
#include <vector>

#include "cli/tool.h"
#include "platform/file_layer.h"
#include "report/output.h"

namespace talvane_test {

struct ToolResult {
  int status = 0;
  std::string out;
  std::string err;
};

// `talvane ARGS...` over `files` (the system's file layer unless a test
// brings its own).
inline ToolResult RunTalvane(const std::vector<std::string>& args,
                             talvane::FileLayer& files = talvane::SystemFileLayer()) {
  talvane_cli::StringOutput out;
  talvane_cli::StringOutput err;
  ToolResult result;
  result.status = talvane_cli::RunTool(args, out, err, files);
  result.out = out.text();
  result.err = err.text();
  return result;
}

}  // namespace talvane_test
