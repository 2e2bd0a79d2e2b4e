// Message lines and the byte layout of wrapped text; no drawing here.
#include <cstring>

#include "a_lib/a_util.h"
#include "foundation/textwriter.h"

MessageLine PopupMessage{};

// Length of the character starting at s[i]: 2 for a lead byte followed by a byte, 1 otherwise;
// a lead byte before the terminator counts as the end.
static int CharLength(const char* s, int32_t i, int32_t length) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (!a_is_lead(c)) return 1;
  if (i + 1 >= length || s[i + 1] == '\0') return 0;
  return 2;
}

// Longest prefix of s of at most max bytes that ends between characters.
static int32_t CutPrefix(const char* s, int32_t max) {
  int32_t i = 0;
  while (s[i] != '\0') {
    int n = CharLength(s, i, INT32_MAX);
    if (n == 0 || i + n > max) break;
    i += n;
  }
  return i;
}

static void SetNoArguments(MessageLine* line, const char* format) {
  line->arg_count = 0;
  int32_t n = CutPrefix(format, MESSAGE_TEXT_SIZE - 1);
  std::memcpy(line->text, format, n);
  line->text[n] = '\0';
  std::memcpy(line->full, format, n);
  line->full[n] = '\0';
}

int BuildMessageLine(MessageLine* line, const char* format, const char* a1, const char* a2, const char* a3,
                     const char* a4) {
  if (!format) format = "";
  std::memset(line->args, 0, sizeof line->args);
  for (int k = 0; k < 10; ++k) line->arg_pos[k] = 0;
  const char* given[MESSAGE_MAX_ARGS] = {a1, a2, a3, a4};
  int count = 0;
  while (count < MESSAGE_MAX_ARGS && given[count]) ++count;
  if (count == 0) {
    SetNoArguments(line, format);
    return static_cast<int>(std::strlen(line->text));
  }
  // Every argument needs its own "%s"; otherwise the line carries none.
  int conversions = 0;
  for (const char* p = format; (p = std::strstr(p, "%s")) != nullptr; p += 2) ++conversions;
  if (conversions < count) {
    SetNoArguments(line, format);
    return static_cast<int>(std::strlen(line->text));
  }
  for (int k = 0; k < count; ++k) {
    int32_t n = CutPrefix(given[k], MESSAGE_ARG_SIZE - 1);
    std::memcpy(line->args[k], given[k], n);
    line->args[k][n] = '\0';
  }

  // Build the full text (arguments in) and the text (arguments blanked) side by side; both have
  // the same length, at most 127 bytes, cut between characters of the full text.
  constexpr int32_t kMax = MESSAGE_TEXT_SIZE - 1;
  int32_t out = 0;
  int placed = 0;
  int conversion = 0;
  const char* p = format;
  bool full_stop = false;
  while (*p && !full_stop) {
    if (p[0] == '%' && p[1] == 's') {
      const char* arg = conversion < count ? line->args[conversion] : "";
      int32_t n = static_cast<int32_t>(std::strlen(arg));
      int32_t fit = n;
      if (out + n > kMax) {
        fit = CutPrefix(arg, kMax - out);
        full_stop = true;
      }
      if (conversion < count) {
        if (fit > 0 || !full_stop) {
          line->arg_pos[conversion] = out;
          line->args[conversion][fit] = '\0';
          placed = conversion + 1;
        }
      }
      std::memcpy(line->full + out, arg, fit);
      std::memset(line->text + out, ' ', fit);
      out += fit;
      ++conversion;
      p += 2;
      continue;
    }
    int n = CharLength(p, 0, INT32_MAX);
    if (n == 0 || out + n > kMax) break;
    std::memcpy(line->full + out, p, n);
    std::memcpy(line->text + out, p, n);
    out += n;
    p += n;
  }
  line->full[out] = '\0';
  line->text[out] = '\0';
  line->arg_count = placed;
  for (int k = placed; k < MESSAGE_MAX_ARGS; ++k) line->args[k][0] = '\0';
  return out;
}

