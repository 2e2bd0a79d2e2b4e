// Normal events: choice, fit, amounts and effects over the event in progress, and its window.
#include "board/events/normal_events.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/board_text.h"
#include "board/computer/computer_player.h"
#include "board/events/event_window.h"
#include "board/events/personal_events.h"
#include "board/map/board_map.h"
#include "board/game_state.h"
#include "board/rules/rules.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "foundation/ui_utility.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"

// Chooses one random event for the current master, works out its amounts, words it and applies it.
// RunNormalEvent leads the way: ChooseNormalEvent loads a line of the event file into NormalEvent,
// ComputeNormalEventValues replaces the line's numbers with final amounts, BuildNormalEventMessage
// words them and ApplyNormalEvent carries them out. All of them share that one record, so the
// amounts must be computed exactly once, between choice and message. In a network game the
// deciding machine sends the finished record and the others use it without drawing anything.
NormalEventRecord NormalEvent = {{}, 0, 0, 0, 0, 0, 0, -1, 0, -1, 0};
// The master the event acts on. It starts equal to the lander, and a redirect changes only this
// one.
int32_t NormalEventTarget = 0;
// The master who met the event; he stays the source of the per-master picture and of the
// redirect's sound and message.
int32_t NormalEventLander = 0;
// Lines per kind for the class counted last; CountNormalEventLines overwrites it at each call.
int32_t NormalEventCounts[kNormalEventKinds] = {};
// Set once a record has been taken from message 701 and cleared by AwaitEventRecord after its
// wait.
volatile int32_t NormalEventArrived = 0;

namespace {

constexpr const char* kEventFile = "event\\nevent.txt";
// These limits bound the search: after 11 passes, with up to 45 draws each, without a fitting kind
// the landing has no event.
constexpr int kChoosePasses = 11;
constexpr int kKindDraws = 45;

bool ValidMaster(int32_t m) { return m >= 0 && m < MASTER_COUNT; }
bool ValidGeneral(int32_t g) { return g >= 0 && g < GENERAL_COUNT; }
bool ValidCity(int32_t c) { return c >= 0 && c < CITY_COUNT; }

// RandomBelow (n) + add, as the event lines use it; a negative n draws nothing.
int32_t DrawPlus(int32_t n, int32_t add) { return RandomBelow(static_cast<uint32_t>(std::max(n, 0))) + add; }

// value / (RandomBelow (n) + add) + plus, unsigned and truncating, with a divisor of at least 1.
int32_t DividedDraw(int32_t value, int32_t n, int32_t add, int32_t plus) {
  // With value 5000, n 4, add 2 and plus 50, a draw of 3 gives the divisor 5 and the result 1050.
  // A negative sum turns into a huge unsigned divisor, so the quotient is 0 and only plus remains.
  const uint32_t divisor = std::max<uint32_t>(1, static_cast<uint32_t>(DrawPlus(n, add)));
  return static_cast<int32_t>(static_cast<uint32_t>(std::max(value, 0)) / divisor) + plus;
}

// Callers multiply in 64 bits and narrow here, so a large product stops at the limit instead of
// wrapping.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The target's active generals (lords with withLords).
int ActiveGenerals(int32_t master, int32_t* out, int withLords) {
  int32_t all[GENERAL_COUNT];
  const int n = Masters.ListGenerals(master, all, withLords);
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (Generals.IsActiveGeneral(all[i])) out[k++] = all[i];
  return k;
}

// Lords count here as well, but generals who aren't active don't, even when they would pass the
// test.
template <typename Test>
bool AnyActiveGeneral(int32_t master, Test test) {
  int32_t list[GENERAL_COUNT];
  const int n = ActiveGenerals(master, list, 1);
  for (int i = 0; i < n; ++i)
    if (test(list[i])) return true;
  return false;
}

int CountHeld(const int32_t* slots, int count) {
  int n = 0;
  for (int i = 0; i < count; ++i) n += slots[i] != -1;
  return n;
}

// The 99 for an unknown weapon makes it fail each "low tier" comparison.
int32_t WeaponTier(int32_t w) { return w >= 0 && w < WEAPON_COUNT ? WeaponRecords[w].tier : 99; }

bool CarriesLowWeapon(int32_t g) { return GeneralRecords[g].weapon != -1 && WeaponTier(GeneralRecords[g].weapon) < 4; }

// The general whose stat meets the kind's condition, first in a shuffled list of his generals
// (lords included), else the first of the list; -1 without generals.
template <typename Test>
int32_t PickShuffledGeneral(int32_t master, Test test) {
  int32_t list[GENERAL_COUNT];
  const int n = Masters.ListGenerals(master, list, 1);
  if (n <= 0) return -1;
  // Taking the first match of a shuffled list gives every matching general the same chance. If
  // none matches, the first entry is still a random general.
  UiUtility.Shuffle(list, n);
  for (int i = 0; i < n; ++i)
    if (test(list[i])) return list[i];
  return list[0];
}

// A uniformly drawn active general of the master meeting the test, -1 none.
template <typename Test>
int32_t RandomActiveGeneral(int32_t master, Test test) {
  int32_t list[GENERAL_COUNT], fit[GENERAL_COUNT];
  const int n = ActiveGenerals(master, list, 1);
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (test(list[i])) fit[k++] = list[i];
  // Nothing is drawn when no general fits.
  return k ? fit[RandomBelow(static_cast<uint32_t>(k))] : -1;
}

int32_t CityLevel(int32_t c) { return CityRecords[c].level; }

}  // namespace

