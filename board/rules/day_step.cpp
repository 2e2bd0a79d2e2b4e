// The day step, the settlement with its ranking and ranking screen, the music track player, the
// venue screens' portrait list and the master-table messages.
#include "board/rules/day_step.h"

#include <cstdio>
#include <cstring>

#include "board/board_text.h"
#include "a_lib/a_pic.h"
#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/rules/rules.h"
#include "board/saved_game.h"
#include "board/rules/walk_rules.h"
#include "board/turn/board_screen.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/popup_links.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"
#include "board/turn/battle_entries.h"
#include "board/turn/board_chat.h"

// Filled by SettleMonth and indexed by seat, as are RankScore, RankedMaster and RankPlace.
// RankOrder alone is indexed by place and holds seats, so a panel column is looked up through it
// first.
int32_t SeatRevenue[kSeatCount] = {};
int32_t RankScore[kSeatCount] = {};
int32_t RankedMaster[kSeatCount] = {-1, -1, -1, -1};
int32_t RankCount = 0;
int32_t RankOrder[kSeatCount] = {0, 1, 2, 3};
// 0 for the leader, 2 for the last ranked seat, 1 for the rest. The value also picks the talk key
// and the expression of the portrait, so its range matters beyond the ranking.
int32_t RankPlace[kSeatCount] = {};
int32_t SeatReadyFlags[kSeatCount] = {};
PictureSet ScreenPortraits[GENERAL_COUNT];
int32_t ScreenPortraitLoaded[GENERAL_COUNT] = {};
PictureSet MonthPictures;

namespace {

constexpr int32_t kSettlementDays = 15;
constexpr int32_t kRankingTrack = 140;
constexpr int32_t kSoundPress = 0;
constexpr int32_t kHealSkill = 0;       // the general heals twice as fast
constexpr int32_t kPartyHealSkill = 31;  // his whole party heals twice as fast
constexpr int32_t kMonthDigits = 9;
constexpr int32_t kTalkColour = 0x1CE7;
constexpr int32_t kPanelTitleColour = 0x7FFF;

// The talk bubble of the k-th ranked seat.
constexpr int32_t kBubbleFrame[4] = {0, 0, 1, 1};
constexpr int32_t kBubbleX[4] = {128, 352, 281, 456};
constexpr int32_t kBubbleY[4] = {64, 64, 64, 64};

// The ranking screen's talk.
char TalkText[TEXT_LINE_MAX];
int32_t TalkVisible = 0;
// Times each talk in turn and then, once all are shown, the pause before the screen closes by
// itself.
uint32_t TalkShownAt = 0;
PictureSet TalkBubbles;

// Stops at zero and lifts a negative counter to zero, so a test such as card22Days != 0 means days
// are really left.
int32_t DropBy(int32_t& counter) { return counter = counter > 0 ? counter - 1 : 0; }

bool SeatCounted(int seat) {
  const int32_t m = SeatTable[seat];
  return IsMasterIndex(m) && !MasterRecords[m].eliminated;
}

// A human plays at this machine: only then does the ranking screen wait for a click.
bool AnyLocalHumanSeated() {
  for (int s = 0; s < kSeatCount; ++s)
    if (SeatCounted(s) && IsLocalHuman(SeatTable[s])) return true;
  return false;
}

void HealGenerals() {
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    if (!Generals.IsActiveGeneral(g)) continue;
    const GeneralRecord& r = GeneralRecords[g];
    const bool party = r.place == PLACE_PARTY;
    // While this counter runs the party does not heal, but the same master's reserve and garrison
    // generals do. A general in a party must have a valid owner, since the owner is used as an
    // index here.
    if (party && MasterRecords[r.owner].card22Days != 0) continue;
    int32_t amount = party ? 5 : (r.place == PLACE_RESERVE ? 8 : 7);
    // The two skills do not add up: a party general with both gets 10, not 20. A reserve general
    // can double only by his own skill, from 8 to 16.
    if (Generals.GetSpecialSkill(g) == kHealSkill || (party && Masters.CountPartyWithSkill(r.owner, kPartyHealSkill)))
      amount *= 2;
    Generals.AddHp(g, amount, 1);
  }
}

