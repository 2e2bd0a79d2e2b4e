// Personal events: the type and line draw, the leaders, the amounts, their effects, the pass bonus
// and the event window.
#include "board/events/personal_events.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/board_text.h"
#include "board/events/event_window.h"
#include "board/game_state.h"
#include "board/events/normal_events.h"
#include "board/rules/rules.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"
#include "foundation/game_clock.h"
#include "foundation/input_poll.h"

// Draws a line of the event text file, turns its numbers into masters and an amount, shows the
// result and applies it to the board. One shared record carries the event: reading a line fills it
// with raw numbers, computing overwrites them with master indices and amounts, and applying reads
// those back, so the steps must run in that order. A line that does not fit the board leads to a
// new draw. In a network game the deciding machine sends the finished record and the others only
// build its message. The pass bonus does not use the record.
PersonalEventRecord PersonalEvent = {{}, 0, 0, 0, 0, 0, -1, 0, -1};
int32_t PersonalEventMaster = 0;
int32_t PersonalEventCounts[kPersonalEventTypes] = {};
volatile int32_t PersonalEventArrived = 0;

namespace {

constexpr const char* kEventFile = "event\\pevent.txt";
constexpr const char* kBoardMessages = "msg\\hx6v.msg";
constexpr int32_t kPictureBase = 78;  // personal pictures follow the normal ones in "event\eventpic"
constexpr int32_t kSkillDoubles = 32;
constexpr int32_t kRelationMax = 100;

bool ValidMaster(int32_t m) { return m >= 0 && m < MASTER_COUNT; }
bool Seated(int32_t m) { return ValidMaster(m) && !Masters.IsEliminated(m); }

// Products are worked out in 64 bits and brought back here, so one that is too large stops at the
// end of the 32-bit range and does not wrap.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
// A draw of n values starting at add: DrawPlus(10, 5) gives 5 to 14. A negative n counts as 0,
// because the cast to unsigned would otherwise make it huge.
int32_t DrawPlus(int32_t n, int32_t add) { return RandomBelow(static_cast<uint32_t>(std::max(n, 0))) + add; }

template <typename Fn>
void ForEventLines(Fn&& fn) {
  ForEachEventLine<PersonalEventLine>(kEventFile, ParsePersonalEventLine, fn);
}

// The value a rule ranks the masters by; rule outside 0..5 ranks nobody.
int64_t RuleValue(int32_t rule, int32_t m) {
  switch (rule) {
    case 0: return Masters.CountCities(m);
    case 1: return Masters.GetFame(m);
    case 2: return Masters.CountGenerals(m, 0);
    case 3: return Masters.GetSoldiers(m);
    case 4: return Masters.GetDeposit(m);
    case 5: return Masters.GetCash(m);
    default: return 0;
  }
}

// The seated master with the largest value of the rule, the first seat winning ties; -1 when the
// largest value is 0 or less.
int32_t RuleLeader(int32_t rule) {
  int32_t best = -1;
  int64_t bestValue = 0;
  for (int s = 0; s < kSeatCount; ++s) {
    const int32_t m = SeatTable[s];
    if (!Seated(m)) continue;
    const int64_t v = RuleValue(rule, m);
    if (best == -1 || v > bestValue) best = m, bestValue = v;
  }
  return bestValue > 0 ? best : -1;
}

// A rival at another seat whose relation toward the event's master lies in [lo, hi].
bool RelationRival(int32_t m, int32_t lo, int32_t hi) {
  // The relation is read from m toward the event's master, not the other way round, and
  // ApplyPersonalEvent changes it in that same direction.
  return Seated(m) && m != PersonalEventMaster && Masters.GetRelation(m, PersonalEventMaster) >= lo &&
         Masters.GetRelation(m, PersonalEventMaster) <= hi;
}
bool AnyRelationRival(int32_t lo, int32_t hi) {
  for (int s = 0; s < kSeatCount; ++s)
    if (s != GameState.turnSeat && RelationRival(SeatTable[s], lo, hi)) return true;
  return false;
}
// Drawn seat by seat with RandomBelow (4) until one fits; -1 when none does.
int32_t DrawRelationRival(int32_t lo, int32_t hi) {
  // This test is what ends the loop below: with no fitting rival the draw would never stop. Misses
  // are simply drawn again, so fitting rivals share equal chances.
  if (!AnyRelationRival(lo, hi)) return -1;
  for (;;) {
    const int32_t m = SeatTable[RandomBelow(kSeatCount)];
    if (RelationRival(m, lo, hi)) return m;
  }
}

int32_t Doubled(int32_t leader, int32_t amount) {
  // One party member with the skill is enough, and more of them do not double again: 300 becomes
  // 600 either way.
  return Masters.CountPartyWithSkill(leader, kSkillDoubles) ? Clamp32(int64_t{amount} * 2) : amount;
}

// (value + num1) x num2 / 100 in 64 bits, never more than the giver holds.
int32_t TransferShare(int32_t value, int32_t num1, int32_t num2) {
  // With value 1000, num1 200 and num2 10 this gives 1200 x 10 / 100 = 120. With value 100, num1
  // 500 and num2 50 it gives 300, which is cut to the 100 held; a negative result becomes 0.
  const int64_t c = (int64_t{value} + num1) * num2 / 100;
  return Clamp32(std::clamp<int64_t>(c, 0, std::max(value, 0)));
}

// The leader each type names by rule, -1 for a rule the type does not list.
int32_t TypeLeader(int32_t type, int32_t rule) {
  auto listed = [rule](std::initializer_list<int32_t> rules) {
    return std::find(rules.begin(), rules.end(), rule) != rules.end();
  };
  // Indexed by rule in the same order as RuleValue. The listed() test runs before the index is
  // used, so a rule outside the table ends as -1.
  static int32_t (*const kLeaders[6])() = {MostCitiesMaster, MostFameMaster, MostGeneralsMaster,
                                          MostSoldiersMaster, MostDepositMaster, MostCashMaster};
  switch (type) {
    case 3: return listed({0, 1, 2, 3, 4}) ? kLeaders[rule]() : -1;
    case 4: return listed({0, 2, 3, 4, 5}) ? kLeaders[rule]() : -1;
    case 5: return listed({0, 1, 2, 4, 5}) ? kLeaders[rule]() : -1;
    case 6: return listed({0, 1, 3}) ? kLeaders[rule]() : -1;
    case 7: return rule == 0 ? MostFameMaster() : listed({2, 3, 4}) ? kLeaders[rule]() : -1;
    case 8: return listed({0, 1, 2}) ? kLeaders[rule]() : -1;
    default: return -1;
  }
}

void AmountText(char (&dst)[32], int32_t v) { TextFileReader::FormatEvenNumber(v, dst, sizeof dst); }

void BuildPersonalEventMessage() {
  const PersonalEventRecord& e = PersonalEvent;
  char a1[32] = "", a2[32] = "", a3[32] = "";
  auto name = [](char(&dst)[32], int32_t m) {
    // An index that is no master leaves the text empty, and the message is still built.
    if (ValidMaster(m)) std::snprintf(dst, sizeof dst, "%s", MasterNameText(m).text);
  };
  switch (e.type) {
    case 0:
    case 9:
    case 10:
      name(a1, e.value1);
      name(a2, e.value2);
      AmountText(a3, e.value3);
      break;
    default:
      name(a1, e.value1);
      AmountText(a2, e.value2);
      break;
  }
  // The record is only read here, so the closing zero is forced on a copy in case the text fills
  // the whole array.
  char text[sizeof e.text];
  std::memcpy(text, e.text, sizeof text);
  text[sizeof text - 1] = 0;
  // Only the three transfer types fill a3; the others pass no third argument.
  BuildMessageLine(&PopupMessage, text, a1, a2, a3[0] ? a3 : nullptr);
}

}  // namespace

