// The text file reader: meaningful lines, bracket fields, lookups, string helpers and twins.
#include "foundation/textfile.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "a_lib/a_util.h"
#include "platform/platform.h"

TextFileReader TextReader;
TextFileReader DiceTextReader;

// ---- Twin mapping ------------------------------------------------------------------------------

unsigned char TwinScramble(unsigned char b) {
  if (b >= 0x30 && b <= 0x7E) return static_cast<unsigned char>(0x30 + (b - 0x30 + 23) % 79);
  if (b >= 0x80) return static_cast<unsigned char>(b ^ 0x5A);
  return b;
}

unsigned char TwinUnscramble(unsigned char b) {
  if (b >= 0x30 && b <= 0x7E) return static_cast<unsigned char>(0x30 + (b - 0x30 + 79 - 23) % 79);
  if (b >= 0x80) return static_cast<unsigned char>(b ^ 0x5A);
  return b;
}

int WriteFileAtomically(const char* name, const void* data, int32_t size) {
  std::string tmp = std::string(name) + ".tmp";
  A_FILE f;
  if (!f.open_write(tmp.c_str())) return 0;
  int ok = f.write(data, size);
  ok = f.close() && ok;
  const std::string target = plat::resolve_write(name);
  if (ok) ok = std::rename(plat::resolve_write(tmp.c_str()).c_str(), target.c_str()) == 0;
  if (ok) a_note_file_written(target.c_str());
  if (!ok) {
    a_delete_file(tmp.c_str());
    a_log("[text] cannot write %s", name);
  }
  return ok;
}

namespace {

// The twin's name: the plain name with everything from the last '.' of its file name replaced.
std::string TwinName(const char* path, const char* extension) {
  std::string p = path;
  size_t sep = p.find_last_of("\\/");
  size_t dot = p.find_last_of('.');
  if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) p.erase(dot);
  return p + extension;
}

// The text of one piece of a line: its first LF and then its first CR are dropped wherever they
// stand, and what is left is cut at its first "//" (a NUL ends it too). Returns the text's length;
// the text goes to `text` when given, and *rawCut receives the number of raw bytes before the cut.
int PieceText(const char* raw, int rawLen, char* text, int* rawCut) {
  int n = 0;
  while (n < rawLen && raw[n] != 0) ++n;
  const void* lf = std::memchr(raw, '\n', static_cast<size_t>(n));
  const void* cr = std::memchr(raw, '\r', static_cast<size_t>(n));
  int len = 0, cut = n, lastKept = -1;
  for (int i = 0; i < n; ++i) {
    if (raw + i == lf || raw + i == cr) continue;
    if (raw[i] == '/' && lastKept >= 0 && raw[lastKept] == '/') {
      --len;
      cut = lastKept;
      break;
    }
    if (text) text[len] = raw[i];
    ++len;
    lastKept = i;
  }
  if (text) text[len] = 0;
  if (rawCut) *rawCut = cut;
  return len;
}

constexpr int MEANINGFUL_MIN = 3;

// ---- Text files kept -----------------------------------------------------------------------------
// By full path: the bytes and what the file was when they were read. A file that changed since
// (size, change times, device or inode) is read again; one the program wrote, removed or renamed
// onto is let go when that happens (its change time may not move within one clock tick).
struct KeptText {
  std::shared_ptr<KeptTextBytes> text;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{}, ctime{};
};
constexpr off_t kKeptTextMax = 4 << 20;  // larger files are read from the file as they are used
std::mutex KeptMutex;
std::unordered_map<std::string, KeptText> Kept;

bool SameFile(const struct stat& st, const KeptText& k) {
  return st.st_dev == k.dev && st.st_ino == k.ino && st.st_size == k.size && st.st_mtim.tv_sec == k.mtime.tv_sec &&
         st.st_mtim.tv_nsec == k.mtime.tv_nsec && st.st_ctim.tv_sec == k.ctime.tv_sec &&
         st.st_ctim.tv_nsec == k.ctime.tv_nsec;
}