void GrowCities() {
  for (int c = 0; c < CITY_COUNT; ++c) {
    if (!CityRecords[c].exists) continue;
    // Brings the level up to date before today's growth, so the comparison below announces only a
    // change which that growth caused.
    const int32_t before = Cities.UpdateCityLevel(c);
    Cities.AddDevelopment(c, Cities.GetDevelopmentGrowth(c) + Cities.GetDevelopmentBonus(c));
    if (Cities.UpdateCityLevel(c) != before) AnnounceCityLevelChange(c, 1);
    Cities.AddDefence(c, 2);
    if (CityRecords[c].owner != -1) Cities.AddCitySoldiers(c, Cities.GetSoldierGrowth(c));
  }
}

// Orders the counted seats by score, best first, ties in seat order; seats not counted follow,
// so an empty seat never outranks a master.
void SortRanking(const bool counted[kSeatCount]) {
  // Ties keep seat order, the same on every machine of a network game (the leader gains fame).
  int32_t order[kSeatCount];
  SharedSeatOrder(order);
  int n = 0;
  for (int32_t s : order)
    if (counted[s]) RankOrder[n++] = s;
  for (int32_t s : order)
    if (!counted[s]) RankOrder[n++] = s;
  // Only the first RankCount places are sorted; the uncounted seats stay behind them. RankCount
  // must therefore equal the number of counted seats, which both ranking paths ensure.
  for (int i = 0; i < RankCount - 1; ++i)
    for (int j = i + 1; j < RankCount; ++j)
      if (RankScore[RankOrder[i]] < RankScore[RankOrder[j]]) {
        const int32_t t = RankOrder[i];
        RankOrder[i] = RankOrder[j];
        RankOrder[j] = t;
      }
  // Four ranked seats get 0, 1, 1 and 2. A single one is leader and not also last, hence the test
  // for two below.
  for (int s = 0; s < kSeatCount; ++s) RankPlace[s] = 1;
  RankPlace[RankOrder[0]] = 0;
  if (RankCount >= 2) RankPlace[RankOrder[RankCount - 1]] = 2;
}

// Sums are built in 64 bits and cut to the limits here, so a total of 3000000000 becomes
// 2147483647 instead of turning negative.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v)); }

}  // namespace

// ---- Day step ------------------------------------------------------------------------------------

void AdvanceDay() {
  GameState.DayCounter += 1;
  ComputeGameDate(&GameDate, GameState.DayCounter);
  for (int m = 0; m < MASTER_COUNT; ++m) {
    MasterRecord& r = MasterRecords[m];
    if (!r.defined) continue;
    // The counters drop before HealGenerals runs, so a party whose card22Days goes from 1 to 0
    // today already heals today.
    DropBy(r.immunityDays);
    DropBy(r.passGainDays);
    DropBy(r.passLossDays);
    DropBy(r.tollBoostDays);
    DropBy(r.card22Days);
    // Luck drifts back by one point a day from either side: 53 with a base of 50 is normal again
    // after three days.
    const int32_t luck = Masters.GetLuck(m);
    if (luck > r.baseLuck)
      Masters.AddLuck(m, -1);
    else if (luck < r.baseLuck)
      Masters.AddLuck(m, 1);
  }
  HealGenerals();
  GrowCities();
  // Falls on days 15, 30, 45 and so on, after healing and growth, so the settlement works with the
  // day's final cities.
  if (GameState.DayCounter % kSettlementDays == 0) ShowMonthRanking();
  // ShowMonthRanking returns only when its screen has closed, so the automatic save holds the
  // settled cash and deposits. Network games are not saved here.
  if (!NetGameFlag) WriteSaveFile(kAutoSaveSlot);
}

// ---- Settlement ----------------------------------------------------------------------------------

