// The dice gamble played on screen: the characters fall into their places and speak, the antes
// move into the pot, then each turn the roller rolls (a human presses the roll button), the dice
// tumble, the outcome shows with the speakers' moods and the money moves. All timing comes from the
// game clock; the rules are the table's (dice_gamble.cpp), so the outcome is the one the silent
// game would reach with the same dice.
#include <cstdio>
#include <cstring>
#include <memory>

#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/rules/day_step.h"
#include "board/game_state.h"
#include "board/screens/screens.h"
#include "foundation/anim_frames.h"
#include "foundation/anim_motion.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "platform/platform.h"
#include "venues/minigames/dice_gamble.h"
#include "venues/minigames/dice_net.h"

namespace {

constexpr const char* kTalkFile = "dicegame\\dicetalk.txt";
constexpr uint32_t kComputerRollPauseMs = 4000;  // a computer's seat (or automatic play) rolls after this pause

// Places of seats 0 (top left), 1 (top right), 2 (bottom right) and 3 (bottom left).
constexpr int32_t kMarkerX[4] = {24, 665, 663, 25}, kMarkerY[4] = {25, 28, 387, 387};
constexpr int32_t kAmountX[4] = {95, 736, 736, 95}, kAmountY[4] = {190, 190, 552, 552};
constexpr int32_t kBubbleX[4] = {150, 440, 440, 150}, kBubbleY[4] = {30, 30, 380, 380};
constexpr int32_t kTextX[4] = {180, 470, 473, 190}, kTextY[4] = {60, 60, 424, 424};
constexpr int32_t kManX[4] = {29, 670, 670, 30}, kManY[4] = {28, 32, 391, 390};
constexpr int32_t kPotX = 440, kPotY = 210;
// Places the layout leaves to the pictures: the pot's pile, its counter, the dice, the result
// text and the roll button.
constexpr int32_t kPileX = 330, kPileY = 214;
constexpr int32_t kPotCounterX = 434, kPotCounterY = 312;
constexpr int32_t kDieAX = 336, kDieBX = 408, kDieY = 350;
constexpr int32_t kResultX = 250, kResultY = 152;
constexpr int32_t kButtonX = 345, kButtonY = 508;
constexpr int32_t kNameDy = 126;

// Frame counts of the animations (their last frame index).
constexpr int32_t kDiceAniLast = 9;
constexpr int32_t kMoneyAniLast = 7;
constexpr uint32_t kAniStepMs = 55;

// The digits of "dicegame\numbers": gold 0-11 (counters), green 12-23 (gains), red 24-35 (losses);
// + and - follow each run's ten digits.
constexpr int32_t kGoldDigits = 0, kGainDigits = 12, kLossDigits = 24;

const char* const kPayFiles[4] = {"dicegame\\moneyGiveFromTopL", "dicegame\\moneyGiveFromTopR",
                                  "dicegame\\moneyGiveFromButtomR", "dicegame\\moneyGiveFromButtomL"};
const char* const kTakeFiles[4] = {"dicegame\\moneygettopleft", "dicegame\\moneygettopright",
                                   "dicegame\\moneygetbuttomright", "dicegame\\moneygetbuttomleft"};
const char* const kGrabFiles[4] = {"dicegame\\grabMoneyTopL", "dicegame\\grabMoneyTopR",
                                   "dicegame\\grabMoneyButtomR", "dicegame\\grabMoneyButtomL"};

enum class Phase { Opening, Antes, Turn, Rolling, Outcome, LastWin, End };

struct Speech {
  char text[64] = {};
  uint32_t from = 0, until = 0;
};

// A money animation waiting for its moment, running, or done. The amount leaves its source when
// it starts and reaches its target when it ends.
struct MoneyMove {
  FrameAnimation anim;
  PictureSet holder;
  const char* file = nullptr;
  uint32_t at = 0;
  int32_t* source = nullptr;
  int32_t* target = nullptr;
  int32_t amount = 0;  // -1: the whole source (the pot) as it is when the move starts
  int32_t floatFrom = -1, floatTo = -1;  // places of the floating amounts: seat 0-3, 4 the pot
  int32_t state = 0;                     // 0 free, 1 waiting, 2 running
};

struct FloatingAmount {
  int32_t value = 0, place = -1;
  uint32_t start = 0;
};

struct Screen {
  DiceTable& t;
  explicit Screen(DiceTable& table) : t(table) {}

