#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The real file on disk: a directory is stored only when every byte reached it.
TEST(DiskSettingsFileTest, ReplaceSaysWhetherTheWholeTextWasStored) {
  // Named for this process, so that two test runs at once do not share it.
  const std::string path =
      ::testing::TempDir() + "vmc_settings_test_" + std::to_string(getpid()) + ".dat";
  EXPECT_TRUE(DiskSettingsFile(path).replace("C:\\Games\\a*much*longer*directory"));
  EXPECT_TRUE(DiskSettingsFile(path).replace("C:\\Q3"));
  std::ifstream file(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()),
            "C:\\Q3");
  std::remove(path.c_str());

  // A full device takes the open, but not the bytes; a folder not even the open.
  EXPECT_FALSE(DiskSettingsFile("/dev/full").replace("C:\\Q3"));
  EXPECT_FALSE(DiskSettingsFile(::testing::TempDir()).replace("C:\\Q3"));
}

}  // namespace
