/*
 * Reads and writes zip archives, with zlib doing the compression and the checksums. To read,
 * readZipDirectory finds the end record and walks the central directory into ZipEntry values;
 * readZipEntry then takes one of them, finds its data through the local header and checks size and
 * CRC-32. To write, ZipWriter::add sends a local header and the data to the sink while gathering
 * the matching central header in directory_, and finish sends that directory and the end record.
 * offset_, count_ and failed_ carry the state from call to call, so finish must come after the
 * last add.
 */
#include "pack/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>

namespace {

// The signatures are written as get32 reads them, low byte first: 0x04034b50 stands in the file as
// the bytes 50 4B 03 04, "PK" and two numbers.
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::uint64_t kMaxCommentSize = 0xFFFF;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
// Version 2.0: deflate, from a FAT ("DOS") host, as zips that the game reads are made.
constexpr std::uint16_t kVersion = 20;
constexpr std::uint64_t kMaxOffset = 0xFFFFFFFF;
constexpr std::size_t kMaxEntries = 0xFFFF;
// Deflate cannot grow data more than this many times; a larger claim is a lie, and would have
// an untrusted zip make the reader allocate gigabytes.
constexpr std::uint64_t kMaxInflateRatio = 1032;
// A negative value makes zlib read and write bare deflate data without its own header and
// checksum, which is the form a zip holds; 15 is the largest window.
constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 8;

// Puts the number together byte by byte, so neither the machine's byte order nor the alignment of
// `p` matters. Without the cast to unsigned char, a byte above 0x7F could be sign-extended and
// spoil the upper bits.
std::uint16_t get16(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8U));
}

std::uint32_t get32(const char* p) {
  return get16(p) | (static_cast<std::uint32_t>(get16(p + 2)) << 16U);
}

// Keeps the low 16 bits and drops the rest silently, so callers check the range first, as add does
// for the length of a name.
void put16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFFU));
  out.push_back(static_cast<char>((value >> 8U) & 0xFFU));
}

void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFFU);
  put16(out, value >> 16U);
}

std::uint32_t crcOf(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most a uInt at a time.
  while (!bytes.empty()) {
    const std::size_t piece = std::min<std::size_t>(bytes.size(), UINT_MAX);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(piece));
    bytes.remove_prefix(piece);
  }
  return static_cast<std::uint32_t>(crc);
}

// Raw deflate of `bytes`; nothing when zlib fails.
std::optional<std::string> deflateRaw(std::string_view bytes) {
  if (bytes.size() > UINT_MAX) return std::nullopt;
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kRawWindowBits, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::nullopt;
  }
  // The bound depends on the settings given to deflateInit2, so it is asked for after that call.
  // With that much room one Z_FINISH call can complete the stream, and no loop is needed.
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size(), UINT_MAX));
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return std::nullopt;
  return out;
}

// Inflates raw deflate data to exactly `size` bytes; nothing when it does not come out so.
std::optional<std::string> inflateRaw(std::string_view data, std::uint32_t size) {
  z_stream stream{};
  if (inflateInit2(&stream, kRawWindowBits) != Z_OK) return std::nullopt;
  std::string out(size, '\0');
  // One spare byte shows data that inflates to more than was claimed.
  out.push_back('\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  // For a claimed size of 0xFFFFFFFF the spare byte makes the buffer one longer than a 32-bit uInt
  // can count; without the cap, avail_out would wrap to 0.
  stream.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size(), UINT_MAX));
  const int result = inflate(&stream, Z_FINISH);
  const uLong produced = stream.total_out;
  inflateEnd(&stream);
  // With 10 bytes claimed, a stream of 9 ends early and one of 11 fills the spare byte, so
  // `produced` differs from `size`; a still longer one runs out of room and does not reach
  // Z_STREAM_END.
  if (result != Z_STREAM_END || produced != size) return std::nullopt;
  out.pop_back();
  return out;
}

// Five bits of hour, six of minute, five of half seconds: 07:08:10 gives 7, 8 and 5, and 07:08:11
// gives the same. A field out of range would spill into its neighbour, so add passes the time
// through clamped first.
std::uint16_t dosTime(const CalendarTime& t) {
  return static_cast<std::uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
}

// Seven bits hold the years since 1980, which is why 2107, stored as 127, is the last.
std::uint16_t dosDate(const CalendarTime& t) {
  return static_cast<std::uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
}

