// Names from the record tables as terminated text, and the message popup the board shows for a
// numbered line of a message file.
#pragma once

#include <cstdint>

// A fixed name field copied and terminated (names fill their fields without a NUL).
struct NameText {
  char text[24];
};
NameText MasterNameText(int master);
NameText CityNameText(int city);
NameText GeneralNameText(int general);

// Line `line` of the message file with up to three arguments, shown as a timed message popup in
// the message style.
void ShowMessageLinePopup(const char* file, int32_t line, const char* a1 = nullptr, const char* a2 = nullptr,
                          const char* a3 = nullptr);
// The same message built into PopupMessage without showing it.
void BuildMessageFromLine(const char* file, int32_t line, const char* a1 = nullptr, const char* a2 = nullptr,
                          const char* a3 = nullptr);
// A city grew (up) or fell a level: its line of the board's messages, with its sound.
void AnnounceCityLevelChange(int city, int up);
