// Feeds untrusted bytes to the pack's three readers: a compiled map, a shader script and a zip
// (its central directory, then each entry). Byte 0 picks the reader; the rest is its input. A
// reader may refuse anything, but must never read out of bounds, and a zip entry it gives back
// must be of the size its directory claims.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "pack/bsp_reader.h"
#include "pack/shader_script.h"
#include "pack/zip_archive.h"

namespace {

constexpr unsigned kReaders = 3;

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "pack_fuzzer: %s\n", what);
  std::abort();
}

void readZip(std::string_view bytes) {
  BytesAccess access(bytes);
  const auto entries = readZipDirectory(access);
  if (!entries) return;
  for (const ZipEntry& entry : *entries) {
    check(entry.localHeaderOffset < bytes.size(), "an entry starts past the end");
    const auto contents = readZipEntry(access, entry);
    if (contents) check(contents->size() == entry.size, "an entry's size is not its own");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % kReaders) {
    case 0:
      if (const auto needs = readMap(bytes)) {
        for (const auto& shader : needs->shaders) check(!shader.empty(), "an empty shader name");
      }
      break;
    case 1:
      for (const auto& definition : readShaderScript(bytes)) {
        for (const auto& image : definition.images) {
          check(!image.empty() && image[0] != '$', "an image the renderer makes");
        }
      }
      break;
    default:
      readZip(bytes);
      break;
  }
  return 0;
}