// The time as a zip can hold it: years outside 1980 to 2107 are taken to the nearest end.
CalendarTime clamped(const CalendarTime& t) {
  constexpr int kFirstYear = 1980;
  constexpr int kLastYear = 2107;
  if (t.year < kFirstYear) return CalendarTime{};
  if (t.year > kLastYear) return CalendarTime{kLastYear, 12, 31, 23, 59, 58};
  CalendarTime c = t;
  // The fields are limited one by one, not against each other, so day 31 stays in a month of 30
  // days. The aim is that each value fits its bits in dosTime and dosDate.
  c.month = std::clamp(c.month, 1, 12);
  c.day = std::clamp(c.day, 1, 31);
  c.hour = std::clamp(c.hour, 0, 23);
  c.minute = std::clamp(c.minute, 0, 59);
  c.second = std::clamp(c.second, 0, 59);
  return c;
}

}  // namespace

bool BytesAccess::read(std::uint64_t offset, char* buffer, std::size_t count) {
  // The offset is tested first so that the subtraction cannot wrap, and the count is compared with
  // what is left because offset + count could overflow. Of 10 bytes, offset 4 allows a count up to
  // 6.
  if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
  std::copy_n(bytes_.data() + offset, count, buffer);
  return true;
}

std::optional<std::vector<ZipEntry>> readZipDirectory(RandomAccess& file) {
  const std::uint64_t size = file.size();
  if (size < kEndSize) return std::nullopt;
  // The end record is the last thing in the file but for a comment of at most 65,535 bytes.
  const std::uint64_t tailSize = std::min<std::uint64_t>(size, kEndSize + kMaxCommentSize);
  std::string tail(static_cast<std::size_t>(tailSize), '\0');
  const std::uint64_t tailStart = size - tailSize;
  if (!file.read(tailStart, tail.data(), tail.size())) return std::nullopt;
  // Starts one past the last place where a record fits, since the loop lowers it before use: a
  // tail of 22 bytes starts at 1 and tests position 0. After a vain search `end` has wrapped, so
  // `found` must be asked before it is used.
  std::size_t end = tail.size() - kEndSize + 1;
  bool found = false;
  while (end-- > 0) {
    const char* record = tail.data() + end;
    // The comment length at byte 20 must fit in what follows, which turns down most chance
    // signatures inside a comment. Bytes beyond the comment are tolerated.
    if (get32(record) == kEndSignature && end + kEndSize + get16(record + 20) <= tail.size()) {
      found = true;
      break;
    }
  }
  if (!found) return std::nullopt;
  const char* record = tail.data() + end;
  const std::uint64_t endOffset = tailStart + end;
  const std::uint16_t entries = get16(record + 10);
  const std::uint32_t directorySize = get32(record + 12);
  const std::uint32_t directoryOffset = get32(record + 16);
  // One disk only; zip64 marks its fields with all ones, and is not read.
  if (get16(record + 4) != 0 || get16(record + 6) != 0 || get16(record + 8) != entries ||
      entries == 0xFFFF || directoryOffset == kMaxOffset ||
      std::uint64_t{directoryOffset} + directorySize > endOffset) {
    return std::nullopt;
  }
  // The check above keeps the directory before the end record, so this allocation cannot exceed
  // the size of the file.
  std::string directory(directorySize, '\0');
  if (!file.read(directoryOffset, directory.data(), directory.size())) return std::nullopt;

  std::vector<ZipEntry> result;
  std::size_t at = 0;
  for (std::uint32_t i = 0; i < entries; ++i) {
    // `at` stays within the directory, because the fixed part and the variable part are both
    // checked before it moves on; so these subtractions cannot wrap.
    if (directory.size() - at < kCentralHeaderSize) return std::nullopt;
    const char* header = directory.data() + at;
    if (get32(header) != kCentralSignature) return std::nullopt;
    // The lengths of the name, the extra field and the comment, which follow the fixed header in
    // that order. The last two are skipped.
    const std::size_t variable =
        std::size_t{get16(header + 28)} + get16(header + 30) + get16(header + 32);
    if (directory.size() - at - kCentralHeaderSize < variable) return std::nullopt;
    ZipEntry entry;
    entry.method = get16(header + 10);
    entry.crc = get32(header + 16);
    entry.compressedSize = get32(header + 20);
    entry.size = get32(header + 24);
    entry.localHeaderOffset = get32(header + 42);
    entry.name.assign(header + kCentralHeaderSize, get16(header + 28));
    // The sum is made in 64 bits, since an offset close to 0xFFFFFFFF would wrap in 32 and pass.
    if (std::uint64_t{entry.localHeaderOffset} + kLocalHeaderSize > directoryOffset) {
      return std::nullopt;
    }
    result.push_back(std::move(entry));
    at += kCentralHeaderSize + variable;
  }
  return result;
}

