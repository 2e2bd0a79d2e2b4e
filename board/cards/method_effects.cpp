// The board stratagem cards' effects: each card's routine, its result step and its cost.
#include "board/cards/method_effects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/board_redraw.h"
#include "board/turn/arrival.h"
#include "board/board_globals.h"
#include "board/board_text.h"
#include "board/game_state.h"
#include "board/map/influence.h"
#include "board/rules/rules.h"
#include "board/rules/victory.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "board/turn/battle_entries.h"
#include "netplay/net_game.h"

MethodEffects MethodEffectRoutines;

namespace {

constexpr const char* kMethodMessages = "msg\\method.msg";
constexpr int32_t kSoundRescueMoney = 206;
constexpr int32_t kSoundCityTaken = 81;
constexpr int32_t kRescueMoney = 5000;
constexpr int32_t kCardStealCap = 10000;

// Returned by value, so a name or number can be built inside a popup call and lives until that
// call ends.
struct Text {
  char text[32];
};
template <size_t N>
Text Terminated(const char (&name)[N]) {
  Text t{};
  // Copies at most 31 bytes into a zeroed buffer, so the last byte stays NUL even when the name
  // fills its field.
  std::memcpy(t.text, name, std::min(N, sizeof t.text - 1));
  return t;
}
Text Number2(int32_t n) {
  Text t{};
  std::snprintf(t.text, sizeof t.text, "%2d", n);
  return t;
}
Text EvenNumber(int32_t n) {
  Text t{};
  TextFileReader::FormatEvenNumber(n, t.text, sizeof t.text);
  return t;
}
// An unknown group or a card outside its table gives empty text, so a pair left at -1 can be
// passed without a check.
Text CardName(int32_t group, int32_t card) {
  if (group == 0 && card >= 0 && card < METHOD_COUNT) return Terminated(MethodRecords[card].name);
  if (group == 1 && card >= 0 && card < WAR_METHOD_COUNT) return Terminated(WarMethodRecords[card].name);
  return Text{};
}

bool ValidMaster(int m) { return m >= 0 && m < MASTER_COUNT; }
bool ValidCity(int c) { return c >= 0 && c < CITY_COUNT; }
bool ValidGeneral(int g) { return g >= 0 && g < GENERAL_COUNT; }

int32_t Intelligence(int general) { return ValidGeneral(general) ? Generals.GetIntelligence(general, 1) : 0; }

// The effect routines leave their random draws in this record and the result steps read them back,
// so the outcome is settled before its message is shown. What a value means depends on the card:
// value1 can be an amount, a slot, a card group or a general.
MethodUseRecord& Use() { return MethodUseState; }

// Party generals after the leader, in slot order.
int FollowerCount(int master) {
  int n = 0;
  for (int s = 1; s < PARTY_SLOTS; ++s)
    if (MasterRecords[master].party[s] >= 0) ++n;
  return n;
}

// The k-th occupied building slot of a city, -1 none.
int BuildingSlotAt(int city, int k) {
  // k counts down on occupied slots only, because the first test short-circuits on empty ones.
  // With buildings 7, -1, 3 and k = 1, slot 0 lowers k to 0, slot 1 is passed over and slot 2 is
  // returned.
  for (int s = 0; s < BUILDING_SLOTS; ++s)
    if (CityRecords[city].buildings[s] >= 0 && k-- == 0) return s;
  return -1;
}
int RandomBuildingSlot(int city) {
  const int n = Cities.CountCityBuildings(city);
  // RandomBelow is called only with a positive count; a city without buildings gives -1.
  return n > 0 ? BuildingSlotAt(city, RandomBelow(n)) : -1;
}

// Card counts the way cards 15 and 16 see them: group 0 methods, group 1 war methods.
int CountGroup(int master, int group) {
  return group == 0 ? Masters.CountMethods(master) : Masters.CountWarMethods(master);
}
int CardAt(int master, int group, int slot) {
  return group == 0 ? MasterRecords[master].methods[slot] : MasterRecords[master].warMethods[slot];
}
// A coin flip between two qualifying groups; -1 when neither qualifies.
int PickGroup(bool first, bool second) {
  if (first && second) return RandomBelow(2);
  if (first) return 0;
  if (second) return 1;
  return -1;
}

// The level-up runs only when the added experience reports one; in a network game the whole screen
// is then redrawn.
void LevelUpAfterExperience(int32_t general, int32_t amount) {
  if (!Generals.AddGeneralExperience(general, amount)) return;
  BattleEntry.levelUp(general);
  if (NetGameFlag) FullRedraw = 1;
}

void PayHp(int32_t card, int32_t general) {
  const int32_t cost = MethodRecords[card].hpCost;
  // Special skill 2 halves the cost, with the half rounded down: a card of 25 HP costs such a
  // general 12.
  Generals.AddHp(general, Generals.GetSpecialSkill(general) == 2 ? -(cost / 2) : -cost, 0);
}

void CoolRelation(int32_t targetMaster) {
  // A target of -1 means that nobody was wronged, as with a card played on the user's own city.
  if (targetMaster != -1 && ValidMaster(CurrentMaster)) Masters.AddRelation(CurrentMaster, targetMaster, -2);
}

// The end every result step shares.
void FinishResult(int32_t relationTarget, int32_t syncPoint, bool resetTargets) {
  // Card 0 goes straight on to the walking phase; after other cards the turn is back at waiting
  // for a roll or a choice. The card number is still valid here because ResetMethodTargets does
  // not clear it.
  if (Use().card == 0) TurnPhase = 2;
  else TurnPhase = 0;
  PayMethodCost(Use().card, Use().userGeneral, relationTarget, 0);
  PanelRedrawFlag = 1;
  if (resetTargets) ResetMethodTargets();
  SyncBarrier(syncPoint, 6);
}

// A city's level may change with its development; the board announces it.
void ChangeDevelopment(int city, int32_t delta, int up) {
  // The level is read before the change and again after it, and only a difference is announced.
  // The direction comes from the caller's up flag, so it must agree with the sign of delta.
  const int32_t before = Cities.UpdateCityLevel(city);
  Cities.AddDevelopment(city, delta);
  if (Cities.UpdateCityLevel(city) != before) AnnounceCityLevelChange(city, up);
}

void RecomputeInfluenceAfterLoss() {
  RecomputeAllBuildingInfluence();
  RecomputeBuildingInfluence(CurrentMaster);
}

// The numbers of the seated masters still in the game.
int SeatedMasters(int32_t out[kSeatCount]) {
  int n = 0;
  for (int s = 0; s < kSeatCount; ++s) {
    const int m = SeatTable[s];
    // Empty seats and eliminated masters are left out, so the count returned can be smaller than
    // kSeatCount and even 0.
    if (ValidMaster(m) && !Masters.IsEliminated(m)) out[n++] = m;
  }
  return n;
}

Text UserName() { return Terminated(GeneralRecords[Use().userGeneral].name); }

}  // namespace

