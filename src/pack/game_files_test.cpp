/*
 * Runs SystemGameFiles against a real folder rather than a fake. SetUp makes the folder, the
 * helpers note the paths they hand out, and TearDown removes those paths and then the folder. The
 * tests cover listing, reads at offsets, the reason given for a failure, and replace, which must
 * leave the earlier bytes in place when its callback reports a failure.
 */
#include "pack/game_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The real file system, in a folder of this process's own whose name holds what game folders
// do: spaces, an ampersand and a percent sign.
class SystemGameFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = ::testing::TempDir() + "vmc pack & 100% " + std::to_string(getpid());
    ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
  }
  void TearDown() override {
    // Newest first, so that anything made inside a folder goes before the folder itself; folder_
    // can be removed only once it is empty.
    for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
      if (std::remove(made->c_str()) != 0) rmdir(made->c_str());
    }
    rmdir(folder_.c_str());
  }
  std::string path(const std::string& name) {
    // Noted before anything exists there, so a test can make the entry itself, as with mkdir.
    made_.push_back(files_.join(folder_, name));
    return made_.back();
  }
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string where = path(name);
    std::ofstream(where, std::ios::binary) << bytes;
    return where;
  }
  static std::string contents(const std::string& where) {
    std::ifstream in(where, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::vector<std::string> names() {
    std::vector<std::string> result;
    // A folder that cannot be listed gives the same empty result as an empty one.
    for (const FolderEntry& entry : files_.list(folder_).value_or(std::vector<FolderEntry>{})) {
      result.push_back(entry.name + (entry.folder ? "/" : ""));
    }
    std::sort(result.begin(), result.end());
    return result;
  }

  SystemGameFiles files_;
  std::string folder_;

 private:
  std::vector<std::string> made_;
};

TEST_F(SystemGameFilesTest, ListsOpensAndReadsAtOffsets) {
  file("pak0.pk3", "0123456789");
  ASSERT_EQ(mkdir(path("Textures").c_str(), 0700), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"Textures/", "pak0.pk3"}));
  std::string reason;
  const auto opened = files_.open(files_.join(folder_, "pak0.pk3"), reason);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->size(), 10U);
  std::string piece(3, '\0');
  // Bytes 7 to 9 end exactly at the size of 10; from offset 8 only two are left, and a short read
  // counts as a failure.
  EXPECT_TRUE(opened->read(7, piece.data(), piece.size()));
  EXPECT_EQ(piece, "789");
  EXPECT_FALSE(opened->read(8, piece.data(), piece.size()));
  EXPECT_FALSE(files_.open(files_.join(folder_, "Textures"), reason));
  EXPECT_FALSE(files_.open(files_.join(folder_, "none"), reason));
  EXPECT_EQ(reason, "No such file or directory");
}

TEST_F(SystemGameFilesTest, ReplacesAFileOnlyWhenTheNewOneIsWhole) {
  const std::string pack = file("box.pk3", "earlier");
  // Builds a callback for replace: it writes `bytes`, then returns `failure`, where an empty text
  // means success.
  const auto write = [](const std::string& bytes, const std::string& failure) {
    return [bytes, failure](NewFile& out) {
      out.write(bytes);
      return failure;
    };
  };
  // Stopped part way: the earlier file stays, the new one is gone.
  EXPECT_EQ(files_.replace(pack, write("half", "it broke")), "it broke");
  EXPECT_EQ(contents(pack), "earlier");
  EXPECT_EQ(names(), (std::vector<std::string>{"box.pk3"}));
  // Whole: it takes the earlier one's place.
  EXPECT_EQ(files_.replace(pack, write("whole", "")), "");
  EXPECT_EQ(contents(pack), "whole");
  EXPECT_EQ(names(), (std::vector<std::string>{"box.pk3"}));
  // A folder where the new file would be made.
  ASSERT_EQ(mkdir(path("box.pk3.vmc-new").c_str(), 0700), 0);
  EXPECT_EQ(files_.replace(pack, write("new", "")), "Is a directory");
  EXPECT_EQ(contents(pack), "whole");
}

}  // namespace