std::optional<std::string> readZipEntry(RandomAccess& file, const ZipEntry& entry) {
  std::array<char, kLocalHeaderSize> header{};
  if (!file.read(entry.localHeaderOffset, header.data(), header.size()) ||
      get32(header.data()) != kLocalSignature) {
    return std::nullopt;
  }
  // The lengths are taken from the local header, because its extra field may differ in length from
  // the one in the central directory.
  const std::uint64_t dataOffset = std::uint64_t{entry.localHeaderOffset} + kLocalHeaderSize +
                                   get16(header.data() + 26) + get16(header.data() + 28);
  const bool stored = entry.method == kStored && entry.compressedSize == entry.size;
  // Ten compressed bytes may claim at most 10,320; the product is made in 64 bits so that it
  // cannot wrap.
  const bool deflated = entry.method == kDeflated &&
                        entry.size <= std::uint64_t{entry.compressedSize} * kMaxInflateRatio;
  // Checked before anything is allocated: the sizes are the file's word, not the truth.
  const std::uint64_t fileSize = file.size();
  if ((!stored && !deflated) || dataOffset > fileSize ||
      entry.compressedSize > fileSize - dataOffset) {
    return std::nullopt;
  }
  std::string data(entry.compressedSize, '\0');
  if (!file.read(dataOffset, data.data(), data.size())) return std::nullopt;
  std::optional<std::string> bytes = stored ? std::move(data) : inflateRaw(data, entry.size);
  if (!bytes || crcOf(*bytes) != entry.crc) return std::nullopt;
  return bytes;
}

bool ZipWriter::put(std::string_view data) {
  // Nothing clears failed_, so the sink gets no more data after its first failure, and offset_
  // counts what it accepted.
  if (failed_ || !sink_.write(data)) {
    failed_ = true;
    return false;
  }
  offset_ += data.size();
  return true;
}

bool ZipWriter::add(const std::string& name, std::string_view bytes, const CalendarTime& modified) {
  if (failed_) return false;
  // Compression comes before any writing, because the local header stands ahead of the data and
  // must already hold the compressed size.
  const std::optional<std::string> deflated = deflateRaw(bytes);
  // A tie is stored, and so are empty bytes. When deflateRaw returns nothing the entry is stored
  // too.
  const bool deflate = deflated && deflated->size() < bytes.size();
  const std::string_view data = deflate ? std::string_view(*deflated) : bytes;
  const std::uint64_t after = offset_ + kLocalHeaderSize + name.size() + data.size();
  // Tested before directory_ or the sink is touched, so a refused entry leaves nothing half
  // written; it still ends the use of this writer.
  if (count_ == kMaxEntries || name.size() > 0xFFFF || bytes.size() > kMaxOffset ||
      after > kMaxOffset) {
    failed_ = true;
    return false;
  }
  const CalendarTime time = clamped(modified);
  // The fields that the local header and the central directory share, from the version on.
  std::string common;
  put16(common, kVersion);
  put16(common, 0);  // no flags: sizes and CRC stand in the header
  put16(common, deflate ? kDeflated : kStored);
  put16(common, dosTime(time));
  put16(common, dosDate(time));
  put32(common, crcOf(bytes));
  put32(common, static_cast<std::uint32_t>(data.size()));
  put32(common, static_cast<std::uint32_t>(bytes.size()));
  put16(common, static_cast<std::uint32_t>(name.size()));
  put16(common, 0);  // no extra field

  // Signature 4, version 2, `common` 26 and the fields after it 14 make the 46 bytes of
  // kCentralHeaderSize; in the local header 4 and 26 make 30.
  put32(directory_, kCentralSignature);
  put16(directory_, kVersion);
  directory_ += common;
  put16(directory_, 0);  // comment
  put16(directory_, 0);  // disk
  put16(directory_, 0);  // internal attributes
  put32(directory_, 0);  // external attributes
  // offset_ still points at the start of this entry here; the puts at the end of the method move
  // it on.
  put32(directory_, static_cast<std::uint32_t>(offset_));
  directory_ += name;
  ++count_;

  std::string local;
  put32(local, kLocalSignature);
  local += common;
  local += name;
  // If either put fails, the entry is already in directory_, but failed_ keeps finish from writing
  // it.
  return put(local) && put(data);
}

bool ZipWriter::finish() {
  // Read before put moves offset_: the directory begins where the last entry ended.
  const std::uint64_t directoryOffset = offset_;
  // Setting the flag is enough, as both puts below then refuse and finish returns false.
  if (directoryOffset + directory_.size() > kMaxOffset) failed_ = true;
  std::string end;
  put32(end, kEndSignature);
  put16(end, 0);  // this disk
  put16(end, 0);  // the directory's disk
  put16(end, static_cast<std::uint32_t>(count_));
  put16(end, static_cast<std::uint32_t>(count_));
  put32(end, static_cast<std::uint32_t>(directory_.size()));
  put32(end, static_cast<std::uint32_t>(directoryOffset));
  put16(end, 0);  // no comment
  return put(directory_) && put(end);
}
