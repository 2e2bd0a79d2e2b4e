// The typed-text fields: see text_fields.h.
#include "board/text_fields.h"

#include <cstring>

TextEntryField TextEntryFields[2];
int32_t ActiveTextField = -1;

namespace {

// Length of the text without its last character (Big5: a byte of 0x81 or more leads two).
int LengthBeforeLastChar(const char* text, int len) {
  int i = 0, last = 0;
  while (i < len) {
    last = i;
    const bool lead = static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < len;
    i += lead ? 2 : 1;
  }
  return last;
}

}  // namespace

int TextEntryActive() {
  return ActiveTextField >= 0 && ActiveTextField < 2 && TextEntryFields[ActiveTextField].enabled;
}

void TypeIntoActiveField(unsigned char c, int (*next_char)()) {
  if (!TextEntryActive()) return;
  TextEntryField& f = TextEntryFields[ActiveTextField];
  const int max = f.maxLength < 0 ? 0 : f.maxLength > kTextFieldMax ? kTextFieldMax : f.maxLength;
  int len = static_cast<int>(strnlen(f.text, sizeof f.text - 1));
  const int room = static_cast<int>(sizeof f.text);
  if (c == 8) {
    if (len > 0) f.text[LengthBeforeLastChar(f.text, len)] = 0;
  } else if (c == 9) {
    if (TextEntryFields[1 - ActiveTextField].enabled) ActiveTextField = 1 - ActiveTextField;
  } else if (c == 13) {
    // The owning screen takes the line at the CR; it always has room (see the text's size).
    if (len > 0 && len + 2 <= room) {
      f.text[len] = 13;
      f.text[len + 1] = 0;
    }
  } else if (c == 32 || (c >= 33 && c <= 126) || (c >= 129 && c <= 254)) {
    if (c == 32 && len == 0) return;  // no leading spaces
    char ch[2] = {static_cast<char>(c), 0};
    int n = 1;
    if (c >= 129) {
      const int trail = next_char ? next_char() : -1;
      if (trail <= 0) return;  // a lead byte alone is no character
      ch[1] = static_cast<char>(trail);
      n = 2;
    }
    // Shorter than the maximum before it; it, a later CR and the NUL must fit.
    if (len < max && len + n + 2 <= room) {
      std::memcpy(f.text + len, ch, n);
      f.text[len + n] = 0;
    }
  }
}
