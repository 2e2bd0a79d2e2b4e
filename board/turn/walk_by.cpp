// The walk-by at a rival's city: its options, the passer's choice screen and the city panels.
#include "board/turn/walk_by.h"

#include <cstdio>
#include <cstring>

#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/board_text.h"
#include "board/computer/computer_player.h"
#include "board/game_state.h"
#include "board/rules/rules.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "foundation/ui_utility.h"
#include "battles/battle_records.h"
#include "board/turn/battle_entries.h"
#include "board/turn/board_chat.h"

// Counts calls of RunWalkBy. It goes up at the start of each run, so runs that end early, by a
// free pass for example, are counted too.
int32_t WalkByRuns = 0;
int32_t WalkByMaster = -1;
int32_t WalkByCity = -1;
// Set by RunWalkBy from ComputeToll before anything else reads it: ComputeWalkByOptions compares
// the passer's cash with it and the panel prints it.
int32_t WalkByToll = 0;
// One flag per choice, indexed by the WALKBY_ values. The same index picks the button and is the
// result of WalkByChoiceScreen, so flags, buttons and results must keep one order.
int32_t WalkByOptions[4] = {};
// General whose portrait and values the panel shows. It may be -1 when the garrison slot is empty,
// so users check the range before indexing GeneralRecords.
int32_t WalkByShownGeneral = -1;
// Garrison row of the shown general. SelectWalkByRow changes both together; the marker and the
// title above the portrait follow the row, the rest of the portrait block follows the general.
int32_t WalkBySelectedRow = 0;
char WalkByTalkText[256] = {};
// Borrowed pointer to the open resources, which live in a local variable of RunWalkBy or
// WalkByChoiceScreen. CloseWalkByResources must run before that function returns, or this would
// point at a dead stack object.
WalkByResources* WalkByOpen = nullptr;