int ParsePersonalEventLine(const char* line, PersonalEventLine* out) {
  int32_t v[10];
  // Ten numbers and the text are required. The first two numbers are range-checked but not kept;
  // the type comes from v[2] and the four nums from v[5] to v[8].
  if (!ParseEventFields(line, v, 10, out->text, sizeof out->text)) return 0;
  if (!EventNumbersInRange(kEventFile, v, 10)) return 0;
  out->type = v[2];
  out->picture = v[3];
  out->rule = v[4];
  for (int i = 0; i < 4; ++i) out->num[i] = v[5 + i];
  out->sound = v[9];
  return 1;
}

int32_t CountPersonalEventLines() {
  std::memset(PersonalEventCounts, 0, sizeof PersonalEventCounts);
  int32_t total = 0;
  ForEventLines([&](const PersonalEventLine& l) {
    // A line whose type has no slot in the table is left out of the count and the sum alike, so
    // the sum equals the table's total. ChoosePersonalEvent relies on that.
    if (l.type >= 0 && l.type < kPersonalEventTypes) ++PersonalEventCounts[l.type], ++total;
    return true;
  });
  return total;
}

void ReadPersonalEventLine(int32_t type) {
  int32_t count = 0;
  ForEventLines([&](const PersonalEventLine& l) {
    count += l.type == type;
    return true;
  });
  // With no line of the type the record keeps its earlier content, which is why
  // ChoosePersonalEvent compares the type afterwards.
  if (count == 0) return;
  int32_t n = RandomBelow(static_cast<uint32_t>(count));
  ForEventLines([&](const PersonalEventLine& l) {
    // Skips n lines of the type and takes the next. With n = 1 the first match sees 1 and is
    // passed over, the second sees 0 and is taken.
    if (l.type != type || n-- > 0) return true;
    PersonalEventRecord& e = PersonalEvent;
    e.type = l.type;
    e.picture = l.picture;
    e.rule = l.rule;
    e.value1 = l.num[0];
    e.value2 = l.num[1];
    e.value3 = l.num[2];
    e.value4 = l.num[3];
    e.sound = l.sound;
    std::memcpy(e.text, l.text, sizeof e.text);
    // The walk has to end here: n is already below zero, so a further line of the type would
    // overwrite the record.
    return false;
  });
}