// Ignores both arguments and returns 1, so a card's outcome depends on its own routine and not on
// this check.
int MethodSuccessCheck(int32_t, int32_t) { return 1; }

// ---- Effect routines ----------------------------------------------------------------------------

int MethodEffects::PrepareMethod0(int master, int general) {
  MethodSuccessCheck(0, general);
  Use().skipWalk = 1;
  // Drops a destination that card 5 or 14 may have stored for this master.
  MasterRecords[master].walkTarget = -1;
  return 1;
}

int MethodEffects::PrepareMethod1(int, int general) {
  MethodSuccessCheck(1, general);
  GameState.extraTurn = 1;
  return 1;
}

int MethodEffects::PrepareMethod2(int master, int general) {
  MethodSuccessCheck(2, general);
  int n = RandomBelow(2) + 1;
  // The limit is on both groups together: with 18 cards held a draw of two would reach 20, so one
  // is drawn; with 17 held two are still allowed.
  if (Masters.CountMethods(master) + Masters.CountWarMethods(master) + n >= 20) n = 1;
  int32_t* pairs[2][2] = {{&Use().value1, &Use().value2}, {&Use().value3, &Use().value4}};
  // Counts include the card drawn before, so two draws never overfill one group.
  int held[2] = {Masters.CountMethods(master), Masters.CountWarMethods(master)};
  for (int i = 0; i < 2; ++i) {
    *pairs[i][0] = *pairs[i][1] = -1;
    // A pair that is not drawn keeps its -1, which tells the result step that there is no second
    // card.
    if (i >= n) continue;
    // Only a group with a free slot can be picked. When both are full the pair stays at -1 and no
    // card is given.
    const int group = PickGroup(held[0] < METHOD_SLOTS, held[1] < METHOD_SLOTS);
    if (group < 0) continue;
    const int32_t card = group == 0 ? RandomMethod() : RandomWarMethod();
    *pairs[i][0] = group;
    *pairs[i][1] = card;
    // Only the local count grows here; the cards join the hand later, in MethodResultNoTarget.
    ++held[group];
  }
  return 1;
}

int MethodEffects::PrepareMethod3(int, int general) {
  MethodSuccessCheck(3, general);
  // The fame to gain: intelligence 90 gives 4 + (0 to 3) + 2, so 6 to 9.
  Use().value1 = Intelligence(general) / 20 + RandomBelow(4) + 2;
  return 1;
}

int MethodEffects::PrepareMethod4(int, int general) {
  MethodSuccessCheck(4, general);
  // The days of immunity: intelligence 90 gives 4 + (0 or 1) + 1, so 5 or 6. Without the random
  // part, each further 20 points of intelligence add one day.
  Use().value1 = Intelligence(general) / 20 + RandomBelow(2) + 1;
  return 1;
}

int MethodEffects::PrepareMethod5(int master, int general, int cell) {
  MethodSuccessCheck(5, general);
  MasterRecords[master].walkTarget = cell;
  return 1;
}