int ParseEventFields(const char* line, int32_t* values, int count, char* text, int textSize) {
  // With three numbers and a text, "[3,1,5,Rain, again]" yields 3, 1, 5 and "Rain, again": commas
  // after the last number belong to the text. The first character is dropped whatever it is, and a
  // closing bracket only if it ends the line.
  char body[TEXT_LINE_MAX];
  std::snprintf(body, sizeof body, "%s", line[0] ? line + 1 : line);  // the opening bracket
  size_t len = std::strlen(body);
  if (len && body[len - 1] == ']') body[--len] = 0;
  const char* p = body;
  for (int i = 0; i < count; ++i) {
    const char* comma = std::strchr(p, ',');
    // Without a text the last number ends the line; with one, every number ends at its comma.
    if (!comma && (text || i < count - 1)) return 0;
    // strtol stops at the comma by itself; a field without digits counts as 0.
    values[i] = static_cast<int32_t>(std::strtol(p, nullptr, 10));
    p = comma ? comma + 1 : p + std::strlen(p);
  }
  if (text) TextFileReader::CopyTextRange(text, textSize, p, 0, static_cast<int>(std::strlen(p)));
  return 1;
}

bool EventNumbersInRange(const char* file, const int32_t* numbers, int count) {
  // One number out of range rejects the whole line. The bound also keeps a draw plus its addend
  // within twice EVENT_NUMBER_MAX, the limit that CheckNormalEventEntry sets for interest changes.
  for (int i = 0; i < count; ++i)
    if (numbers[i] < -EVENT_NUMBER_MAX || numbers[i] > EVENT_NUMBER_MAX) {
      a_log("[event] %s: a line with the number %d (outside +-%d) is not used", file, numbers[i], EVENT_NUMBER_MAX);
      return false;
    }
  return true;
}

int ParseNormalEventLine(const char* line, NormalEventLine* out) {
  int32_t v[11];
  // The line has eleven numbers and then the text. The first number is read to keep the places
  // right but isn't stored, and the text may already be filled in when the range check refuses the
  // line.
  if (!ParseEventFields(line, v, 11, out->text, sizeof out->text)) return 0;
  if (!EventNumbersInRange(kEventFile, v, 11)) return 0;
  out->eventClass = v[1];
  out->kind = v[2];
  out->picPerMaster = v[3];
  out->picture = v[4];
  out->sub = v[5];
  for (int i = 0; i < 4; ++i) out->num[i] = v[6 + i];
  out->sound = v[10];
  return 1;
}

namespace {

// The callback returns true to go on to the next line and false to stop; GetNormalEventData stops
// once it has its line.
template <typename Fn>
void ForEventLines(Fn&& fn) {
  ForEachEventLine<NormalEventLine>(kEventFile, ParseNormalEventLine, fn);
}

}  // namespace

int32_t CountNormalEventLines(int32_t eventClass) {
  std::memset(NormalEventCounts, 0, sizeof NormalEventCounts);
  int32_t total = 0;
  ForEventLines([&](const NormalEventLine& l) {
    // Lines with a kind outside the table are left out of both the counts and the total, so the
    // index stays in range.
    if (l.eventClass == eventClass && l.kind >= 0 && l.kind < kNormalEventKinds) {
      ++NormalEventCounts[l.kind];
      ++total;
    }
    return true;
  });
  return total;
}

int32_t NormalEventCellClass() {
  const int32_t cell = MasterRecords[NormalEventTarget].cell;
  // A result of 2 means that the cell sets no class and the caller must draw one. Otherwise the
  // first ground kind from 43 to 46 decides: 43 and 44 good, 45 and 46 bad.
  if (!CellStates || !BoardCellInMap(cell)) return 2;
  const CellState& s = CellStates[cell];
  for (int i = 0; i < std::min(s.groundCount, kGroundListSlots); ++i) {
    const int32_t k = s.groundKind[i];
    if (k == 43 || k == 44) return kEventGood;
    if (k == 45 || k == 46) return kEventBad;
  }
  return 2;
}

int FitsGoodEvent(int32_t kind) {
  const int32_t t = NormalEventTarget;
  const MasterRecord& m = MasterRecords[t];
  // Each test makes sure the event has something to give, such as a free slot or a stat below its
  // ceiling. Kinds not listed never fit and are drawn again.
  switch (kind) {
    case 2: return Masters.GetLuck(t) < 70;
    case 3: return Masters.GetFame(t) < 999;
    case 4: return m.doubleDice == 0;
    case 5:
    case 6: return 1;
    case 7: return AnyActiveGeneral(t, [](int32_t g) { return Generals.GetMaxHp(g, 0) < 200; });
    case 8: return AnyActiveGeneral(t, [](int32_t g) { return Generals.GetHp(g, 1) < Generals.GetMaxHp(g, 1); });
    case 9: return AnyActiveGeneral(t, [](int32_t g) { return Generals.GetForce(g, 0) < 200; });
    case 10: return AnyActiveGeneral(t, [](int32_t g) { return Generals.GetIntelligence(g, 0) < 200; });
    case 11:
    case 12:
    case 13:
      return AnyActiveGeneral(t, [kind](int32_t g) { return Generals.GetTroopSkill(g, kind - 11, 0) < 200; });
    case 15: return Masters.CountCities(t) > 0;
    case 17: return AnyBuildingAvailable() && CountHeld(m.blueprints, BLUEPRINT_SLOTS) < 20;
    // Lords count here because the good form of this event also picks its general from a list with
    // lords.
    case 18:
      return Masters.CountGenerals(t, 1) > 0 && (Masters.CountMethods(t) < 10 || Masters.CountWarMethods(t) < 10);
    case 19: return AnyWeaponAvailable() && AnyActiveGeneral(t, [](int32_t g) { return GeneralRecords[g].weapon == -1; });
    case 20: return AnyTrapAvailable() && Masters.CountTraps(t) < 10 && Masters.CountGenerals(t, 0) > 0;
    case 21: return BankEventAvailable && Masters.GetDeposit(t) > 0;
    default: return 0;
  }
}

