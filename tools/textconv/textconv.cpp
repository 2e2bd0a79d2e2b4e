// lr_textconv: converts the game's UTF-8 text sources into Big5 (code page 950) files.
//
//   lr_textconv IN OUT        one file
//
// A character that Big5 lacks, a malformed UTF-8 sequence or a line too long for the game's line
// reader stops the conversion with "file:line: reason" and exit code 1; nothing is written then.
// Line ends are kept as they are; a UTF-8 byte order mark at the start is dropped. The game writes
// a scrambled twin (".zt3") beside each text once and then prefers it, so a rewritten file removes
// its twin: a stale twin would hide the new text.
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The game reads lines into 256-byte buffers; a line with its CR LF must fit, or it splits.
constexpr size_t kMaxLineBytes = 253;

struct Converter {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  Converter() { cd = iconv_open("CP950", "UTF-8"); }
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

// Decodes the UTF-8 code point at s[i] for the error text; 0 when malformed.
unsigned code_point_at(const std::string& s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  unsigned cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
  if (c >= 0x80 && extra == 0) return 0;
  for (int k = 1; k <= extra; ++k) {
    if (i + k >= s.size()) return 0;
    unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (t & 0x3F);
  }
  return cp;
}

// Converts one line (without its line end). Returns false and sets why on failure.
bool convert_line(Converter& conv, const std::string& in, std::string& out, std::string& why) {
  out.clear();
  iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state for every line
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char buf[1024];
  while (left > 0) {
    char* dst = buf;
    size_t room = sizeof buf;
    size_t r = iconv(conv.cd, &src, &left, &dst, &room);
    out.append(buf, static_cast<size_t>(dst - buf));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      size_t at = static_cast<size_t>(src - in.data());
      char text[96];
      if (errno == EILSEQ && code_point_at(in, at) != 0) {
        std::snprintf(text, sizeof text, "character U+%04X has no Big5 code", code_point_at(in, at));
      } else {
        std::snprintf(text, sizeof text, "malformed UTF-8 at byte %zu", at + 1);
      }
      why = text;
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: lr_textconv IN OUT\n");
    return 2;
  }
  const std::string in_path = argv[1];
  const std::string out_path = argv[2];
  std::ifstream in(in_path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read\n", in_path.c_str());
    return 1;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

  Converter conv;
  if (!conv.ok()) {
    std::fprintf(stderr, "lr_textconv: iconv has no CP950 converter\n");
    return 1;
  }

  std::string result;
  result.reserve(text.size());
  size_t pos = 0;
  int line_no = 0;
  std::string line, big5, why;
  while (pos < text.size()) {
    ++line_no;
    size_t nl = text.find('\n', pos);
    size_t end = nl == std::string::npos ? text.size() : nl;
    size_t body_end = end > pos && text[end - 1] == '\r' ? end - 1 : end;
    line.assign(text, pos, body_end - pos);
    if (line.find('\0') != std::string::npos) {
      std::fprintf(stderr, "%s:%d: NUL byte in a text line\n", in_path.c_str(), line_no);
      return 1;
    }
    if (!convert_line(conv, line, big5, why)) {
      std::fprintf(stderr, "%s:%d: %s\n", in_path.c_str(), line_no, why.c_str());
      return 1;
    }
    if (big5.size() > kMaxLineBytes) {
      std::fprintf(stderr, "%s:%d: line is %zu bytes in Big5, the game reads at most %zu\n",
                   in_path.c_str(), line_no, big5.size(), kMaxLineBytes);
      return 1;
    }
    result += big5;
    result.append(text, body_end, (nl == std::string::npos ? end : nl + 1) - body_end);
    pos = nl == std::string::npos ? text.size() : nl + 1;
  }

  // Written beside the target and renamed, so a failed run never leaves a half file behind.
  std::filesystem::path out_file(out_path);
  std::error_code ec;
  if (out_file.has_parent_path()) std::filesystem::create_directories(out_file.parent_path(), ec);
  std::string tmp = out_path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(result.data(), static_cast<std::streamsize>(result.size()))) {
      std::fprintf(stderr, "%s: cannot write\n", out_path.c_str());
      return 1;
    }
  }
  std::filesystem::rename(tmp, out_file, ec);
  if (ec) {
    std::fprintf(stderr, "%s: cannot write: %s\n", out_path.c_str(), ec.message().c_str());
    return 1;
  }
  std::filesystem::path twin = out_file;
  twin.replace_extension(".zt3");
  if (twin != out_file) std::filesystem::remove(twin, ec);
  return 0;
}