namespace {

constexpr int kBuildingKindNoDuel = 34;
constexpr int kCardForcePay = 32, kCardFreePass = 34;
constexpr const char* kMethodMessages = "msg\\method.msg";
constexpr const char* kFightMessages = "msg\\fight.msg";
constexpr const char* kTalkFile = "talk\\walkbytalk.txt";
constexpr int kFrameOwnerPanel = 1, kFrameRowMarker = 2, kFrameCityKind = 3, kFrameExpBar = 6, kFrameHpBar = 7;
constexpr int kFrameBuildingMark = 40;
// First frame of each choice button, in option order. The choice screen draws the base frame for
// an open option it is not asking about, base + 1 for the choice made and base + 3 for a closed
// option; for the second button these are 13, 14 and 16.
constexpr int kOptionFrames[4] = {8, 13, 18, 23};
constexpr int32_t kLabelColour = 0x7F2D, kWhite = 0x7FFF, kShadow = 0x0000, kTollColour = 0x6C00;
constexpr int32_t kSkillIdle = 0x4210, kSkillHover = 0x7FE0;

// The range check lets callers pass -1 for no master without reading outside MasterRecords.
bool IsComputer(int m) { return m >= 0 && m < MASTER_COUNT && MasterRecords[m].controller == CONTROL_COMPUTER; }

// Gives null while no pictures are open, so DrawFrameOn simply draws nothing then.
A_PIC_FRAME* Frame(int i) { return WalkByOpen ? SetFrame(&WalkByOpen->set, i) : nullptr; }

void DrawFrameOn(A_SURFACE* s, int i, int x, int y) {
  if (const A_PIC_FRAME* f = Frame(i)) f->draw_frame(s, x, y);
}

// One picture of another set, loaded and freed around its drawing.
// Sets that other screens' content brings may not be shipped yet: the panel then goes without.
bool PictureFileExists(const char* name) {
  char path[64];
  std::snprintf(path, sizeof path, "%s.pic1", name);
  return FileExists(path) != 0;
}

// Loads the picture from disk at each call, so it suits the panel, which is drawn once to its own
// surface and then copied, but not a per-frame drawing. A missing file or a failed load leaves the
// spot empty.
void DrawLoadedFrameOn(A_SURFACE* s, const char* name, int index, int x, int y) {
  if (!PictureFileExists(name)) return;
  A_PIC_FRAME frame;
  if (!LoadPicture(&frame, name, index)) return;
  frame.draw_frame(s, x, y);
  FreePicture(&frame);
}

// Turns any general number outside the table into -1, so the caller needs only one test before it
// draws the portrait block.
int PanelGeneral() {
  const int g = WalkByShownGeneral;
  return g >= 0 && g < GENERAL_COUNT ? g : -1;
}

// Everything of the panel but the line under the toll (passer's view) or the owner's view line.
void DrawPanelCommon(int city, int background, int expression, int revenueX, int soldiersX) {
  // Both callers check WalkByOpen before coming here; this function uses it unchecked.
  A_SURFACE* s = &WalkByOpen->panel;
  s->set_clip(nullptr);
  s->clear();
  // The whole surface gets the colour key, so whatever the background picture does not cover stays
  // transparent when the panel is copied over the board.
  s->fill_rect(0, 0, s->width, s->height, SURFACE_COLOUR_KEY);
  DrawFrameOn(s, background, -8, -8);
  // The city name is a picture when the map has one; otherwise the name is written as text in
  // nearly the same place.
  if (WalkByOpen->cityName) {
    WalkByOpen->cityName->draw_frame(s, 19, 11);
  } else {
    A_FONT* font = Writer.CurrentFont();
    Writer.SetFont(&GameFont(FONT_YKAI13));
    Writer.DrawShadowTextOn(CityNameText(city).text, 27, 17, kWhite, kShadow, s);
    Writer.SetFont(font);
  }
  DrawFrameOn(s, CitySiteRecords[city].cityType + kFrameCityKind, 176, 11);
  // The fonts are switched several times below, and Writer is shared with every other drawing, so
  // the caller's font is kept here and put back at the end.
  A_FONT* previous = Writer.CurrentFont();
  Writer.SetFont(&GameFont(FONT_FIX16));
  Writer.DrawShadowNumberRightOn(Cities.GetDevelopment(city), 121, 51, kWhite, kShadow, s, 0);
  Writer.DrawShadowNumberRightOn(Cities.GetRevenue(city) + Cities.GetRevenueBonus(city), revenueX, 51, kWhite, kShadow,
                                 s, 0);
  Writer.DrawShadowNumberRightOn(Cities.GetDefence(city), 121, 75, kWhite, kShadow, s, 0);
  Writer.DrawShadowNumberRightOn(Cities.GetCitySoldiers(city), soldiersX, 75, kWhite, kShadow, s, 0);
  Writer.SetFont(&GameFont(FONT_YKAI13));
  const int slots = CitySiteRecords[city].slotCount;
  for (int i = 0; i < slots && i < BUILDING_SLOTS; ++i) {
    const int kind = CityRecords[city].buildings[i];
    // Empty slots and unknown kinds are skipped without closing the gap: slot i keeps its own
    // column, with pictures at x 298, 396 and 494 for slots 0, 1 and 2.
    if (kind < 0 || kind >= BUILDING_COUNT) continue;
    // The building set is read as three frames a kind, of which the panel takes the middle one:
    // kind 5 uses frame 16.
    DrawLoadedFrameOn(s, "city\\building", kind * 3 + 1, 298 + 98 * i, 15);
    // The name field in the record may be filled to its last byte, so it is copied into a zeroed
    // buffer one byte longer, which always leaves a terminator.
    char name[sizeof BuildingRecords[0].name + 1] = {};
    std::memcpy(name, BuildingRecords[kind].name, sizeof BuildingRecords[kind].name);
    Writer.DrawVerticalText(name, 274 + 98 * i, 24, 19, kWhite, kShadow, s);
  }
  const int g = PanelGeneral();
  if (g >= 0) {
    const GeneralRecord& r = GeneralRecords[g];
    // Each portrait has four expressions in a row: portrait 5 with expression 2 is frame 22. The
    // expression must therefore stay in 0..3, or another general's face appears.
    DrawLoadedFrameOn(s, "interface\\general", expression + r.portrait * 4, 20, 107);
    Writer.SetFont(&GameFont(FONT_FIX16));
    Writer.DrawShadowNumberRightOn(r.level, 259, 257, kWhite, kShadow, s, 0);
    Writer.DrawShadowNumberRightOn(Generals.GetHp(g, 1), 248, 283, kWhite, kShadow, s, 0);
    char maxHp[16];
    std::snprintf(maxHp, sizeof maxHp, "/%d", Generals.GetMaxHp(g, 1));
    Writer.DrawShadowTextOn(maxHp, 269, 283, kWhite, kShadow, s);
    Writer.DrawShadowNumberRightOn(Generals.GetForce(g, 1), 213 + 30, 313, kWhite, kShadow, s, 0);
    Writer.DrawShadowNumberRightOn(Generals.GetIntelligence(g, 1), 270 + 30, 313, kWhite, kShadow, s, 0);
    for (int k = 0; k < 3; ++k)
      Writer.DrawShadowNumberRightOn(Generals.GetTroopSkill(g, k, 1), 213 + 57 * k + 30, 339, kWhite, kShadow, s, 0);
    DrawValueBar(s, &WalkByOpen->set, kFrameExpBar, 201, 272, Generals.GetExperience(g),
                 GeneralTable::ExperienceToLevel(r.level));
    DrawValueBar(s, &WalkByOpen->set, kFrameHpBar, 201, 298, Generals.GetHp(g, 1), Generals.GetMaxHp(g, 1));
    Writer.SetFont(&GameFont(FONT_YKAI13));
    // Row 0 gets a different title from the other rows, so the title depends on the place in the
    // garrison and not on the general.
    Writer.DrawShadowTextOn(StrIni(WalkBySelectedRow == 0 ? 41 : 42), 174, 231, kLabelColour, kShadow, s);
    Writer.DrawShadowTextOn(GeneralNameText(g).text, 209, 231, kLabelColour, kShadow, s);
    const int skill = r.specialSkill;
    if (skill >= 0 && skill < SKILL_COUNT) {
      char name[sizeof SkillRecords[0].name + 1] = {};
      std::memcpy(name, SkillRecords[skill].name, sizeof SkillRecords[skill].name);
      // The skill named in the record is written flat and in the idle colour while GetSpecialSkill
      // reports -1 for this general; otherwise it is white with a shadow.
      if (Generals.GetSpecialSkill(g) == -1) Writer.DrawTextOn(name, 304, 231, kSkillIdle, s);
      else Writer.DrawShadowTextOn(name, 304, 231, kWhite, kShadow, s);
    }
  }
  Writer.SetFont(&GameFont(FONT_YKAI13));
  // The rows are 27 pixels apart, the same pitch that the row marker and the mouse test in
  // WalkByRowAt use. Changing it here means changing it there.
  for (int i = 0; i < GARRISON_SLOTS && i < 5; ++i) {
    const int gi = CityRecords[city].garrison[i];
    if (gi >= 0 && gi < GENERAL_COUNT) Writer.DrawShadowTextOn(GeneralNameText(gi).text, 44, 237 + 27 * i, kWhite, kShadow, s);
  }
  Writer.SetFont(previous);
}

void DrawTollLine(A_SURFACE* s) {
  A_FONT* previous = Writer.CurrentFont();
  Writer.SetFont(&GameFont(FONT_YKAI13));
  Writer.DrawShadowTextOn(StrIni(40), 173, 131, kWhite, kShadow, s);
  Writer.SetFont(&GameFont(FONT_FIX16));
  Writer.DrawShadowNumberRightOn(WalkByToll, 308, 131, kTollColour, kShadow, s, 0);
  Writer.SetFont(&GameFont(FONT_YKAI13));
  // The talk text is whatever PickWalkByTalkLine last stored; this function does not choose a line
  // itself.
  Writer.DrawShadowWrappedTextOn(WalkByTalkText, 173, 151, 20, 20, kWhite, kShadow, s);
  Writer.SetFont(previous);
}

// Gives DrawWalkByPanel the one-argument form that SelectWalkByRow expects of its redraw callback.
void RedrawPassersPanel(int city) { DrawWalkByPanel(WalkByMaster, city); }

}  // namespace