int FitsBadEvent(int32_t kind) {
  const int32_t t = NormalEventTarget;
  const MasterRecord& m = MasterRecords[t];
  // The thresholds keep a loss from hitting a master with next to nothing: cash from 3001,
  // soldiers from 1001. The amount itself is limited later, in ComputeNormalEventValues.
  switch (kind) {
    case 2: return Masters.GetLuck(t) >= 61;
    case 3: return Masters.GetFame(t) >= 41;
    case 4: return m.doubleDice != 0;
    case 5: return Masters.GetCash(t) >= 3001;
    case 6: return Masters.GetSoldiers(t) >= 1001;
    case 14: return AnyActiveGeneral(t, [](int32_t g) { return Generals.GetHp(g, 0) > 10; });
    case 15: {
      int32_t cities[CITY_COUNT];
      const int n = Masters.ListCities(t, cities);
      for (int i = 0; i < n; ++i)
        if (Cities.GetDevelopment(cities[i]) > 2000) return 1;
      return 0;
    }
    case 16: return GameState.extraTurn == 0;
    case 17: return CountHeld(m.blueprints, BLUEPRINT_SLOTS) > 0;
    // Lords don't count here, matching the bad form of the event, which lists generals without
    // them. The card count also keeps the later draw from running over an empty range.
    case 18: return Masters.CountGenerals(t, 0) > 0 && Masters.CountMethods(t) + Masters.CountWarMethods(t) > 0;
    case 19: return AnyActiveGeneral(t, CarriesLowWeapon);
    case 20: return Masters.CountTraps(t) > 0 && Masters.CountGenerals(t, 0) > 0;
    default: return 0;
  }
}

void ChooseNormalEvent() {
  int32_t kind = -1, eventClass = kEventBad;
  for (int pass = 0; pass < kChoosePasses && kind == -1; ++pass) {
    const int32_t r = RandomBelow(100);
    eventClass = NormalEventCellClass();
    if (eventClass == 2) {
      // On a cell without a class of its own, luck 60 gives a good event in 60 percent of draws.
      // While the bank event is available, 5 percent of the other 40 become bank events, so the
      // split is 60 good, 2 bank and 38 bad.
      if (r < Masters.GetLuck(NormalEventTarget)) eventClass = kEventGood;
      else if (RandomBelow(100) < 5 && BankEventAvailable) eventClass = kEventBank;
      else eventClass = kEventBad;
    }
    if (eventClass == kEventBank) {
      const int32_t rate = GameState.interestRate;
      // A rate above 9 can only fall (kind 0) and one below 3 can only rise (kind 1); between them
      // either is drawn.
      kind = rate > 9 ? 0 : rate < 3 ? 1 : RandomBelow(2);
      // A bank kind without a line has no numbers: no event rather than the last event's.
      CountNormalEventLines(kEventBank);
      if (NormalEventCounts[kind] == 0) kind = -1;
      continue;
    }
    CountNormalEventLines(eventClass);
    // Kinds 0 and 1 change the interest rate and are reached through the bank branch only, so
    // their lines get no weight here.
    NormalEventCounts[0] = NormalEventCounts[1] = 0;
    int32_t total = 0;
    for (int32_t c : NormalEventCounts) total += c;
    if (total <= 0) continue;
    for (int draw = 0; draw < kKindDraws; ++draw) {
      const int32_t pick = RandomBelow(static_cast<uint32_t>(total));
      // Walks the running sum, so a kind is as likely as its share of lines. With 3 lines of kind
      // 2 and 1 of kind 3, picks 0 to 2 end at kind 2 and pick 3 at kind 3.
      int32_t k = 0, sum = 0;
      while (k < kNormalEventKinds && (sum += NormalEventCounts[k]) <= pick) ++k;
      // A kind that doesn't fit the target is rejected and drawn again from the same weights; if
      // all draws fail, the next pass chooses the class anew.
      if (eventClass == kEventGood ? FitsGoodEvent(k) : FitsBadEvent(k)) {
        kind = k;
        break;
      }
    }
  }
  // Stored even when it is -1, since that is how RunNormalEvent and the other machines learn that
  // there is no event. The remaining fields then still hold the previous event.
  NormalEvent.kind = kind;
  if (kind == -1) return;
  NormalEvent.eventClass = eventClass;
  GetNormalEventData(eventClass, kind);
}

void GetNormalEventData(int32_t eventClass, int32_t kind) {
  int32_t count = 0;
  // The file is read twice: once to count the matching lines, then to take the one at the drawn
  // position. Every matching line is equally likely.
  ForEventLines([&](const NormalEventLine& l) {
    count += l.eventClass == eventClass && l.kind == kind;
    return true;
  });
  if (count == 0) return;  // the record keeps what it holds; callers check the counts first
  int32_t n = RandomBelow(static_cast<uint32_t>(count));
  ForEventLines([&](const NormalEventLine& l) {
    // The counter drops only on matching lines, because the earlier tests end the condition first.
    // With n at 2, two matches are skipped and the third is taken.
    if (l.eventClass != eventClass || l.kind != kind || n-- > 0) return true;
    NormalEvent.picPerMaster = l.picPerMaster;
    NormalEvent.picture = l.picture;
    NormalEvent.sub = l.sub;
    NormalEvent.value1 = l.num[0];
    NormalEvent.value2 = l.num[1];
    NormalEvent.value3 = l.num[2];
    NormalEvent.value4 = l.num[3];
    NormalEvent.sound = l.sound;
    std::memcpy(NormalEvent.text, l.text, sizeof NormalEvent.text);
    return false;
  });
}