  PictureSet background, pile, button, talkframe, people[4], peopleOut, bosses, names, others, numbers, imagelight,
      marker, resulttext, diceHolder, faces[2];
  FrameAnimation diceAni;
  MoneyMove moves[6];
  FloatingAmount floats[8];
  BouncingPoint fall[2];

  Phase phase = Phase::Opening;
  uint32_t entry = 0, phaseStart = 0, lastRoll = 0, outcomeAt = 0;
  int32_t markerSeat = -1, markerMoves = 0, antesLeft = 0;
  int32_t shownStake[kDiceSeats] = {}, counter[kDiceSeats] = {}, shownPot = 0, shownRoller = 0;
  int16_t shownMood[kDiceSeats] = {};
  Speech speech[kDiceSeats];
  // A mood waits for its line to appear.
  int16_t pendingMood[kDiceSeats] = {-1, -1, -1, -1};
  uint32_t pendingMoodAt[kDiceSeats] = {};
  int32_t dieA = -1, dieB = -1, pendingA = -1, pendingB = -1;
  int32_t outcome = -1, startsSeen = 0, round = 0;
  uint32_t lastCount = 0, readySince = 0;
  int32_t buttonShown = 0, turnArmed = 0;
  DiceRollWait wait;
};

// ---- Talk ---------------------------------------------------------------------------------------------

void TalkKey(char* key, int size, const char* word, int32_t participant) {
  const int digit = participant >= 0 && participant < kDiceHouseFirst ? participant : kDiceHouseFirst;
  std::snprintf(key, static_cast<size_t>(size), "%s%d", word, digit);
}

// A random line of the seat's key into its bubble from `from` until `until`; its first character
// (a digit) gives the mood, which the caller takes. Returns the mood (-1 no line).
int32_t Say(Screen& s, int32_t seat, const char* word, uint32_t from, uint32_t until) {
  char key[24], line[TEXT_LINE_MAX];
  TalkKey(key, sizeof key, word, s.t.participant[seat]);
  const int32_t count = DiceTextReader.CountTalkLines(kTalkFile, key, -1);
  if (count <= 0) return -1;
  DiceTextReader.GetTalkLine(line, sizeof line, kTalkFile, RandomBelow(static_cast<uint32_t>(count)), key, -1);
  const int32_t mood = line[0] >= '0' && line[0] <= '3' ? line[0] - '0' : 0;
  a_copy_cut(s.speech[seat].text, sizeof s.speech[seat].text, line[0] ? line + 1 : line);
  s.speech[seat].from = from;
  s.speech[seat].until = until;
  return mood;
}

// One or two of the computer-played seats still in the game comment on the roll (never the
// roller himself).
int ChooseBystanders(const DiceTable& t, int32_t out[2]) {
  const int32_t wanted = RandomBelow(2) == 0 ? 2 : 1;
  int32_t candidates = 0;
  bool isCandidate[kDiceSeats] = {};
  for (int s = 0; s < kDiceSeats; ++s) {
    isCandidate[s] = !IsDiceSeatOut(t, s) && t.kind[s] != CONTROL_LOCAL && t.kind[s] != CONTROL_REMOTE;
    candidates += isCandidate[s];
  }
  int n = 0;
  bool taken[kDiceSeats] = {};
  if (candidates <= wanted) {
    for (int s = 0; s < kDiceSeats && n < 2; ++s)
      if (isCandidate[s] && s != t.lastRoller) out[n++] = s;
    return n;
  }
  // More candidates than wanted: walk clockwise from seat 0, taking each with even chance.
  for (int pass = 0; pass < 64 && n < wanted; ++pass)
    for (int s = 0; s < kDiceSeats && n < wanted; ++s)
      if (isCandidate[s] && s != t.lastRoller && !taken[s] && RandomBelow(2) != 0) {
        taken[s] = true;
        out[n++] = s;
      }
  return n;
}

const char* SumWord(const char* prefix, int32_t sum, char* out, int size) {
  const int32_t k = (sum >= 7 && sum <= 10) ? sum : 2;
  std::snprintf(out, static_cast<size_t>(size), "%s%d", prefix, k);
  return out;
}

// ---- Money ----------------------------------------------------------------------------------------------

void Float(Screen& s, int32_t place, int32_t value) {
  for (FloatingAmount& f : s.floats)
    if (f.place < 0 || GameClock() - f.start > 1200) {
      f = FloatingAmount{value, place, GameClock()};
      return;
    }
}

int32_t* PlaceValue(Screen& s, int32_t place) { return place == 4 ? &s.shownPot : &s.shownStake[place & 3]; }

void QueueMove(Screen& s, const char* file, uint32_t at, int32_t from, int32_t to, int32_t amount) {
  for (MoneyMove& m : s.moves)
    if (m.state == 0) {
      m.file = file;
      m.at = at;
      m.source = PlaceValue(s, from);
      m.target = PlaceValue(s, to);
      m.amount = amount;
      m.floatFrom = from;
      m.floatTo = to;
      m.state = 1;
      return;
    }
}

void TickMoves(Screen& s) {
  const uint32_t now = GameClock();
  for (MoneyMove& m : s.moves) {
    if (m.state == 1 && static_cast<int32_t>(now - m.at) >= 0) {
      if (m.amount < 0) m.amount = *m.source;
      *m.source -= m.amount;
      Float(s, m.floatFrom, -m.amount);
      m.anim.StartFrameAnim(&m.holder, m.file, kMoneyAniLast, nullptr, -1, -1, -1, -1, -1);
      m.anim.RestartFrameAnim(m.target, m.amount);
      m.state = 2;
    }
    if (m.state == 2) {
      m.anim.TickFrameAnim(kAniStepMs);
      if (m.anim.finished) {
        Float(s, m.floatTo, m.amount);
        m.anim.FreeFrameAnim();
        m.state = 0;
      }
    }
  }
}

bool MovesDone(const Screen& s) {
  for (const MoneyMove& m : s.moves)
    if (m.state != 0) return false;
  return true;
}

void StepCounters(Screen& s) {
  const uint32_t now = GameClock();
  if (now - s.lastCount < 20) return;
  s.lastCount = now;
  for (int i = 0; i < kDiceSeats; ++i) {
    const int32_t d = s.shownStake[i] - s.counter[i];
    const int32_t step = d / 6 != 0 ? d / 6 : d;
    s.counter[i] += (d > 0 && step < 50 && d >= 50) ? 50 : (d < 0 && step > -50 && d <= -50) ? -50 : step;
  }
}

// ---- Drawing --------------------------------------------------------------------------------------------

const PictureSet* PortraitSet(const Screen& s, int32_t seat, int32_t* frame) {
  const int32_t p = s.t.participant[seat];
  const int16_t mood = s.shownMood[seat];
  if (p < 0 || p >= kDiceHouseFirst) {
    // House characters (and masters beyond the seven with pictures) show a house face by mood.
    const int32_t house = p >= kDiceHouseFirst ? (p - kDiceHouseFirst) % 3 : 0;
    *frame = house * 5 + (mood >= 0 && mood <= kMoodOut ? mood : 0);
    return &s.bosses;
  }
  *frame = DicePortrait(p);
  if (mood == kMoodOut) return &s.peopleOut;
  return &s.people[mood >= 0 && mood < 4 ? mood : 0];
}

void DrawSeat(Screen& s, int32_t seat) {
  const uint32_t now = GameClock();
  int32_t x = kManX[seat], y = kManY[seat];
  if (seat < 2) {
    s.fall[seat].TickBounce(16, 0.05f, 1.0f, 0);
    y = s.fall[seat].y_;
  }
  if (s.markerSeat == seat) RedrawFrame(&s.imagelight, 0, kMarkerX[seat] - 8, kMarkerY[seat] - 8);
  int32_t frame = 0;
  const PictureSet* set = PortraitSet(s, seat, &frame);
  RedrawFrame(set, frame, x, y);
  // Name plates: masters 0-6 by number, then the three house characters.
  const int32_t p = s.t.participant[seat];
  RedrawFrame(&s.names, p >= 0 && p < kDiceHouseFirst ? p : kDiceHouseFirst + (p > 0 ? (p - kDiceHouseFirst) % 3 : 0), x,
              y + kNameDy);
  if (IsDiceSeatOut(s.t, seat) && s.shownMood[seat] == kMoodOut) RedrawFrame(&s.others, 0, x + 10, y + 40);
  if (s.markerSeat == seat) RedrawFrame(&s.marker, 0, kMarkerX[seat], kMarkerY[seat]);
  // The stake under the character.
  RedrawFrame(&s.others, 1, kAmountX[seat] - 64, kAmountY[seat] - 4);
  RedrawSpriteNumber(&s.numbers, s.counter[seat], kAmountX[seat] + 28, kAmountY[seat], kGoldDigits, -14, 0);
  const Speech& sp = s.speech[seat];
  if (sp.text[0] && static_cast<int32_t>(now - sp.from) >= 0 && static_cast<int32_t>(sp.until - now) > 0) {
    RedrawFrame(&s.talkframe, seat, kBubbleX[seat], kBubbleY[seat]);
    Writer.RedrawWrappedTextInFont(sp.text, kTextX[seat], kTextY[seat], 18, 20, 0x0842, &GameFont(FONT_POP16));
  }
}

void DrawFloats(Screen& s) {
  const uint32_t now = GameClock();
  for (FloatingAmount& f : s.floats) {
    if (f.place < 0) continue;
    const uint32_t age = now - f.start;
    if (age > 1200) {
      f.place = -1;
      continue;
    }
    const int32_t x = f.place == 4 ? kPotX : kAmountX[f.place];
    const int32_t y = (f.place == 4 ? kPotY : kAmountY[f.place]) - 24 - static_cast<int32_t>(age / 25);
    RedrawSpriteNumber(&s.numbers, f.value, x + 28, y, f.value >= 0 ? kGainDigits : kLossDigits, -14, 1);
  }
}

// The two faces of a roll, read from their file when the roll becomes known.
void LoadDice(Screen& s, int32_t a, int32_t b) {
  for (int i = 0; i < 2; ++i) {
    if (s.faces[i].frames) FreePictureSet(&s.faces[i]);
    LoadPictureSet(&s.faces[i], "dicegame\\diceresult", i == 0 ? a : b, 1);
  }
}

void Draw(Screen& s) {
  const uint32_t now = GameClock();
  FullRedraw = 1;
  RedrawFrame(&s.background, 0, 0, 0);
  const int32_t pileFrame = s.shownPot >= 5000 ? 2 : s.shownPot >= 3000 ? 1 : s.shownPot > 0 ? 0 : -1;
  if (pileFrame >= 0) RedrawFrame(&s.pile, pileFrame, kPileX, kPileY);
  RedrawFrame(&s.marker, 1, kPotCounterX - 74, kPotCounterY - 6);
  RedrawSpriteNumber(&s.numbers, s.shownPot, kPotCounterX + 28, kPotCounterY, kGoldDigits, -14, 0);
  for (int seat = 0; seat < kDiceSeats; ++seat) DrawSeat(s, seat);
  if (s.phase == Phase::Rolling && !s.diceAni.finished) {
    s.diceAni.TickFrameAnim(kAniStepMs);
  } else if (s.dieA >= 0 && s.phase != Phase::Rolling) {
    RedrawFrame(&s.faces[0], 0, kDieAX, kDieY);
    RedrawFrame(&s.faces[1], 0, kDieBX, kDieY);
    if (s.phase == Phase::Outcome && now - s.outcomeAt >= 1000) RedrawFrame(&s.resulttext, s.outcome, kResultX, kResultY);
  }
  TickMoves(s);
  DrawFloats(s);
  if (s.buttonShown) {
    RedrawFrame(&s.button, static_cast<int32_t>((now / 100) & 1), kButtonX, kButtonY);
    if (NetGameFlag) DrawDecisionTimer(1);
  }
  PresentFrame(&CursorPictures, CursorFrame);
}

// ---- The flow ---------------------------------------------------------------------------------------------

void Load(Screen& s) {
  static const struct {
    PictureSet Screen::*set;
    const char* name;
  } kSets[] = {{&Screen::background, "dicegame\\background"}, {&Screen::pile, "dicegame\\moneyPile"},
               {&Screen::button, "dicegame\\dicelight"},      {&Screen::talkframe, "dicegame\\talkframe"},
               {&Screen::peopleOut, "dicegame\\people"},      {&Screen::bosses, "dicegame\\bosses"},
               {&Screen::names, "dicegame\\names"},           {&Screen::others, "dicegame\\others"},
               {&Screen::numbers, "dicegame\\numbers"},       {&Screen::imagelight, "dicegame\\imagelight"},
               {&Screen::marker, "dicegame\\interface"},      {&Screen::resulttext, "dicegame\\resulttext"}};
  for (const auto& k : kSets) LoadPictureSet(&(s.*k.set), k.name, -1, 0);
  static const char* const kMoods[4] = {"dicegame\\peoplenormal", "dicegame\\peoplehappy", "dicegame\\peopleanger",
                                        "dicegame\\peoplesad"};
  for (int m = 0; m < 4; ++m) LoadPictureSet(&s.people[m], kMoods[m], -1, 0);
}

void Free(Screen& s) {
  for (PictureSet* p : {&s.background, &s.pile, &s.button, &s.talkframe, &s.people[0], &s.people[1], &s.people[2],
                        &s.people[3], &s.peopleOut, &s.bosses, &s.names, &s.others, &s.numbers, &s.imagelight,
                        &s.marker, &s.resulttext})
    FreePictureSet(p);
  for (PictureSet& f : s.faces)
    if (f.frames) FreePictureSet(&f);
  s.diceAni.FreeFrameAnim();
  for (MoneyMove& m : s.moves) m.anim.FreeFrameAnim();
}

// Every machine in use has shown as many outcomes as this one.
bool AllReady(const Screen& s) {
  if (!NetGameFlag) return true;
  for (int seat = 0; seat < NET_SEATS; ++seat)
    if (NetSeatInUse(seat) && DiceNet.readyCount[seat] < s.round) return false;
  return true;
}

void MarkReady(Screen& s) {
  ++s.round;
  SendDiceReady();
}

void SayWithMood(Screen& s, int32_t seat, const char* word, uint32_t from, uint32_t until) {
  const int32_t mood = Say(s, seat, word, from, until);
  if (mood < 0) return;
  s.pendingMood[seat] = static_cast<int16_t>(mood);
  s.pendingMoodAt[seat] = from;
}

void ApplyPendingMoods(Screen& s, uint32_t now) {
  for (int seat = 0; seat < kDiceSeats; ++seat)
    if (s.pendingMood[seat] >= 0 && static_cast<int32_t>(now - s.pendingMoodAt[seat]) >= 0) {
      if (s.shownMood[seat] != kMoodOut) s.shownMood[seat] = s.pendingMood[seat];
      s.pendingMood[seat] = -1;
    }
}

void StartRoll(Screen& s, uint32_t now) {
  s.phase = Phase::Rolling;
  s.phaseStart = now;
  s.lastRoll = now;
  s.buttonShown = 0;
  s.turnArmed = 0;
  s.dieA = s.dieB = -1;
  s.pendingA = s.pendingB = -1;
  s.wait = DiceRollWait();
  s.diceAni.StartFrameAnim(&s.diceHolder, "dicegame\\diceani", kDiceAniLast, &SoundManager, -1, -1, 45, 4, 4);
  // A computer's dice are drawn at once by the machine that rolls for the computers.
  const int32_t k = s.t.kind[s.t.roller];
  if (k != CONTROL_LOCAL && k != CONTROL_REMOTE && DrawsRollOf(s.t, s.t.roller)) {
    DrawDiceRoll(&s.pendingA, &s.pendingB);
    SendDiceRoll(s.pendingA, s.pendingB);
  }
}

void ShowOutcome(Screen& s, int32_t a, int32_t b, uint32_t now) {
  DiceTable& t = s.t;
  s.dieA = a;
  s.dieB = b;
  LoadDice(s, a, b);
  const int32_t seat = t.roller;
  const int32_t potBefore = t.pot;
  const DiceOutcome o = ApplyDiceFaces(t, a, b);
  s.outcome = static_cast<int32_t>(o);
  s.outcomeAt = now;
  s.phase = Phase::Outcome;
  char word[16];
  SayWithMood(s, seat, SumWord("Idice", t.lastSum, word, sizeof word), now + 1000, now + 2500);
  int32_t others[2] = {-1, -1};
  const int n = ChooseBystanders(t, others);
  for (int i = 0; i < n; ++i) SayWithMood(s, others[i], SumWord("Enemy", t.lastSum, word, sizeof word), now + 1500, now + 3000);
  switch (o) {
    case DiceOutcome::Pay7: QueueMove(s, kPayFiles[seat], now, seat, 4, kDiceStep); break;
    case DiceOutcome::Take8: QueueMove(s, kTakeFiles[seat], now, 4, seat, kDiceStep); break;
    case DiceOutcome::Grab9: QueueMove(s, kGrabFiles[seat], now, 4, seat, potBefore); break;
    default: break;
  }
}

// The opening: the characters arrive and speak, the marker goes round once, then the antes.
void Opening(Screen& s, uint32_t now) {
  const uint32_t since = now - s.entry;
  const int32_t first = s.t.roller;
  if (s.markerSeat < 0 && since >= 1100) {
    s.markerSeat = first;
    SayWithMood(s, 0, "Ishow", now, now + 2000);
  }
  if (s.markerSeat < 0 || since < 2200 + 1000u * static_cast<uint32_t>(s.markerMoves)) return;
  ++s.markerMoves;
  s.markerSeat = (first + s.markerMoves) % kDiceSeats;
  if (s.markerMoves < 4) {
    SayWithMood(s, s.markerSeat, "Enemyshow", now, now + 2000);
    return;
  }
  SayWithMood(s, 0, "Dicestart", now, now + 2000);
  PayDiceAntes(s.t);
  static const int32_t kOrder[4] = {1, 0, 3, 2};
  for (int i = 0; i < 4; ++i) QueueMove(s, kPayFiles[kOrder[i]], now + 500u * i, kOrder[i], 4, kDiceAnte);
  s.phase = Phase::Antes;
}

// 1 when this turn's roll starts now.
int TurnStarts(Screen& s, uint32_t now) {
  DiceTable& t = s.t;
  if (!AllReady(s)) {
    // A machine that never marks itself ready only slows the display: the rolls still come
    // from the machine that draws them.
    // The wait is bounded in real time, like every wait for another machine.
    const uint32_t real = static_cast<uint32_t>(plat::real_ms());
    if (s.readySince == 0) s.readySince = real | 1;
    if (real - s.readySince > RemoteWaitLimitMs()) {
      a_log("[dice] a machine never showed outcome %d: the game goes on", s.round);
      for (int seat = 0; seat < NET_SEATS; ++seat)
        if (DiceNet.readyCount[seat] < s.round) DiceNet.readyCount[seat] = s.round;
    }
    return 0;
  }
  s.readySince = 0;
  switch (t.kind[t.roller]) {
    case CONTROL_LOCAL: {
      const int32_t m = t.participant[t.roller];
      if (IsMasterIndex(m) && MasterRecords[m].controller == CONTROL_AUTO) {
        // On automatic play he rolls when a computer's seat would, and the others hear of it.
        if (now - s.lastRoll < kComputerRollPauseMs) return 0;
        if (NetGameFlag) SendDiceStart();
        return 1;
      }
      if (!s.turnArmed) {
        s.turnArmed = 1;
        s.buttonShown = 1;
        if (NetGameFlag) StartDecisionTimer(5, 5, 5);
        ResetInput();
      }
      int go = 0;
      if (InputState.LeftButton == 1 && !InputState.Pressing) {
        if (PressFrame(&s.button, 0, kButtonX, kButtonY)) SoundManager.PlaySoundEffect(0, 1);
      } else if (InputState.LeftButton == 2) {
        go = FrameClicked(&s.button, 0, kButtonX, kButtonY);
        EndPress();
      }
      if (IsDecisionTimeUp()) go = 1;
      if (!go) return 0;
      if (NetGameFlag) {
        DecisionTimerActive = 0;
        SendDiceStart();
      }
      return 1;
    }
    case CONTROL_REMOTE:
      if (DiceNet.starts <= s.startsSeen) {
        // His machine runs his countdown; one that says nothing for the whole wait is gone.
        if (static_cast<uint32_t>(plat::real_ms()) - s.wait.start > RemoteWaitLimitMs()) {
          GiveUpDiceWait(t, t.roller);
          s.wait = DiceRollWait();
        }
        return 0;
      }
      ++s.startsSeen;
      return 1;
    default:
      return now - s.lastRoll >= kComputerRollPauseMs ? 1 : 0;
  }
}

// The outcome has shown: moods settle, the marker moves on, and the game goes on or ends.
void AfterOutcome(Screen& s, uint32_t now) {
  DiceTable& t = s.t;
  for (int seat = 0; seat < kDiceSeats; ++seat) {
    s.shownMood[seat] = IsDiceSeatOut(t, seat) ? kMoodOut : kMoodNormal;
    s.pendingMood[seat] = -1;
  }
  s.markerSeat = t.roller;
  s.dieA = s.dieB = -1;
  if (!t.ended) {
    MarkReady(s);
    s.phase = Phase::Turn;
    s.wait = DiceRollWait();
    return;
  }
  s.phaseStart = now;
  if (t.lastWinner >= 0) {
    // The last seat left grabs the pot (the table already gave it to him).
    SayWithMood(s, t.lastWinner, "Lastwin", now, now + 2500);
    QueueMove(s, kGrabFiles[t.lastWinner], now, 4, t.lastWinner, -1);
    s.phase = Phase::LastWin;
  } else {
    s.phase = Phase::End;
  }
}

bool CountersShowStakes(Screen& s) {
  for (int seat = 0; seat < kDiceSeats; ++seat) {
    // Whatever the animations left, the counters end on the table's stakes.
    s.shownStake[seat] = s.t.stake[seat];
    if (s.counter[seat] != s.t.stake[seat]) return false;
  }
  s.shownPot = s.t.pot;
  return true;
}

}  // namespace

