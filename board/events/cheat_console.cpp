// The cheat console: history, input line and the fixed command words.
#include "board/events/cheat_console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/text_fields.h"
#include "board/board_globals.h"
#include "board/board_redraw.h"
#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "platform/input.h"

// Runs a text console over the board that changes the current master's holdings or those of his
// rivals. RunCheatConsole owns the loop and borrows TextEntryFields[0] as its input line; on
// Return it puts the text into ConsoleLines, and RunCheatCommand then reads the same field again.
// Fixed words are handled there, numbered ones by RunItemCommand through kItemCommands, whose give
// functions answer by adding the item's name to the history. The field may therefore be emptied
// only after the command has run.
ConsoleHistory ConsoleLines = {};

namespace {

constexpr const char* kCheatMessages = "msg\\cheat.txt";
constexpr int32_t kTextColour = 0x7FFF;
constexpr int32_t kInputBox[4] = {32, 170, 200, 190};
constexpr int32_t kPromptX = 22, kTextX = 32, kInputY = 170, kLineStep = 16;
constexpr uint32_t kCaretBlinkMs = 300;
constexpr int32_t kGiveAmount = 10000;

// The numbered commands' ranges (the item tables' sizes).
constexpr int kThinkMax = 39, kThinkWarMax = 38, kBuildingMax = 46, kWeaponMax = 41, kTrapMax = 23;
// The maxima are inclusive and index the record tables directly, so each must stay below its
// table's size.
static_assert(kThinkMax < METHOD_COUNT && kThinkWarMax < WAR_METHOD_COUNT && kBuildingMax < BUILDING_COUNT &&
              kWeaponMax < WEAPON_COUNT && kTrapMax < TRAP_COUNT);

template <size_t N>
void AddName(const char (&field)[N]) {
  // The name field may be full and unterminated, so the copy has one byte more for the terminator
  // that AddConsoleLine needs.
  char name[N + 1];
  std::memcpy(name, field, N);
  name[N] = 0;
  AddConsoleLine(name);
}

int CountHeld(const int32_t* slots, int n) {
  return static_cast<int>(std::count_if(slots, slots + n, [](int32_t v) { return v != -1; }));
}

// The masters of the other seats that are not eliminated.
template <typename Fn>
void ForEachRival(Fn&& fn) {
  // Goes by seats, so masters who aren't in this game are never touched; an empty or invalid seat
  // and the current master are passed over.
  for (int s = 0; s < kSeatCount; ++s) {
    const int32_t m = SeatTable[s];
    if (m >= 0 && m < MASTER_COUNT && m != CurrentMaster && !Masters.IsEliminated(m)) fn(m);
  }
}

// Gives item n to master m; 1 when he had room and now holds it, and its name is added.
using GiveItem = int (*)(int32_t m, int n);

int GiveMethod(int32_t m, int n) {
  if (!Masters.AddMethod(m, n)) return 0;
  AddName(MethodRecords[n].name);
  return 1;
}
int GiveWarMethod(int32_t m, int n) {
  if (!Masters.AddWarMethod(m, n)) return 0;
  AddName(WarMethodRecords[n].name);
  return 1;
}
// Items whose add reports nothing: given when the master's count rose.
template <typename Add, typename Count, size_t N>
int GiveCounted(int32_t m, int n, Add add, Count count, const char (&name)[N]) {
  // The count is taken on both sides of the add, since a full list shows only as an unchanged
  // count.
  const int before = count(m);
  add(m, n);
  if (count(m) == before) return 0;
  AddName(name);
  return 1;
}
int GiveBlueprint(int32_t m, int n) {
  return GiveCounted(
      m, n, [](int32_t a, int b) { Masters.AddBlueprint(a, b); },
      [](int32_t a) { return CountHeld(MasterRecords[a].blueprints, BLUEPRINT_SLOTS); }, BuildingRecords[n].name);
}
int GiveWeapon(int32_t m, int n) {
  return GiveCounted(
      m, n, [](int32_t a, int b) { Masters.AddWeapon(a, b); }, [](int32_t a) { return Masters.CountWeapons(a); },
      WeaponRecords[n].name);
}
int GiveTrap(int32_t m, int n) {
  return GiveCounted(
      m, n, [](int32_t a, int b) { Masters.AddTrap(a, b); }, [](int32_t a) { return Masters.CountTraps(a); },
      TrapRecords[n].name);
}

// Both texts are printf formats with exactly one %d, and max is the highest number accepted, not a
// count.
struct ItemCommand {
  const char* own;    // "Think %d"
  const char* rival;  // "Enemy Think %d"
  int max;
  GiveItem give;
};
constexpr ItemCommand kItemCommands[] = {
    {"Think %d", "Enemy Think %d", kThinkMax, GiveMethod},
    {"ThinkWar %d", "Enemy ThinkWar %d", kThinkWarMax, GiveWarMethod},
    {"Building %d", "Enemy Building %d", kBuildingMax, GiveBlueprint},
    {"Weapon %d", "Enemy Weapon %d", kWeaponMax, GiveWeapon},
    {"Trap %d", "Enemy Trap %d", kTrapMax, GiveTrap},
};

// The text of the input field without the CR that Return leaves in it.
void InputText(char (&out)[kTextFieldMax + 4]) {
  // Copies a fixed number of bytes and forces a terminator in the last one, so the search for the
  // CR can't run past the copy.
  std::memcpy(out, TextEntryFields[0].text, sizeof out);
  out[sizeof out - 1] = 0;
  if (char* cr = std::strchr(out, '\r')) *cr = 0;
}

// 1 when an item command matched (whether or not anything was given).
int RunItemCommand(const char* text) {
  // No number is parsed: each possible command is written out and compared whole. "Trap 5"
  // therefore matches, while "Trap 05" and "Trap 24" match nothing, the latter because kTrapMax is
  // 23.
  for (const ItemCommand& c : kItemCommands)
    for (int n = 0; n <= c.max; ++n) {
      char word[32];
      std::snprintf(word, sizeof word, c.own, n);
      if (TextFileReader::TextEquals(text, word)) {
        if (c.give(CurrentMaster, n)) TextEntryFields[0].text[0] = 0;
        return 1;
      }
      std::snprintf(word, sizeof word, c.rival, n);
      if (TextFileReader::TextEquals(text, word)) {
        // Each rival with room gets the item, so its name can enter the history once per rival.
        ForEachRival([&](int32_t m) {
          if (c.give(m, n)) TextEntryFields[0].text[0] = 0;
        });
        return 1;
      }
    }
  return 0;
}

void DrawConsole(const A_SURFACE& surface, int caretOn) {
  // The board is drawn first, because the console's half-covered strip and text lie on top of it.
  RedrawBoardScreen();
  RedrawSurfaceHalf(&surface, 0, 0, 0, 0);
  for (int k = 0; k < kConsoleLines; ++k) {
    if (!ConsoleLines.shown[k]) continue;
    const int32_t y = kInputY - kLineStep * (k + 1);
    Writer.DrawText(">", kPromptX, y, kTextColour, 1);
    Writer.DrawText(ConsoleLines.text[k], kTextX, y, kTextColour, 1);
  }
  char input[kTextFieldMax + 4];
  InputText(input);
  Writer.DrawText(">", kPromptX, kInputY, kTextColour, 1);
  Writer.DrawText(input, kTextX, kInputY, kTextColour, 1);
  // The caret advances 8 pixels per byte of input: after 5 characters it stands at 32 + 40 = 72.
  if (caretOn) Writer.DrawText("_", kTextX + 8 * static_cast<int32_t>(std::strlen(input)), kInputY, kTextColour, 1);
  MarkSurfaceDirty(&surface, 0, 0);
}

}  // namespace