void ComputeNormalEventValues() {
  NormalEventRecord& e = NormalEvent;
  const int32_t t = NormalEventTarget;
  const bool good = e.eventClass == kEventGood;
  // The line's numbers are saved first because value1 and value2 are about to be overwritten by
  // the results. A second run on the same record would treat amounts as parameters.
  const int32_t num1 = e.value1, num2 = e.value2, num3 = e.value3;
  switch (e.kind) {
    case 0:
    case 1: e.value1 = DrawPlus(num1, num2); break;
    case 2: {
      const int32_t luck = Masters.GetLuck(t);
      // A gain is cut to the room left below the maximum and a loss to the luck he has: with luck
      // 61 a drawn loss of 70 becomes 61. Fame follows the same rule.
      e.value1 = std::min(DrawPlus(num1, num2), good ? LUCK_MAX - luck : luck);
      break;
    }
    case 3: {
      const int32_t fame = Masters.GetFame(t);
      e.value1 = std::min(DrawPlus(num1, num2), good ? FAME_MAX - fame : fame);
      break;
    }
    case 5:
      if (good) {
        // The line's sub field chooses the base of the gift, fame, cities or party size, each
        // times the first number plus the second. With 4 cities and the numbers 300 and 200 that
        // is 1400.
        switch (e.sub) {
          case 0: e.value1 = Clamp32(int64_t{Masters.GetFame(t)} * num1 + num2); break;
          case 1: e.value1 = Clamp32(int64_t{Masters.CountCities(t)} * num1 + num2); break;
          case 2: e.value1 = Clamp32(int64_t{Masters.CountParty(t)} * num1 + num2); break;
          default: e.value1 = DrawPlus(num1, num2); break;
        }
      } else {
        const int32_t cash = Masters.GetCash(t);
        switch (e.sub) {
          // With sub 6 the loss of money is measured by his soldiers, not by his cash.
          case 6: e.value1 = DividedDraw(Masters.GetSoldiers(t), num1, num2, num3); break;
          case 4: e.value1 = Clamp32(int64_t{CountHeld(MasterRecords[t].blueprints, BLUEPRINT_SLOTS)} * num1 + num2); break;
          case 5: e.value1 = DividedDraw(cash, num1, num2, num3); break;
          case 1: e.value1 = Clamp32(int64_t{Masters.CountCities(t)} * num1 + num2); break;
          default: e.value1 = 100; break;
        }
        // At least 100 cash stays with him: with 3500 in hand a loss of 4000 becomes 3400. The
        // lower limit keeps a negative result from turning the loss into a gain.
        e.value1 = std::max(0, std::min(e.value1, cash - 100));
      }
      break;
    case 6:
      if (good) {
        switch (e.sub) {
          case 0: e.value1 = Clamp32(int64_t{Masters.GetFame(t)} * num1 + num2); break;
          case 1: e.value1 = Clamp32(int64_t{Masters.CountCities(t)} * num1 + num2); break;
          case 2: e.value1 = Clamp32(int64_t{Masters.CountParty(t)} * num1 + num2); break;
          default: e.value1 = 100; break;
        }
      } else {
        const int32_t soldiers = Masters.GetSoldiers(t);
        e.value1 = e.sub == 0 ? DividedDraw(soldiers, num1, num2, num3) : 100;
        // The same rule as for cash: of 1001 soldiers at most 901 can be lost.
        e.value1 = std::max(0, std::min(e.value1, soldiers - 100));
      }
      break;
    case 7:
      // For events on a general value2 is the amount and value1 the general, which is why both of
      // the line's numbers had to be saved beforehand.
      e.value2 = DrawPlus(num1, num2);
      e.value1 = PickShuffledGeneral(t, [](int32_t g) { return Generals.GetMaxHp(g, 0) < 200; });
      break;
    case 8:
    case 14: {
      e.value2 = DrawPlus(num1, num2);
      e.value1 = e.kind == 8 ? PickShuffledGeneral(t, [](int32_t g) { return Generals.GetHp(g, 1) < Generals.GetMaxHp(g, 1); })
                             : PickShuffledGeneral(t, [](int32_t g) { return Generals.GetHp(g, 0) > 10; });
      // Healing never passes his HP - 1 and a wound never kills.
      const int32_t hp = ValidGeneral(e.value1) ? Generals.GetHp(e.value1, e.kind == 8) : 1;
      // A general with 12 HP and a drawn wound of 20 loses 11 and keeps 1.
      e.value2 = std::max(0, std::min(e.value2, hp - 1));
      break;
    }
    case 9:
      e.value2 = DrawPlus(num1, num2);
      e.value1 = PickShuffledGeneral(t, [](int32_t g) { return Generals.GetForce(g, 0) < 200; });
      break;
    case 10:
      e.value2 = DrawPlus(num1, num2);
      e.value1 = PickShuffledGeneral(t, [](int32_t g) { return Generals.GetIntelligence(g, 0) < 200; });
      break;
    case 11:
    case 12:
    case 13: {
      const int skill = e.kind - 11;
      e.value2 = DrawPlus(num1, num2);
      e.value1 = PickShuffledGeneral(t, [skill](int32_t g) { return Generals.GetTroopSkill(g, skill, 0) < 200; });
      break;
    }
    case 15: {
      // The draw may yield no valid city; the amount is then 0, and both the message and the
      // effect test the city again.
      const int32_t c = RandomCityOf(t);
      e.value1 = c;
      if (!ValidCity(c)) {
        e.value2 = 0;
      } else if (!good) {
        // Protection halves the loss: building 0 or 1 against sub 7, a second garrison general
        // against sub 8. The halving truncates, so 25 becomes 12, and a development of 3000 loses
        // 360 instead of 750.
        int32_t percent = num1;
        if ((e.sub == 7 && (Cities.HasBuilding(c, 0) || Cities.HasBuilding(c, 1))) ||
            (e.sub == 8 && CityRecords[c].garrison[1] != -1))
          percent /= 2;
        e.value2 = Clamp32(int64_t{Cities.GetDevelopment(c)} * percent / 100);
      } else if (e.sub == 6) {
        const int32_t head = CityRecords[c].garrison[0];  // no garrison: nothing
        e.value2 = ValidGeneral(head) ? Clamp32(int64_t{Generals.GetIntelligence(head, 1)} * num1) : 0;
      } else {
        // The draw is multiplied, not added to: a draw of 4 with a third number of 100 gives 400.
        e.value2 = Clamp32(int64_t{DrawPlus(num1, num2)} * num3);
      }
      break;
    }
    case 17: {
      const int32_t limit = e.sub == 9 ? 3 : 2;
      if (good) {
        e.value1 = RandomBuilding(limit);
      } else {
        const int held = CountHeld(MasterRecords[t].blueprints, BLUEPRINT_SLOTS);
        e.value1 = 0;
        // Tries random slots until one holds a blueprint within the tier limit. After 31 failures
        // slot 0 stands, whatever its tier. For the bad event value1 is thus a slot, while the
        // good one stores a building number.
        for (int i = 0; i < 31 && held > 0; ++i) {
          const int32_t slot = RandomBelow(static_cast<uint32_t>(held));
          const int32_t b = MasterRecords[t].blueprints[slot];
          if (b >= 0 && b < BUILDING_COUNT && BuildingRecords[b].tier <= limit) {
            e.value1 = slot;
            break;
          }
        }
      }
      break;
    }
    case 18: {
      if (good) {
        // A full group of 10 sends the card to the other one; with room in both the group is
        // drawn. FitsGoodEvent has made sure that one has room.
        const int32_t group = Masters.CountMethods(t) >= 10 ? 1 : Masters.CountWarMethods(t) >= 10 ? 0 : RandomBelow(2);
        e.value2 = group;
        e.value3 = group == 0 ? RandomMethod() : RandomWarMethod();
      } else {
        const int32_t first = Masters.CountMethods(t);
        // One draw covers both lists laid end to end, so each held card is equally likely. With 3
        // methods and 2 war methods, a draw of 3 means group 1, slot 0.
        const int32_t r = RandomBelow(static_cast<uint32_t>(first + Masters.CountWarMethods(t)));
        e.value2 = r < first ? 0 : 1;
        e.value3 = r < first ? r : r - first;
      }
      int32_t list[GENERAL_COUNT];
      const int n = Masters.ListGenerals(t, list, good ? 1 : 0);
      e.value1 = n > 0 ? list[RandomBelow(static_cast<uint32_t>(n))] : -1;
      break;
    }
    case 19:
      if (good) {
        e.value1 = RandomActiveGeneral(t, [](int32_t g) { return GeneralRecords[g].weapon == -1; });
        e.value2 = RandomWeapon(e.sub == 12 ? 4 : 3);
      } else {
        e.value1 = RandomActiveGeneral(t, CarriesLowWeapon);
        // The weapon he is about to lose is noted so that the message can name it; applying the
        // loss needs only the general.
        e.value2 = ValidGeneral(e.value1) ? GeneralRecords[e.value1].weapon : -1;
      }
      break;
    case 20:
      e.value1 = RandomGeneralOf(t, 0);
      // A good event stores a trap number and a bad one a slot index, and the message and the
      // effect must read value2 accordingly.
      e.value2 = good ? RandomTrap() : RandomBelow(static_cast<uint32_t>(Masters.CountTraps(t)));
      break;
    case 21:
      // Takes num1 percent of the deposit, at most num2 and at least 1000. With 10 percent and a
      // cap of 3000, a deposit of 50000 gives 3000 and one of 5000 gives 1000.
      e.value1 = std::max(1000, std::min<int32_t>(num2, Clamp32(int64_t{Masters.GetDeposit(t)} * num1 / 100)));
      break;
    default: break;  // 4, 16: the line's numbers as they are
  }
}