int PlayDiceGambleOnScreen(DiceTable& t) {
  auto screen = std::make_unique<Screen>(t);
  Screen& s = *screen;
  Load(s);
  ResetInput();
  FullRedraw = 1;
  CursorVisible = 1;
  PlayMusicTrack(100, 1);
  for (int seat = 0; seat < kDiceSeats; ++seat) {
    t.mood[seat] = kMoodNormal;
    s.shownStake[seat] = s.counter[seat] = t.stake[seat];
  }
  for (int seat = 0; seat < 2; ++seat) {
    s.fall[seat].InitBounce(kManX[seat], kManY[seat] - 300, kManY[seat]);
    s.fall[seat].SetBounceVelocity(0, 6);
  }
  s.entry = GameClock();
  int finished = 1;
  for (;;) {
    PollInput();
    const uint32_t now = GameClock();
    if (DiceLinkLost()) {
      finished = 0;
      break;
    }
    RefreshDiceSeatKinds(t);
    ApplyPendingMoods(s, now);
    switch (s.phase) {
      case Phase::Opening:
        Opening(s, now);
        break;
      case Phase::Antes:
        if (MovesDone(s)) {
          MarkReady(s);
          s.lastRoll = now - 2000;
          s.markerSeat = t.roller;
          s.phase = Phase::Turn;
          s.wait = DiceRollWait();
        }
        break;
      case Phase::Turn:
        if (TurnStarts(s, now)) StartRoll(s, now);
        break;
      case Phase::Rolling:
        if (s.diceAni.finished) {
          int32_t a = s.pendingA, b = s.pendingB;
          int got = a >= 0 ? 1 : s.wait.Poll(t, t.roller, &a, &b);
          if (got < 0) {
            finished = 0;
          } else if (got > 0) {
            s.diceAni.FreeFrameAnim();
            ShowOutcome(s, a, b, now);
          }
        }
        break;
      case Phase::Outcome:
        if (now - s.outcomeAt >= 3000 && MovesDone(s)) AfterOutcome(s, now);
        break;
      case Phase::LastWin:
        if (now - s.phaseStart >= 2500 && MovesDone(s)) s.phase = Phase::End;
        break;
      case Phase::End:
        break;
    }
    if (!finished) break;
    StepCounters(s);
    if (s.phase == Phase::End && MovesDone(s) && CountersShowStakes(s)) {
      Draw(s);
      break;
    }
    Draw(s);
  }
  Free(s);
  FullRedraw = 1;
  return finished;
}
