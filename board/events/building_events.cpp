// Building events after a move: the hit animation, the event table and the toll shares.
#include "board/events/building_events.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/board_redraw.h"
#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/board_text.h"
#include "board/game_state.h"
#include "board/rules/rules.h"
#include "board/rules/victory.h"
#include "foundation/game_clock.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"

// Resolves what the buildings whose influence covers a master's cell do to him. ShowBuildingHits
// plays the animation, and ApplyCellBuildingEvents hands the list entries one by one to
// ApplyBuildingEvent; both read the cell through CellInfluenceList. A kind with a random outcome
// first passes DrawingEventApplies, then ExchangeEventValues, which leaves the same checked pair
// of values on all machines by way of NetOutcome, and only then ApplyDrawnEvent. Toll shares end
// in ChargeTollShare, which ChargePassingTollBuilding also calls for a master who is passing over
// the cell.
int32_t BuildingHitFlag = 0;
int32_t BuildingHitCount = 0;
// Holds 1 for a city's building slot that acts on the arriving master, else 0. ShowBuildingHits
// rebuilds it from nothing at each call.
int32_t BuildingHitTable[CITY_COUNT][BUILDING_SLOTS] = {};

namespace {

constexpr const char* kBuildingMessages = "msg\\building.msg";
constexpr const char* kFightMessages = "msg\\fight.msg";


// Record names are fixed-size arrays that may fill their field without a terminator. The zeroed
// NameText supplies one, and the strict comparison in the assert guarantees that at least one zero
// byte stays behind the copy. The result is a copy, so it outlives a change to the record or slot
// it came from.
template <size_t N>
NameText FieldText(const char (&field)[N]) {
  static_assert(N < sizeof(NameText::text));
  NameText out{};
  std::memcpy(out.text, field, N);
  return out;
}

// A kind outside the table gives an empty name instead of a read beyond BuildingRecords; the three
// lookups below keep the same rule.
NameText BuildingName(int32_t kind) {
  return kind >= 0 && kind < BUILDING_COUNT ? FieldText(BuildingRecords[kind].name) : NameText{};
}
NameText TrapName(int32_t t) { return t >= 0 && t < TRAP_COUNT ? FieldText(TrapRecords[t].name) : NameText{}; }
NameText WeaponName(int32_t w) { return w >= 0 && w < WEAPON_COUNT ? FieldText(WeaponRecords[w].name) : NameText{}; }
// The same card number names different cards in the two tables, so the group must travel with the
// number: non-zero selects WarMethodRecords, zero MethodRecords.
NameText CardName(int secondGroup, int32_t card) {
  if (secondGroup) return card >= 0 && card < WAR_METHOD_COUNT ? FieldText(WarMethodRecords[card].name) : NameText{};
  return card >= 0 && card < METHOD_COUNT ? FieldText(MethodRecords[card].name) : NameText{};
}

// The event's popup: line `kind` of the building messages, the building's name first.
void EventPopup(int32_t kind, const char* a2 = nullptr, const char* a3 = nullptr, bool over = false) {
  BuildMessageFromLine(kBuildingMessages, kind, BuildingName(kind).text, a2, a3);
  if (over) ShowMessagePopupOver();
  else ShowMessagePopup(0, 1);
}

// An empty slot holds -1. The draw for kind 30 uses this count as the limit of a slot index, so it
// relies on the held blueprints lying in the first slots without gaps.
int CountBlueprints(int m) {
  int n = 0;
  for (int32_t b : MasterRecords[m].blueprints)
    if (b != -1) ++n;
  return n;
}

// Harmful kinds (20 to 26, 30 to 32, 38 to 40 and 42) are skipped while days remain; healing, fame
// and item gains don't ask.
bool Immune(int m) { return MasterRecords[m].immunityDays > 0; }

NameText Amount(int32_t n) {
  NameText t{};
  TextFileReader::FormatEvenNumber(n, t.text, sizeof t.text);
  return t;
}

// The toll share of a building of the source city: pct percent of its toll, paid to its owner;
// a master who cannot pay loses his most attached follower, or drops out without one.
void ChargeTollShare(int m, int32_t source, int32_t kind, int32_t percent) {
  // The sum and the product with percent are made in 64 bits, so large tolls can't overflow before
  // the clamp. A toll of 1500 with a bonus of 500 at 10 percent gives 2000 * 10 / 100 = 200.
  const int64_t toll = static_cast<int64_t>(Cities.GetToll(source)) + Cities.GetTollBonus(source);
  int32_t n = static_cast<int32_t>(std::clamp<int64_t>(toll * percent / 100, 0, CASH_MAX));
  SoundManager.PlaySoundEffect(43, 1);
  // The popup names the full share, before it is cut to what the master can pay.
  EventPopup(kind, Amount(n).text);
  // Must be decided before the payment, since both the comparison and the later penalty depend on
  // the cash he had. With 120 cash and a share of 200 he pays 120, the owner receives 120, and the
  // penalty follows; with exactly 200 there is none.
  const bool shortOfCash = Masters.GetCash(m) < n;
  if (shortOfCash) n = Masters.GetCash(m);
  Masters.AddCash(m, -n);
  // A source city without a valid owner still costs the master his money; nobody receives it.
  const int32_t owner = CityRecords[source].owner;
  if (owner >= 0 && owner < MASTER_COUNT) Masters.AddCash(owner, n);
  if (shortOfCash) {
    const int32_t f = BestAffinityFollower(m);
    if (f < 0 || f >= GENERAL_COUNT) {
      MarkEliminated(m);
    } else {
      BuildMessageFromLine(kFightMessages, 15, MasterNameText(m).text, GeneralNameText(f).text);
      ShowMessagePopup(0, 1);
      SoundManager.PlaySoundEffect(49, 1);
      // Each slot naming the follower is emptied before PackParty runs, and only then do his owner
      // and place change, so the party no longer refers to him when he becomes free.
      for (int32_t& slot : MasterRecords[m].party)
        if (slot == f) slot = -1;
      Masters.PackParty(m);
      GeneralRecords[f].owner = OWNER_FREE;
      GeneralRecords[f].place = PLACE_RESERVE;
      GeneralRecords[f].freedCount += 1;
    }
  }
  DrawBoardPanel();
  FullRedraw = 1;
}

// Each kind other than 38 and 39 falls through to 20 percent, so callers must let only 38 to 40
// reach it.
int32_t TollPercent(int32_t kind) { return kind == 38 ? 5 : kind == 39 ? 10 : 20; }

// The draw of a drawing event on the machine that acts for the master, in the table's order;
// false when the draw gave no item.
bool DrawEventValues(int m, int32_t kind, int32_t v[2]) {
  // Both words get a defined value, because kinds 30, 31, 36 and 37 set only the first and the
  // pair is sent and checked as a whole.
  v[0] = 0;
  v[1] = 0;
  switch (kind) {
    // The value is a slot index, not a building kind. The limit is above zero because
    // DrawingEventApplies has already refused an empty list.
    case 30: v[0] = RandomBelow(CountBlueprints(m)); return true;
    case 31: v[0] = RandomBelow(Masters.CountTraps(m)); return true;
    case 32: {
      int second;
      // Redraws until the chosen group has a card. With both groups empty this would never end;
      // DrawingEventApplies rules that out for kind 32.
      do second = RandomBelow(2);
      while (second ? Masters.CountWarMethods(m) == 0 : Masters.CountMethods(m) == 0);
      // For kind 32 a first value of 1 means the method list and 0 the war methods, the reverse of
      // kind 35 below. The check and ApplyDrawnEvent follow the same two codings, so they must
      // change together.
      v[0] = second ? 0 : 1;
      v[1] = RandomBelow(second ? Masters.CountWarMethods(m) : Masters.CountMethods(m));
      return true;
    }
    case 35: {
      int second;
      // A full list forces the other group and costs no random draw; only when both have room is
      // the group drawn. Both being full was refused beforehand.
      if (Masters.CountMethods(m) >= METHOD_SLOTS) second = 1;
      else if (Masters.CountWarMethods(m) >= METHOD_SLOTS) second = 0;
      else second = RandomBelow(2) == 1;
      v[0] = second;
      v[1] = second ? RandomWarMethod() : RandomMethod();
      return v[1] >= 0;
    }
    case 36: v[0] = RandomTrap(); return v[0] >= 0;
    case 37: v[0] = RandomWeapon(-1); return v[0] >= 0;
    default: return false;
  }
}

// The drawn values, the same on every machine: drawn here, or received from the acting machine.
bool ExchangeEventValues(int m, int32_t kind, int32_t v[2]) {
  // A local game needs no exchange, but its draw goes through the same range check as a received
  // one.
  if (!NetGameFlag) return DrawEventValues(m, kind, v) && BuildingEventValuesValid(m, kind, v[0], v[1]);
  auto actHere = [&] {
    // A failed draw is sent as -1, -1 rather than not at all: the other machines are waiting for
    // an answer, and the range check then refuses the pair everywhere.
    if (!DrawEventValues(m, kind, v)) v[0] = v[1] = -1;
    NetOutcome[0] = v[0];
    NetOutcome[1] = v[1];
    SendBuildingEventResult();
  };
  // Each machine decides for its own master, and the server for the masters played by the
  // computer.
  const bool acting = m == OwnMaster || (IsNetServer && Masters.IsComputer(m));
  if (acting) {
    actHere();
  } else {
    // The waiting box shows no text of an earlier popup.
    BuildMessageLine(&PopupMessage, "");
    PopupStyle = MessageStyle;
    if (WaitForRemoteAction(1, 1, kBuildingEventMessage) == 1) {
      // The acting player dropped: the server decides for the computer now in his place, and the
      // others wait for that decision rather than use stale values.
      if (IsNetServer) actHere();
      else WaitForRemoteAction(1, 0, kBuildingEventMessage);
    }
  }
  // Acting and waiting machines alike read the pair back from NetOutcome, so all of them go on
  // with exactly what was sent.
  v[0] = NetOutcome[0];
  v[1] = NetOutcome[1];
  // The barrier comes before the range check, so a machine that refuses the values has still met
  // the others here.
  SyncBarrier(13, -1);
  if (!BuildingEventValuesValid(m, kind, v[0], v[1])) {
    a_log("[building event] values %d %d refused for kind %d\n", v[0], v[1], kind);
    return false;
  }
  return true;
}

// Uses the values as indexes without a test of its own, so they must have passed
// BuildingEventValuesValid against the master's present lists.
void ApplyDrawnEvent(int m, int32_t kind, const int32_t v[2]) {
  MasterRecord& r = MasterRecords[m];
  switch (kind) {
    case 30: {
      // The name is copied before the removal, because afterwards the slot no longer stands for
      // the lost blueprint. Traps and cards below follow the same order.
      const NameText name = BuildingName(r.blueprints[v[0]]);
      Masters.RemoveBlueprintAt(m, v[0]);
      EventPopup(kind, name.text);
      break;
    }
    case 31: {
      const NameText name = TrapName(r.traps[v[0]]);
      Masters.RemoveTrapAt(m, v[0]);
      EventPopup(kind, name.text);
      break;
    }
    case 32: {
      const int second = v[0] == 0;
      const NameText name = CardName(second, second ? r.warMethods[v[1]] : r.methods[v[1]]);
      if (second) Masters.RemoveWarMethodAt(m, v[1]);
      else Masters.RemoveMethodAt(m, v[1]);
      PanelRedrawFlag = 1;
      EventPopup(kind, name.text);
      break;
    }
    case 35:
      // Here a non-zero first value means the war methods, and the second value is a card number
      // rather than a slot.
      if (v[0]) Masters.AddWarMethod(m, v[1]);
      else Masters.AddMethod(m, v[1]);
      DrawBoardPanel();
      EventPopup(kind, CardName(v[0], v[1]).text);
      break;
    case 36:
      Masters.AddTrap(m, v[0]);
      EventPopup(kind, TrapName(v[0]).text);
      break;
    case 37:
      Masters.AddWeapon(m, v[0]);
      EventPopup(kind, WeaponName(v[0]).text);
      break;
    default:
      break;
  }
}

// Whether the drawing event may happen at all (the same answer on every machine).
bool DrawingEventApplies(int m, int32_t kind) {
  // A false answer means no draw, no message and no wait. Machines that disagreed here would leave
  // one waiting for values nobody sends, so the tests use only the master's shared state. Losses
  // need something to lose and no immunity; gains need a free slot.
  switch (kind) {
    case 30: return !Immune(m) && CountBlueprints(m) > 0;
    case 31: return !Immune(m) && Masters.CountTraps(m) > 0;
    case 32: return !Immune(m) && (Masters.CountMethods(m) > 0 || Masters.CountWarMethods(m) > 0);
    case 35: return Masters.CountMethods(m) < METHOD_SLOTS || Masters.CountWarMethods(m) < METHOD_SLOTS;
    case 36: return Masters.CountTraps(m) < TRAP_SLOTS;
    case 37: return Masters.CountWeapons(m) < WEAPON_SLOTS;
    default: return false;
  }
}

}  // namespace

