// The text writer's message lines: a format with "%s" places and up to four arguments (cut
// between characters), and the layout of lines, arguments and wrapped text.
#include <string>

#include "foundation/textwriter.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto p = lrfuzz::parts(data, size, 6);
  std::string s[5];
  for (int i = 0; i < 5; ++i) s[i] = std::string(p[i].substr(0, 400));  // each a C string
  const int32_t per_line = p[5].empty() ? 0 : int32_t(uint8_t(p[5][0])) - 8;
  MessageLine line;
  const int length = BuildMessageLine(&line, s[0].c_str(), p[1].empty() ? nullptr : s[1].c_str(),
                                      s[2].c_str(), s[3].c_str(), s[4].c_str());
  if (length > 0) lrfuzz::accepted();
  for (int32_t glyph : {12, 16}) {
    LayoutMessageLine(line, 5, 7, glyph, per_line, glyph + 2);
    LayoutWrappedText(line.full, 0, 0, glyph, per_line > 0 ? per_line : 1, glyph);
  }
  const std::vector<int32_t> starts = WrapStarts(s[0].c_str(), int32_t(s[0].size()), per_line > 0 ? per_line : 2);
  WrapBlockHeight(int32_t(s[0].size()), int32_t(starts.size()), 16, 18);
  return 0;
}

void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  seeds->push_back(lrfuzz::join({"%s takes %s from %s.", "Lord A", "the city", "Lord B", "", "\x20"}));
  seeds->push_back(lrfuzz::join({"\xa4\x40\xa4\x41%s\xa4\x42%s", "\xa4\x43\xa4\x44\xa4\x45\xa4\x46\xa4\x47\xa4\x48\xa4\x49\xa4\x4a",
                                  "12345678901234567890", "", "", "\x10"}));
  seeds->push_back(lrfuzz::join({std::string(200, 'w') + "%s", "x", "", "", "", "\x08"}));
}
