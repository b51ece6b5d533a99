#pragma once

#include <array>
#include <cstdint>
#include <string>

// A Quake III Arena map built from its lumps, the others empty.
struct MapBytes {
  static constexpr std::size_t kLumps = 17;
  std::array<std::string, kLumps> lumps;

  static void put32(std::string& out, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (unsigned shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(u >> shift));
  }
  // A record that starts with a name, padded to `size`: a shader's or a fog's.
  static std::string named(const std::string& name, std::size_t size = 72) {
    std::string record = name;
    record.resize(size, '\0');
    return record;
  }
  // A draw surface of shader `shader`.
  static std::string surface(std::int32_t shader) {
    std::string record;
    put32(record, shader);
    record.resize(104, '\0');
    return record;
  }

  std::string bytes(std::int32_t version = 46) const {
    std::string out = "IBSP";
    put32(out, version);
    auto offset = static_cast<std::int32_t>(8 + kLumps * 8);
    for (const std::string& lump : lumps) {
      put32(out, offset);
      put32(out, static_cast<std::int32_t>(lump.size()));
      offset += static_cast<std::int32_t>(lump.size());
    }
    for (const std::string& lump : lumps) out += lump;
    return out;
  }
};