void ForgetKeptText(const char* path) {
  std::lock_guard<std::mutex> g(KeptMutex);
  for (auto it = Kept.begin(); it != Kept.end();) {
    if (strcasecmp(it->first.c_str(), path) == 0)
      it = Kept.erase(it);
    else
      ++it;
  }
}

// The bytes of the plain file path names, kept or read now; null when it is no plain file on disk
// (missing, a package entry, too large) or cannot be read.
std::shared_ptr<KeptTextBytes> KeptTextFile(const char* path) {
  static std::once_flag watching;
  std::call_once(watching, [] { a_set_file_write_watch(ForgetKeptText); });
  const std::string full = plat::resolve_read(path);
  struct stat st;
  if (full.empty() || ::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kKeptTextMax)
    return nullptr;
  {
    std::lock_guard<std::mutex> g(KeptMutex);
    auto it = Kept.find(full);
    if (it != Kept.end() && SameFile(st, it->second)) return it->second.text;
  }
  A_FILE f;
  if (!f.open_read(full.c_str())) return nullptr;
  auto text = std::make_shared<KeptTextBytes>();
  const int32_t size = f.size();
  text->bytes.resize(static_cast<size_t>(size > 0 ? size : 0));
  const bool ok = size >= 0 && f.read(text->bytes.data(), size) == size;
  f.close();
  if (!ok) return nullptr;
  // Kept with what the file was before the read: a change during it is seen at the next use.
  std::lock_guard<std::mutex> g(KeptMutex);
  Kept[full] = KeptText{text, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  return text;
}

}  // namespace

// ---- Files -------------------------------------------------------------------------------------

int TextFileReader::ReadPiece(TextFileHandle& h, char* raw, int* textLen, char* text, int* rawCut) {
  int n = 0;
  if (h.kept) {
    // The same piece the byte reads below give: through the first LF, at most 255 bytes.
    const std::string& b = h.kept->bytes;
    const size_t at = static_cast<size_t>(h.keptPos);
    if (at >= b.size()) return -1;
    const size_t room = std::min(b.size() - at, static_cast<size_t>(TEXT_LINE_MAX - 1));
    const void* lf = std::memchr(b.data() + at, '\n', room);
    n = static_cast<int>(lf ? static_cast<const char*>(lf) - (b.data() + at) + 1 : room);
    std::memcpy(raw, b.data() + at, static_cast<size_t>(n));
    h.keptPos += n;
  } else {
    int c = h.file.getc();
    if (c < 0) return -1;
    while (c >= 0) {
      raw[n++] = static_cast<char>(c);
      if (c == '\n' || n == TEXT_LINE_MAX - 1) break;
      c = h.file.getc();
    }
  }
  raw[n] = 0;
  *textLen = PieceText(raw, n, text, rawCut);
  return n;
}

void TextFileReader::Rewind(TextFileHandle& h) {
  if (h.kept)
    h.keptPos = 0;
  else
    h.file.seek(0);
  h.cursor = 0;
}

int TextFileReader::CountLines(TextFileHandle& h) {
  if (h.kept) {
    const int32_t known = h.kept->lines.load();
    if (known >= 0) {
      Rewind(h);
      return known;
    }
  }
  Rewind(h);
  int count = 0;
  int textLen = 0;
  while (ReadPiece(h, line_, &textLen) >= 0) count += textLen >= MEANINGFUL_MIN;
  Rewind(h);
  if (h.kept) h.kept->lines.store(count);
  return count;
}

int TextFileReader::OpenBytes(const char* path, TextFileHandle& h) {
  h.kept = KeptTextFile(path);
  h.keptPos = 0;
  if (h.kept) return 1;
  return h.file.open_read(path);
}

int TextFileReader::OpenPlainTextFile(const char* path, TextFileHandle& h) {
  h.lineCount = 0;
  h.cursor = 0;
  h.twin = 0;
  if (!OpenBytes(path, h)) {
    char text[300];
    std::snprintf(text, sizeof text, "%s not found", path);
    plat::message_box("", text);
    return 0;
  }
  h.lineCount = CountLines(h);
  return 1;
}