void SettleMonth() {
  for (int c = 0; c < CITY_COUNT; ++c) {
    const CityRecord& city = CityRecords[c];
    if (!city.exists || city.owner == -1) continue;
    // Only garrisons of owned cities gain experience: 5 for the first slot, 3 for each other one.
    // A non-zero result from the gain goes on to the level-up handler.
    for (int k = 0; k < GARRISON_SLOTS; ++k) {
      const int32_t g = city.garrison[k];
      if (IsGeneralIndex(g) && Generals.AddGeneralExperience(g, k == 0 ? 5 : 3)) BattleEntry.levelUp(g);
    }
  }
  for (int s = 0; s < kSeatCount; ++s) {
    if (!SeatCounted(s)) continue;
    const int32_t m = SeatTable[s];
    int64_t revenue = 0;
    for (int c = 0; c < CITY_COUNT; ++c)
      if (CityRecords[c].exists && CityRecords[c].owner == m)
        revenue += static_cast<int64_t>(Cities.GetRevenue(c)) + Cities.GetRevenueBonus(c);
    // Kept per seat because DrawRankingPanel prints it later; the cash itself changes on the next
    // line.
    SeatRevenue[s] = Clamp32(revenue);
    Masters.AddCash(m, SeatRevenue[s]);
  }
  for (int s = 0; s < kSeatCount; ++s) {
    if (!SeatCounted(s)) continue;
    const int32_t m = SeatTable[s];
    // Widened before the multiplication so that a large deposit cannot overflow. The division
    // drops the fraction: 1250 at a rate of 3 earns 37.
    const int64_t deposit = Masters.GetDeposit(m);
    if (deposit != 0) Masters.AddDeposit(m, Clamp32(deposit * GameState.interestRate / 100));
  }
  // Comes last so the scores are taken from the figures after revenue and interest. It also gives
  // the leader his fame, once for each settlement.
  ComputeRanking(NetGameFlag, 0);
}

void ShowMonthRanking() {
  SettleMonth();
  // A network game never waits for a click, even with a player here, so one machine cannot hold up
  // the others.
  const bool waitForClick = !NetGameFlag && AnyLocalHumanSeated();
  ButtonRecord button = MakeButton(352, 553, 1, 1, 2, 100);
  LoadPictureSet(&MonthPictures, "interface\\month", -1, 0);
  LoadPictureSet(&TalkBubbles, "interface\\talkbubble", -1, 0);
  // Needs the settled ranking and the loaded month pictures. The panel is drawn once into
  // ScreenCopy, and every frame below is rebuilt from that copy with the bubble and button on top.
  DrawRankingPanel(NetGameFlag, 0);
  int32_t k = 0;
  bool allShown = RankCount == 0;
  if (!allShown) ShowRankingTalk(0);
  // ShowRankingTalk starts this clock too, but it is not called when nobody is ranked, and the
  // closing pause still needs a start.
  TalkShownAt = GameClock();
  PlayMusicTrack(kRankingTrack, 1);
  FullRedraw = 1;
  ClearDirtyRects();
  CursorFrame = 0;
  CursorVisible = 0;
  // Drops clicks made before the screen opened, so they cannot press its button.
  ResetInput();
  for (;;) {
    if (NetGameFlag) {
      PollInputOrPump(0);
      if (PopupLinks.checkNetLink()) break;
    } else {
      PollInput();
    }
    if (allShown && waitForClick) {
      if (InputState.LeftButton == 1) {
        if (ButtonPressed(&MonthPictures, &button)) SoundManager.PlaySoundEffect(kSoundPress, 1);
      } else if (InputState.LeftButton == 2) {
        const bool clicked = ButtonClicked(&MonthPictures, &button);
        EndPress();
        if (clicked) break;
      }
    }
    RedrawSurface(&ScreenCopy, 0, 0);
    // Once the last talk has passed, k equals RankCount, which can be 4, and the bubble tables
    // have only four entries.
    if (TalkVisible && k < kSeatCount) {
      RedrawFrame(&TalkBubbles, kBubbleFrame[k], kBubbleX[k], kBubbleY[k]);
      Writer.RedrawWrappedTextInFont(TalkText, kBubbleX[k] + 27, kBubbleY[k] + 22, 20, 20, kTalkColour,
                                     &GameFont(FONT_POP16));
    }
    if (allShown && waitForClick) DrawButton(&MonthPictures, &button, 1);
    PresentFrame(&CursorPictures, CursorFrame);
    const uint32_t now = GameClock();
    // Each talk stays for one PopupDelay. With three ranked seats and a delay of 1000, the talks
    // end after about 3000 milliseconds; without a click to wait for, the screen closes about 2000
    // later.
    if (!allShown && now - TalkShownAt > static_cast<uint32_t>(PopupDelay)) {
      if (++k < RankCount) {
        ShowRankingTalk(k);
      } else {
        TalkVisible = 0;
        allShown = true;
        if (waitForClick) CursorVisible = 1;
      }
      FullRedraw = 1;
      TalkShownAt = now;
    }
    // Without a player here to click, the screen closes by itself after a pause.
    if (allShown && !waitForClick && now - TalkShownAt > 2u * static_cast<uint32_t>(PopupDelay)) break;
  }
  FreePictureSet(&MonthPictures);
  FreePictureSet(&TalkBubbles);
  TalkVisible = 0;
  FullRedraw = 1;
  PopupLinks.syncBarrier(15, -1);
  // The ranking track took the place of the board's music, so a new board track is drawn by the
  // same formula as in PlayOneGame.
  BoardMusicTrack = 40 + 10 * RandomBelow(5);
  PlayMusicTrack(BoardMusicTrack, 1);
}