// ---- Who decides ---------------------------------------------------------------------------------

DecisionRole WhoDecides(int master) {
  // A human on automatic play is decided for like a computer, on his own machine; only a local
  // human at the controls is asked.
  if (!NetGameFlag) return {IsLocalHuman(master) ? DECIDE_HUMAN : DECIDE_COMPUTER, false};
  // In a net game the decision falls to exactly one of three: the player here, the computer here,
  // or another machine, in which case this one only waits for the result.
  switch (DeciderOf(master)) {
    case Decider::Human: return {DECIDE_HUMAN, true};
    case Decider::Computer: return {DECIDE_COMPUTER, true};
    case Decider::Remote: break;
  }
  return {DECIDE_WAIT, false};
}

// ---- Pictures and panel --------------------------------------------------------------------------

void OpenWalkByResources(WalkByResources* r, int city) {
  LoadPictureSet(&r->set, "interface\\walkby", -1, 0);
  char name[32];
  // The file name carries the map number padded to three digits: map 7 reads city\cityname007. The
  // city number is then the frame within it.
  std::snprintf(name, sizeof name, "city\\cityname%.3d", GameState.map);
  r->cityName = PictureFileExists(name) ? new A_PIC_FRAME : nullptr;
  // A failed load drops the object again, so that a non-null cityName always means a picture that
  // can be drawn and must be freed.
  if (r->cityName && !LoadPicture(r->cityName, name, city)) {
    delete r->cityName;
    r->cityName = nullptr;
  }
  CreateSurface(&r->panel, 567, 372);
  // Set last, once the set and the panel surface exist, because the drawing functions take a
  // non-null pointer as leave to use both.
  WalkByOpen = r;
}

