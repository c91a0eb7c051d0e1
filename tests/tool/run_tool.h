// The tool run in-process, as a test sees it: its status and what it wrote
// to standard output and standard error.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tool.h"
#include "platform/file_layer.h"
#include "report/output.h"
#include "talvane_test_support.h"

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

// A file's bytes as they are ("" when it cannot be read).
inline std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// A run as a failed check shows it: its status, and what it wrote, escaped.
inline std::string Show(const ToolResult& result) {
  return "exit " + std::to_string(result.status) + "\nout: " + Escaped(result.out) + "\nerr: " + Escaped(result.err);
}

}  // namespace talvane_test