// ---- Ranking -------------------------------------------------------------------------------------

int32_t ComputeRanking(int32_t network, int32_t noFame) {
  bool counted[kSeatCount] = {};
  RankCount = 0;
  if (network) {
    ComputeNetRanking();
    for (int s = 0; s < kSeatCount; ++s) counted[s] = RankedMaster[s] != -1;
  } else {
    for (int s = 0; s < kSeatCount; ++s) {
      // Cleared before the seat is tested, so a seat that no longer counts does not keep its score
      // from an earlier ranking.
      RankScore[s] = 0;
      if (!SeatCounted(s)) continue;
      RankScore[s] = Masters.MasterWorth(SeatTable[s], 0);
      counted[s] = true;
      ++RankCount;
    }
  }
  SortRanking(counted);
  // The order is built even when nobody is ranked, because DrawRankingPanel reads its first entry
  // without a check.
  if (RankCount == 0) return -1;
  const int32_t leader = SeatTable[RankOrder[0]];
  // Every call with noFame at 0 adds 3 fame, so a caller that only wants the order must pass a
  // non-zero value.
  if (!noFame && IsMasterIndex(leader)) Masters.AddFame(leader, 3);
  return leader;
}

void ComputeNetRanking() {
  RankCount = 0;
  int64_t lowest = 0;
  int64_t worth[kSeatCount], score[kSeatCount];
  for (int s = 0; s < kSeatCount; ++s) {
    RankedMaster[s] = -1;
    worth[s] = -1;
    score[s] = -1;
    const int32_t m = SeatTable[s];
    if (!IsMasterIndex(m) || MasterRecords[m].controller == CONTROL_COMPUTER) continue;
    const NetSeat* found = nullptr;
    for (const NetSeat& n : NetSeats)
      if (n.inUse && n.master == m) {
        found = &n;
        break;
      }
    if (!found) continue;
    // The added 1 keeps the worth of a seat still playing above zero even when its master owns
    // nothing. Below, 0 then marks a seat whose state is not 0, and -1 a seat that is not ranked.
    worth[s] = static_cast<int64_t>(Masters.MasterWorth(m, 1)) + 1;
    RankedMaster[s] = m;
    ++RankCount;
    if (found->state != 0) {
      score[s] = 0;
      worth[s] = 0;
    } else {
      score[s] = worth[s] - found->startValue;
    }
    if (worth[s] > 0 && score[s] < lowest) lowest = score[s];
  }
  for (int s = 0; s < kSeatCount; ++s) {
    // When any playing seat has lost value, all of them are raised by the same amount, which keeps
    // their order and makes the lowest 10. Scores of -500 and 200 become 10 and 710, while a seat
    // that is no longer playing stays at 0 below them.
    if (lowest < 0 && worth[s] > 0) score[s] += 10 - lowest;
    RankScore[s] = Clamp32(score[s]);
  }
}