namespace {

template <size_t N>
void CopyName(char (&dst)[N], const char* field, size_t fieldSize) {
  // The search for the end is bounded by the field's size, since a full name field has no
  // terminator.
  const size_t n = std::min(N - 1, strnlen(field, fieldSize));
  std::memcpy(dst, field, n);
  dst[n] = 0;
}

}  // namespace

// Must run before ApplyNormalEvent: for losses value1, value2 or value3 can be a slot, and the
// name is looked up in the target's lists as they are now. After the removal the slot would name
// something else or nothing.
void BuildNormalEventMessage() {
  const NormalEventRecord& e = NormalEvent;
  char a1[32] = "", a2[32] = "";
  auto general = [&](char(&dst)[32], int32_t g) {
    if (ValidGeneral(g)) CopyName(dst, GeneralRecords[g].name, sizeof GeneralRecords[g].name);
  };
  auto amount = [](char(&dst)[32], int32_t v) { TextFileReader::FormatEvenNumber(v, dst, sizeof dst); };
  const bool good = e.eventClass == kEventGood;
  switch (e.kind) {
    case 0:
    case 1:
    case 2:
    case 3: std::snprintf(a1, sizeof a1, "%2d", e.value1); break;
    case 5:
    case 6:
    case 21: amount(a1, e.value1); break;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
      general(a1, e.value1);
      amount(a2, e.value2);
      break;
    case 15:
      if (ValidCity(e.value1)) CopyName(a1, CityRecords[e.value1].name, sizeof CityRecords[e.value1].name);
      amount(a2, e.value2);
      break;
    case 17: {
      int32_t b = e.value1;
      // A loss holds a slot number, which is turned into the building here; a gain already holds
      // the building.
      if (!good) b = e.value1 >= 0 && e.value1 < BLUEPRINT_SLOTS ? MasterRecords[NormalEventTarget].blueprints[e.value1] : -1;
      if (b >= 0 && b < BUILDING_COUNT) CopyName(a1, BuildingRecords[b].name, sizeof BuildingRecords[b].name);
      break;
    }
    case 18: {
      general(a1, e.value1);
      // For a gain this is the card itself. For a loss it is a slot, looked up in the list that
      // value2 selects, and only then do the name tables apply.
      int32_t card = e.value3;
      if (!good && e.value3 >= 0 && e.value3 < METHOD_SLOTS)
        card = e.value2 == 0 ? MasterRecords[NormalEventTarget].methods[e.value3]
                             : MasterRecords[NormalEventTarget].warMethods[e.value3];
      if (e.value2 == 0 && card >= 0 && card < METHOD_COUNT) CopyName(a2, MethodRecords[card].name, sizeof MethodRecords[card].name);
      if (e.value2 == 1 && card >= 0 && card < WAR_METHOD_COUNT)
        CopyName(a2, WarMethodRecords[card].name, sizeof WarMethodRecords[card].name);
      break;
    }
    case 19:
      general(a1, e.value1);
      if (e.value2 >= 0 && e.value2 < WEAPON_COUNT) CopyName(a2, WeaponRecords[e.value2].name, sizeof WeaponRecords[e.value2].name);
      break;
    case 20: {
      general(a1, e.value1);
      int32_t trap = e.value2;
      if (!good) trap = e.value2 >= 0 && e.value2 < TRAP_SLOTS ? MasterRecords[NormalEventTarget].traps[e.value2] : -1;
      if (trap >= 0 && trap < TRAP_COUNT) CopyName(a2, TrapRecords[trap].name, sizeof TrapRecords[trap].name);
      break;
    }
    default: break;
  }
  // The text is copied and terminated locally because the record is read-only here.
  char text[sizeof e.text];
  std::memcpy(text, e.text, sizeof text);
  text[sizeof text - 1] = 0;
  // An empty first argument is still passed when there is a second, so the second keeps its place
  // in the text.
  BuildMessageLine(&PopupMessage, text, a1[0] || a2[0] ? a1 : nullptr, a2[0] ? a2 : nullptr);
}

