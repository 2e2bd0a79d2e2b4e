// Names and message popups of the board.
#include "board/board_text.h"

#include <cstring>

#include "foundation/popup.h"
#include "foundation/sound.h"
#include "foundation/records.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"

namespace {

// The assert is strict so that text[N] still exists for the NUL: a field of 23 characters fits,
// one of 24 does not compile.
template <size_t N>
NameText Copy(const char (&field)[N]) {
  static_assert(N < sizeof(NameText::text));
  NameText out{};
  std::memcpy(out.text, field, N);
  out.text[N] = '\0';
  return out;
}

}  // namespace

// An index outside the table, such as -1 for nobody, gives an empty name instead of a read past
// the records.
NameText MasterNameText(int master) {
  if (master < 0 || master >= MASTER_COUNT) return NameText{};
  return Copy(MasterRecords[master].name);
}

NameText CityNameText(int city) {
  if (city < 0 || city >= CITY_COUNT) return NameText{};
  return Copy(CityRecords[city].name);
}

NameText GeneralNameText(int general) {
  if (general < 0 || general >= GENERAL_COUNT) return NameText{};
  return Copy(GeneralRecords[general].name);
}

// Overwrites the shared PopupMessage and PopupStyle, so a message built earlier must be shown
// before this is called again.
void BuildMessageFromLine(const char* file, int32_t line, const char* a1, const char* a2, const char* a3) {
  char format[TEXT_LINE_MAX];
  TextReader.FetchMessage(format, sizeof format, file, line);
  BuildMessageLine(&PopupMessage, format, a1, a2, a3);
  PopupStyle = MessageStyle;
}

void ShowMessageLinePopup(const char* file, int32_t line, const char* a1, const char* a2, const char* a3) {
  BuildMessageFromLine(file, line, a1, a2, a3);
  ShowMessagePopup(0, 1);
}

void AnnounceCityLevelChange(int city, int up) {
  BuildMessageFromLine("msg\\hx6v.msg", up ? 4 : 5, CityNameText(city).text);
  SoundManager.PlaySoundEffect(44, 1);
  ShowMessagePopup(0, 1);
}