int MethodEffects::PrepareMethod7(int, int general) {
  MethodSuccessCheck(7, general);
  Use().value1 = Intelligence(general) / 20 + RandomBelow(2) + 1;
  return 1;
}

// Cards 7 and 8 draw their days alike; MethodResultAnyMaster decides whether they count as gain or
// loss.
int MethodEffects::PrepareMethod8(int master, int general) { return PrepareMethod7(master, general); }

int MethodEffects::PrepareMethod10(int general, int) {
  MethodSuccessCheck(10, general);
  // The development to add: intelligence 80 gives 80 times 10 to 20, plus 1000, so 1800 to 2600.
  Use().value1 = Intelligence(general) * (RandomBelow(11) + 10) + 1000;
  return 1;
}

int MethodEffects::PrepareMethod11(int general, int city) {
  MethodSuccessCheck(11, general);
  int32_t amount = Intelligence(general) * (RandomBelow(3) + 10) + 600;
  // Room is held at 0 when the garrison is already above its cap; otherwise the card would take
  // soldiers away. With a cap of 5000 and 4200 soldiers, a draw of 1400 is cut to 800.
  const int32_t room = std::max<int32_t>(0, Cities.GetGarrisonCap(city) - Cities.GetCitySoldiers(city));
  if (amount >= room) amount = room;
  Use().value1 = amount;
  return 1;
}

int MethodEffects::PrepareMethod12(int, int general) {
  MethodSuccessCheck(12, general);
  // The turns the target sits out: intelligence 90 gives 2 + (0 to 2) + 1, so 3 to 5.
  Use().value1 = Intelligence(general) / 40 + RandomBelow(3) + 1;
  return 1;
}

int MethodEffects::PrepareMethod13(int, int general) { return MethodSuccessCheck(13, general); }
int MethodEffects::PrepareMethod14(int, int general) { return MethodSuccessCheck(14, general); }

int MethodEffects::PrepareMethod15(int master, int general, int target) {
  MethodSuccessCheck(15, general);
  // A group qualifies only if the target holds a card of it and the user has room for one more.
  // When neither does, value1 is -1 and value2 keeps its former content, so value1 has to be
  // tested first.
  const int group = PickGroup(CountGroup(target, 0) > 0 && CountGroup(master, 0) < METHOD_SLOTS,
                              CountGroup(target, 1) > 0 && CountGroup(master, 1) < METHOD_SLOTS);
  Use().value1 = group;
  // The draw is a slot below the card count, so it finds a card only while the target's cards are
  // packed at the front.
  if (group >= 0) Use().value2 = RandomBelow(CountGroup(target, group));
  return 1;
}

int MethodEffects::PrepareMethod16(int, int general, int target) {
  MethodSuccessCheck(16, general);
  // Needs no room in the user's hand, unlike card 15, because the card is destroyed and not taken
  // over.
  const int group = PickGroup(CountGroup(target, 0) > 0, CountGroup(target, 1) > 0);
  Use().value1 = group;
  if (group >= 0) Use().value2 = RandomBelow(CountGroup(target, group));
  return 1;
}

int MethodEffects::PrepareMethod17(int general, int target) {
  MethodSuccessCheck(17, general);
  const int64_t factor = Intelligence(general) / 20 + RandomBelow(2) + 1;
  // Worked in 64 bits so that a large fortune times the factor cannot overflow. With intelligence
  // 90 the factor is 5 or 6: cash of 100000 and factor 5 give 2500, and cash of 1000000 would give
  // 25000 but is capped at 10000. Little or no cash gives 0, which the result step reports as a
  // failure.
  const int64_t amount = int64_t{Masters.GetCash(target)} * factor / 200;
  Use().value1 = static_cast<int32_t>(std::clamp<int64_t>(amount, 0, kCardStealCap));
  return 1;
}

int MethodEffects::PrepareMethod18(int general, int target) {
  MethodSuccessCheck(18, general);
  const int traps = Masters.CountTraps(target);
  // Having nothing to steal and having no room for it both end in -1. The room is checked for
  // CurrentMaster, who also receives the trap in the result step.
  Use().value1 = (traps == 0 || Masters.CountTraps(CurrentMaster) >= TRAP_SLOTS) ? -1 : RandomBelow(traps);
  return 1;
}

int MethodEffects::PrepareMethod19(int general, int target) {
  MethodSuccessCheck(19, general);
  const int prints = Masters.CountBlueprintsUpTo(target, -1);
  // The same rule as for traps: -1 when the target has none or the current master's slots are
  // full, otherwise a slot to take from.
  Use().value1 = (prints == 0 || Masters.CountBlueprintsUpTo(CurrentMaster, -1) >= BLUEPRINT_SLOTS)
                     ? -1
                     : RandomBelow(prints);
  return 1;
}

int MethodEffects::PrepareMethod20(int, int general) {
  MethodSuccessCheck(20, general);
  Use().value1 = Intelligence(general) / 20 + RandomBelow(2) + 1;
  return 1;
}

