// ReplacingFile on POSIX: a regular file is replaced through mkstemp
// beside it, written as the result comes, then fsync and rename; the
// in-place targets (system/replace_file.h) get the result, once whole,
// from an unnamed temporary file (tmpfile), through open and write. A
// rename would put a new file where they stand (as root, a new regular
// file at /dev/null).
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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
    if (!next.starts_with('/') && slash != std::string::npos) next = path.substr(0, slash + 1) + next;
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

// A regular file replaced: the result goes into a temporary file beside
// it, renamed over it at the commit.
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
    if (fd_ < 0) return Failure("cannot write " + Quoted(temporary_), EBADF);
    if (error_ != 0 || fsync(fd_) != 0) {
      const int error = error_ != 0 ? error_ : errno;
      Abandon();
      return Failure("cannot write " + Quoted(temporary_), error);
    }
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
    unlink(temporary_.c_str());
  }

 private:
  std::string path_;
  std::string temporary_;
  int fd_;
  int error_ = 0;
};

// `existing` is the file now at `path`, if there is one.
std::unique_ptr<ReplacingFile> OpenTemporary(const std::string& path, const struct stat* existing,
                                             std::string* failure) {
  std::string temporary = path + ".XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    *failure = Failure("cannot create a temporary file beside " + Quoted(path), errno);
    return nullptr;
  }
  temporary.assign(name.data());
  auto file = std::make_unique<TemporaryFile>(path, temporary, fd);

  mode_t mode;
  if (existing != nullptr) {
    mode = existing->st_mode & 07777;
    // Only root may give a file away; anyone may keep a group they are in.
    // Where neither is allowed, the new file is ours, as any editor's is.
    if (fchown(fd, existing->st_uid, existing->st_gid) != 0) {
      const int ignored = fchown(fd, static_cast<uid_t>(-1), existing->st_gid);
      static_cast<void>(ignored);
    }
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd, mode) != 0) {
    *failure = Failure("cannot set the permissions of " + Quoted(temporary), errno);
    return nullptr;  // the temporary file goes with `file`
  }
  return file;
}

}  // namespace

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