int TextFileReader::OpenTextFile(const char* path, TextFileHandle& h, const char* extension) {
  a_copy_cut(h.twinExt, sizeof h.twinExt, extension);
  h.lineCount = 0;
  h.cursor = 0;
  h.twin = 0;
  std::string twin = TwinName(path, extension);
  if (twin != path && OpenBytes(twin.c_str(), h)) {
    h.twin = 1;
    h.lineCount = CountLines(h);
    return 1;
  }
  if (OpenBytes(path, h)) {
    h.lineCount = CountLines(h);
    return 1;
  }
  char text[300];
  std::snprintf(text, sizeof text, "%s not found", path);
  plat::message_box("Error", text);
  return 0;
}

void TextFileReader::SeekTextLine(TextFileHandle& h, int32_t n) {
  if (n == h.cursor) return;
  if (n < h.cursor) Rewind(h);
  if (n >= h.lineCount) {
    if (h.kept)
      h.keptPos = static_cast<int32_t>(h.kept->bytes.size());
    else
      h.file.seek(h.file.size());
    return;
  }
  int textLen = 0;
  while (h.cursor < n && ReadPiece(h, line_, &textLen) >= 0) h.cursor += textLen >= MEANINGFUL_MIN;
}

int TextFileReader::ReadTextLine(char* dst, int dstSize, TextFileHandle& h, int32_t n) {
  if (n == -1) n = h.cursor;
  SeekTextLine(h, n);
  char shortText[TEXT_LINE_MAX] = {};
  char raw[TEXT_LINE_MAX];
  int textLen = 0;
  while (ReadPiece(h, raw, &textLen, line_) >= 0) {
    if (h.twin) {
      for (int i = 0; i < textLen; ++i) line_[i] = static_cast<char>(TwinUnscramble(static_cast<unsigned char>(line_[i])));
    }
    if (textLen >= MEANINGFUL_MIN) {
      ++h.cursor;
      return a_copy_cut(dst, dstSize, line_);
    }
    std::memcpy(shortText, line_, static_cast<size_t>(textLen) + 1);
  }
  return a_copy_cut(dst, dstSize, shortText);
}

void TextFileReader::CloseTextFile(TextFileHandle& h) {
  h.kept.reset();
  h.keptPos = 0;
  if (h.file.is_open()) h.file.close();
}

int32_t TextFileReader::CountMessages(const char* path) {
  TextFileHandle h;
  if (!OpenTextFile(path, h, TWIN_EXTENSION)) return 0;
  int32_t n = h.lineCount;
  CloseTextFile(h);
  return n;
}

// ---- Lookups -----------------------------------------------------------------------------------

void TextFileReader::FetchMessage(char* dst, int dstSize, const char* path, int32_t n) {
  TextFileHandle h;
  int open = OpenTextFile(path, h, TWIN_EXTENSION);
  if (!open || n < 0 || n >= h.lineCount) {
    a_copy_cut(dst, dstSize, "out of index");
  } else {
    ReadTextLine(work_, sizeof work_, h, n);
    BracketText(dst, dstSize, work_, '[', 0);
  }
  if (open) CloseTextFile(h);
}

// Scans the file for lines whose first field is `key` (and, with three fields, whose second field
// reads as `number` unless it is -1). With a destination: the n-th such line's last field goes to
// dst and the result is -1; when none is found, dst keeps the first field of the last line read.
// Without one: the result is the number of such lines.
int TextFileReader::Lookup(char* dst, int dstSize, const char* path, int32_t n, const char* key, int32_t number,
                           int fields) {
  if (dstSize > 0) dst[0] = 0;
  TextFileHandle h;
  if (!OpenTextFile(path, h, TWIN_EXTENSION)) return 0;
  if (n < 0) n = 0;
  int32_t taking = 0;
  for (int32_t i = 0; i < h.lineCount; ++i) {
    ReadTextLine(work_, sizeof work_, h, -1);
    char field[TEXT_LINE_MAX];
    int pos = BracketText(field, sizeof field, work_, '[', 0);
    if (dst) a_copy_cut(dst, dstSize, field);
    if (!TextEquals(field, key)) continue;
    if (fields == 3) {
      pos = BracketText(field, sizeof field, work_, '[', pos);
      if (number != -1 && ParseInt(field) != number) continue;
    }
    if (dst && taking == n) {
      BracketText(dst, dstSize, work_, '[', pos);
      CloseTextFile(h);
      return -1;
    }
    ++taking;
  }
  CloseTextFile(h);
  return taking;
}