int MethodEffects::PrepareMethod21(int, int general) {
  MethodSuccessCheck(21, general);
  Use().value1 = Intelligence(general) / 40 + RandomBelow(3) + 1;
  return 1;
}

int MethodEffects::PrepareMethod22(int master, int general) {
  MethodSuccessCheck(22, general);
  // Card 22 uses card 20's draw, but its result step stores the number as days instead of taking
  // it from fame.
  return PrepareMethod20(master, general);
}

int MethodEffects::PrepareMethod23(int general, int target) {
  MethodSuccessCheck(23, general);
  const int followers = FollowerCount(target);
  if (followers == 0) {
    Use().value1 = -1;
    return 1;
  }
  // Adding 1 skips the leader in slot 0, so he is never hit. The followers must stand without gaps
  // after him for the draw to land on one.
  Use().value1 = MasterRecords[target].party[RandomBelow(followers) + 1];
  // The HP to lose: intelligence 90 gives 22 + (0 to 20) + 10, so 32 to 52.
  Use().value2 = Intelligence(general) / 4 + RandomBelow(21) + 10;
  return 1;
}

int MethodEffects::PrepareMethod24(int master, int general, int target) {
  MethodSuccessCheck(24, general);
  // Packed before counting, so that a draw below the stored count is an occupied weapon slot.
  Masters.PackWeapons(target);
  const int stored = Masters.CountWeapons(target);
  const int armed = Masters.CountArmedPartyGenerals(target);
  const int n = stored + armed;
  if (n == 0 || Masters.CountWeapons(master) >= WEAPON_SLOTS) {
    Use().value1 = -1;
    return 0;
  }
  // One draw covers stored and carried weapons, each with the same chance. With 3 stored and 2
  // armed generals, k of 0 to 2 is a weapon slot; k = 4 becomes 1 after the stored ones are taken
  // off and picks the second armed general.
  int k = RandomBelow(n);
  if (k < stored) {
    Use().value1 = 0;
    Use().value2 = k;
    return 1;
  }
  k -= stored;
  for (int s = 0; s < PARTY_SLOTS; ++s) {
    const int g = MasterRecords[target].party[s];
    if (ValidGeneral(g) && GeneralRecords[g].weapon >= 0 && k-- == 0) {
      // value1 tells the result step how to read value2: 0 means a weapon slot, 1 means the
      // general who carries the weapon.
      Use().value1 = 1;
      Use().value2 = g;
      return 1;
    }
  }
  // Reached only when the party holds fewer armed generals than were counted.
  Use().value1 = -1;
  return 0;
}

int MethodEffects::PrepareMethod25(int general, int city) {
  MethodSuccessCheck(25, general);
  Use().value1 = RandomBuildingSlot(city);
  // A city without buildings makes the card report 0, while card 26 goes on because it also harms
  // development.
  return Use().value1 >= 0;
}

int MethodEffects::PrepareMethod26(int general, int city) {
  MethodSuccessCheck(26, general);
  Use().value1 = RandomBuildingSlot(city);
  const int32_t development = Cities.GetDevelopment(city);
  // A tenth of the development is lost, but only from 1000 up: 4500 loses 450, 999 loses nothing.
  Use().value2 = development >= 1000 ? development / 10 : 0;
  return 1;
}

namespace {
// The share is a whole percentage, raised by intelligence and chance and lowered by the divisor.
// Intelligence 80 and divisor 10 give 8 to 17 percent, so 2000 soldiers lose 160 to 340. The
// product is 64-bit to keep a big garrison from overflowing.
int32_t SoldierLoss(int general, int city, int32_t divisor) {
  const int64_t share = (Intelligence(general) + RandomBelow(100)) / divisor;
  return static_cast<int32_t>(int64_t{Cities.GetCitySoldiers(city)} * share / 100);
}
}  // namespace

int MethodEffects::PrepareMethod27(int general, int city) {
  MethodSuccessCheck(27, general);
  Use().value1 = SoldierLoss(general, city, 10);
  // A small garrison can round down to no loss, and the card then reports 0.
  return Use().value1 != 0;
}

int MethodEffects::PrepareMethod28(int general, int city) {
  MethodSuccessCheck(28, general);
  // The larger divisor halves card 27's share: intelligence 80 gives 4 to 8 percent. These
  // soldiers go over to the current master instead of being lost.
  Use().value1 = SoldierLoss(general, city, 20);
  return Use().value1 != 0;
}

int MethodEffects::PrepareMethod29(int general, int city) {
  MethodSuccessCheck(29, general);
  const int32_t development = Cities.GetDevelopment(city);
  // Leaves value1 as it was, so the value is meaningful only when the routine returns 1.
  if (development < 1000) return 0;
  // Intelligence 80 gives 10 to 22 percent, so a development of 3000 loses 300 to 660.
  const int64_t share = (Intelligence(general) + RandomBelow(100)) / 8;
  Use().value1 = static_cast<int32_t>(share * development / 100);
  return 1;
}

int MethodEffects::PrepareMethod30(int general, int) { return MethodSuccessCheck(30, general); }

