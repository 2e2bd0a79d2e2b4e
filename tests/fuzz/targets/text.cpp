// Text files: meaningful lines, "//" cuts, CR and LF handling, bracket fields and every lookup,
// on the plain file and on its scrambled twin.
#include <cstring>
#include <string>

#include "foundation/textfile.h"
#include "fuzz/fuzz_support.h"

// Stores the first input part as a message file and uses the second, cut to 40 bytes, as the
// lookup key. One reader counts the messages, fetches them by index and searches them by key, then
// writes the twin and goes through the lines by handle. The in-place string edits come last, on a
// copy of the key.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lrfuzz::setup();
  const auto p = lrfuzz::parts(data, size, 2);
  const std::string key(p[1].substr(0, 40));
  lrfuzz::put("msg/f.msg", p[0]);
  // A twin left by an earlier input would otherwise still be in the folder while this plain file
  // is read.
  std::remove((lrfuzz::dir() + "/msg/f.zt3").c_str());
  TextFileReader r;
  char line[TEXT_LINE_MAX];
  const int32_t n = r.CountMessages("msg\\f.msg");
  if (n > 0) lrfuzz::accepted();
  // Both ends are overshot by one: with n = 2 the indexes are -1, 0, 1 and 2. The cap of 40 bounds
  // the work on long files.
  for (int32_t i = -1; i <= n && i < 40; ++i) {
    r.FetchMessage(line, sizeof line, "msg\\f.msg", i);
    int32_t values[6];
    TextFileReader::BracketInts(line, '[', values, 6, 0);
    TextFileReader::BracketInt(line, '[', 1);
    char field[64];
    TextFileReader::BracketText(field, sizeof field, line, '[', 0);
    TextFileReader::ParseInt(line);
  }
  for (int32_t i = 0; i < 3; ++i) {
    r.GetTalkLine(line, sizeof line, "msg\\f.msg", i, key.c_str(), -1);
    r.GetTalkLine(line, sizeof line, "msg\\f.msg", i, key.c_str(), 1);
    r.GetKeyLine(line, sizeof line, "msg\\f.msg", i, key.c_str());
  }
  r.CountTalkLines("msg\\f.msg", key.c_str(), 2);
  r.CountKeyLines("msg\\f.msg", key.c_str());
  // The twin: written from the plain file, then read through the twin rule.
  r.ScrambleTextFile("msg\\f.msg", ".msg", ".zt3");
  TextFileHandle h;
  if (r.OpenTextFile("msg\\f.msg", h, TWIN_EXTENSION)) {
    for (int32_t i = 0; i < 40 && i < h.lineCount; ++i) r.ReadTextLine(line, sizeof line, h, -1);
    r.ReadTextLine(line, sizeof line, h, 0);
    r.SeekTextLine(h, h.lineCount + 3);
    r.ReadTextLine(line, sizeof line, h, -1);
    r.CloseTextFile(h);
  }
  char text[256] = {};
  // At most 40 bytes go into 256 zeroed ones, so the text stays terminated and has room to grow:
  // 40 times "a" becomes 120 characters.
  std::memcpy(text, key.data(), key.size());
  TextFileReader::ReplaceText(text, "a", "bcd");
  TextFileReader::FindText(text, "//", 0);
  TextFileReader::DeleteChars(text, 2, 5);
  lrfuzz::forget();
  return 0;
}

void lr_fuzz_seeds(std::vector<std::string>* seeds) {
  seeds->push_back(lrfuzz::join({"[first line]\r\n// a remark\r\n[second,12,-3]   // cut here\r\n\r\n[third]", "first"}));
  seeds->push_back(lrfuzz::join({"[talk,1,hello there]\n[talk,2,again]\n[other,1,\xa4\x40\xa4\x41]\n[talk,1,last]", "talk"}));
  seeds->push_back(lrfuzz::join({"[key,value]\r\r\n[mid\rline]\n" + std::string(300, 'x') + "\n[after long]", "key"}));
  const std::string game = std::getenv("LR_GAME_DIR") ? std::getenv("LR_GAME_DIR") : "";
  for (const char* f : {"/msg/hx6v.msg", "/msg/str.ini"}) {
    const std::string bytes = game.empty() ? "" : lrfuzz::read(game + f);
    // A file that yields no bytes adds no seed, so without a game folder just the three seeds
    // above remain.
    if (!bytes.empty()) seeds->push_back(lrfuzz::join({bytes, "StageName"}));
  }
}