void ShowRankingTalk(int32_t k) {
  if (k < 0 || k >= kSeatCount) return;
  const int32_t seat = RankOrder[k];
  static const char* const kKeys[3] = {"win%d", "draw%d", "lose%d"};
  char key[16];
  // Joins the place and the master number: master 5 in first place looks up "win5". A place
  // outside 0 to 2 falls back to the middle key.
  std::snprintf(key, sizeof key, kKeys[RankPlace[seat] < 0 || RankPlace[seat] > 2 ? 1 : RankPlace[seat]], SeatTable[seat]);
  const int32_t count = TextReader.CountKeyLines("talk\\monthtalk.txt", key);
  TalkText[0] = '\0';
  // A draw is made only when the key has lines; otherwise the text stays empty and the bubble is
  // still shown for its time.
  if (count > 0) TextReader.GetKeyLine(TalkText, sizeof TalkText, "talk\\monthtalk.txt", RandomBelow(count), key);
  TalkVisible = 1;
  TalkShownAt = GameClock();
}

void DrawRankingPanel(int32_t network, int32_t showNames) {
  // The board's picking leaves ScreenCopy clipped to a single pixel, and without lifting that the
  // panel would not appear.
  ScreenCopy.set_clip(nullptr);
  if (A_PIC_FRAME* f = SetFrame(&MonthPictures, 0)) f->draw_frame(&ScreenCopy, 0, 0);
  const int32_t leaderScore = RankScore[RankOrder[0]];
  for (int c = 0; c < kSeatCount; ++c) {
    const int32_t seat = RankOrder[c];
    const int32_t m = SeatTable[seat];
    // Columns follow the ranking from left to right, at 197, 365, 533 and 701; the other positions
    // in the column are offsets from this.
    const int32_t x = 197 + 168 * c;
    const NetSeat* netSeat = nullptr;
    if (network) {
      if (!IsMasterIndex(m)) continue;
      for (const NetSeat& n : NetSeats)
        if (n.inUse && n.master == m) {
          netSeat = &n;
          break;
        }
      // Ranked seats come first in the order and each has a network seat, so the first master
      // without one means that no ranked seat follows.
      if (!netSeat) break;
    } else if (!IsMasterIndex(m) || MasterRecords[m].eliminated) {
      continue;
    }
    if (A_PIC_FRAME* f = SetFrame(&MonthPictures, 5 + c)) f->draw_frame(&ScreenCopy, x - 130, 86);
    const int32_t own = MasterRecords[m].ownGeneral;
    if (IsGeneralIndex(own)) {
      A_PIC_FRAME face;
      // A portrait has four consecutive pictures, and the place chooses among the second to
      // fourth: portrait 10 in last place loads number 43.
      if (LoadPicture(&face, "interface\\general", RankPlace[seat] + 4 * GeneralRecords[own].portrait + 1)) {
        face.draw_frame(&ScreenCopy, x - 74, 151);
        FreePicture(&face);
      }
    }
    // The board frame holds seat frames for masters 0-6 only; later frames are other pictures.
    // Every master a stage seats has his plate, masters 7 and up included.
    if (A_PIC_FRAME* f = SetFrame(&BoardPictures[PIC_MAINFRAME], MasterFrame(m, kSeatPlate)))
      f->draw_frame(&ScreenCopy, x - 71, 274);
    if (network && showNames && netSeat) {
      // One byte longer than the field and zeroed, so the copy ends in a zero even when the name
      // fills the whole field.
      char name[sizeof netSeat->name + 1] = {};
      std::memcpy(name, netSeat->name, sizeof netSeat->name);
      Writer.SetFont(&GameFont(FONT_FIX16));
      Writer.DrawTextOn(name, x - 50, 308, kPanelTitleColour, &ScreenCopy);
    } else {
      DrawSpriteNumberFromLeft(&ScreenCopy, &MonthPictures, SeatRevenue[seat], x - 50, 308, kMonthDigits, 11, 0);
    }
    DrawSpriteNumber(&ScreenCopy, &MonthPictures, Masters.GetFame(m), x, 343, kMonthDigits, -11, 0);
    DrawSpriteNumber(&ScreenCopy, &MonthPictures, Masters.CountGenerals(m, 0), x, 373, kMonthDigits, -11, 0);
    DrawSpriteNumber(&ScreenCopy, &MonthPictures, Masters.GetTotalSoldiers(m), x, 403, kMonthDigits, -11, 0);
    DrawSpriteNumber(&ScreenCopy, &MonthPictures, Masters.GetCash(m) + Masters.GetDeposit(m), x, 433, kMonthDigits,
                     -11, 0);
    DrawSpriteNumber(&ScreenCopy, &MonthPictures, Masters.CountCities(m), x, 463, kMonthDigits, -11, 0);
    DrawSpriteNumber(&ScreenCopy, &MonthPictures, RankScore[seat], x - 2, 506, kMonthDigits, -11, 0);
    DrawValueBarVertical(&ScreenCopy, &MonthPictures, RankPlace[seat] == 0 ? 3 : 4, x - 90, 165, RankScore[seat],
                         leaderScore);
  }
}

