/*
 * Runs this same program again as a child for one first call and reads the two times back through
 * a pipe. The parent passes contender, file and query as options; the child prints one line that
 * the parent parses. The parent must close its write end before reading, and it trusts the line
 * only after an exit status of 0.
 */
#include "fresh_first_call.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "first_calls.h"

namespace talvane_bench {
namespace {

// The leading space separates the options, and the quotes keep a value with spaces whole: --file
// and C:\my files\a.txt give "--file=C:\my files\a.txt" as one argument.
std::string Quoted(const char* option, const std::string& value) {
  return std::string(" \"") + option + "=" + value + "\"";
}

// Closes a handle on every way out.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { Close(); }
  // For filling an empty handle only: a handle already held would be overwritten without being
  // closed.
  HANDLE* out() { return &handle_; }
  HANDLE get() const { return handle_; }
  void Close() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace

int RunChildFirstCall(const std::string& contender, const std::string& path, const std::string& section,
                      std::uint32_t id) {
  const std::string id_text = std::to_string(id);
  // q only points into section and id_text, so both must outlive the call.
  const ProfileQuery q{section.c_str(), id_text.c_str(), id};
  const FirstCall call = FirstCallOf(contender, path, q);
  if (call.load_ns < 0) return 1;
  std::printf("first-call %.0f %.0f\n", call.load_ns, call.call_ns);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

std::optional<FirstCall> FirstCallInFreshProcess(const std::string& contender, const std::string& path,
                                                 const ProfileQuery& q) {
  char program[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameA(nullptr, program, sizeof program);
  // A path that does not fit is cut and n equals the buffer size, hence >= and not >.
  if (n == 0 || n >= sizeof program) return std::nullopt;
  std::string command = std::string("\"") + program + "\"" + Quoted(kChildContender, contender) +
                        Quoted(kChildFile, path) + Quoted(kChildSection, q.section) + Quoted(kChildId, q.id_text);

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  OwnedHandle read_end;
  OwnedHandle write_end;
  if (CreatePipe(read_end.out(), write_end.out(), &inherit, 0) == FALSE) return std::nullopt;
  // Both ends were created inheritable; the child needs only the write end.
  SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdOutput = write_end.get();
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION child{};
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child) == FALSE) {
    return std::nullopt;
  }
  OwnedHandle process;
  *process.out() = child.hProcess;
  CloseHandle(child.hThread);
  write_end.Close();  // the child holds its own copy; ours would keep the pipe open

  std::string report;
  char chunk[256];
  DWORD got = 0;
  while (ReadFile(read_end.get(), chunk, sizeof chunk, &got, nullptr) != FALSE && got > 0) report.append(chunk, got);
  // The pipe is read to its end before this wait, so the child cannot block on a full pipe.
  WaitForSingleObject(process.get(), INFINITE);
  DWORD status = 1;
  if (GetExitCodeProcess(process.get(), &status) == FALSE || status != 0) return std::nullopt;
  FirstCall call;
  // Both numbers must parse: "first-call 3000000 3001000" gives 2.
  if (std::sscanf(report.c_str(), "first-call %lf %lf", &call.load_ns, &call.call_ns) != 2) return std::nullopt;
  return call;
}

}  // namespace talvane_bench