void CloseWalkByResources(WalkByResources* r) {
  // The picture's contents are released before the object that holds them, and the pointer is
  // cleared so that a second close does not free it again.
  if (r->cityName) {
    FreePicture(r->cityName);
    delete r->cityName;
    r->cityName = nullptr;
  }
  FreeSurface(&r->panel);
  if (r->set.frames) FreePictureSet(&r->set);
  // Cleared only if it still points at this object, so closing one set of resources does not hide
  // another that is open.
  if (WalkByOpen == r) WalkByOpen = nullptr;
}

// Draws from back to front: board, chat, window, panel, row marker. The board and the chat are
// kept going even when no walk-by pictures are open.
void DrawWalkByBackdrop() {
  RedrawBoardScreen();
  UpdateNetChat();
  if (!WalkByOpen) return;
  RedrawFrame(&WalkByOpen->set, 0, kWalkByX, kWalkByY);
  RedrawSurface(&WalkByOpen->panel, kWalkByPanelX, kWalkByPanelY);
  RedrawFrame(&WalkByOpen->set, kFrameRowMarker, kWalkByX + 28, kWalkByY + 236 + 27 * WalkBySelectedRow);
}

// Returns the garrison row under the mouse, or -1. Rows with an empty slot never match, which is
// what lets SelectWalkByRow use the row's general without a further test.
int WalkByRowAt(int city) {
  for (int i = 0; i < 5; ++i) {
    const int g = CityRecords[city].garrison[i];
    if (g < 0) continue;
    if (MouseInRect(kWalkByX + 32, kWalkByY + 240 + 27 * i, kWalkByX + 121, kWalkByY + 261 + 27 * i)) return i;
  }
  return -1;
}

void SelectWalkByRow(int city, int row, void (*redraw)(int city)) {
  // A click outside the rows arrives as -1 and is ignored. So is a click on the current row, which
  // would otherwise draw a new random talk line for the same general.
  if (row < 0 || row == WalkBySelectedRow) return;
  // Row and general are stored before the callback runs, because the redraw takes both from these
  // globals.
  WalkBySelectedRow = row;
  WalkByShownGeneral = CityRecords[city].garrison[row];
  redraw(city);
  // Only the lower left part of the panel is marked: the portrait block, the garrison list and the
  // talk text. The city's figures and buildings do not depend on the row.
  AddDirtyRect(kWalkByPanelX + 12, kWalkByPanelY + 104, kWalkByPanelX + 366, kWalkByPanelY + 367);
}

// Picks a random talk line by the general's personality, stores it in text and returns the
// portrait expression. The buffer must hold as many bytes as WalkByTalkText, since that size
// bounds the copy. With no general or no line the text is empty and the expression 0.
int PickWalkByTalkLine(char* text, int general) {
  text[0] = '\0';
  if (general < 0 || general >= GENERAL_COUNT) return 0;
  char key[16];
  // Personality 4 gives the key charge04.
  std::snprintf(key, sizeof key, "charge%.2d", GeneralRecords[general].personality);
  const int32_t n = TextReader.CountTalkLines(kTalkFile, key, -1);
  // With no line for the key the reader would hand back another line's key: read only real lines.
  if (n <= 0) return 0;
  char line[256];
  TextReader.GetTalkLine(line, sizeof line, kTalkFile, RandomBelow(n), key, -1);
  int d = 0;
  // The first character of a line is the expression and not part of the speech: "2Halt!" returns 2
  // and leaves "Halt!". The character is removed whatever it is, so each line in the talk file
  // needs one; anything but 0 to 3 counts as expression 0.
  if (line[0] >= '0' && line[0] <= '3') d = line[0] - '0';
  if (line[0] != '\0') std::memmove(line, line + 1, std::strlen(line));
  std::snprintf(text, sizeof WalkByTalkText, "%s", line);
  return d;
}