// ---- Music and portraits -------------------------------------------------------------------------

void PlayMusicTrack(int32_t n, int32_t loop) {
  char path[32];
  // The number is padded to three digits, so track 40 plays "bgm\040.mp3".
  std::snprintf(path, sizeof path, "bgm\\%03d.mp3", n);
  SoundManager.PlayMusic(path, loop);
}

void LoadPortraitList(const int32_t list[GENERAL_COUNT]) {
  // The marks are cleared without freeing any picture, so an earlier list must have gone through
  // FreePortraitList before a new one is loaded.
  for (int32_t& f : ScreenPortraitLoaded) f = 0;
  for (int i = 0; i < GENERAL_COUNT; ++i) {
    const int32_t g = list[i];
    // Empty entries are skipped, and a general listed twice is loaded once, so one free per
    // general is enough.
    if (!IsGeneralIndex(g) || ScreenPortraitLoaded[g]) continue;
    LoadPictureSet(&ScreenPortraits[g], "man\\general", 2 * GeneralRecords[g].portrait, 2);
    ScreenPortraitLoaded[g] = 1;
  }
}

void FreePortraitList() {
  for (int g = 0; g < GENERAL_COUNT; ++g) {
    if (!ScreenPortraitLoaded[g]) continue;
    FreePictureSet(&ScreenPortraits[g]);
    ScreenPortraitLoaded[g] = 0;
  }
}

// ---- Master-table messages -----------------------------------------------------------------------