int AddConsoleLine(const char* text) {
  if (!text || !text[0]) return 0;
  // Source and target overlap, hence memmove. Text and shown flags move together, the oldest line
  // drops out, and a longer text is limited to the size of one line.
  std::memmove(&ConsoleLines.text[1], &ConsoleLines.text[0], sizeof ConsoleLines.text[0] * (kConsoleLines - 1));
  std::memmove(&ConsoleLines.shown[1], &ConsoleLines.shown[0], sizeof ConsoleLines.shown[0] * (kConsoleLines - 1));
  TextFileReader::CopyTextRange(ConsoleLines.text[0], kConsoleLineSize, text, 0, static_cast<int>(std::strlen(text)));
  ConsoleLines.shown[0] = 1;
  return 1;
}

void ResetConsoleHistory() {
  std::memset(&ConsoleLines, 0, sizeof ConsoleLines);
  TextReader.FetchMessage(ConsoleLines.text[0], kConsoleLineSize, kCheatMessages, 0);
  ConsoleLines.shown[0] = 1;
}

void RunCheatCommand() {
  const int32_t m = CurrentMaster;
  if (m < 0 || m >= MASTER_COUNT) return;
  char text[kTextFieldMax + 4];
  InputText(text);
  auto is = [&](const char* word) { return TextFileReader::TextEquals(text, word) != 0; };
  if (is("Add EP")) {
    int32_t party[PARTY_SLOTS];
    // Each general's experience is worked out from his own level, so the change differs within the
    // party; entries that aren't valid generals are skipped.
    const int n = Masters.GetParty(m, party, 1);
    for (int i = 0; i < n; ++i)
      if (party[i] >= 0 && party[i] < GENERAL_COUNT)
        NegatedSet(GeneralRecords[party[i]].experience, GeneralTable::ExperienceToLevel(GeneralRecords[party[i]].level),
                   INT32_MAX);
  } else if (is("Money")) {
    Masters.AddCash(m, kGiveAmount);
  } else if (is("Del Enemy Money")) {
    ForEachRival([](int32_t r) { Masters.SetCash(r, 0); });
  } else if (is("Del Enemy Soldier")) {
    ForEachRival([](int32_t r) { Masters.SetSoldiers(r, 0); });
  } else if (is("Enemy Soldier")) {
    ForEachRival([](int32_t r) { Masters.AddSoldiers(r, kGiveAmount); });
  } else if (is("Soldier")) {
    Masters.AddSoldiers(m, kGiveAmount);
  } else {
    // Item commands ask for a full redraw, and only when one matched. The return keeps an unknown
    // word from marking the panel for redrawing below.
    if (RunItemCommand(text)) FullRedraw = 1;
    return;
  }
  PanelRedrawFlag = 1;
}