int CellInfluenceList(int32_t cell, int list, CellInfluence out[16]) {
  if (!BoardCellInMap(cell) || !CellStates) return 0;
  const CellState& s = CellStates[cell];
  const int32_t* source = list ? s.markerSource : s.groundSource;
  const int32_t* kind = list ? s.markerKind : s.groundKind;
  // The stored count is held to the capacity of the list it belongs to, so the loop stays inside
  // the source arrays. Entries are copied as they stand, including a source of -1, which callers
  // have to skip.
  const int count = std::clamp<int32_t>(list ? s.markerCount : s.groundCount, 0, list ? kMarkerListSlots : kGroundListSlots);
  for (int i = 0; i < count; ++i) out[i] = {source[i], kind[i]};
  return count;
}

bool BuildingEventValuesValid(int m, int32_t kind, int32_t first, int32_t second) {
  if (m < 0 || m >= MASTER_COUNT) return false;
  switch (kind) {
    case 30: return first >= 0 && first < CountBlueprints(m);
    case 31: return first >= 0 && first < Masters.CountTraps(m);
    // Kinds 30 to 32 carry slot indexes, so the limit is the master's own count: with 4 methods,
    // the pair 1, 3 passes and 1, 4 is refused.
    case 32:
      if (first == 1) return second >= 0 && second < Masters.CountMethods(m);
      return first == 0 && second >= 0 && second < Masters.CountWarMethods(m);
    // Besides a valid card number the chosen group must still have a free slot. Kinds 36 and 37
    // test only the item number against its table.
    case 35:
      if (first == 1) return second >= 0 && second < WAR_METHOD_COUNT && Masters.CountWarMethods(m) < METHOD_SLOTS;
      return first == 0 && second >= 0 && second < METHOD_COUNT && Masters.CountMethods(m) < METHOD_SLOTS;
    case 36: return first >= 0 && first < TRAP_COUNT;
    case 37: return first >= 0 && first < WEAPON_COUNT;
    default: return false;
  }
}

