// Where `-o` writes: what the name stands for decides how. A regular file
// is replaced whole through a temporary file beside it; a link's target is
// what gets replaced; a device, a FIFO, a descriptor's name and a file with
// further hard links are written in place, and stay what they were. (A
// tool run as root that renamed a file over its target once turned a
// machine's /dev/null into a regular file.)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "talvane_test_support.h"
#include "tool/run_tool.h"

namespace {

using talvane_test::Contents;
using talvane_test::RunTalvane;
using talvane_test::TempFolder;

constexpr char kBase[] = "[Menu]\n1=Open\n";

// What `export BASE` prints, the bytes every `-o` below must deliver.
std::string ExportedTemplate(const std::string& base) {
  const auto result = RunTalvane({"export", base});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("msgid \"Open\""), std::string::npos) << result.out;
  return result.out;
}

// Names in `folder` other than those given: a temporary file left behind.
std::vector<std::string> OtherNames(const TempFolder& folder, std::initializer_list<std::string> known) {
  std::vector<std::string> others;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
  }
  return others;
}

TEST(OutputTarget, ALinkKeepsBeingALinkAndItsTargetIsReplaced) {
  TempFolder folder;
  const std::string base = folder.Write("base.txt", kBase);
  const std::string target = folder.Write("target.po", "old");
  ASSERT_EQ(symlink("target.po", folder.PathOf("link.po").c_str()), 0);
  ASSERT_EQ(symlink("later.po", folder.PathOf("dangling.po").c_str()), 0);

  for (const std::string name : {"link.po", "dangling.po"}) {
    const auto result = RunTalvane({"export", base, "-o", folder.PathOf(name)});
    EXPECT_EQ(result.status, 0) << name << ": " << result.err;
    struct stat link;
    ASSERT_EQ(lstat(folder.PathOf(name).c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << name << " is no longer a link";
  }
  EXPECT_EQ(Contents(target), ExportedTemplate(base));
  EXPECT_EQ(Contents(folder.PathOf("later.po")), ExportedTemplate(base));
  EXPECT_EQ(OtherNames(folder, {"base.txt", "target.po", "link.po", "dangling.po", "later.po"}),
            std::vector<std::string>{});
}

TEST(OutputTarget, AFifoIsWrittenInPlace) {
  TempFolder folder;
  const std::string base = folder.Write("base.txt", kBase);
  const std::string fifo = folder.PathOf("out.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A reader is there first, so the tool's open does not wait for one; what
  // it writes waits in the pipe.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const auto result = RunTalvane({"export", base, "-o", fifo});
  std::string received;
  char chunk[4096];
  for (ssize_t got; (got = read(reader, chunk, sizeof chunk)) > 0;) received.append(chunk, static_cast<size_t>(got));
  close(reader);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(received, ExportedTemplate(base));
  struct stat after;
  ASSERT_EQ(lstat(fifo.c_str(), &after), 0);
  EXPECT_TRUE(S_ISFIFO(after.st_mode)) << "the FIFO was replaced by a file";
}

TEST(OutputTarget, ADescriptorsNameReachesTheDescriptor) {
  TempFolder folder;
  const std::string base = folder.Write("base.txt", kBase);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const auto result = RunTalvane({"export", base, "-o", "/dev/fd/" + std::to_string(ends[1])});
  close(ends[1]);
  std::string received;
  char chunk[4096];
  for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;) received.append(chunk, static_cast<size_t>(got));
  close(ends[0]);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(received, ExportedTemplate(base));
}

// A device node of our own with the null device's numbers: making one
// needs root (as CI has); the machine's own /dev/null is never the target.
TEST(OutputTarget, ADeviceStaysADevice) {
  TempFolder folder;
  const std::string base = folder.Write("base.txt", kBase);
  const std::string device = folder.PathOf("null");
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod needs root here";
  const auto result = RunTalvane({"export", base, "-o", device});
  EXPECT_EQ(result.status, 0) << result.err;
  struct stat after;
  ASSERT_EQ(lstat(device.c_str(), &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode)) << "the device was replaced by a regular file";
  EXPECT_EQ(after.st_rdev, makedev(1, 3));
  EXPECT_EQ(OtherNames(folder, {"base.txt", "null"}), std::vector<std::string>{});
}

TEST(OutputTarget, AReplacedFileKeepsItsLinksModeAndOwner) {
  TempFolder folder;
  const std::string base = folder.Write("base.txt", kBase);
  const std::string out = folder.Write("out.po", "old");
  const std::string other_name = folder.PathOf("other-name.po");
  ASSERT_EQ(chmod(out.c_str(), 0640), 0);
  ASSERT_EQ(link(out.c_str(), other_name.c_str()), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(out.c_str(), 4321, 4321), 0);
  }

  const auto result = RunTalvane({"export", base, "-o", out});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Contents(other_name), ExportedTemplate(base)) << "the hard link was broken";

  // With one name, the file is replaced, and still keeps mode and owner.
  ASSERT_EQ(unlink(other_name.c_str()), 0);
  folder.Write("out.po", "old");
  const auto again = RunTalvane({"export", base, "-o", out});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Contents(out), ExportedTemplate(base));
  struct stat after;
  ASSERT_EQ(stat(out.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(after.st_uid, 4321u);
    EXPECT_EQ(after.st_gid, 4321u);
  }
}

