/*
 * Names the temporary files written beside a target and keeps the one registry of those this
 * process holds; each name's 16 hex digits come from two draws of the system random source.
 */
#include "engine/platform/temporary_files.h"

#include <cstdint>
#include <random>
#include <string>

namespace nolvar {
namespace {

std::string RandomToken() {
  std::random_device rd;
  std::uint64_t v = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  // Emits the low nibble of v first and shifts four bits per step, so the 16 digits use all 64
  // bits.
  for (int i = 0; i < 16; ++i, v >>= 4) s.push_back(kHex[v & 15]);
  return s;
}

}  // namespace

std::filesystem::path TempPathBeside(const std::filesystem::path& target) {
  return target.parent_path() /
         (std::string(kTempPrefix) + RandomToken() + std::string(kTempSuffix));
}

Temporaries& Registry() {
  static Temporaries* registry = new Temporaries;  // outlives every thread
  return *registry;
}

}  // namespace nolvar
