// The typed-text fields: the board chat's and the cheat console's input (and the lobby's), which
// the window procedure fills with the characters typed.
#pragma once

#include <cstdint>

// A field that receives typed characters (the board chat, the cheat console, the lobby).
constexpr int kTextFieldMax = 64;
struct TextEntryField {
  int32_t enabled;
  int32_t maxLength;  // bytes, at most kTextFieldMax
  int32_t box[4];
  char text[kTextFieldMax + 4];  // room for a character one byte past the maximum, a CR and the NUL
  int32_t settings[4];
};
extern TextEntryField TextEntryFields[2];
extern int32_t ActiveTextField;

// One typed character for the active field; a lead byte takes its trail byte from next_char
// (-1: none queued, and the lead byte is dropped).
void TypeIntoActiveField(unsigned char c, int (*next_char)());
int TextEntryActive();