void GetNormalEventValue() {
  // Only the deciding machine computes; the others already hold final amounts, and computing again
  // would take those as parameters.
  if (!IsEventDecidedElsewhere(NormalEventTarget)) {
    ComputeNormalEventValues();
    // Sent after the computation and before the message is built, so each machine words the event
    // from the same final record.
    if (NetGameFlag) SendNetMessage(701, &NormalEvent, sizeof NormalEvent);
  }
  BuildNormalEventMessage();
  // A sound of -1 means silence; 3 plays "event\03.wav".
  if (NormalEvent.sound != -1) {
    char path[32];
    std::snprintf(path, sizeof path, "event\\%.2d.wav", NormalEvent.sound);
    SoundManager.PlayWave(path, 1);
  }
}

void ApplyNormalEvent() {
  const NormalEventRecord& e = NormalEvent;
  const int32_t t = NormalEventTarget;
  if (!ValidMaster(t) || e.kind < 0) return;
  const bool good = e.eventClass == kEventGood;
  // Amounts are stored without a sign; the event's class decides whether they are added or taken
  // away.
  const int32_t sign = good ? 1 : -1;
  MasterRecord& m = MasterRecords[t];
  switch (e.kind) {
    case 0: GameState.interestRate = Clamp32(std::max<int64_t>(0, int64_t{GameState.interestRate} - e.value1)); break;  // never negative
    case 1: GameState.interestRate = Clamp32(int64_t{GameState.interestRate} + e.value1); break;
    case 2: Masters.AddLuck(t, sign * e.value1); break;
    case 3: Masters.AddFame(t, sign * e.value1); break;
    case 4: m.doubleDice = good ? 1 : 0; break;
    case 5: Masters.AddCash(t, sign * e.value1); break;
    case 6: Masters.AddSoldiers(t, sign * e.value1); break;
    // The bank's payment is added whatever the class, so it doesn't use the sign.
    case 21: Masters.AddCash(t, e.value1); break;
    case 16:
      m.eventSitOutKind = e.value1;
      m.eventSitOutTurns = e.value2;
      break;
    case 15:
      if (ValidCity(e.value1)) {
        // The level is read before and after, with UpdateCityLevel called once the development has
        // changed, so a change is announced only when a level boundary was really crossed.
        const int32_t before = CityLevel(e.value1);
        Cities.AddDevelopment(e.value1, sign * e.value2);
        Cities.UpdateCityLevel(e.value1);
        const int32_t after = CityLevel(e.value1);
        if (after != before) AnnounceCityLevelChange(e.value1, after > before ? 1 : 0);
      }
      break;
    case 17:
      // value1 is a building number for a gain and a slot for a loss, so each side tests its own
      // range before using it.
      if (good && e.value1 >= 0 && e.value1 < BUILDING_COUNT) Masters.AddBlueprint(t, e.value1);
      if (!good && e.value1 >= 0 && e.value1 < BLUEPRINT_SLOTS) Masters.RemoveBlueprintAt(t, e.value1);
      break;
    case 18:
      if (good && e.value2 == 0 && e.value3 >= 0 && e.value3 < METHOD_COUNT) Masters.AddMethod(t, e.value3);
      if (good && e.value2 == 1 && e.value3 >= 0 && e.value3 < WAR_METHOD_COUNT) Masters.AddWarMethod(t, e.value3);
      if (!good && e.value3 >= 0 && e.value3 < METHOD_SLOTS) {
        if (e.value2 == 0) Masters.RemoveMethodAt(t, e.value3);
        else Masters.RemoveWarMethodAt(t, e.value3);
      }
      break;
    case 20:
      if (good && e.value2 >= 0 && e.value2 < TRAP_COUNT) Masters.AddTrap(t, e.value2);
      if (!good && e.value2 >= 0 && e.value2 < TRAP_SLOTS) Masters.RemoveTrapAt(t, e.value2);
      break;
    default: break;
  }
  // The second switch serves the kinds where value1 names a general. For others it may be an
  // amount that happens to look like a valid general, which does no harm as those kinds have no
  // case below.
  if (!ValidGeneral(e.value1)) return;
  const int32_t g = e.value1;
  switch (e.kind) {
    case 7: Generals.AddMaxHp(g, e.value2); break;
    case 8: Generals.AddHp(g, e.value2, 1); break;
    case 9: Generals.AddForce(g, e.value2); break;
    case 10: Generals.AddIntelligence(g, e.value2); break;
    case 11:
    case 12:
    case 13: Generals.AddTroopSkill(g, e.value2, e.kind - 11); break;
    case 14: Generals.AddHp(g, -e.value2, 1); break;
    case 19:
      // A weapon of -1 leaves the general unarmed.
      if (!good) Generals.SetWeapon(g, -1);
      else if (e.value2 >= 0 && e.value2 < WEAPON_COUNT) Generals.SetWeapon(g, e.value2);
      break;
    default: break;
  }
}