int MethodEffects::PrepareMethod31(int general, int target) {
  MethodSuccessCheck(31, general);
  const int n = FollowerCount(target);
  // Stores a party slot and not a general, unlike card 23; slot 0 is never drawn, so the leader
  // cannot be removed.
  Use().value1 = n == 0 ? -1 : RandomBelow(n) + 1;
  return 1;
}

int MethodEffects::PrepareMethod38(int general) { return MethodSuccessCheck(38, general); }
int MethodEffects::PrepareMethod39(int general) { return MethodSuccessCheck(39, general); }

// Runs the routine of the card in use. It returns 0 for an invalid user or target, a card not
// listed here, or a routine that finds nothing to do. Several cards instead return 1 with -1 in
// value1, and their result step then shows a line saying so.
int MethodEffects::RunEffect() {
  const int m = CurrentMaster, g = Use().userGeneral, t = Use().targetMaster, c = Use().targetCity;
  // Targets are checked here once so that no routine reads outside the tables.
  const int card = Use().card;
  // A new card that indexes a master or a city must be added to these conditions, because its
  // routine will not check the index itself.
  const bool needsMaster = (card >= 12 && card <= 24) || card == 31 || card == 7 || card == 8;
  const bool needsCity = (card >= 25 && card <= 30) || card == 10 || card == 11;
  if (!ValidMaster(m) || !ValidGeneral(g)) return 0;
  if (needsMaster && !ValidMaster(t)) return 0;
  if (needsCity && !ValidCity(c)) return 0;
  switch (card) {
    case 0: return PrepareMethod0(m, g);
    case 1: return PrepareMethod1(m, g);
    case 2: return PrepareMethod2(m, g);
    case 3: return PrepareMethod3(m, g);
    case 4: return PrepareMethod4(m, g);
    case 5: return PrepareMethod5(m, g, Use().targetCell);
    case 7: return PrepareMethod7(m, g);
    case 8: return PrepareMethod8(m, g);
    // Card 9 has nothing to draw.
    case 9: return 1;
    case 10: return PrepareMethod10(g, c);
    case 11: return PrepareMethod11(g, c);
    case 12: return PrepareMethod12(m, g);
    case 13: return PrepareMethod13(m, g);
    case 14: return PrepareMethod14(m, g);
    case 15: return PrepareMethod15(m, g, t);
    case 16: return PrepareMethod16(m, g, t);
    case 17: return PrepareMethod17(g, t);
    case 18: return PrepareMethod18(g, t);
    case 19: return PrepareMethod19(g, t);
    case 20: return PrepareMethod20(m, g);
    case 21: return PrepareMethod21(m, g);
    case 22: return PrepareMethod22(m, g);
    case 23: return PrepareMethod23(g, t);
    case 24: return PrepareMethod24(m, g, t);
    case 25: return PrepareMethod25(g, c);
    case 26: return PrepareMethod26(g, c);
    case 27: return PrepareMethod27(g, c);
    case 28: return PrepareMethod28(g, c);
    case 29: return PrepareMethod29(g, c);
    case 30: return PrepareMethod30(g, c);
    case 31: return PrepareMethod31(g, t);
    case 38: return PrepareMethod38(g);
    case 39: return PrepareMethod39(g);
    // Card 6 ends here too: UseRescueMoneyCard plays it without this dispatch.
    default: return 0;
  }
}

// ---- Costs --------------------------------------------------------------------------------------

void PayMethodCost(int32_t card, int32_t general, int32_t targetMaster, int32_t noHpCost) {
  if (card < 0 || card >= METHOD_COUNT || !ValidGeneral(general)) return;
  // The flag spares only the HP; experience is still earned and the relation still cools.
  if (!noHpCost) PayHp(card, general);
  // Experience follows the card's full cost, even when special skill 2 halves what is paid: a cost
  // of 50 earns 6.
  LevelUpAfterExperience(general, MethodRecords[card].hpCost / 10 + 1);
  CoolRelation(targetMaster);
}

void PayMethodCostAndReset(int32_t card, int32_t general, int32_t targetMaster) {
  if (card >= 0 && card < METHOD_COUNT && ValidGeneral(general)) {
    PayHp(card, general);
    // Divides by 20 where PayMethodCost divides by 10, so a cost of 50 earns 3 instead of 6.
    LevelUpAfterExperience(general, MethodRecords[card].hpCost / 20 + 1);
    CoolRelation(targetMaster);
  }
  // Outside the check, so the targets are forgotten even when the card or general is invalid.
  ResetMethodTargets();
}

void UseRescueMoneyCard(int32_t master) {
  if (!ValidMaster(master)) return;
  const int slot = Masters.FindMethod(master, 6);
  // Works only at exactly 0 cash, so the money has to be paid out before this is called.
  if (slot < 0 || Masters.GetCash(master) != 0) return;
  SoundManager.PlaySoundEffect(kSoundRescueMoney, 0);
  ShowMessageLinePopup(kMethodMessages, 19, CardName(0, 6).text, MasterNameText(master).text,
                       EvenNumber(kRescueMoney).text);
  Masters.AddCash(master, kRescueMoney);
  Masters.RemoveMethodAt(master, slot);
  PanelRedrawFlag = 1;
  SyncBarrier(36, -1);
}