TEST(OutputTarget, ANewFileGetsTheUmasksModeAndAFolderIsRefused) {
  TempFolder folder;
  const std::string base = folder.Write("base.txt", kBase);
  const mode_t old_mask = umask(022);
  const auto result = RunTalvane({"export", base, "-o", folder.PathOf("new.po")});
  umask(old_mask);
  EXPECT_EQ(result.status, 0) << result.err;
  struct stat made;
  ASSERT_EQ(stat(folder.PathOf("new.po").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 07777, 0644u);

  std::filesystem::create_directory(folder.PathOf("folder"));
  const auto refused = RunTalvane({"export", base, "-o", folder.PathOf("folder")});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("Is a directory"), std::string::npos) << refused.err;
  EXPECT_EQ(OtherNames(folder, {"base.txt", "new.po", "folder"}), std::vector<std::string>{});
}

TEST(OutputTarget, AnOutputThatIsAnInputIsRefusedWhateverItsName) {
  TempFolder folder;
  const std::string base = folder.Write("base.txt", kBase);
  const std::string translation = folder.Write("fr.txt", "[Menu]\n1=Ouvrir\n");
  const std::string po = folder.Write("fr.po", "msgctxt \"[Menu]1\"\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n");
  ASSERT_EQ(symlink("fr.txt", folder.PathOf("link.txt").c_str()), 0);
  ASSERT_EQ(link(po.c_str(), folder.PathOf("other.po").c_str()), 0);
  const std::vector<std::vector<std::string>> runs = {
      {"export", base, translation, "-o", translation},
      {"export", base, translation, "-o", folder.PathOf("link.txt")},
      {"export", base, "--previous", translation, "-o", folder.PathOf("./fr.txt")},
      {"import", base, po, "-o", po},
      {"import", base, po, "-o", folder.PathOf("other.po")},
      {"import", base, po, "-o", base},
  };
  for (const auto& args : runs) {
    const auto result = RunTalvane(args);
    EXPECT_EQ(result.status, 2) << args[0] << " -o " << args.back();
    EXPECT_NE(result.err.find("is the input"), std::string::npos) << result.err;
  }
  EXPECT_EQ(Contents(base), kBase);
  EXPECT_EQ(Contents(translation), "[Menu]\n1=Ouvrir\n");
  EXPECT_NE(Contents(po).find("msgstr \"Ouvrir\""), std::string::npos);
}

// A write past `ulimit -f` ends the process with SIGXFSZ part way: the old
// file stays as it was, and no temporary file is left beside it.
TEST(OutputTarget, AProcessKilledWhileWritingLeavesTheOldFileAndNothingElse) {
  TempFolder folder;
  std::string base = "[Menu]\n";
  for (int id = 0; id < 2000; ++id) base += std::to_string(id) + "=A text long enough to pass the limit\n";
  const std::string base_path = folder.Write("base.txt", base);
  const std::string out = folder.Write("out.po", "old");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{16384, 16384};
    setrlimit(RLIMIT_FSIZE, &limit);
    const auto result = RunTalvane({"export", base_path, "-o", out});
    _exit(result.status == 0 ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
  EXPECT_EQ(Contents(out), "old");
  EXPECT_EQ(OtherNames(folder, {"base.txt", "out.po"}), std::vector<std::string>{});
}

// The output goes out as it is made, so a refusal can come after much of
// it was written: then nothing is left, wherever it was going. The base's
// last text holds a BEL, which XML cannot carry, after some 600 KB of
// units.
TEST(OutputTarget, ARefusalPartWayLeavesNothing) {
  TempFolder folder;
  std::string text = "[Menu]\n";
  for (int id = 1; id <= 5000; ++id) text += std::to_string(id) + "=A text of the menu, long enough to fill\n";
  text += "5001=a bell \a here\n";
  const std::string base = folder.Write("base.txt", text);
  const std::string replaced = folder.Write("old.xlf", "old");
  const std::string linked = folder.Write("linked.xlf", "old too");
  ASSERT_EQ(link(linked.c_str(), folder.PathOf("second name.xlf").c_str()), 0);

  for (const std::string& out : {replaced, linked}) {
    const auto result = RunTalvane({"export", base, "-o", out});
    EXPECT_EQ(result.status, 2) << out;
    EXPECT_NE(result.err.find("base.txt:5002:"), std::string::npos) << result.err;
  }
  EXPECT_EQ(Contents(replaced), "old");
  EXPECT_EQ(Contents(linked), "old too");
  EXPECT_EQ(OtherNames(folder, {"base.txt", "old.xlf", "linked.xlf", "second name.xlf"}), std::vector<std::string>{});

  const auto printed = RunTalvane({"export", base, "--format", "xliff"});
  EXPECT_EQ(printed.status, 2);
  EXPECT_EQ(printed.out, "");
  // Without the bell, the same file is exported whole, to either.
  folder.Write("base.txt", text.substr(0, text.rfind("5001=")));
  const auto whole = RunTalvane({"export", base, "--format", "xliff"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_GT(whole.out.size(), 500000u);
  EXPECT_EQ(RunTalvane({"export", base, "-o", replaced}).status, 0);
  EXPECT_EQ(Contents(replaced), whole.out);
}

}  // namespace