void RunCheatConsole() {
  uint32_t caretClock = GameClock();
  A_SURFACE surface;
  CreateSurface(&surface, 800, 200);
  surface.clear();
  ResetConsoleHistory();
  TextEntryField& f = TextEntryFields[0];
  // The active field belongs to whoever opened the console, so it is remembered here and put back
  // on leaving.
  const int32_t activeBefore = ActiveTextField;
  ActiveTextField = 0;
  f.enabled = 1;
  f.maxLength = kConsoleInputMax;
  for (int i = 0; i < 4; ++i) f.box[i] = kInputBox[i];
  f.text[0] = 0;
  f.settings[0] = kTextColour;
  f.settings[2] = static_cast<int32_t>(kCaretBlinkMs);
  f.settings[3] = 1;
  FullRedraw = 1;
  ClearDirtyRects();
  CursorVisible = 0;
  Writer.SetFont(&GameFont(FONT_FIX16));
  ResetInput();
  // The latch starts set so that a key still held from before the opening doesn't count. It clears
  // only in a round with neither key down, which makes a held Return run its command once.
  int latch = 1, caretOn = 1;
  for (;;) {
    PollMouse();
    if (plat::key_down(plat::key::Escape)) {
      if (!latch) break;
      latch = 1;
    } else if (plat::key_down(plat::key::Return)) {
      char text[kTextFieldMax + 4];
      InputText(text);
      // An empty line adds nothing and runs nothing. The typed line enters the history before the
      // command runs, so item names appear as newer lines beneath it.
      if (!latch && AddConsoleLine(text)) {
        RunCheatCommand();
        // Emptied whether or not the command was known, so the next line starts fresh.
        f.text[0] = 0;
      }
      latch = 1;
    } else {
      latch = 0;
    }
    Writer.SetFont(&GameFont(FONT_FIX16));
    DrawConsole(surface, caretOn);
    if (GameClock() - caretClock > kCaretBlinkMs) {
      caretOn = !caretOn;
      caretClock = GameClock();
    }
    PresentFrame(&CursorPictures, CursorFrame);
  }
  FreeSurface(&surface);
  CursorVisible = 1;
  f.enabled = 0;
  f.text[0] = 0;
  ActiveTextField = activeBefore;
  FullRedraw = 1;
}