void DrawWalkByPanel(int master, int city) {
  (void)master;
  if (!WalkByOpen) return;
  // The line is picked before the panel is drawn because it also decides the expression of the
  // portrait. Each call picks anew, so this belongs where the shown general changes, not in a
  // frame loop.
  const int expression = PickWalkByTalkLine(WalkByTalkText, WalkByShownGeneral);
  DrawPanelCommon(city, 0, expression, 238, 238);
  DrawTollLine(&WalkByOpen->panel);
}

// Draws the owner's view: kind 0 names the duel fighter, 1 the field war leader, 2 the siege
// leader and his soldiers. The matching setup must be filled in before the call. Any other kind
// falls back to the passer's view with the talk text already stored.
void DrawCityInfoPanel(int city, int kind) {
  if (!WalkByOpen) return;
  if (kind < 0 || kind > 2) {
    DrawPanelCommon(city, 0, 0, 238, 238);
    DrawTollLine(&WalkByOpen->panel);
    return;
  }
  DrawPanelCommon(city, kFrameOwnerPanel, 0, 228, 228);
  const int owner = CityRecords[city].owner;
  // The master names start at entry 89, so owner 3 is entry 92. A city without an owner gets entry
  // 89 instead of reading below the names.
  const char* ownerName = StrIni(89 + (owner >= 0 ? owner : 0));
  if (kind == 0) {
    BuildMessageFromLine(kFightMessages, 0, GeneralNameText(DuelSide[0].fighter).text, ownerName);
  } else if (kind == 1) {
    BuildMessageFromLine(kFightMessages, Cities.GetCitySoldiers(city) > 999 ? 1 : 21,
                         GeneralNameText(FieldWarSetup.sides[0].leader).text, ownerName);
  } else {
    char soldiers[32];
    TextFileReader::FormatEvenNumber(SiegeSetup.sides[0].soldiers, soldiers, sizeof soldiers);
    BuildMessageFromLine(kFightMessages, 2, GeneralNameText(SiegeSetup.sides[0].lanes[0]).text, soldiers, ownerName);
  }
  A_FONT* previous = Writer.CurrentFont();
  Writer.SetFont(&GameFont(FONT_YKAI13));
  Writer.DrawMessageLineWrappedOn(&PopupMessage, 173, 131, &PopupStyle, 20, 20, &WalkByOpen->panel);
  Writer.SetFont(previous);
}

// Tells the hover tip what lies under the mouse: returns 1 with the item and its places filled in,
// or 0. Buildings and skills share one number range, split at 1000, and DrawWalkByHoverCard undoes
// the split.
int32_t WalkByHoverTip(HoverTip* tip) {
  const int city = WalkByCity;
  // WalkByCity is -1 until the first walk-by, so the callback must cope with having no city.
  if (city < 0 || city >= CITY_COUNT) return 0;
  const int slots = CitySiteRecords[city].slotCount;
  for (int i = 0; i < slots && i < BUILDING_SLOTS; ++i) {
    const int kind = CityRecords[city].buildings[i];
    if (kind < 0) continue;
    const int x = kWalkByX + 306 + 98 * i;
    if (!MouseInRect(x, kWalkByY + 23, x + 50, kWalkByY + 97)) continue;
    tip->item = kind;  // buildings: the kind
    // The third building stands too far right for a card beside it: the usual rule would anchor at
    // 550, so its card is anchored at 452 and below the picture instead.
    tip->anchorX = i == 2 ? kWalkByX + 452 : kWalkByX + 354 + 98 * i;
    tip->anchorY = i == 2 ? kWalkByY + 97 : kWalkByY + 56;
    tip->cardX = x;
    tip->cardY = kWalkByY + 23;
    return 1;
  }
  const int g = WalkByShownGeneral;
  if (g >= 0 && g < GENERAL_COUNT && GeneralRecords[g].specialSkill >= 0 &&
      MouseInRect(kWalkByX + 309, kWalkByY + 234, kWalkByX + 345, kWalkByY + 255)) {
    tip->item = 1000 + GeneralRecords[g].specialSkill;  // skills: 1000 + the skill
    tip->anchorX = kWalkByPanelX + 130;
    tip->anchorY = kWalkByPanelY + 190;
    tip->cardX = kWalkByPanelX + 304;
    tip->cardY = kWalkByPanelY + 231;
    return 1;
  }
  return 0;
}

