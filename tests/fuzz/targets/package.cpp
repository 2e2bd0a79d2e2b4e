// Packages: the header and directory, entries looked up by name in any letter case, and reads,
// lines, bytes and seeks inside an entry, directly and through A_FILE's package fallback.
#include <string>

#include "a_lib/a_file.h"
#include "fuzz/fuzz_support.h"
#include "tools/apkg/pkg_writer.h"

namespace {

// The 7-byte read and the getc make the first read_line start at offset 8. In the first seed's
// A.TXT they take "[one]", its line end and the next "[", so that line begins at "two,2]".
void read_all(A_FILE& f) {
  char buf[300];
  f.size();
  f.read(buf, 7);
  f.getc();
  while (f.read_line(buf, sizeof buf) > 0) {
  }
  f.seek(3);
  f.read(buf, sizeof buf);
  // A position about a billion bytes in, far beyond the seed entries, followed by a read there.
  f.seek(1 << 30);
  f.getc();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  const std::string pkg = lrfuzz::put("pk.apkg", std::string_view(reinterpret_cast<const char*>(data), size));
  for (const char* entry : {"a.txt", "B.BIN", "0123456789012345678901234567890"}) {
    A_FILE_PKG r;
    if (r.open(pkg.c_str(), entry)) {
      // Counted for each name that opens, so one input can count three times.
      lrfuzz::accepted();
      char buf[300];
      r.read(buf, 5);
      r.getc();
      while (r.read_line(buf, sizeof buf) > 0) {
      }
      r.seek(2);
      r.read(buf, sizeof buf);
      r.seek(-1);
      r.close();
    }
    A_FILE f;
    // The file was written as pk.apkg, but the path gives pk as if it were a folder.
    if (f.open_read((lrfuzz::dir() + "/pk\\" + entry).c_str())) {
      read_all(f);
      f.close();
    }
  }
  lrfuzz::forget();
  return 0;
}

void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  // The 31-character name matches the longest one looked up. The last package adds an empty entry
  // and a 300-character line, as long as the read buffer.
  const std::vector<std::vector<lrtools::PackageEntry>> packages = {
      {{"A.TXT", "[one]\r\n[two,2]\r\n// note\r\nlast"}, {"b.bin", std::string("\0\1\2\3\xff", 5)}},
      {{"0123456789012345678901234567890", "x"}},
      {{"a.txt", ""}, {"c", "c"}, {"B.BIN", std::string(300, 'b') + "\n" + std::string(20, 'e')}},
  };
  for (const auto& entries : packages) {
    std::string out, error;
    if (lrtools::build_package(entries, &out, &error)) seeds->push_back(out);
  }
}