// ---- Result steps -------------------------------------------------------------------------------

void MethodResultNoTarget() {
  const int m = CurrentMaster;
  const int card = Use().card;
  // Each card has its own sound, numbered from 200: card 3 plays 203.
  SoundManager.PlaySoundEffect(card + 200, 0);
  const Text user = UserName();
  switch (card) {
    case 0: ShowMessageLinePopup(kMethodMessages, 9, user.text); break;
    case 1: ShowMessageLinePopup(kMethodMessages, 10, user.text); break;
    case 2: {
      const int32_t pairs[2][2] = {{Use().value1, Use().value2}, {Use().value3, Use().value4}};
      // The first pair is always tried before the second, so a filled second pair means that two
      // cards were drawn.
      const bool two = pairs[1][0] >= 0;
      if (two)
        ShowMessageLinePopup(kMethodMessages, 12, user.text, CardName(pairs[0][0], pairs[0][1]).text,
                             CardName(pairs[1][0], pairs[1][1]).text);
      else
        ShowMessageLinePopup(kMethodMessages, 11, user.text, CardName(pairs[0][0], pairs[0][1]).text);
      // Skips pairs whose group or card is -1, so one loop serves one card, two cards or none.
      for (const auto& p : pairs) {
        if (p[0] == 0 && p[1] >= 0) Masters.AddMethod(m, p[1]);
        if (p[0] == 1 && p[1] >= 0) Masters.AddWarMethod(m, p[1]);
      }
      break;
    }
    case 3:
      ShowMessageLinePopup(kMethodMessages, 13, user.text, Number2(Use().value1).text);
      Masters.AddFame(m, Use().value1);
      break;
    case 4:
      ShowMessageLinePopup(kMethodMessages, 14, user.text, Number2(Use().value1).text);
      MasterRecords[m].immunityDays = Use().value1;
      break;
    case 38:
    case 39: {
      // For these two cards the message line has the same number as the card.
      ShowMessageLinePopup(kMethodMessages, card);
      int32_t seated[kSeatCount];
      const int n = SeatedMasters(seated);
      // Avoids a division by zero; the break still leads to FinishResult, so the cost is paid.
      if (n == 0) break;
      int64_t sum = 0;
      // Summed in 64 bits, since several masters' totals together may exceed 32.
      for (int i = 0; i < n; ++i) sum += card == 38 ? Masters.GetCash(seated[i]) : Masters.GetSoldiers(seated[i]);
      // Rounded down, so the remainder is lost: holdings of 100, 201 and 300 become 200 each, and
      // 1 disappears.
      const auto average = static_cast<int32_t>(sum / n);
      for (int i = 0; i < n; ++i) {
        if (card == 38) Masters.SetCash(seated[i], average);
        else Masters.SetSoldiers(seated[i], average);
      }
      break;
    }
    default: break;
  }
  FinishResult(-1, 30, false);
}

void MethodResultAnyMaster() {
  const int t = Use().targetMaster;
  const int card = Use().card;
  if (!ValidMaster(t)) return;
  const Text days = Number2(Use().value1);
  if (card == 7) {
    ShowMessageLinePopup(kMethodMessages, 15, MasterNameText(t).text, days.text);
    // Gain and loss exclude each other: setting one clears the other, so the card played last
    // wins.
    MasterRecords[t].passGainDays = Use().value1;
    MasterRecords[t].passLossDays = 0;
  } else if (card == 8) {
    ShowMessageLinePopup(kMethodMessages, 16, MasterNameText(t).text, days.text);
    MasterRecords[t].passLossDays = Use().value1;
    MasterRecords[t].passGainDays = 0;
  }
  // Only card 8 harms its target, so only it cools the relation.
  FinishResult(card == 8 ? t : -1, 31, false);
}

