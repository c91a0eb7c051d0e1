// ReplacingFile on POSIX. A regular file with one name (or a name not
// there yet) is replaced through a new file beside it, written as the
// result comes: unnamed (O_TMPFILE) until it is whole, where the file
// system can, else made by mkstemp; then fsync and rename, keeping the old
// file's permissions and, where the system lets us, its owner. A link is
// followed, so that its target is what gets replaced. A device, a FIFO, a
// socket, a descriptor name such as /dev/stdout, and a file with further
// hard links are written in place, as a shell's `>` would, once the result
// is whole: it is spooled in an unnamed temporary file (tmpfile) till
// then. A rename would put a new file where they stand (as root, a new
// regular file at /dev/null).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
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

// The result spooled in an unnamed temporary file, then copied into the
// target, opened (and truncated, if a regular file) only at the commit.
class InPlaceFile final : public ReplacingFile {
 public:
  InPlaceFile(std::string path, bool regular) : path_(std::move(path)), regular_(regular), spool_(std::tmpfile()) {}
  ~InPlaceFile() override { Abandon(); }

  bool Write(std::string_view bytes) override {
    if (failed_) return false;
    if (spool_ != nullptr) {
      failed_ = std::fwrite(bytes.data(), 1, bytes.size(), spool_) != bytes.size();
      if (failed_) error_ = errno;
    } else {
      held_.append(bytes);  // no temporary file to be had: memory
    }
    return !failed_;
  }

  std::optional<std::string> Commit() override {
    if (failed_) return Failure("cannot write " + Quoted(path_), error_);
    const int fd = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (regular_ ? O_TRUNC : 0));
    if (fd < 0) return Failure("cannot open " + Quoted(path_) + " for writing", errno);
    bool written = true;
    if (spool_ != nullptr) {
      written = std::fflush(spool_) == 0 && std::fseek(spool_, 0, SEEK_SET) == 0;
      char chunk[1 << 16];
      std::size_t got;
      while (written && (got = std::fread(chunk, 1, sizeof chunk, spool_)) != 0) {
        written = WriteAll(fd, std::string_view(chunk, got));
      }
      written = written && std::ferror(spool_) == 0;
    } else {
      written = WriteAll(fd, held_);
    }
    if (!written || (regular_ && fsync(fd) != 0)) {
      const int error = errno;
      close(fd);
      Abandon();
      return Failure("cannot write " + Quoted(path_), error);
    }
    Abandon();
    if (close(fd) != 0) return Failure("cannot write " + Quoted(path_), errno);
    return std::nullopt;
  }

  void Abandon() noexcept override {
    if (spool_ != nullptr) static_cast<void>(std::fclose(spool_));
    spool_ = nullptr;
    held_.clear();
    failed_ = true;
    error_ = 0;
  }

 private:
  std::string path_;
  bool regular_;
  std::FILE* spool_;
  std::string held_;
  bool failed_ = false;
  int error_ = 0;
};

