// WriteFileReplacing on POSIX. What the name stands for decides how it is
// written: a regular file with one name (or a name not there yet) is
// replaced through a new file beside it (unnamed until it is whole, where
// the file system can), write, fsync and rename, keeping the
// old file's permissions and, where the system lets us, its owner; a link
// is followed, so that its target is what gets replaced; a device, a FIFO,
// a socket, a descriptor name such as /dev/stdout, and a file with further
// hard links are written in place, as a shell's `>` would, because a
// rename would put a new file where they stand (as root, a new regular
// file at /dev/null).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <csignal>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "system/replace_file.h"

namespace talvane_cli {
namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string Failure(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// /dev/stdout, /dev/fd/3, /proc/self/fd/3: names of a descriptor the
// caller already holds, whatever it is open on. Writing through the name
// reaches the descriptor's file; replacing the file would not.
bool NamesADescriptor(const std::string& path) {
  static constexpr std::string_view kPrefixes[] = {"/dev/stdout", "/dev/stderr", "/dev/fd/", "/proc/self/fd/",
                                                   "/proc/thread-self/fd/"};
  for (const std::string_view prefix : kPrefixes) {
    if (std::string_view(path).starts_with(prefix)) return true;
  }
  if (!std::string_view(path).starts_with("/proc/")) return false;
  const std::size_t digits = std::string_view(path).find_first_not_of("0123456789", 6);
  return digits > 6 && std::string_view(path).substr(digits).starts_with("/fd/");
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = write(fd, at, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// The name a chain of links ends at, for a link whose target does not
// exist yet (so realpath cannot answer). ELOOP past 40 links, as the
// kernel counts.
std::optional<std::string> FinalName(std::string path, int* error) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat link;
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    std::vector<char> target(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : PATH_MAX) + 1);
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
      *error = length < 0 ? errno : ENAMETOOLONG;
      return std::nullopt;
    }
    std::string next(target.data(), static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (!next.starts_with('/') && slash != std::string::npos) next.insert(0, path, 0, slash + 1);
    path = std::move(next);
  }
  *error = ELOOP;
  return std::nullopt;
}

std::optional<std::string> WriteInPlace(const std::string& path, std::string_view bytes, bool regular) {
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (regular ? O_TRUNC : 0));
  if (fd < 0) return Failure("cannot open " + Quoted(path) + " for writing", errno);
  if (!WriteAll(fd, bytes) || (regular && fsync(fd) != 0)) {
    const int error = errno;
    close(fd);
    return Failure("cannot write " + Quoted(path), error);
  }
  if (close(fd) != 0) return Failure("cannot write " + Quoted(path), errno);
  return std::nullopt;
}

// The permissions and owner that the new file takes: the old file's, or
// those a new file gets under the umask.
void TakeOver(int fd, const struct stat* existing) {
  if (existing == nullptr) return;
  // Only root may give a file away; anyone may keep a group they are in.
  // Where neither is allowed, the new file is ours, as any editor's is.
  if (fchown(fd, existing->st_uid, existing->st_gid) != 0) {
    const int ignored = fchown(fd, static_cast<uid_t>(-1), existing->st_gid);
    static_cast<void>(ignored);
  }
}

mode_t ModeFor(const struct stat* existing) {
  if (existing != nullptr) return existing->st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The signals that end a process by default and that a user or a limit
// sends while a file is written (SIGXFSZ: a write past `ulimit -f`).
sigset_t EndingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGXFSZ, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2})
    sigaddset(&signals, signal);
  return signals;
}

// The file is written without a name (O_TMPFILE), so a process killed
// while it writes leaves nothing; it gets a name only when whole, and the
// ending signals wait across the two calls that name it and rename it
// over the target. Nothing when the file system cannot make such a file.
std::optional<std::optional<std::string>> ReplaceThroughUnnamedFile(const std::string& path, std::string_view bytes,
                                                                    const struct stat* existing) {
#ifdef O_TMPFILE
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, ModeFor(existing));
  if (fd < 0) return std::nullopt;
  const auto fail = [&](const std::string& what, int error) {
    close(fd);
    return std::optional<std::string>(Failure(what, error));
  };
  TakeOver(fd, existing);
  if (fchmod(fd, ModeFor(existing)) != 0) return fail("cannot set the permissions of a new " + Quoted(path), errno);
  if (!WriteAll(fd, bytes) || fsync(fd) != 0) return fail("cannot write a new " + Quoted(path), errno);

  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const sigset_t ending = EndingSignals();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  std::string temporary;
  int error = EEXIST;
  for (unsigned attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    temporary = path + "." + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
    error = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
  }
  std::optional<std::string> failure;
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) {
    error = errno;
    unlink(temporary.c_str());
    failure = Failure("cannot rename " + Quoted(temporary) + " to " + Quoted(path), error);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (error != 0 && !failure) {
    // No /proc to name the file through: the named temporary file below.
    close(fd);
    return std::nullopt;
  }
  if (close(fd) != 0 && !failure) failure = Failure("cannot write " + Quoted(path), errno);
  return failure;
#else
  static_cast<void>(path);
  static_cast<void>(bytes);
  static_cast<void>(existing);
  return std::nullopt;
#endif
}

// `existing` is the file now at `path`, if there is one.
std::optional<std::string> ReplaceRegularFile(const std::string& path, std::string_view bytes,
                                              const struct stat* existing) {
  if (auto unnamed = ReplaceThroughUnnamedFile(path, bytes, existing)) return *unnamed;
  std::string temporary = path + ".XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return Failure("cannot create a temporary file beside " + Quoted(path), errno);
  temporary.assign(name.data());
  const auto fail = [&](const std::string& what) {
    const int error = errno;
    close(fd);
    unlink(temporary.c_str());
    return Failure(what, error);
  };

  TakeOver(fd, existing);
  if (fchmod(fd, ModeFor(existing)) != 0) return fail("cannot set the permissions of " + Quoted(temporary));
  if (!WriteAll(fd, bytes) || fsync(fd) != 0) return fail("cannot write " + Quoted(temporary));
  if (close(fd) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    return Failure("cannot write " + Quoted(temporary), error);
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    return Failure("cannot rename " + Quoted(temporary) + " to " + Quoted(path), error);
  }
  return std::nullopt;
}

}  // namespace

bool IsSameRegularFile(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && S_ISREG(first.st_mode) &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::optional<std::string> WriteFileReplacing(const std::string& path, std::string_view bytes) {
  struct stat target;
  if (stat(path.c_str(), &target) != 0) {
    if (errno != ENOENT) return Failure("cannot write " + Quoted(path), errno);
    // Nothing there, or a link to nothing: the link's end gets the file.
    int error = 0;
    const auto final_name = FinalName(path, &error);
    if (!final_name) return Failure("cannot write " + Quoted(path), error);
    return ReplaceRegularFile(*final_name, bytes, nullptr);
  }
  if (S_ISDIR(target.st_mode)) return Failure("cannot write " + Quoted(path), EISDIR);
  const bool regular = S_ISREG(target.st_mode);
  if (!regular || NamesADescriptor(path) || target.st_nlink > 1) return WriteInPlace(path, bytes, regular);
  struct stat name;
  if (lstat(path.c_str(), &name) != 0) return Failure("cannot write " + Quoted(path), errno);
  if (!S_ISLNK(name.st_mode)) return ReplaceRegularFile(path, bytes, &target);
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return Failure("cannot write " + Quoted(path), errno);
  return ReplaceRegularFile(resolved.get(), bytes, &target);
}

}  // namespace talvane_cli