void MethodResultRivalMaster() {
  const int m = CurrentMaster, t = Use().targetMaster;
  const int card = Use().card;
  if (!ValidMaster(t)) return;
  MasterRecord& target = MasterRecords[t];
  const Text user = UserName();
  const NameText targetName = MasterNameText(t);
  const int32_t v1 = Use().value1, v2 = Use().value2;
  switch (card) {
    case 12:
      ShowMessageLinePopup(kMethodMessages, 20, targetName.text, Number2(v1).text);
      target.cardSitOutTurns = v1;
      break;
    case 13:
      ShowMessageLinePopup(kMethodMessages, 21, targetName.text, CardName(0, 13).text);
      target.moveCancelled = 1;
      break;
    case 14:
      ShowMessageLinePopup(kMethodMessages, 22, targetName.text, CardName(0, 14).text);
      target.forcedWalk = 1;
      target.walkTarget = Use().targetCell;
      break;
    case 15:
    case 16: {
      // The group and slot are checked before CardAt indexes with them, which covers the -1 of a
      // draw that found nothing.
      const bool ok = v1 >= 0 && v2 >= 0 && v2 < METHOD_SLOTS && CardAt(t, v1, v2) >= 0;
      if (!ok) {
        if (card == 15) ShowMessageLinePopup(kMethodMessages, 53, user.text);
        else ShowMessageLinePopup(kMethodMessages, 54, targetName.text);
        break;
      }
      // Read before the removal below, because the slot no longer holds this card afterwards.
      const int32_t taken = CardAt(t, v1, v2);
      if (card == 15) {
        ShowMessageLinePopup(kMethodMessages, 23, user.text, targetName.text, CardName(v1, taken).text);
        if (v1 == 0) Masters.AddMethod(m, taken);
        else Masters.AddWarMethod(m, taken);
      } else {
        ShowMessageLinePopup(kMethodMessages, 40, targetName.text, CardName(v1, taken).text);
      }
      if (v1 == 0) Masters.RemoveMethodAt(t, v2);
      else Masters.RemoveWarMethodAt(t, v2);
      break;
    }
    case 17:
      // A theft of 0 has its own line, and no cash moves.
      if (v1 == 0) {
        ShowMessageLinePopup(kMethodMessages, 55, user.text);
        break;
      }
      ShowMessageLinePopup(kMethodMessages, 24, user.text, EvenNumber(v1).text);
      Masters.AddCash(m, v1);
      Masters.AddCash(t, -v1);
      break;
    case 18:
      if (v1 < 0 || v1 >= TRAP_SLOTS || target.traps[v1] < 0) {
        ShowMessageLinePopup(kMethodMessages, 56, user.text);
        break;
      }
      ShowMessageLinePopup(kMethodMessages, 25, user.text, Terminated(TrapRecords[target.traps[v1]].name).text);
      // Added before the removal, because the trap is read from the target's slot; the other order
      // would hand over whatever the slot holds afterwards.
      Masters.AddTrap(m, target.traps[v1]);
      Masters.RemoveTrapAt(t, v1);
      break;
    case 19:
      if (v1 < 0 || v1 >= BLUEPRINT_SLOTS || target.blueprints[v1] < 0) {
        ShowMessageLinePopup(kMethodMessages, 57, user.text);
        break;
      }
      ShowMessageLinePopup(kMethodMessages, 26, user.text,
                           Terminated(BuildingRecords[target.blueprints[v1]].name).text);
      // As with the trap, the blueprint is read from the target's slot and so must be added before
      // it is removed.
      Masters.AddBlueprint(m, target.blueprints[v1]);
      Masters.RemoveBlueprintAt(t, v1);
      break;
    case 20:
      ShowMessageLinePopup(kMethodMessages, 27, targetName.text, Number2(v1).text);
      Masters.AddFame(t, -v1);
      break;
    case 21:
      ShowMessageLinePopup(kMethodMessages, 28, targetName.text, Number2(v1).text);
      target.tollBoostDays = v1;
      break;
    case 22:
      ShowMessageLinePopup(kMethodMessages, 30, targetName.text, Number2(v1).text);
      target.card22Days = v1;
      break;
    case 23:
      if (!ValidGeneral(v1)) {
        ShowMessageLinePopup(kMethodMessages, 59, targetName.text);
        break;
      }
      ShowMessageLinePopup(kMethodMessages, 31, GeneralNameText(v1).text, Number2(v2).text);
      Generals.AddHp(v1, -v2, 0);
      // Follows the HP loss, since the wound may have killed the general.
      CheckGeneralDeath(v1, 17);
      break;
    case 24: {
      int32_t weapon = -1;
      if (v1 == 0 && v2 >= 0 && v2 < WEAPON_SLOTS) {
        // The weapon's number is kept before it is taken off the target; message and hand-over
        // both need it.
        weapon = target.weapons[v2];
        if (weapon >= 0) Masters.RemoveWeaponAt(t, v2);
      } else if (v1 == 1 && ValidGeneral(v2)) {
        weapon = GeneralRecords[v2].weapon;
        Generals.SetWeapon(v2, -1);
      }
      // Ends without a message when there was no weapon, but FinishResult still charges the cost.
      if (weapon < 0) break;
      ShowMessageLinePopup(kMethodMessages, 32, user.text, Terminated(WeaponRecords[weapon].name).text);
      Masters.AddWeapon(m, weapon);
      break;
    }
    case 31: {
      if (v1 < 1 || v1 >= PARTY_SLOTS || !ValidGeneral(target.party[v1])) {
        ShowMessageLinePopup(kMethodMessages, 59, targetName.text);
        break;
      }
      const int32_t g = target.party[v1];
      ShowMessageLinePopup(kMethodMessages, 42, GeneralNameText(g).text);
      // The slot is emptied and the general put in reserve before PackParty closes the gap; later
      // draws on followers rely on a party without gaps.
      target.party[v1] = -1;
      GeneralRecords[g].place = PLACE_RESERVE;
      Masters.PackParty(t);
      break;
    }
    default: break;
  }
  // The relation with the target cools even when the effect found nothing to take.
  FinishResult(t, 32, true);
}