int PersonalEventTypeFits(int32_t type) {
  // Types 1 and 2 need a rival whose relation still has room to move, below 100 to rise or above 0
  // to fall. ComputePersonalEvent draws with the same limits.
  if (type == 1) return AnyRelationRival(INT32_MIN, kRelationMax - 1);
  if (type == 2) return AnyRelationRival(1, INT32_MAX);
  return 1;
}

int PersonalEventRuleFits(int32_t type) {
  // The rule comes from the record, so ReadPersonalEventLine must have run for this type first.
  const int32_t rule = PersonalEvent.rule;
  if (rule < 0 || rule > 5) return 0;
  const int32_t l = RuleLeader(rule);
  if (l == -1) return 0;
  // The limits are strict: a leader with exactly 3000 cash fails and one with 3001 passes.
  const bool cash3000 = Masters.GetCash(l) > 3000, fame50 = Masters.GetFame(l) > 50,
             soldiers3000 = Masters.GetSoldiers(l) > 3000;
  switch (rule) {
    case 0: return type == 6 ? cash3000 : type == 7 ? fame50 : type == 8 ? soldiers3000 : 1;
    case 1: return type == 6 ? cash3000 : type == 8 ? soldiers3000 : 1;
    case 2: return type == 7 ? fame50 : type == 8 ? soldiers3000 : 1;
    case 3:
      return type == 6 ? cash3000 : type == 7 ? fame50 : type == 10 ? Masters.GetSoldiers(l) > 5000 : 1;
    case 4: return type == 7 ? fame50 : 1;
    case 5: return type == 9 ? Masters.GetCash(l) > 5000 : 1;
    default: return 0;
  }
}

int ChoosePersonalEvent() {
  const int32_t total = CountPersonalEventLines();
  if (total <= 0) return 0;
  const int32_t r = RandomBelow(static_cast<uint32_t>(total));
  // Types are weighted by their number of lines. With counts 2 and 3 for types 0 and 1, r = 0 or 1
  // picks type 0 and r = 2 to 4 picks type 1. As r is below the total, the loop stops at a type
  // that has lines.
  int32_t type = 0, sum = 0;
  while (type < kPersonalEventTypes && (sum += PersonalEventCounts[type]) <= r) ++type;
  if (!PersonalEventTypeFits(type)) return 0;
  ReadPersonalEventLine(type);
  return PersonalEvent.type == type && PersonalEventRuleFits(type);
}