// Returns 0 when a record has arrived, 1 when the deciding player dropped and this machine, as the
// server, must decide in his place, and -1 when no record came. The other machines wait a second
// time, for the server's record.
int AwaitEventRecord(int32_t type, volatile int32_t& arrived) {
  int waited = WaitForRemoteAction(1, 1, type);
  if (waited == 1 && IsNetServer) return 1;
  if (waited == 1) waited = WaitForRemoteAction(1, 0, type);
  const bool taken = waited == 0 && arrived;
  // Cleared only after the wait, so a record that arrived early still counts, while the next event
  // can't mistake this one for its own.
  arrived = 0;
  return taken ? 0 : -1;
}

// Outside a network game, or for an invalid master, the answer is 0, so the local machine decides.
int IsEventDecidedElsewhere(int32_t master) {
  if (!NetGameFlag || !ValidMaster(master)) return 0;
  return !DecidesHere(master);
}

void HandleNormalEventMessage(int32_t type, const void* payload, int32_t length) {
  // The tables message (700) is not taken from peers; only the event itself.
  if (type != 701 || length != static_cast<int32_t>(sizeof(NormalEventRecord))) return;
  // The payload is checked in a local copy, so a refused message leaves the current event
  // untouched. Kind -1 is accepted because it carries the decision that nothing happens.
  NormalEventRecord r;
  std::memcpy(&r, payload, sizeof r);
  r.text[sizeof r.text - 1] = 0;
  if (r.kind < -1 || r.kind >= kNormalEventKinds || r.eventClass < 0 || r.eventClass > 2) return;
  NormalEvent = r;
  // Raised last, once the whole record is in place.
  NormalEventArrived = 1;
}

namespace {

constexpr const char* kMethodMessages = "msg\\method.msg";
constexpr int32_t kRedirectCard = 37;
constexpr int32_t kRedirectAskX = 480, kRedirectAskY = 333;

int32_t NormalEventPicture() {
  // With the per-master flag the file gives the first of a row of pictures: picture 20 and lander
  // 4 show frame 24. It goes by the lander, not by the target.
  return NormalEvent.picture + (NormalEvent.picPerMaster ? NormalEventLander : 0);
}

// The rivals a bad event can be passed to: seated, not eliminated, not the target.
bool RedirectRival(int32_t m) { return ValidMaster(m) && !Masters.IsEliminated(m) && m != NormalEventTarget; }

}  // namespace

int OfferEventRedirect() {
  const NormalEventRecord& e = NormalEvent;
  const int32_t t = NormalEventTarget;
  // Only bad events on luck, fame, cash and soldiers qualify. Their value1 is a plain amount that
  // can be applied to anyone, while the other bad events refer to the target's own generals,
  // cities or slots.
  if (e.eventClass != kEventBad || (e.kind != 2 && e.kind != 3 && e.kind != 5 && e.kind != 6)) return 0;
  if (!ValidMaster(t) || Masters.FindMethod(t, kRedirectCard) < 0) return 0;
  bool anyRival = false;
  for (int s = 0; s < kSeatCount; ++s) anyRival = anyRival || RedirectRival(SeatTable[s]);
  if (!anyRival) return 0;  // nobody to pass it to: not offered
  // The question below overwrites PopupMessage. The event's text is put back at the end, because a
  // declined offer is followed by the event window, which draws it.
  MessageLine eventMessage = PopupMessage;
  DrawEventWindowOnce("event\\event", NormalEventPicture());
  char card[32] = "";
  // The precision limits the read to the name field, which may have no terminator.
  std::snprintf(card, sizeof card, "%.*s", static_cast<int>(sizeof MethodRecords[kRedirectCard].name),
                MethodRecords[kRedirectCard].name);
  BuildMessageFromLine(kMethodMessages, 52, card, MasterNameText(t).text);
  int answer = 0;
  const Decider decider = DeciderOf(t);
  if (decider == Decider::Computer) {
    answer = ComputerChoice.AiPlayEventBlockCard(t) ? 1 : 0;
    if (NetGameFlag) SendNetMessage(105, &answer, 4);
    ShowPopupAt(answer, kRedirectAskX, kRedirectAskY);
  } else if (decider == Decider::Human) {
    if (NetGameFlag) StartDecisionTimer(2, 5, 5);
    answer = AskYesNoSmallAt(kRedirectAskX, kRedirectAskY, 1, 0);
    if (NetGameFlag) SendNetMessage(105, &answer, 4);
  } else {
    MessageLine question = PopupMessage;
    // A wait that fails counts as a refusal, so the event stays with its target.
    answer = WaitForRemoteAction(1, 1, 105, t) ? 0 : NetAnswer;
    PopupMessage = question;
    ShowPopupAt(answer, kRedirectAskX, kRedirectAskY);
  }
  // The computer, human and waiting branches all meet here. The early returns above skip the
  // barrier, so they must come out the same on all machines.
  SyncBarrier(42, -1);
  PopupMessage = eventMessage;
  return answer;
}