void MethodResultGeneral() {
  // Here value1 is the general to heal and not a drawn number.
  const int32_t g = Use().value1;
  if (ValidGeneral(g)) {
    ShowMessageLinePopup(kMethodMessages, 17, GeneralNameText(g).text);
    Generals.AddHp(g, 200, 1);
  }
  FinishResult(-1, 33, true);
  // The user's own cost is taken back when he healed himself.
  if (ValidGeneral(g) && g == Use().userGeneral) Generals.AddHp(g, 200, 1);
}

void MethodResultOwnCity() {
  const int c = Use().targetCity;
  const int32_t amount = Use().value1;
  if (ValidCity(c)) {
    const NameText city = CityNameText(c);
    if (Use().card == 10) {
      ShowMessageLinePopup(kMethodMessages, 18, city.text, EvenNumber(amount).text);
      // Goes through ChangeDevelopment so that a level gained by the growth is announced.
      ChangeDevelopment(c, amount, 1);
    } else if (Use().card == 11) {
      ShowMessageLinePopup(kMethodMessages, 29, city.text, EvenNumber(amount).text);
      Cities.AddCitySoldiers(c, amount);
    }
  }
  FinishResult(-1, 34, true);
}

void MethodResultRivalCity() {
  const int m = CurrentMaster, c = Use().targetCity;
  const int card = Use().card;
  if (!ValidCity(c)) return;
  // Taken before any effect, because card 30 changes the owner and the relation must cool with the
  // former one.
  const int32_t owner = CityRecords[c].owner;
  const NameText city = CityNameText(c);
  const int32_t v1 = Use().value1, v2 = Use().value2;
  auto buildingName = [&](int slot) {
    return slot >= 0 && slot < BUILDING_SLOTS && CityRecords[c].buildings[slot] >= 0
               ? Terminated(BuildingRecords[CityRecords[c].buildings[slot]].name)
               : Text{};
  };
  switch (card) {
    case 25:
      // The message comes before the removal, because buildingName reads the slot and would give
      // empty text once it is cleared.
      ShowMessageLinePopup(kMethodMessages, 33, city.text, buildingName(v1).text);
      if (v1 >= 0) Cities.RemoveBuildingAt(c, v1);
      RecomputeInfluenceAfterLoss();
      break;
    case 26:
      // A city without buildings only loses development, and shares card 29's message.
      if (v1 < 0) {
        ShowMessageLinePopup(kMethodMessages, 37, city.text, EvenNumber(v2).text);
      } else {
        ShowMessageLinePopup(kMethodMessages, 34, city.text, buildingName(v1).text, EvenNumber(v2).text);
        Cities.RemoveBuildingAt(c, v1);
      }
      ChangeDevelopment(c, -v2, 0);
      RecomputeInfluenceAfterLoss();
      break;
    case 27:
      ShowMessageLinePopup(kMethodMessages, 35, city.text, EvenNumber(v1).text);
      Cities.AddCitySoldiers(c, -v1);
      break;
    case 28:
      ShowMessageLinePopup(kMethodMessages, 36, city.text, EvenNumber(v1).text, UserName().text);
      Cities.AddCitySoldiers(c, -v1);
      // Card 28 moves the same number of soldiers that the city lost to the current master.
      Masters.AddSoldiers(m, v1);
      break;
    case 29:
      ShowMessageLinePopup(kMethodMessages, 37, city.text, EvenNumber(v1).text);
      ChangeDevelopment(c, -v1, 0);
      RecomputeInfluenceAfterLoss();
      break;
    case 30: {
      ShowMessageLinePopup(kMethodMessages, 41, UserName().text, city.text);
      // The cost is paid toward the old owner before the city changes hands.
      PayMethodCost(card, Use().userGeneral, owner, 0);
      Cities.DisperseGarrison(c);
      CityRecords[c].owner = m;
      // The card leaves the hand before the arrival runs, and packing closes its gap. A slot of -1
      // means that no held card is to be removed.
      if (SelectedMethodSlot >= 0 && SelectedMethodSlot < METHOD_SLOTS) Masters.RemoveMethodAt(m, SelectedMethodSlot);
      Masters.PackMethods(m);
      DrawBoardPanel();
      ArriveAtOwnCity(m, c);
      // The arrival may itself change the owner, so the capture is announced only if the city
      // still belongs to this master.
      if (CityRecords[c].owner == m) {
        SoundManager.PlaySoundEffect(kSoundCityTaken, 0);
        ShowMessageLinePopup("msg\\hx6v.msg", 22, UserName().text, city.text);
      }
      // Repeats the end of FinishResult without its payment; calling FinishResult here would
      // charge the general twice.
      TurnPhase = 0;
      PanelRedrawFlag = 1;
      ResetMethodTargets();
      SyncBarrier(35, 6);
      return;
    }
    default: break;
  }
  FinishResult(owner, 35, true);
}