namespace {

constexpr int32_t kHeaderBytes = 52;
constexpr int32_t kHeaderSeatOffset = 44;
// The payload is the sender's seat number, then the four network seats, then the whole master
// table, copied as they lie in memory.
constexpr int32_t kMasterTableBytes = 4 + 4 * static_cast<int32_t>(sizeof(NetSeat)) +
                                      MASTER_COUNT * static_cast<int32_t>(sizeof(MasterRecord));
// The records travel as raw bytes, so a change in their size changes the message. The build stops
// here to make that visible, since machines with different layouts would refuse each other's
// tables.
static_assert(kMasterTableBytes == 6980);
constexpr int32_t kStrSeatRejoined = 43;

// Copied byte by byte because a field in the packet need not be aligned for a direct 32-bit read.
int32_t ReadInt(const unsigned char* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }
bool Terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

// The limit itself is excluded and -1 means an empty slot: with a limit of 10, the values -1 to 9
// pass.
bool SlotsValid(const int32_t* slots, int count, int32_t limit) {
  for (int i = 0; i < count; ++i)
    if (!InRange(slots[i], -1, limit - 1)) return false;
  return true;
}

bool NetSeatValid(const NetSeat& n) {
  return InRange(n.inUse, 0, 1) && InRange(n.master, -1, MASTER_COUNT - 1) && InRange(n.speedChoice, 0, 5) &&
         InRange(n.state, 0, 2) && Terminated(n.name, sizeof n.name);
}

// Every index a master record carries, before any of it is used.
bool MasterValid(const MasterRecord& m) {
  const int32_t cells = MapCells ? BoardCellCount() : 0;
  return InRange(m.defined, 0, 1) && InRange(m.ownGeneral, -1, GENERAL_COUNT - 1) &&
         InRange(m.controller, CONTROL_LOCAL, CONTROL_AUTO) && InRange(m.inPlay, 0, 1) && InRange(m.eliminated, 0, 1) &&
         Terminated(m.name, sizeof m.name) && InRange(m.facing, 0, 3) && (cells == 0 || InRange(m.cell, -1, cells - 1)) &&
         SlotsValid(m.party, PARTY_SLOTS, GENERAL_COUNT) && SlotsValid(m.blueprints, BLUEPRINT_SLOTS, BUILDING_COUNT) &&
         SlotsValid(m.methods, METHOD_SLOTS, METHOD_COUNT) && SlotsValid(m.warMethods, METHOD_SLOTS, WAR_METHOD_COUNT) &&
         SlotsValid(m.traps, TRAP_SLOTS, TRAP_COUNT) && SlotsValid(m.weapons, WEAPON_SLOTS, WEAPON_COUNT);
}

}  // namespace

int32_t HandleMasterTableMessage(const unsigned char* packet, int32_t size) {
  // The smallest accepted message is the header and one seat number; this makes the three reads
  // below stay inside the packet.
  if (!packet || size < kHeaderBytes + 4) return 0;
  const int32_t type = ReadInt(packet);
  if (ReadInt(packet + kHeaderSeatOffset) == OwnSeat) return 0;  // our own message, relayed back
  const unsigned char* payload = packet + kHeaderBytes;
  const int32_t seat = ReadInt(payload);
  if (!InRange(seat, 0, kSeatCount - 1)) return 0;
  if (type == 1001) {
    if (size != kHeaderBytes + 4) return 0;
    SeatReadyFlags[seat] = 1;
    return 1;
  }
  // The size must match exactly, 52 + 6980 = 7032 bytes, because the copies below read the full
  // table without looking at size again.
  if (type != 1000 || size != kHeaderBytes + kMasterTableBytes) return 0;
  // Checked whole in a staging copy; nothing is applied unless every record passes.
  NetSeat seats[kSeatCount];
  // Being static, this staging table is shared by all calls, so two calls must not overlap.
  static MasterRecord masters[MASTER_COUNT];
  std::memcpy(seats, payload + 4, sizeof seats);
  std::memcpy(masters, payload + 4 + sizeof seats, sizeof masters);
  for (const NetSeat& n : seats)
    if (!NetSeatValid(n)) return 0;
  for (const MasterRecord& m : masters)
    if (!MasterValid(m)) return 0;
  // Controller words are each machine's own view (local, remote, computer), and our seat record
  // is ours: both stay as they are here.
  for (int m = 0; m < MASTER_COUNT; ++m) {
    masters[m].controller = MasterRecords[m].controller;
    MasterRecords[m] = masters[m];
  }
  for (int s = 0; s < kSeatCount; ++s)
    if (s != OwnSeat) NetSeats[s] = seats[s];
  // The line is added only after every record has been applied. The result 1 means the message was
  // used; 0 covers both a refused message and our own one coming back.
  AddChatLine(seat, StrIni(kStrSeatRejoined), 1);
  return 1;
}
