// Writes ".apkg" packages: a header ("APKG", directory offset, entry count), the scrambled entry
// bytes, then a directory of 40-byte entries (32-byte name, offset, size).
#pragma once

#include <string>
#include <vector>

namespace lrtools {

struct PackageEntry {
  std::string name;   // file name without folder, at most 31 bytes
  std::string bytes;  // the plain bytes; stored scrambled
};

// Builds the package in memory; false (with a reason) for a name that is empty, too long or
// repeated without regard to letter case.
bool build_package(const std::vector<PackageEntry>& entries, std::string* out, std::string* error);
bool write_package(const std::string& path, const std::vector<PackageEntry>& entries, std::string* error);

}  // namespace lrtools