// ---- The hit animation -------------------------------------------------------------------------

void ShowBuildingHits() {
  // Cleared before the early returns, so an arrival on a cell without influences leaves no marks
  // of the previous one.
  std::memset(BuildingHitTable, 0, sizeof BuildingHitTable);
  const int m = CurrentMaster;
  if (m < 0 || m >= MASTER_COUNT) return;
  const int32_t cell = MasterRecords[m].cell;
  CellInfluence lists[2][16];
  const int counts[2] = {CellInfluenceList(cell, 0, lists[0]), CellInfluenceList(cell, 1, lists[1])};
  if (counts[0] == 0 && counts[1] == 0) {
    BuildingHitFlag = 0;
    return;
  }
  BuildingHitFlag = 1;
  for (int l = 0; l < 2; ++l) {
    for (int i = 0; i < counts[l]; ++i) {
      const CellInfluence& e = lists[l][i];
      if (e.source < 0 || e.source >= CITY_COUNT) continue;
      // Bounded by the city's own slot count as well as the table's width. The search doesn't stop
      // at a match: a city with two buildings of this kind gets both slots marked.
      for (int k = 0; k < CitySiteRecords[e.source].slotCount && k < BUILDING_SLOTS; ++k)
        if (CityRecords[e.source].buildings[k] == e.kind) BuildingHitTable[e.source][k] = 1;
    }
  }
  for (int l = 0; l < 2; ++l) {
    for (int i = 0; i < counts[l]; ++i) {
      const CellInfluence& e = lists[l][i];
      if (e.source < 0 || e.kind < 0 || e.kind >= BUILDING_COUNT) continue;
      // The rule value doubles as the number of the sound file, which has two digits: 7 plays
      // "snd\b07.wav", and values outside 0 to 99 play nothing.
      const int32_t sound = BuildingRuleRecords[e.kind].ruleValue;
      if (sound < 0 || sound > 99) continue;
      char path[32];
      std::snprintf(path, sizeof path, "snd\\b%.2d.wav", sound);
      SoundManager.PlayWave(path, 1);
    }
  }
  BuildingHitCount = 0;
  uint32_t t = GameClock();
  CursorVisible = 0;
  FullRedraw = 1;
  RedrawBoardScreen();
  for (;;) {
    // The frame number rises each time more than 100 ms have passed, and reaching 8 ends the loop,
    // so frames 0 to 7 are shown for about 0.8 seconds in all. The unsigned difference stays right
    // when the clock wraps.
    if (GameClock() - t > 100) {
      if (++BuildingHitCount >= 8) break;
      t = GameClock();
    }
    RedrawBoardScreen();
    UpdateNetChat();
    PresentFrame(&CursorPictures, CursorFrame);
  }
  BuildingHitCount = 0;
  BuildingHitFlag = 0;
}

