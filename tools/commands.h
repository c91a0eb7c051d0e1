// The commands of the talvane tool, and what they share.
#pragma once

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "loader/file_layer.h"
#include "loader/load_status.h"
#include "output.h"

namespace talvane_cli {

// Exit statuses shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFinding = 1;  // get: not found; check: warnings
inline constexpr int kExitFailure = 2;  // the file could not be loaded, or a usage error

struct Context {
  Output& out;
  Output& err;
  talvane::FileLayer& files;
};

// The one-line synopsis of each command, for --help and usage errors.
inline constexpr std::string_view kGetSynopsis = "talvane get FILE SECTION ID [--default TEXT] [--capacity N]";
inline constexpr std::string_view kDumpSynopsis = "talvane dump FILE [--format text|tsv|json]";
inline constexpr std::string_view kCheckSynopsis = "talvane check FILE [--strict] [--quiet]";

// "talvane get: missing ID (usage: ...)" on stderr, one line; returns
// kExitFailure.
int ReportUsageError(Context& context, std::string_view problem, std::string_view synopsis);

// "talvane: cannot load 'FILE': no such file" on stderr; returns kExitFailure.
int ReportLoadFailure(Context& context, std::string_view path, talvane::LoadStatus status);

// Runs `walk` (a walk that files entries in a table) and tells whether
// memory ran out on the way, as the loader would: a container's
// length_error means the same to a user.
template <class Function>
talvane::LoadStatus WalkWithinMemory(Function&& walk) {
  try {
    walk();
    return talvane::LoadStatus::kOk;
  } catch (const std::bad_alloc&) {
    return talvane::LoadStatus::kOutOfMemory;
  } catch (const std::length_error&) {
    return talvane::LoadStatus::kOutOfMemory;
  }
}

// Each takes the arguments after its name.
int RunGet(Context& context, const std::vector<std::string>& args);
int RunDump(Context& context, const std::vector<std::string>& args);
int RunCheck(Context& context, const std::vector<std::string>& args);

}  // namespace talvane_cli