void TextFileReader::GetTalkLine(char* dst, int dstSize, const char* path, int32_t n, const char* key,
                                 int32_t number) {
  Lookup(dst, dstSize, path, n, key, number, 3);
}

int32_t TextFileReader::CountTalkLines(const char* path, const char* key, int32_t number) {
  return Lookup(nullptr, 0, path, 0, key, number, 3);
}

void TextFileReader::GetKeyLine(char* dst, int dstSize, const char* path, int32_t n, const char* key) {
  Lookup(dst, dstSize, path, n, key, -1, 2);
}

int32_t TextFileReader::CountKeyLines(const char* path, const char* key) {
  return Lookup(nullptr, 0, path, 0, key, -1, 2);
}

// ---- Twins -------------------------------------------------------------------------------------

void TextFileReader::ScrambleTextFile(const char* path, const char* from, const char* to) {
  char twin[TEXT_LINE_MAX];
  a_copy_cut(twin, sizeof twin, path);
  ReplaceText(twin, from, to);
  if (TextEquals(twin, path) || a_file_exists(twin)) return;
  TextFileHandle h;
  if (!h.file.open_read(path)) return;
  std::string out;
  char raw[TEXT_LINE_MAX];
  int textLen = 0, cut = 0;
  int rawLen;
  while ((rawLen = ReadPiece(h, raw, &textLen, nullptr, &cut)) >= 0) {
    if (textLen < MEANINGFUL_MIN) continue;
    // CR and LF are their own images, so the twin's line drops the same bytes as the plain one.
    for (int i = 0; i < cut; ++i) raw[i] = static_cast<char>(TwinScramble(static_cast<unsigned char>(raw[i])));
    out.append(raw, static_cast<size_t>(rawLen));
  }
  CloseTextFile(h);
  WriteFileAtomically(twin, out.data(), static_cast<int32_t>(out.size()));
}

// ---- String helpers ----------------------------------------------------------------------------

int TextFileReader::FindChar(const char* text, int byte, int start) {
  int len = static_cast<int>(std::strlen(text));
  if (start < 0) start = 0;
  for (int i = start; i < len; ++i) {
    if (static_cast<unsigned char>(text[i]) == static_cast<unsigned char>(byte)) return i;
  }
  return -1;
}

int TextFileReader::FindText(const char* text, const char* sub, int start) {
  int len = static_cast<int>(std::strlen(text));
  if (start < 0) start = 0;
  if (start > len) return -1;
  const char* p = std::strstr(text + start, sub);
  return p ? static_cast<int>(p - text) : -1;
}

int TextFileReader::RemoveChar(char* text, int byte, int start) {
  int p = FindChar(text, byte, start);
  if (p < 0) return -1;
  std::memmove(text + p, text + p + 1, std::strlen(text + p + 1) + 1);
  return static_cast<int>(std::strlen(text));
}

int TextFileReader::DeleteChars(char* text, int start, int count) {
  int len = static_cast<int>(std::strlen(text));
  if (start < 0) start = 0;
  if (start > len) start = len;
  if (count < 0) count = 0;
  if (count > len) count = len;
  if (start == len || count == 0) return len;
  int end = start + count > len ? len : start + count;
  std::memmove(text + start, text + end, static_cast<size_t>(len - end) + 1);
  return len - (end - start);
}