int ComputePersonalEvent() {
  PersonalEventRecord& e = PersonalEvent;
  // A machine that does not decide already has the finished values, so it builds the text and
  // skips the draw, the sending and the sound.
  if (IsEventDecidedElsewhere(PersonalEventMaster)) {
    BuildPersonalEventMessage();
    return 1;
  }
  // Copied out before value1 to value3 are overwritten below. Running this twice on one record
  // would take a master index for num1.
  const int32_t num1 = e.value1, num2 = e.value2, num3 = e.value3;
  int32_t who = -1, other = -1, amount = 0;
  switch (e.type) {
    case 0:
    case 9:
    case 10: {
      const int32_t a = e.type == 0 ? MostFameMaster() : e.type == 9 ? MostCashMaster() : MostSoldiersMaster();
      const int32_t b = e.type == 0 ? LeastFameMaster() : e.type == 9 ? LeastCashMaster() : LeastSoldiersMaster();
      const int32_t held = !ValidMaster(a) ? 0
                           : e.type == 0   ? Masters.GetFame(a)
                           : e.type == 9   ? Masters.GetCash(a)
                                           : Masters.GetSoldiers(a);
      const int32_t floor = e.type == 0 ? 50 : e.type == 9 ? 3000 : 1000;
      // The same master can lead and trail, for instance when one is left; a transfer to himself
      // is refused. The giver must also hold at least the floor for his type.
      if (!ValidMaster(a) || !ValidMaster(b) || a == b || held < floor) return 0;
      who = a, other = b, amount = TransferShare(held, num1, num2);
      break;
    }
    case 1:
    case 2:
      who = e.type == 1 ? DrawRelationRival(INT32_MIN, kRelationMax - 1) : DrawRelationRival(1, INT32_MAX);
      if (who == -1) return 0;
      amount = DrawPlus(num1, num2);
      break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: {
      who = TypeLeader(e.type, e.rule);
      if (!ValidMaster(who)) return 0;
      const int64_t ruleValue = e.rule == 0 ? Masters.CountCities(who)
                                : e.rule == 1 ? Masters.GetFame(who)
                                              : Masters.CountGenerals(who, 1);
      if (e.type == 3) amount = Doubled(who, Clamp32(ruleValue * num1));
      if (e.type == 4) amount = Doubled(who, DrawPlus(num1, num2));
      // With num3 100, num1 5 and num2 3 the draw gives 3 to 7, so 300 to 700 before any doubling.
      if (e.type == 5) amount = Doubled(who, Clamp32(int64_t{num3} * DrawPlus(num1, num2)));
      // The loss leaves the master at least 1000 cash: with 2000 in hand, a loss of 1500 becomes
      // 1000. With 1000 or less the amount is not positive and the line is refused below.
      if (e.type == 6) amount = std::min(Clamp32(ruleValue * num1), Masters.GetCash(who) - 1000);
      if (e.type == 7) amount = std::min(DrawPlus(num1, num2), Masters.GetFame(who));
      if (e.type == 8) amount = std::min(Clamp32(int64_t{num3} * DrawPlus(num1, num2)), Masters.GetSoldiers(who) - 500);
      break;
    }
    default: return 0;
  }
  // Nothing to move, or a loss the master cannot bear: another line.
  if (amount <= 0) return 0;
  e.value1 = who;
  if (other != -1) {
    e.value2 = other;
    e.value3 = amount;
  } else {
    e.value2 = amount;
  }
  // Sent only after the values are final, because the receivers apply them as they stand and do
  // not draw again.
  if (NetGameFlag) SendNetMessage(801, &e, sizeof e);
  BuildPersonalEventMessage();
  if (e.sound != -1) {
    char path[32];
    std::snprintf(path, sizeof path, "event\\p%.2d.wav", e.sound);
    SoundManager.PlayWave(path, 1);
  }
  return 1;
}

int DrawPersonalEvent() {
  // A successful choice has read a line afresh, so the raw numbers are back in the record before
  // ComputePersonalEvent runs.
  for (int i = 0; i < kPersonalEventDraws; ++i)
    if (ChoosePersonalEvent() && ComputePersonalEvent()) return 1;
  return 0;
}

void ApplyPersonalEvent() {
  const PersonalEventRecord& e = PersonalEvent;
  const int32_t a = e.value1;
  if (!ValidMaster(a)) return;
  const bool transfer = e.type == 0 || e.type == 9 || e.type == 10;
  // Both ends of a transfer are checked before either is changed, so nothing is taken from one
  // master without reaching the other.
  if (transfer && !ValidMaster(e.value2)) return;
  switch (e.type) {
    case 0:
      // Amounts in the record are positive; the sign is chosen here by type.
      Masters.AddFame(a, -e.value3);
      Masters.AddFame(e.value2, e.value3);
      break;
    case 1: Masters.AddRelation(a, PersonalEventMaster, e.value2); break;
    case 2: Masters.AddRelation(a, PersonalEventMaster, -e.value2); break;
    case 3: Masters.AddCash(a, e.value2); break;
    case 4: Masters.AddFame(a, e.value2); break;
    case 5: Masters.AddSoldiers(a, e.value2); break;
    case 6: Masters.AddCash(a, -e.value2); break;
    case 7: Masters.AddFame(a, -e.value2); break;
    case 8: Masters.AddSoldiers(a, -e.value2); break;
    case 9:
      Masters.AddCash(a, -e.value3);
      Masters.AddCash(e.value2, e.value3);
      break;
    case 10:
      Masters.AddSoldiers(a, -e.value3);
      Masters.AddSoldiers(e.value2, e.value3);
      break;
    default: break;
  }
  PanelRedrawFlag = 1;
}

