#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Bytes read at any offset: a file on disk, or bytes in memory.
class RandomAccess {
 public:
  virtual ~RandomAccess() = default;
  virtual std::uint64_t size() const = 0;
  // Reads exactly `count` bytes at `offset`; false when they are not all there or cannot be read.
  virtual bool read(std::uint64_t offset, char* buffer, std::size_t count) = 0;
};

// Bytes in memory, which must outlive it.
class BytesAccess final : public RandomAccess {
 public:
  explicit BytesAccess(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  bool read(std::uint64_t offset, char* buffer, std::size_t count) override;

 private:
  std::string_view bytes_;
};

// One file of a zip as its central directory gives it.
struct ZipEntry {
  std::string name;
  std::uint16_t method = 0;  // 0 stored, 8 deflated; others cannot be read
  std::uint32_t crc = 0;
  std::uint32_t compressedSize = 0;
  std::uint32_t size = 0;
  std::uint32_t localHeaderOffset = 0;
};

// The entries of the zip in `file`, in the order of its central directory; nothing when it is
// no zip, is cut short, contradicts itself or needs zip64.
std::optional<std::vector<ZipEntry>> readZipDirectory(RandomAccess& file);

// The bytes of one entry, inflated where deflated; nothing when they cannot be read or their
// size or CRC-32 is not the directory's.
std::optional<std::string> readZipEntry(RandomAccess& file, const ZipEntry& entry);

// A local time as the zip keeps it, to two seconds, from 1980 to 2107.
struct CalendarTime {
  int year = 1980;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Where a zip's bytes go, in order.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all of `data`; false when it failed.
  virtual bool write(std::string_view data) = 0;
};

// Writes a zip entry by entry: each deflated where that makes it smaller, else stored; no
// directory entries. Every call after a failure fails.
class ZipWriter {
 public:
  explicit ZipWriter(ByteSink& sink) : sink_(sink) {}

  // False when the sink failed or the zip would need zip64.
  bool add(const std::string& name, std::string_view bytes, const CalendarTime& modified);
  // Writes the central directory; false when the sink failed.
  bool finish();
  // The bytes written so far.
  std::uint64_t written() const { return offset_; }

 private:
  bool put(std::string_view data);

  ByteSink& sink_;
  std::string directory_;
  std::uint64_t offset_ = 0;
  std::size_t count_ = 0;
  bool failed_ = false;
};