int TextFileReader::CopyTextRange(char* dst, int dstSize, const char* text, int start, int count) {
  if (dstSize <= 0) return 0;
  int len = static_cast<int>(std::strlen(text));
  if (start < 0) start = 0;
  if (start > len) start = len;
  int n = len - start;
  if (count >= 0 && count < n) n = count;
  if (n > dstSize - 1) n = a_cut_length(text + start, dstSize - 1);
  std::memmove(dst, text + start, static_cast<size_t>(n));
  dst[n] = 0;
  return n;
}

int TextFileReader::TextEquals(const char* a, const char* b) { return std::strcmp(a, b) == 0 ? 1 : 0; }

void TextFileReader::ReplaceText(char* text, const char* from, const char* to) {
  size_t fromLen = std::strlen(from);
  if (fromLen == 0) return;
  std::string out;
  const char* p = text;
  while (const char* hit = std::strstr(p, from)) {
    out.append(p, static_cast<size_t>(hit - p));
    out.append(to);
    p = hit + fromLen;
  }
  out.append(p);
  a_copy_cut(text, TEXT_LINE_MAX, out.c_str());
}

int32_t TextFileReader::ParseInt(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  int64_t v = 0;
  while (*p >= '0' && *p <= '9') {
    if (v < INT32_MAX) v = v * 10 + (*p - '0');
    ++p;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<int32_t>(v);
}

namespace {
// Where the text of a bracket field starts: after the first `open` at or after start, else one
// byte after start.
int FieldBegin(const char* text, int open, int start) {
  int len = static_cast<int>(std::strlen(text));
  if (start < 0) start = 0;
  if (start > len) return len;
  int p = TextFileReader::FindChar(text, open, start);
  int begin = p >= 0 ? p + 1 : start + 1;
  return begin > len ? len : begin;
}

int CloseOf(int open) { return open == '[' ? ']' : ')'; }
}  // namespace

int32_t TextFileReader::BracketInt(const char* text, int open, int start) {
  return ParseInt(text + FieldBegin(text, open, start));
}

int TextFileReader::BracketInts(const char* text, int open, int32_t* values, int count, int start) {
  int len = static_cast<int>(std::strlen(text));
  if (start < 0) start = 0;
  if (start > len) return 0;
  int p = FindChar(text, open, start);
  int i = p >= 0 ? p + 1 : start;
  int close = CloseOf(open);
  int stored = 0;
  while (i < len && text[i] != close && (count < 0 || stored < count)) {
    values[stored++] = ParseInt(text + i);
    while (i < len && text[i] != ',' && text[i] != close) ++i;
    if (i < len && text[i] == ',') ++i;
  }
  return stored;
}

int TextFileReader::BracketText(char* dst, int dstSize, const char* text, int open, int start) {
  int len = static_cast<int>(std::strlen(text));
  int begin = FieldBegin(text, open, start);
  int close = CloseOf(open);
  int end = len;
  int next = len;
  auto* t = reinterpret_cast<const unsigned char*>(text);
  for (int i = begin; i < len; ++i) {
    if (t[i] >= 0x80 && t[i + 1]) {  // a two-byte character: its trail byte never closes
      ++i;
      continue;
    }
    if (t[i] == close && (t[i + 1] == 0 || t[i + 1] == open || t[i + 1] == ' ')) {
      end = i;
      next = i + 1;
      break;
    }
  }
  if (dstSize > 0) {
    int n = end - begin;
    if (n > dstSize - 1) n = a_cut_length(text + begin, dstSize - 1);
    std::memmove(dst, text + begin, static_cast<size_t>(n));
    dst[n] = 0;
  }
  return next;
}

void TextFileReader::FormatEvenNumber(int32_t n, char* dst, int dstSize) {
  char digits[16];
  int len = std::snprintf(digits, sizeof digits, "%d", n);
  if (len % 2) {
    std::snprintf(dst, static_cast<size_t>(dstSize), " %s", digits);
  } else {
    std::snprintf(dst, static_cast<size_t>(dstSize), "%s", digits);
  }
}