void HandlePersonalEventMessage(int32_t type, const void* payload, int32_t length) {
  // The tables message (800) is not taken from peers; only the event itself.
  if (type != 801 || length != static_cast<int32_t>(sizeof(PersonalEventRecord))) return;
  // The payload is checked in a local copy, so a refused message leaves the current event and the
  // flag as they were.
  PersonalEventRecord r;
  std::memcpy(&r, payload, sizeof r);
  r.text[sizeof r.text - 1] = 0;
  const bool none = r.type == -1;  // the deciding machine found no line that fits
  if (!none && (r.type < 0 || r.type >= kPersonalEventTypes || r.rule < 0 || r.rule > 5 || !ValidMaster(r.value1)))
    return;
  if ((r.type == 0 || r.type == 9 || r.type == 10) && !ValidMaster(r.value2)) return;
  PersonalEvent = r;
  // Raised last, once the record is in place.
  PersonalEventArrived = 1;
}

void RunPersonalEvent() {
  const uint32_t t0 = GameClock();
  PersonalEventMaster = CurrentMaster;
  if (!ValidMaster(PersonalEventMaster)) return;
  bool decideHere = !IsEventDecidedElsewhere(PersonalEventMaster);
  if (!decideHere) {
    // The record may have arrived before this wait began: the flag is cleared once it is taken.
    PopupMessage.full[0] = PopupMessage.text[0] = 0;
    const int waited = AwaitEventRecord(801, PersonalEventArrived);
    // A negative result drops the event, 0 means a record was taken and 1 hands the decision to
    // this machine.
    if (waited < 0 || (waited == 0 && PersonalEvent.type == -1)) return;
    decideHere = waited == 1;
    if (!decideHere) ComputePersonalEvent();
  }
  if (decideHere && !DrawPersonalEvent()) {
    // No line of the file fits this board: the other machines hear "no event" (type -1).
    PersonalEvent.type = -1;
    if (NetGameFlag) SendNetMessage(801, &PersonalEvent, sizeof PersonalEvent);
    return;
  }
  ShowEventWindow("event\\pevent", PersonalEvent.picture + kPictureBase, t0);
  if (PersonalEvent.type == 1 || PersonalEvent.type == 2) {
    char amount[32];
    AmountText(amount, PersonalEvent.value2);
    BuildMessageFromLine(kBoardMessages, PersonalEvent.type == 1 ? 14 : 15, MasterNameText(PersonalEvent.value1).text,
                         amount);
    ShowMessagePopupOver();
  }
  // Runs on the deciding and the receiving machines alike, each changing its own tables from the
  // same record.
  ApplyPersonalEvent();
  ++EventsSeen.personal;
}

void CollectPassBonus() {
  const int32_t m = CurrentMaster;
  if (!ValidMaster(m)) return;
  char amount[32];
  // Only a network game pays in soldiers, and only on even days; otherwise the bonus is cash.
  if (NetGameFlag && GameState.DayCounter % 2 == 0) {
    int64_t total = Masters.GetSoldiers(m);
    for (int c = 0; c < CITY_COUNT; ++c)
      if (CityRecords[c].exists && CityRecords[c].owner == m) total += Cities.GetCitySoldiers(c);
    // More soldiers mean a smaller bonus. Fame 50 with 10000 soldiers gives 7000 / (10 + 15) =
    // 280; with none it gives 7000 / 15 = 466. The added 15 also keeps the divisor above zero.
    const int32_t soldiers =
        Clamp32((int64_t{Masters.GetFame(m)} * 40 + 5000) / (total / 1000 + 15));
    AmountText(amount, soldiers);
    BuildMessageFromLine(kBoardMessages, 32, MasterNameText(m).text, amount);
    SoundManager.PlaySoundEffect(42, 1);
    ShowMessagePopup(0, 1);
    Masters.AddSoldiers(m, soldiers);
  } else {
    // Fame 50 pays 50 x 4 + 500 = 700.
    const int32_t cash = Clamp32(int64_t{Masters.GetFame(m)} * 4 + 500);
    AmountText(amount, cash);
    BuildMessageFromLine(kBoardMessages, 16, MasterNameText(m).text, amount);
    SoundManager.PlaySoundEffect(42, 1);
    ShowMessagePopup(0, 1);
    Masters.AddCash(m, cash);
  }
  if (NetGameFlag) {
    int32_t party[PARTY_SLOTS];
    const int n = Masters.GetParty(m, party, 1);
    for (int i = 0; i < n; ++i)
      if (party[i] >= 0 && party[i] < GENERAL_COUNT) Generals.AddHp(party[i], 15, 1);
  }
  ++EventsSeen.passBonus;
  FullRedraw = 1;
  PanelRedrawFlag = 1;
}