// ---- The events --------------------------------------------------------------------------------

void ApplyCellBuildingEvents() {
  const int m = CurrentMaster;
  if (m < 0 || m >= MASTER_COUNT) return;
  const int32_t cell = MasterRecords[m].cell;
  CellInfluence lists[2][16];
  // Both lists are copied before the first event runs, so an event that changes the board can't
  // disturb the walk. Ground entries act before marker entries.
  const int counts[2] = {CellInfluenceList(cell, 0, lists[0]), CellInfluenceList(cell, 1, lists[1])};
  for (int l = 0; l < 2; ++l)
    for (int i = 0; i < counts[l]; ++i)
      if (lists[l][i].source != -1) ApplyBuildingEvent(lists[l][i].source, lists[l][i].kind);
}

void ApplyBuildingEvent(int32_t source, int32_t kind) {
  const int m = CurrentMaster;
  if (m < 0 || m >= MASTER_COUNT || source < 0 || source >= CITY_COUNT) return;
  MasterRecord& r = MasterRecords[m];
  switch (kind) {
    case 14:
    case 15:
    case 16: {
      // Kind 14 heals 10, kind 15 heals 20 and kind 16 heals 30, for each valid general in the
      // party.
      const int32_t heal = 10 * (kind - 13);
      for (int32_t g : r.party)
        if (g >= 0 && g < GENERAL_COUNT) Generals.AddHp(g, heal, 1);
      char text[8];
      std::snprintf(text, sizeof text, "%d", heal);
      EventPopup(kind, text);
      break;
    }
    case 19: {
      // A party member with skill 7 raises the gain from 2 to 3; more such members add nothing
      // further.
      const int32_t gain = Masters.CountPartyWithSkill(m, 7) > 0 ? 3 : 2;
      Masters.AddFame(m, gain);
      DrawBoardPanel();
      char text[8];
      std::snprintf(text, sizeof text, "%2d", gain);
      EventPopup(kind, text);
      break;
    }
    case 20:
      if (Immune(m)) break;
      Masters.AddFame(m, -5);
      DrawBoardPanel();
      EventPopup(kind, " 5");
      break;
    case 21:
    case 22:
    case 23: {
      if (Immune(m)) break;
      static constexpr int32_t kWounds[3] = {15, 30, 40};
      const int32_t wound = kWounds[kind - 21];
      char text[8];
      std::snprintf(text, sizeof text, "%d", wound);
      // The popup comes before the wounds, so its text stands ahead of any death that
      // CheckGeneralDeath handles.
      EventPopup(kind, text, nullptr, true);
      int32_t followers[PARTY_SLOTS - 1];
      // Slot 0 is left out and takes no wound. The others are copied first, so a death that
      // changes the party can't shift or skip entries of the loop; PackParty follows once it is
      // over.
      std::memcpy(followers, r.party + 1, sizeof followers);
      for (int32_t g : followers) {
        // A general whose special skill is 13 is spared.
        if (g < 0 || g >= GENERAL_COUNT || Generals.GetSpecialSkill(g) == 13) continue;
        Generals.AddHp(g, -wound, 1);
        if (Generals.GetHp(g, 1) == 0) CheckGeneralDeath(g, 19);
      }
      Masters.PackParty(m);
      DrawBoardPanel();
      break;
    }
    case 24:
    case 25:
    case 26: {
      if (Immune(m)) break;
      const int64_t percent = kind == 24 ? 5 : 10;
      // The 64-bit percent widens the product. With 1900 soldiers kind 24 takes 95 and kinds 25
      // and 26 take 190; with 19 soldiers kind 24 comes to 0, and the event passes without a
      // popup.
      const int32_t n = static_cast<int32_t>(Masters.GetSoldiers(m) * percent / 100);
      if (n <= 0) break;
      Masters.AddSoldiers(m, -n);
      // Only kind 26 moves the soldiers into the source city; with 24 and 25 they are lost.
      if (kind == 26) Cities.AddCitySoldiers(source, n);
      DrawBoardPanel();
      EventPopup(kind, Amount(n).text, kind == 26 ? CityNameText(source).text : nullptr);
      break;
    }
    case 30:
    case 31:
    case 32:
    case 35:
    case 36:
    case 37: {
      if (!DrawingEventApplies(m, kind)) break;
      int32_t v[2];
      if (ExchangeEventValues(m, kind, v)) ApplyDrawnEvent(m, kind, v);
      break;
    }
    case 38:
    case 39:
    case 40:
      // The share falls due only if the site of the source city has its passed mark.
      if (Immune(m) || !CitySiteRecords[source].passed) break;
      ChargeTollShare(m, source, kind, TollPercent(kind));
      break;
    case 42:
      if (Immune(m)) break;
      r.skipNextTurn = 1;
      EventPopup(kind);
      break;
    default:
      break;
  }
}

int ChargePassingTollBuilding(int master) {
  if (master < 0 || master >= MASTER_COUNT || MasterRecords[master].immunityDays > 0) return 0;
  CellInfluence list[16];
  const int n = CellInfluenceList(MasterRecords[master].cell, 1, list);
  // Charges the first usable toll entry of the marker list and stops, so one call costs at most
  // one share. The result 1 tells the caller that a charge was made.
  for (int i = 0; i < n; ++i) {
    if (list[i].source < 0 || list[i].source >= CITY_COUNT || list[i].kind < 38 || list[i].kind > 40) continue;
    ChargeTollShare(master, list[i].source, list[i].kind, TollPercent(list[i].kind));
    return 1;
  }
  return 0;
}

void SendBuildingEventResult() {
  if (!NetGameFlag) return;
  // All four words of NetOutcome are sent, though building events set only the first two.
  BuildingEventResult payload{NetOutcome[0], NetOutcome[1], NetOutcome[2], NetOutcome[3]};
  SendNetMessage(kBuildingEventMessage, &payload, sizeof payload);
}