// The permissions a new file takes: the old file's, or those a new file
// gets under the umask.
mode_t ModeFor(const struct stat* existing) {
  if (existing != nullptr) return existing->st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The owner of the old file, given to the new one. Only root may give a
// file away; anyone may keep a group they are in. Where neither is
// allowed, the new file is ours, as any editor's is.
void TakeOver(int fd, const struct stat* existing) {
  if (existing == nullptr) return;
  if (fchown(fd, existing->st_uid, existing->st_gid) != 0) {
    const int ignored = fchown(fd, static_cast<uid_t>(-1), existing->st_gid);
    static_cast<void>(ignored);
  }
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

// A regular file replaced: the result goes into a new file beside it,
// renamed over it at the commit. The new file is unnamed (O_TMPFILE)
// while it is written, so a process killed part way leaves nothing; it
// gets a name only when whole, and the ending signals wait across the two
// calls that name it and rename it over the target. Where the file system
// cannot make an unnamed file, it is a named one from mkstemp (`temporary`
// not empty), removed on every failure.
class TemporaryFile final : public ReplacingFile {
 public:
  TemporaryFile(std::string path, std::string temporary, int fd)
      : path_(std::move(path)), temporary_(std::move(temporary)), fd_(fd) {}
  ~TemporaryFile() override { Abandon(); }

  bool Write(std::string_view bytes) override {
    if (fd_ < 0 || error_ != 0) return false;
    if (!WriteAll(fd_, bytes)) error_ = errno;
    return error_ == 0;
  }

  std::optional<std::string> Commit() override {
    if (fd_ < 0) return Failure("cannot write " + Shown(), EBADF);
    if (error_ != 0 || fsync(fd_) != 0) {
      const int error = error_ != 0 ? error_ : errno;
      const std::string shown = Shown();
      Abandon();
      return Failure("cannot write " + shown, error);
    }
    if (temporary_.empty()) return CommitUnnamed();
    const int closed = close(fd_);
    fd_ = -1;
    if (closed != 0) {
      const int error = errno;
      unlink(temporary_.c_str());
      return Failure("cannot write " + Quoted(temporary_), error);
    }
    if (rename(temporary_.c_str(), path_.c_str()) != 0) {
      const int error = errno;
      unlink(temporary_.c_str());
      return Failure("cannot rename " + Quoted(temporary_) + " to " + Quoted(path_), error);
    }
    return std::nullopt;
  }

  void Abandon() noexcept override {
    if (fd_ < 0) return;
    close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
  }

 private:
  std::string Shown() const { return temporary_.empty() ? "a new " + Quoted(path_) : Quoted(temporary_); }

  // Names the whole unnamed file through /proc/self/fd and renames it over
  // the target, with the ending signals held back between the two.
  std::optional<std::string> CommitUnnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    const sigset_t ending = EndingSignals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    std::string named;
    int error = EEXIST;
    for (unsigned attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
      named = path_ + "." + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
      error = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }
    std::optional<std::string> failure;
    if (error != 0) {
      failure = Failure("cannot give a name to a new " + Quoted(path_), error);
    } else if (rename(named.c_str(), path_.c_str()) != 0) {
      error = errno;
      unlink(named.c_str());
      failure = Failure("cannot rename " + Quoted(named) + " to " + Quoted(path_), error);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    const int closed = close(fd_);
    fd_ = -1;
    if (closed != 0 && !failure) failure = Failure("cannot write " + Quoted(path_), errno);
    return failure;
  }

  std::string path_;
  std::string temporary_;  // empty: the file has no name yet
  int fd_;
  int error_ = 0;
};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// An unnamed file in `path`'s folder that can be given a name later: -1
// where the file system (or a missing /proc) does not allow it.
int OpenUnnamed(const std::string& path, mode_t mode) {
#ifdef O_TMPFILE
  const int fd = open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat proc;
  if (stat(("/proc/self/fd/" + std::to_string(fd)).c_str(), &proc) != 0) {
    close(fd);
    return -1;
  }
  return fd;
#else
  static_cast<void>(path);
  static_cast<void>(mode);
  return -1;
#endif
}

// `existing` is the file now at `path`, if there is one.
std::unique_ptr<ReplacingFile> OpenTemporary(const std::string& path, const struct stat* existing,
                                             std::string* failure) {
  const mode_t mode = ModeFor(existing);
  std::string temporary;
  int fd = OpenUnnamed(path, mode);
  if (fd < 0) {
    temporary = path + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    fd = mkstemp(name.data());
    if (fd < 0) {
      *failure = Failure("cannot create a temporary file beside " + Quoted(path), errno);
      return nullptr;
    }
    temporary.assign(name.data());
  }
  auto file = std::make_unique<TemporaryFile>(path, temporary, fd);
  TakeOver(fd, existing);
  if (fchmod(fd, mode) != 0) {
    *failure = Failure(
        "cannot set the permissions of " + (temporary.empty() ? "a new " + Quoted(path) : Quoted(temporary)), errno);
    return nullptr;  // the temporary file goes with `file`
  }
  return file;
}

}  // namespace

bool IsSameRegularFile(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && S_ISREG(first.st_mode) &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::unique_ptr<ReplacingFile> OpenReplacing(const std::string& path, std::string* failure) {
  struct stat target;
  if (stat(path.c_str(), &target) != 0) {
    if (errno != ENOENT) {
      *failure = Failure("cannot write " + Quoted(path), errno);
      return nullptr;
    }
    // Nothing there, or a link to nothing: the link's end gets the file.
    int error = 0;
    const auto final_name = FinalName(path, &error);
    if (!final_name) {
      *failure = Failure("cannot write " + Quoted(path), error);
      return nullptr;
    }
    return OpenTemporary(*final_name, nullptr, failure);
  }
  if (S_ISDIR(target.st_mode)) {
    *failure = Failure("cannot write " + Quoted(path), EISDIR);
    return nullptr;
  }
  const bool regular = S_ISREG(target.st_mode);
  if (!regular || NamesADescriptor(path) || target.st_nlink > 1) return std::make_unique<InPlaceFile>(path, regular);
  struct stat name;
  if (lstat(path.c_str(), &name) != 0) {
    *failure = Failure("cannot write " + Quoted(path), errno);
    return nullptr;
  }
  if (!S_ISLNK(name.st_mode)) return OpenTemporary(path, &target, failure);
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) {
    *failure = Failure("cannot write " + Quoted(path), errno);
    return nullptr;
  }
  return OpenTemporary(resolved.get(), &target, failure);
}

std::optional<std::string> WriteFileReplacing(const std::string& path, std::string_view bytes) {
  std::string failure;
  const auto file = OpenReplacing(path, &failure);
  if (!file) return failure;
  file->Write(bytes);
  return file->Commit();
}

}  // namespace talvane_cli