void DrawWalkByHoverCard(const HoverTip& tip) {
  // State 2 is the only one in which a card is drawn; in the others the tip may hold an item that
  // is not to be shown yet.
  if (tip.state != 2 || tip.item < 0 || !WalkByOpen) return;
  if (tip.item < 1000) {
    DrawFrameMarked(&WalkByOpen->set, kFrameBuildingMark, tip.cardX - 2, tip.cardY - 2);
    DrawBuildingCard(tip.item, tip.anchorX, tip.anchorY);
    return;
  }
  const int skill = tip.item - 1000;
  char name[sizeof SkillRecords[0].name + 1] = {};
  std::memcpy(name, SkillRecords[skill].name, sizeof SkillRecords[skill].name);
  A_FONT* previous = Writer.CurrentFont();
  Writer.SetFont(&GameFont(FONT_YKAI13));
  Writer.DrawTextMarked(name, tip.cardX, tip.cardY, kSkillHover);
  Writer.SetFont(previous);
  DrawSkillCard(skill, tip.anchorX, tip.anchorY);
}

// ---- Options -------------------------------------------------------------------------------------

void ComputeWalkByOptions(int master, int city) {
  int32_t* o = WalkByOptions;
  o[WALKBY_DUEL] = 1;
  o[WALKBY_FIELD_WAR] = o[WALKBY_SIEGE] = o[WALKBY_PAY] = 0;
  // The building that forbids duels counts only against a passer without immunity days; with any
  // left, the duel stays open.
  if (MasterRecords[master].immunityDays <= 0) {
    const int slots = CitySiteRecords[city].slotCount;
    for (int i = 0; i < slots && i < BUILDING_SLOTS; ++i)
      if (CityRecords[city].buildings[i] == kBuildingKindNoDuel) o[WALKBY_DUEL] = 0;
  }
  const int32_t soldiers = Masters.GetSoldiers(master);
  // A field war needs 1000 soldiers and a defended city, a siege just one soldier. With 800
  // soldiers the passer can besiege but not meet the city in the field.
  o[WALKBY_FIELD_WAR] = soldiers >= 1000 && Cities.GetCitySoldiers(city) > 0;
  o[WALKBY_SIEGE] = soldiers > 0;
  o[WALKBY_PAY] = Masters.GetCash(master) >= WalkByToll;
  if (o[WALKBY_DUEL]) return;
  if (o[WALKBY_FIELD_WAR] || o[WALKBY_SIEGE]) {
    // Without a duel, a passer who cannot afford the toll would have to fight; if his party's best
    // HP is 50 or less, paying is opened to him all the same.
    if (!o[WALKBY_PAY] && Computer.MaxPartyHp(master) <= 50) o[WALKBY_PAY] = 1;
    return;
  }
  // No duel and no soldiers leave nothing else, so paying is open even when the cash does not
  // cover the toll.
  o[WALKBY_PAY] = 1;
}

// ---- The passer's choice screen ------------------------------------------------------------------

namespace {

// The choice a passer who can no longer decide himself gets: the toll when he can pay it.
int32_t AutomaticWalkByChoice(int master, int city) {
  // The computer's judgement is asked only when the cash falls short; a player whose time ran out
  // is not sent into a fight he could have bought off.
  return Masters.GetCash(master) >= ComputeToll(master, city) ? WALKBY_PAY : Computer.ChooseWalkByAction(master, city);
}

}  // namespace

