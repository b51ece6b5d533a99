/*
 * Tests the zip reader and writer against each other and against zlib. zipOf runs inputs through a
 * ZipWriter into a StringSink; the tests then read the archive back through BytesAccess, or first
 * cut it, change its bytes or spoil an entry, and expect nothing to be returned.
 */
#include "pack/zip_archive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "fakes/zip_bytes.h"

namespace {

struct Input {
  std::string name;
  std::string bytes;
};

std::string zipOf(const std::vector<Input>& inputs, const CalendarTime& time = {}) {
  StringSink sink;
  ZipWriter writer(sink);
  for (const Input& input : inputs) EXPECT_TRUE(writer.add(input.name, input.bytes, time));
  EXPECT_TRUE(writer.finish());
  // The writer takes the offsets in its headers from the same count, so a difference here would
  // mean that they point to the wrong places.
  EXPECT_EQ(writer.written(), sink.bytes.size());
  return sink.bytes;
}

unsigned get16(const std::string& bytes, std::size_t at) {
  return unsigned{static_cast<unsigned char>(bytes[at])} |
         (unsigned{static_cast<unsigned char>(bytes[at + 1])} << 8U);
}

// Inflates raw deflate data with zlib itself, as a reader other than ours would.
std::string zlibInflate(const std::string& data, std::size_t size) {
  std::string out(size, '\0');
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  // The buffer has no spare room, so a stream longer than `size` would not reach Z_STREAM_END.
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  inflateEnd(&stream);
  return out;
}

// The empty file is stored as well, since deflate data is not smaller than no data. Several tests
// use the first input and count on its being deflated.
const std::vector<Input> kInputs = {
    {"maps/box.bsp", std::string(5000, 'x') + "IBSP"},  // shrinks: deflated
    {"scripts/box.arena", "{\n}\n"},                    // would grow: stored
    {"env/empty.tga", ""},
};

TEST(ZipArchiveTest, WrittenZipReadsBackEntryByEntry) {
  const std::string zip = zipOf(kInputs, {2024, 5, 6, 7, 8, 10});
  BytesAccess access(zip);
  const auto entries = readZipDirectory(access);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), kInputs.size());
  for (std::size_t i = 0; i < kInputs.size(); ++i) {
    const ZipEntry& entry = (*entries)[i];
    EXPECT_EQ(entry.name, kInputs[i].name);
    EXPECT_EQ(entry.size, kInputs[i].bytes.size());
    EXPECT_EQ(entry.crc, crc32(0, reinterpret_cast<const Bytef*>(kInputs[i].bytes.data()),
                               static_cast<uInt>(kInputs[i].bytes.size())));
    EXPECT_EQ(readZipEntry(access, entry), kInputs[i].bytes);

    // What a local header says, for readers that go by it; its data as zlib inflates it.
    const std::size_t local = entry.localHeaderOffset;
    EXPECT_EQ(zip.substr(local, 4), "PK\x03\x04");
    EXPECT_EQ(get16(zip, local + 8), entry.method);
    EXPECT_EQ(get16(zip, local + 10), (7U << 11U) | (8U << 5U) | 5U);  // 07:08:10
    EXPECT_EQ(get16(zip, local + 12), (44U << 9U) | (5U << 5U) | 6U);  // 2024-05-06
    // The writer adds no extra field, so the data follows the 30 fixed bytes and the name
    // directly.
    const std::string data = zip.substr(local + 30 + entry.name.size(), entry.compressedSize);
    EXPECT_EQ(entry.method == 8 ? zlibInflate(data, entry.size) : data, kInputs[i].bytes);
  }
  EXPECT_EQ((*entries)[0].method, 8);
  EXPECT_LT((*entries)[0].compressedSize, (*entries)[0].size);
  EXPECT_EQ((*entries)[1].method, 0);
}

TEST(ZipArchiveTest, ReadsZipWithComment) {
  std::string zip = zipOf(kInputs);
  // A comment that holds the end record's signature must not be taken for it.
  const std::string comment = "made by hand PK\x05\x06 and some thirty bytes of text after it";
  // Sets the low byte of the comment length, the last field of the end record; the high byte can
  // stay 0 as the comment is shorter than 256. The false signature has 43 bytes from its start to
  // the end, enough for a record, so the search does test it. The length read there is two text
  // characters, at least 0x2020, which overshoots the file.
  zip[zip.size() - 2] = static_cast<char>(comment.size());
  zip += comment;
  BytesAccess access(zip);
  const auto entries = readZipDirectory(access);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), kInputs.size());
  EXPECT_EQ(readZipEntry(access, (*entries)[0]), kInputs[0].bytes);
}

TEST(ZipArchiveTest, RefusesEveryCutShortZip) {
  const std::string zip = zipOf(kInputs);
  // Each prefix lacks at least the last byte of the 22-byte end record, so no whole record is left
  // to find.
  for (std::size_t size = 0; size < zip.size(); ++size) {
    BytesAccess access(std::string_view(zip).substr(0, size));
    EXPECT_FALSE(readZipDirectory(access)) << size;
  }
}

TEST(ZipArchiveTest, RefusesEntriesThatDoNotHold) {
  const std::string zip = zipOf(kInputs);
  BytesAccess access(zip);
  const std::vector<ZipEntry> entries = *readZipDirectory(access);
  struct Case {
    const char* what;
    void (*spoil)(ZipEntry&);
  };
  const Case cases[] = {
      {"wrong CRC", [](ZipEntry& e) { e.crc ^= 1U; }},
      {"longer than it inflates to", [](ZipEntry& e) { ++e.size; }},
      {"shorter than it inflates to", [](ZipEntry& e) { --e.size; }},
      {"data past the end", [](ZipEntry& e) { e.compressedSize += 100000; }},
      {"header not a local header", [](ZipEntry& e) { ++e.localHeaderOffset; }},
      {"unknown method", [](ZipEntry& e) { e.method = 12; }},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that one field alone is wrong and the others cannot cause the
    // refusal.
    ZipEntry entry = entries[0];
    c.spoil(entry);
    EXPECT_FALSE(readZipEntry(access, entry)) << c.what;
  }
}

TEST(ZipArchiveTest, RefusesDirectoryPointingPastItsEnd) {
  std::string zip = zipOf(kInputs);
  // The directory's offset in the end record, one byte on.
  zip[zip.size() - 6] = static_cast<char>(zip[zip.size() - 6] + 1);
  // That field starts at byte 16 of 22, six from the end. The directory used to end exactly where
  // the end record begins; now it would reach one byte into it.
  BytesAccess access(zip);
  EXPECT_FALSE(readZipDirectory(access));
}

}  // namespace