void RunNormalEvent() {
  // Taken before any waiting, so time spent on the network or on the redirect question counts
  // towards the event window's limit.
  const uint32_t t0 = GameClock();
  NormalEventTarget = NormalEventLander = CurrentMaster;
  if (!ValidMaster(CurrentMaster)) return;
  bool decideHere = !IsEventDecidedElsewhere(CurrentMaster);
  if (!decideHere) {
    // Another machine decides and sends the record (kind -1: no event). The record may have
    // arrived already, while this machine still met the arrival's sync point: the flag is cleared
    // once it is taken, never before the wait.
    BuildMessageLine(&PopupMessage, "");
    const int waited = AwaitEventRecord(701, NormalEventArrived);
    if (waited < 0 || (waited == 0 && NormalEvent.kind == -1)) return;
    decideHere = waited == 1;
  }
  if (decideHere) {
    ChooseNormalEvent();
    if (NormalEvent.kind == -1) {
      // The other machines are waiting for a record, so "no event" must be sent too.
      if (NetGameFlag) SendNetMessage(701, &NormalEvent, sizeof NormalEvent);
      return;
    }
  }
  GetNormalEventValue();
  if (OfferEventRedirect()) {
    // Card 37 passes the bad event, with the amounts computed for him, to a rival.
    Masters.RemoveMethodAt(NormalEventTarget, Masters.FindMethod(NormalEventTarget, kRedirectCard));
    int32_t rival = -1;
    // The server draws the rival and sends him; another machine waits for his number. Without one
    // the rival stays -1.
    if (NetGameFlag && !IsNetServer) {
      BuildMessageLine(&PopupMessage, "");
      if (!WaitForRemoteAction(1, 0, 106)) rival = NetChoice;
      // A rival a peer names is taken only when he may receive the event (seated, alive, not
      // the target).
      bool seated = false;
      for (int s = 0; s < kSeatCount; ++s) seated = seated || SeatTable[s] == rival;
      if (!seated || !RedirectRival(rival)) rival = -1;
    } else {
      // Draws seats until one holds a permitted rival. The loop ends because OfferEventRedirect
      // has already found at least one.
      while (rival == -1) {
        const int32_t m = SeatTable[RandomBelow(kSeatCount)];
        if (RedirectRival(m)) rival = m;
      }
      if (NetGameFlag) SendNetMessage(106, &rival, 4);
    }
    // The barrier comes before the test, so a machine that refused the rival has still met the
    // others here.
    SyncBarrier(43, -1);
    // Without a rival the event is dropped altogether; the card has already been used up.
    if (rival == -1) return;
    // Only the target changes. The amounts aren't worked out again, so the rival bears what was
    // computed for the lander.
    NormalEventTarget = rival;
    SoundManager.PlaySoundEffect(NormalEventLander == 6 ? 71 : 70, 1);
    ShowMessageLinePopup(kMethodMessages, 46, MasterNameText(NormalEventLander).text, MasterNameText(rival).text);
  } else {
    // The window belongs to an event that stays with its target; a redirected one is announced by
    // the popup above instead.
    ShowEventWindow("event\\event", NormalEventPicture(), t0);
  }
  ApplyNormalEvent();
  ++EventsSeen.normal;
  PanelRedrawFlag = 1;
}

// ---- Message table entries of groups 7 and 8 ------------------------------------------------------

namespace {

int CheckNormalEventEntry(const char* payload, int32_t size) {
  NormalEventRecord r;
  if (size != static_cast<int32_t>(sizeof r)) return 0;
  // The payload is copied into a properly aligned record before its fields are read.
  std::memcpy(&r, payload, sizeof r);
  if (r.kind < -1 || r.kind >= kNormalEventKinds || r.eventClass < 0 || r.eventClass > 2) return 0;
  // Amounts are negated by the rules: -2^31 has no negation. A change of the interest rate is at
  // most what a line of the event file can give.
  for (int32_t v : {r.value1, r.value2, r.value3, r.value4})
    if (v == INT32_MIN) return 0;
  if ((r.kind == 0 || r.kind == 1) && (r.value1 < -2 * EVENT_NUMBER_MAX || r.value1 > 2 * EVENT_NUMBER_MAX)) return 0;
  return 1;
}
void ApplyNormalEventEntry(int32_t, const char* payload, int32_t size) {
  HandleNormalEventMessage(701, payload, size);
  // Posted after the handler, so whoever waits for 701 finds the record already stored.
  PostNetResult(701);
}
// The handler checks every index; amounts are negated by the rules, and -2^31 has no negation.
int CheckPersonalEventEntry(const char* payload, int32_t size) {
  PersonalEventRecord r;
  if (size != static_cast<int32_t>(sizeof r)) return 0;
  std::memcpy(&r, payload, sizeof r);
  for (int32_t v : {r.value1, r.value2, r.value3, r.value4})
    if (v == INT32_MIN) return 0;
  return 1;
}
void ApplyPersonalEventEntry(int32_t, const char* payload, int32_t size) {
  HandlePersonalEventMessage(801, payload, size);
  // The same order as for 701: the handler runs first, then the result is posted.
  PostNetResult(801);
}

}  // namespace

void RegisterEventMessages() {
  // Both events are decided by the machine that decides the moving master, in his turn.
  RegisterNetMessage({701, sizeof(NormalEventRecord), sizeof(NormalEventRecord), CheckNormalEventEntry,
                      ApplyNormalEventEntry, 1, 0, 0, -1, 0, kTurnAction});
  RegisterNetMessage({801, sizeof(PersonalEventRecord), sizeof(PersonalEventRecord), CheckPersonalEventEntry,
                      ApplyPersonalEventEntry, 1, 0, 0, -1, 0, kTurnAction});
}