int WalkByChoiceScreen(int master, int city) {
  // The screen draws from the walk-by's pictures; opened here when it is shown on its own.
  WalkByResources own;
  // Remembers who opened the pictures, so that the end of the function closes only its own and
  // leaves those of RunWalkBy open.
  const bool opened = WalkByOpen == nullptr;
  if (opened) OpenWalkByResources(&own, city);
  int result = -1;
  int humanDecides = IsLocalHuman(master);
  int shown = 0;
  const bool computerAtStart = IsComputer(master);
  ButtonRecord buttons[4];
  // The buttons stand 49 pixels apart in option order, so the loop index below can be used as the
  // choice itself.
  for (int i = 0; i < 4; ++i) InitButton(&buttons[i], kWalkByX + 399, kWalkByY + 172 + 49 * i, kOptionFrames[i], 6, 2, 100);
  uint32_t noted = GameClock();
  int32_t computerChoice = -1;
  // WalkByTimedOut is still set from an earlier expiry, so the player is not asked again: the
  // choice is made at once and only shown.
  if (NetGameFlag && WalkByTimedOut) {
    NetChoice = AutomaticWalkByChoice(master, city);
    CursorVisible = 0;
    shown = 1;
    humanDecides = 0;
  } else if (NetGameFlag && DecidesByComputerHere(master)) {
    NetChoice = Computer.ChooseWalkByAction(master, city);
    CursorVisible = 0;
    SendNetMessage(106, &NetChoice, 4);
    shown = 1;
  } else if (NetGameFlag) {
    CursorVisible = MasterRecords[master].controller == CONTROL_LOCAL;
  } else if (!humanDecides) {
    computerChoice = Computer.ChooseWalkByAction(master, city);
    CursorVisible = 0;
  } else {
    CursorVisible = 1;
  }
  HoverTip tip;
  UiUtility.ResetHoverTip(&tip, 100);
  // The callback of the screen below is kept and put back on leaving; otherwise its tips would go
  // on asking the walk-by.
  const HoverCallback screenBelow = UiUtility.hoverCallback;
  UiUtility.hoverCallback = WalkByHoverTip;
  ResetInput();
  FullRedraw = 1;
  ClearDirtyRects();
  CursorFrame = 0;
  int lastTipState = 0;
  // From here the screen reads its player's clicks (scripted players wait for this line).
  if (humanDecides) a_log("[walkby] master %d at city %d: his player chooses", master, city);
  for (;;) {
    PollInputOrPump(humanDecides);
    if (NetGameFlag && CheckNetLink()) break;
    // The passer's master can turn into a computer while the screen is open. The server then
    // decides for him, once, as shown blocks a second pass, and sends the choice to the rest.
    if (NetGameFlag && !computerAtStart && IsComputer(master) && !shown && IsNetServer) {
      NetChoice = Computer.ChooseWalkByAction(master, city);
      noted = GameClock();
      CursorVisible = 0;
      SendNetMessage(106, &NetChoice, 4);
      shown = 1;
      humanDecides = 0;
    }
    if (humanDecides) {
      if (InputState.LeftButton == 1) {
        // The press only gives the sound and the pressed look; the choice falls at the release,
        // state 2. Closed options are left out of both tests.
        for (int i = 0; i < 4; ++i)
          if (WalkByOptions[i] && ButtonPressed(&WalkByOpen->set, &buttons[i])) SoundManager.PlaySoundEffect(0, 1);
        const int row = WalkByRowAt(city);
        if (row >= 0 && PressRect(kWalkByX + 32, kWalkByY + 240 + 27 * row, kWalkByX + 121, kWalkByY + 261 + 27 * row))
          SoundManager.PlaySoundEffect(73, 1);
      } else if (InputState.LeftButton == 2) {
        for (int i = 0; i < 4 && result < 0; ++i)
          if (WalkByOptions[i] && ButtonClicked(&WalkByOpen->set, &buttons[i])) result = i;
        // A row is selected only if no button took the click.
        if (result < 0) SelectWalkByRow(city, WalkByRowAt(city), RedrawPassersPanel);
        EndPress();
        if (result >= 0) {
          // The used-up click is cleared and its time noted before leaving, so that the next
          // screen does not take it for its own.
          ResetInput();
          InputState.LastClickTime = GameClock();
          break;
        }
      }
      UiUtility.UpdateHoverTip(&tip);
    }
    // A card appearing or vanishing covers or uncovers board and panel, so the whole screen is
    // redrawn at each change of state.
    if (tip.state != lastTipState) {
      FullRedraw = 1;
      lastTipState = tip.state;
    }
    // Draw.
    DrawWalkByBackdrop();
    const bool notOwn = !NetGameFlag ? !humanDecides
                                     : (computerAtStart || MasterRecords[master].controller != CONTROL_LOCAL ||
                                        WalkByTimedOut);
    // Stays -1 until a choice is there to be shown, so a NetChoice left over from an earlier
    // decision does not light up a button.
    const int32_t known = NetGameFlag ? (shown ? NetChoice : -1) : computerChoice;
    for (int i = 0; i < 4; ++i) {
      if (!WalkByOptions[i]) RedrawFrame(&WalkByOpen->set, kOptionFrames[i] + 3, buttons[i].x, buttons[i].y);
      else if (notOwn && known == i) RedrawFrame(&WalkByOpen->set, kOptionFrames[i] + 1, buttons[i].x, buttons[i].y);
      else if (!humanDecides) RedrawFrame(&WalkByOpen->set, kOptionFrames[i], buttons[i].x, buttons[i].y);
    }
    if (humanDecides)
      for (int i = 0; i < 4; ++i)
        if (WalkByOptions[i] && DrawButton(&WalkByOpen->set, &buttons[i], 1)) break;
    DrawWalkByHoverCard(tip);
    if (NetGameFlag) DrawDecisionTimer(master == OwnMaster);
    PresentFrame(&CursorPictures, CursorFrame);
    // Decide and leave.
    const uint32_t elapsed = GameClock() - noted;
    if (!humanDecides) {
      if (NetGameFlag) {
        // Someone else's choice stays on screen for half of PopupDelay in a net game, and for the
        // full delay in a local one, so that the players can see it. The time runs from noted,
        // which is reset whenever a choice arrives.
        if (shown && elapsed > static_cast<uint32_t>(PopupDelay / 2)) {
          result = NetChoice;
          break;
        }
        if (!shown && TakeNetResult(106, SeatDecidingFor(master))) {
          noted = GameClock();
          FullRedraw = 1;
          shown = 1;
        }
      } else if (elapsed > static_cast<uint32_t>(PopupDelay)) {
        result = computerChoice;
        break;
      }
    } else if (NetGameFlag && IsDecisionTimeUp()) {
      NetChoice = AutomaticWalkByChoice(master, city);
      a_log("[walkby] master %d at city %d: his time ran out, choice %d is made for him", master, city, NetChoice);
      noted = GameClock();
      FullRedraw = 1;
      shown = 1;
      WalkByTimedOut = 1;
      CursorVisible = 0;
      humanDecides = 0;
    }
  }
  UiUtility.hoverCallback = screenBelow;
  if (NetGameFlag && MasterRecords[master].controller == CONTROL_LOCAL) {
    // A local player's choice is sent here, after the loop, so that clicks and expired time share
    // one place.
    NetChoice = result;
    SendNetMessage(106, &NetChoice, 4);
  }
  FullRedraw = 1;
  if (opened) CloseWalkByResources(&own);
  return result;
}

