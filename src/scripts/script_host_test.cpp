#include "scripts/script_host.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "scripts/text_search.h"

namespace {

// The real host on disk, in a folder of this process's own.
class SystemScriptHostFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = ::testing::TempDir() + "vmc_host_files_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
  }
  void TearDown() override {
    for (const std::string& name : made_) {
      if (std::remove(name.c_str()) != 0) rmdir(name.c_str());
    }
    rmdir(folder_.c_str());
  }
  std::string path(const std::string& name) {
    made_.push_back(folder_ + "/" + name);
    return made_.back();
  }
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string where = path(name);
    std::ofstream(where, std::ios::binary) << bytes;
    return where;
  }

  SystemScriptHost host_;

 private:
  std::string folder_;
  std::vector<std::string> made_;
};

TEST_F(SystemScriptHostFiles, AFileHoldsTheTextWhereverItStands) {
  const std::string text = "-fs_basepath";
  const std::string other(kReadPieceSize, '\x90');
  struct Case {
    const char* name;
    std::string bytes;
    bool holds;
  };
  const Case cases[] = {
      {"start", text + other, true},
      {"middle", other + text + other, true},
      {"end", other + other + text, true},
      // Split across the first two pieces read.
      {"split", other.substr(5) + text + other, true},
      {"absent", other + "-fs_game" + other, false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host_.fileHolds(file(c.name, c.bytes), text), c.holds) << c.name;
  }
}

TEST_F(SystemScriptHostFiles, NothingButARegularFileIsRead) {
  EXPECT_FALSE(host_.fileHolds(path("missing"), ""));
  const std::string folder = path("folder");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  EXPECT_FALSE(host_.fileHolds(folder, ""));
  // A pipe with no writer would keep a plain open waiting for ever.
  const std::string pipe = path("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(host_.fileHolds(pipe, ""));
  // Devices: one that never ends, one that is empty.
  EXPECT_FALSE(host_.fileHolds("/dev/zero", std::string(1, '\0')));
  EXPECT_FALSE(host_.fileHolds("/dev/null", ""));
  // The same bytes in a file are found, the empty text in any file.
  EXPECT_TRUE(host_.fileHolds(file("zeros", std::string(4, '\0')), std::string(1, '\0')));
  EXPECT_TRUE(host_.fileHolds(file("nothing", ""), ""));
}

// The descriptors this process has open.
int openDescriptors() {
  int count = 0;
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return -1;
  while (readdir(folder) != nullptr) ++count;
  closedir(folder);
  return count;
}

TEST_F(SystemScriptHostFiles, TheCompilersFileIsClosedAfterItsRead) {
  const std::string text = "-fs_basepath";
  const std::string found = file("found", "MZ" + text);
  const std::string absent = file("absent", std::string(3 * kReadPieceSize, 'x'));
  const int before = openDescriptors();
  ASSERT_GT(before, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(host_.fileHolds(found, text));
    EXPECT_FALSE(host_.fileHolds(absent, text));
    EXPECT_FALSE(host_.fileHolds("/dev/null", text));
  }
  EXPECT_EQ(openDescriptors(), before);
}

TEST(SystemScriptHost, ARegularFileWhoseReadFailsHoldsNothing) {
  // Opens as a regular file, but reading its first bytes fails: address 0 is never mapped.
  struct stat info {};
  ASSERT_EQ(stat("/proc/self/mem", &info), 0);
  ASSERT_TRUE(S_ISREG(info.st_mode));
  SystemScriptHost host;
  EXPECT_FALSE(host.fileHolds("/proc/self/mem", "-fs_basepath"));
}

}  // namespace
