#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The real file on disk: a directory is stored only when every byte reached it.
TEST(DiskSettingsFileTest, ReplaceSaysWhyTheWholeTextWasNotStored) {
  // Named for this process, so that two test runs at once do not share it.
  const std::string path =
      ::testing::TempDir() + "vmc_settings_test_" + std::to_string(getpid()) + ".dat";
  EXPECT_EQ(DiskSettingsFile(path).replace("C:\\Games\\a*much*longer*directory"), 0);
  EXPECT_EQ(DiskSettingsFile(path).replace("C:\\Q3"), 0);
  std::ifstream file(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()),
            "C:\\Q3");
  std::remove(path.c_str());

  // A full device takes the open, but not the bytes; a folder not even the open.
  EXPECT_EQ(DiskSettingsFile("/dev/full").replace("C:\\Q3"), ENOSPC);
  EXPECT_EQ(DiskSettingsFile(::testing::TempDir()).replace("C:\\Q3"), EISDIR);
}

TEST(DiskSettingsFileTest, ACloseThatFailsIsTheReasonUnlessAWriteFailedFirst) {
  // No descriptor is the one close that fails on every system.
  EXPECT_EQ(closeWritten(-1, 0), EBADF);
  EXPECT_EQ(closeWritten(-1, ENOSPC), ENOSPC);
}

}  // namespace