// ---- The walk-by ---------------------------------------------------------------------------------

namespace {

void CardPlayedPopup(int line, int passer, int card) {
  BuildMessageFromLine(kMethodMessages, line, MasterNameText(passer).text, MethodNameText(card).text);
  SoundManager.PlaySoundEffect(passer == 6 ? 71 : 70, 1);
  ShowMessagePopup(0, 1);
}

void RemoveCard(int holder, int card) {
  // The inventory is addressed by slot and not by card, so the card is looked up first; a holder
  // without it loses nothing.
  const int slot = Masters.FindMethod(holder, card);
  if (slot >= 0) Masters.RemoveMethodAt(holder, slot);
  PanelRedrawFlag = 1;
}

}  // namespace

NameText MethodNameText(int card) {
  NameText out{};
  if (card < 0 || card >= METHOD_COUNT) return out;
  std::memcpy(out.text, MethodRecords[card].name, sizeof MethodRecords[card].name);
  return out;
}

int RunWalkBy(int master, int city) {
  ++WalkByRuns;
  WalkByResources res;
  WalkByMaster = master;
  WalkByCity = city;
  OpenWalkByResources(&res, city);
  WalkBySelectedRow = 0;
  WalkByShownGeneral = CityRecords[city].garrison[0];
  // The order matters: the options need the toll, and the panel needs the toll and the shown
  // general.
  WalkByToll = ComputeToll(master, city);
  ComputeWalkByOptions(master, city);
  DrawWalkByPanel(master, city);
  // An undefended city can be taken by a passer with soldiers. If he accepts, the result is a
  // siege and the choice screen is skipped.
  if (Cities.GetCitySoldiers(city) <= 0 && Masters.GetSoldiers(master) > 0 && OfferTakeEmptyCity(master, city) == 1) {
    CloseWalkByResources(&res);
    return WALKBY_SIEGE;
  }
  // The free pass is offered before the choice, since it makes the choice needless. Its result,
  // -1, matches none of the options: neither toll nor battle.
  if (OfferFreePass(master, city) == 1) {
    SyncBarrier(37, -1);
    RemoveCard(master, kCardFreePass);
    CardPlayedPopup(49, master, kCardFreePass);
    CloseWalkByResources(&res);
    return -1;
  }
  SyncBarrier(11, -1);
  int choice = WalkByChoiceScreen(master, city);
  SyncBarrier(12, -1);
  if (choice == WALKBY_PAY) {
    CloseWalkByResources(&res);
    return WALKBY_PAY;
  }
  // The forced payment comes up only after a choice other than paying. If it is played, the owner
  // loses the card and the passer's choice is replaced by paying.
  if (OfferForcePay(master, city, choice) == 1) {
    SyncBarrier(39, -1);
    RemoveCard(CityRecords[city].owner, kCardForcePay);
    CardPlayedPopup(48, master, kCardForcePay);
    choice = WALKBY_PAY;
  }
  CloseWalkByResources(&res);
  return choice;
}