std::vector<int32_t> WrapStarts(const char* text, int32_t length, int32_t per_line) {
  std::vector<int32_t> starts{0};
  if (per_line <= 0) return starts;
  // Mark where characters begin, so that no cut falls inside one.
  int32_t start = 0;
  int32_t i = 0;
  std::vector<char> begins(static_cast<size_t>(length) + 1, 0);
  while (i < length) {
    begins[i] = 1;
    int n = CharLength(text, i, length);
    i += n == 0 ? 1 : n;
  }
  begins[length] = 1;
  while (length - start > per_line) {
    int32_t cut = start + per_line;
    if (!begins[cut] && cut - 1 > start) --cut;
    starts.push_back(cut);
    start = cut;
  }
  return starts;
}

int32_t WrapBlockHeight(int32_t length, int32_t lines, int32_t glyph, int32_t line_height) {
  return length == 0 ? glyph : glyph + line_height * lines;
}

// Line index of a byte offset.
static int32_t LineOf(const std::vector<int32_t>& starts, int32_t offset) {
  int32_t k = 0;
  while (k + 1 < static_cast<int32_t>(starts.size()) && starts[k + 1] <= offset) ++k;
  return k;
}

static void AppendLines(std::vector<TextRun>& runs, const std::vector<int32_t>& starts, int32_t length, int32_t x,
                        int32_t y, int32_t line_height) {
  for (size_t k = 0; k < starts.size(); ++k) {
    int32_t end = k + 1 < starts.size() ? starts[k + 1] : length;
    runs.push_back({-1, starts[k], end - starts[k], x, y + line_height * static_cast<int32_t>(k)});
  }
}

std::vector<TextRun> LayoutWrappedText(const char* text, int32_t x, int32_t y, int32_t glyph, int32_t per_line,
                                       int32_t line_height) {
  (void)glyph;
  int32_t length = static_cast<int32_t>(std::strlen(text));
  std::vector<TextRun> runs;
  AppendLines(runs, WrapStarts(text, length, per_line), length, x, y, line_height);
  return runs;
}

std::vector<TextRun> LayoutMessageLine(const MessageLine& line, int32_t x, int32_t y, int32_t glyph, int32_t per_line,
                                       int32_t line_height) {
  int32_t length = static_cast<int32_t>(strnlen(line.text, MESSAGE_TEXT_SIZE - 1));
  std::vector<TextRun> runs;
  int32_t count = line.arg_count < 0 ? 0 : (line.arg_count > MESSAGE_MAX_ARGS ? MESSAGE_MAX_ARGS : line.arg_count);
  if (per_line <= 0 || per_line >= length) {
    runs.push_back({-1, 0, length, x, y});
    for (int32_t k = 0; k < count; ++k) {
      int32_t n = static_cast<int32_t>(strnlen(line.args[k], MESSAGE_ARG_SIZE - 1));
      runs.push_back({k, 0, n, x + line.arg_pos[k] * glyph / 2, y});
    }
    return runs;
  }
  // The wrap is decided on the full text, so that an argument's characters are never cut.
  std::vector<int32_t> starts = WrapStarts(line.full, length, per_line);
  AppendLines(runs, starts, length, x, y, line_height);
  auto place = [&](int32_t offset, int32_t& px, int32_t& py) {
    int32_t k = LineOf(starts, offset);
    px = x + (offset - starts[k]) * glyph / 2;
    py = y + line_height * k;
  };
  for (int32_t k = 0; k < count; ++k) {
    const char* arg = line.args[k];
    int32_t n = static_cast<int32_t>(strnlen(arg, MESSAGE_ARG_SIZE - 1));
    int32_t p = line.arg_pos[k];
    if (n == 0) continue;
    if (LineOf(starts, p) == LineOf(starts, p + n - 1)) {
      TextRun r{k, 0, n, 0, 0};
      place(p, r.x, r.y);
      runs.push_back(r);
      continue;
    }
    // Split across lines: one character at a time, each where its bytes fall.
    for (int32_t i = 0; i < n;) {
      int c = CharLength(arg, i, n);
      if (c == 0) break;
      TextRun r{k, i, c, 0, 0};
      place(p + i, r.x, r.y);
      runs.push_back(r);
      i += c;
    }
  }
  return runs;
}
