/*
 * Runs two modal loops over the board: one while another machine fights a battle, one that shows
 * how a battle ended. For the wait, SeedWatchValues copies the battle record into the shared
 * running values, and ShowBattleWait redraws them until the result message, a link check or a stop
 * test ends it; WatchBattleRunner supplies a test for the fighting seat changing. For the result,
 * BuildResultView turns the outcome and the battle record into frames, sounds and numbers, which
 * ShowBattleResult then draws. A siege's losses are right only if SiegeSoldiersBefore was filled
 * before the fight.
 */
#include "battles/screens/battle_results.h"

#include <cstdio>

#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "battles/battle_forgery.h"
#include "battles/battle_records.h"
#include "battles/screens/battle_screen_kit.h"
#include "board/board_globals.h"
#include "board/board_text.h"
#include "board/game_state.h"
#include "board/program.h"
#include "board/screens/screens.h"
#include "board/turn/board_chat.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"

int32_t SiegeWatch[2] = {};
int32_t FieldWarWatch[2] = {};
int32_t WatchHp[2] = {};
int32_t WatchPanelChanged = 0;
int32_t SiegeSoldiersBefore[2] = {};

namespace {

// ---- Watch screens --------------------------------------------------------------------------------

constexpr const char* kWaitSet = "interface\\fightwait";
// DrawWaitPanel places names, numbers and bars at absolute screen positions, so moving the panel
// means moving those as well.
constexpr int32_t kWaitX = 242, kWaitY = 198;

// values points at the live globals, so a change made while the loop runs appears the next time
// the panel is drawn.
struct WaitLook {
  int32_t panel;
  int32_t* values;
};
WaitLook WaitOf(BattleKind kind) {
  switch (kind) {
    case BattleKind::Siege: return {2, SiegeWatch};
    case BattleKind::FieldWar: return {1, FieldWarWatch};
    default: return {0, WatchHp};
  }
}

// The names the watch panel shows: both masters, or both fighters in a duel.
NameText WaitName(BattleKind kind, int side) {
  switch (kind) {
    case BattleKind::Siege: return MasterNameText(SiegeSetup.sides[side].master);
    case BattleKind::FieldWar: return MasterNameText(FieldWarSetup.sides[side].master);
    default: return GeneralNameText(DuelSide[side].fighter);
  }
}

void DrawWaitPanel(BattleKind kind, const PictureSet& set) {
  const WaitLook look = WaitOf(kind);
  // The panel goes first in each pass: it covers the previous number before the new one is drawn
  // on it.
  RedrawFrame(&set, look.panel, kWaitX, kWaitY);
  for (int i = 0; i < 2; ++i) {
    Writer.RedrawShadowText(WaitName(kind, i).text, 287 + 145 * i, 239, COLOUR_WHITE, COLOUR_SHADOW);
    const int32_t v = look.values[i];
    if (kind == BattleKind::Siege) RedrawSpriteNumber(&set, v, 335 + 145 * i, 266, 14, -13, 0);
    else if (kind == BattleKind::FieldWar) RedrawSpriteNumber(&set, v, 325 + 145 * i, 263, 4, -20, 0);
    else if (i == 0) RedrawValueBar(&set, 3, 264, 275, v, 200);
    else RedrawValueBarFromRight(&set, 3, 409, 275, v, 200);
  }
}

// ---- Result screens -----------------------------------------------------------------------------------

constexpr int32_t kResultX = 91, kResultY = 40;

struct ResultLook {
  const char* set;
  int32_t okY;
  int32_t bannerBase;  // side banner 2m + base, winner banner 2m + base - 1
  int32_t firstMark;
  int32_t winnerX, winnerY;
};
// For master 4 a siege uses side banner 2 * 4 + 7 = 15 and winner banner 14; a duel uses 16 and
// 15. The duel's marks and banners start one frame later because its frame 3 is the overlay drawn
// on a dead fighter's head.
ResultLook LookOf(BattleKind kind) {
  switch (kind) {
    case BattleKind::Siege: return {"interface\\citywarresult", 393, 7, 3, 220, 311};
    case BattleKind::FieldWar: return {"interface\\fieldresult", 394, 7, 3, 220, 311};
    default: return {"interface\\sfresult", 394, 8, 4, 228, 323};
  }
}

int32_t SideMaster(BattleKind kind, int side) {
  switch (kind) {
    case BattleKind::Siege: return SiegeSetup.sides[side].master;
    case BattleKind::FieldWar: return FieldWarSetup.sides[side].master;
    default: return DuelSide[side].master;
  }
}
// May yield no valid general, for instance from an empty first lane; users of the value test it
// with IsGeneralIndex.
int32_t SideHead(BattleKind kind, int side) {
  switch (kind) {
    case BattleKind::Siege: return SiegeSetup.sides[side].lanes[0];
    case BattleKind::FieldWar: return FieldWarSetup.sides[side].leader;
    default: return DuelSide[side].fighter;
  }
}

// The pictures of one result screen, freed when it closes.
struct ResultPictures {
  PictureSet panel;
  A_PIC_FRAME city;
  A_PIC_FRAME heads[2];
  // These flags tell the destructor which pictures to free, since a side without a valid general
  // or a battle without a valid city loads none.
  bool cityLoaded = false, headLoaded[2] = {false, false};

  ResultPictures(const ResultLook& look, const ResultView& view, int32_t city) {
    LoadPictureSet(&panel, look.set, -1, 0);
    char name[32];
    // The set of city name pictures depends on the current map; the city number is the index
    // within it.
    std::snprintf(name, sizeof name, "city\\warname%.3d", GameState.map);
    cityLoaded = IsCityIndex(city) && LoadPicture(&this->city, name, city);
    for (int i = 0; i < 2; ++i) {
      const ResultSide& s = view.side[i];
      if (!IsGeneralIndex(s.head)) continue;
      const int32_t portrait = GeneralRecords[s.head].portrait;
      // Living heads come four to a portrait, dead ones one to a portrait: portrait 5 with
      // expression 3 is picture 23 of the general set, but picture 5 of the dead set.
      headLoaded[i] = s.expression < 0 ? LoadPicture(&heads[i], "interface\\generaldead", portrait)
                                       : LoadPicture(&heads[i], "interface\\general", 4 * portrait + s.expression);
    }
  }
  ~ResultPictures() {
    for (int i = 0; i < 2; ++i)
      if (headLoaded[i]) FreePicture(&heads[i]);
    if (cityLoaded) FreePicture(&city);
    if (panel.frames) FreePictureSet(&panel);
  }
};

}  // namespace

int32_t BattleResultType(BattleKind kind) {
  switch (kind) {
    case BattleKind::Siege: return MSG_SIEGE_RESULT;
    case BattleKind::FieldWar: return MSG_FIELD_WAR_RESULT;
    default: return MSG_DUEL_RESULT;
  }
}

void SeedWatchValues(BattleKind kind) {
  for (int i = 0; i < 2; ++i) {
    if (kind == BattleKind::Siege) SiegeWatch[i] = SiegeSetup.sides[i].soldiers;
    if (kind == BattleKind::FieldWar) FieldWarWatch[i] = FieldWarSetup.sides[i].soldiers;
    if (kind == BattleKind::Duel) {
      const int32_t g = DuelSide[i].fighter;
      // A side without a valid fighter shows 0 instead of looking up HP with a bad index.
      WatchHp[i] = IsGeneralIndex(g) ? Generals.GetHp(g, 1) : 0;
    }
  }
  WatchPanelChanged = 0;
}

// The stop test is asked once per pass and may be null. The caller can't tell from this function
// why the wait ended and has to look at the mailbox or the link itself.
void ShowBattleWait(BattleKind kind, bool (*stop)()) {
  SeedWatchValues(kind);
  PictureSet set;
  LoadPictureSet(&set, kWaitSet, -1, 0);
  const int32_t type = BattleResultType(kind);
  ResetInput();
  FullRedraw = 1;
  ClearDirtyRects();
  CursorVisible = 0;
  for (;;) {
    if (TextEntryActive()) PollMouse();
    else PollInput();
    if (CheckNetLink()) break;
    // The result stays in its mailbox for the entry to take.
    if (NetResultWaiting(type) || (stop && stop())) break;
    ForgeBattleMessages();  // a test setting's lying seat; nothing otherwise
    RedrawBoardScreen();
    UpdateNetChat();
    DrawWaitPanel(kind, set);
    PresentFrame(&CursorPictures, CursorFrame);
    // The change is marked after presenting, so the panel's box counts for the next present, which
    // follows another draw with the new values.
    if (WatchPanelChanged) {
      if (const A_PIC_FRAME* f = SetFrame(&set, WaitOf(kind).panel))
        AddDirtyRect(kWaitX, kWaitY, kWaitX + f->width, kWaitY + f->height);
      WatchPanelChanged = 0;
    }
  }
  if (set.frames) FreePictureSet(&set);
  FullRedraw = 1;
  CursorVisible = 1;
}

int32_t BattleRunnerMaster(int32_t attacker, int32_t owner, int32_t attackerController, int32_t ownerController) {
  const bool computer0 = attackerController == CONTROL_COMPUTER, computer1 = ownerController == CONTROL_COMPUTER;
  // The owner runs the battle in just one case, a computer attacking a human; the other three
  // pairings give it to the attacker.
  return computer0 && !computer1 ? owner : attacker;
}

// Can only turn a side into a computer's: a side set up as a computer stays one, and an invalid
// master keeps the set-up value.
int32_t ControllerNow(int32_t master, int32_t setUpController) {
  return IsMasterIndex(master) && MasterRecords[master].controller == CONTROL_COMPUTER ? CONTROL_COMPUTER
                                                                                        : setUpController;
}

namespace {

// Kept at file level because the stop test is a plain function without arguments. One watch can
// therefore be active at a time.
int32_t Watched[2] = {-1, -1}, WatchedControllers[2] = {}, WatchedSeat = -1;

// Worked out afresh on each call. If a human attacker leaves a battle against a human owner, his
// controller now reads as computer, the owner becomes the runner and the deciding seat moves to
// his.
int32_t RunnerSeatNow() {
  return SeatDecidingFor(BattleRunnerMaster(Watched[0], Watched[1], ControllerNow(Watched[0], WatchedControllers[0]),
                                            ControllerNow(Watched[1], WatchedControllers[1])));
}
bool RunnerLeft() { return RunnerSeatNow() != WatchedSeat; }

}  // namespace

bool WatchBattleRunner(BattleKind kind, const int32_t masters[2], const int32_t controllers[2]) {
  for (int s = 0; s < 2; ++s) Watched[s] = masters[s], WatchedControllers[s] = controllers[s];
  // The starting seat must be noted after Watched is filled and before the wait begins, or
  // RunnerLeft would compare against an old battle.
  WatchedSeat = RunnerSeatNow();
  ShowBattleWait(kind, RunnerLeft);
  // The mailbox is checked before anything else, so a result that arrived still counts even if its
  // sender has left since.
  if (NetResultWaiting(BattleResultType(kind))) return true;
  // With no result, no finished game and no link trouble, the remaining cause is a change of seat.
  if (!GameOverFlag && !CheckNetLink())
    a_log("[net] seat %d, which ran the battle, left before its result: seat %d decides it now\n", WatchedSeat,
          RunnerSeatNow());
  return false;
}

ResultView BuildResultView(BattleKind kind, int32_t result, int32_t city) {
  (void)city;
  const ResultLook look = LookOf(kind);
  ResultView v{};
  const int32_t sound = result == BATTLE_ATTACKER_WON ? 90 : result == BATTLE_DEFENDER_WON ? 91 : 92;
  for (int i = 0; i < 2; ++i) {
    ResultSide& s = v.side[i];
    s.master = SideMaster(kind, i);
    s.head = SideHead(kind, i);
    const bool won = (result == BATTLE_ATTACKER_WON && i == 0) || (result == BATTLE_DEFENDER_WON && i == 1);
    s.expression = result == BATTLE_DRAW ? 0 : won ? 1 : 3;
    // Marks run won, lost, draw from firstMark: 3, 4, 5 for the two wars and 4, 5, 6 for a duel.
    s.mark = look.firstMark + (result == BATTLE_DRAW ? 2 : won ? 0 : 1);
    s.sound = sound;
    // Comes after the normal look is set and overrides it, so a fighter with no HP left shows as
    // dead whatever the result. The mark stays as it was.
    if (kind == BattleKind::Duel && IsGeneralIndex(s.head) && Generals.GetHp(s.head, 0) == 0) {
      s.expression = -1;  // the dead picture, and no sound for him
      s.sound = -1;
    }
    // After minus before, so losses are negative: 5000 soldiers down to 3200 gives -1800, drawn
    // with its minus sign.
    if (kind == BattleKind::Siege) s.loss = SiegeSetup.sides[i].soldiers - SiegeSoldiersBefore[i];
    if (kind == BattleKind::FieldWar) s.loss = FieldWarSetup.sides[i].soldiers;
  }
  const int32_t winner = result == BATTLE_ATTACKER_WON ? v.side[0].master : result == BATTLE_DEFENDER_WON ? v.side[1].master : -1;
  // Stays -1 on a draw and also when the winning side has no valid master; the drawing code then
  // skips the banner.
  v.winnerBanner = IsMasterIndex(winner) ? 2 * winner + look.bannerBase - 1 : -1;
  // In a network game the screen closes by time on each machine, so no player can hold it open;
  // the same goes for two computers, where nobody would click.
  v.autoClose = NetGameFlag || (IsMasterIndex(v.side[0].master) && IsMasterIndex(v.side[1].master) &&
                                Masters.IsComputer(v.side[0].master) && Masters.IsComputer(v.side[1].master));
  return v;
}

void ShowBattleResult(BattleKind kind, int32_t result, int32_t city) {
  const ResultLook look = LookOf(kind);
  // Built once before the loop, so the figures stay fixed even if the battle records change while
  // the screen is open.
  const ResultView view = BuildResultView(kind, result, city);
  ResultPictures pics(look, view, city);
  BattleDigits digits;
  const int32_t x = kResultX, y = kResultY;
  ButtonRecord ok = MakeButton(x + 247, y + look.okY, 1, 1, 2, 100);
  for (const ResultSide& s : view.side)
    if (s.sound >= 0) SoundManager.PlaySoundEffect(s.sound, 0);
  CursorVisible = view.autoClose ? 0 : 1;
  if (kind != BattleKind::Duel) PanelRedrawFlag = 1;
  // Clears input left over from the battle, so that an earlier click does not count for the OK
  // button.
  ResetInput();
  FullRedraw = 1;
  ClearDirtyRects();
  const uint32_t opened = GameClock();
  for (;;) {
    PollInputOrPump(view.autoClose ? 0 : 1);
    if (NetGameFlag && CheckNetLink()) break;
    bool close = false;
    if (!view.autoClose) {
      if (InputState.LeftButton == 1 && ButtonPressed(&pics.panel, &ok) && kind == BattleKind::Duel)
        SoundManager.PlaySoundEffect(0, 0);
      // The button acts on release, and only if it was clicked as ButtonClicked sees it; the exit
      // waits until this pass has been drawn and presented.
      if (InputState.LeftButton == 2) {
        close = ButtonClicked(&pics.panel, &ok) != 0;
        EndPress();
      }
    }
    RedrawBoardScreen();
    UpdateNetChat();
    RedrawFrame(&pics.panel, 0, x, y);
    if (pics.cityLoaded) RedrawFrameObject(&pics.city, x + 223, y + (kind == BattleKind::Siege ? 247 : 248));
    for (int i = 0; i < 2; ++i) {
      const ResultSide& s = view.side[i];
      if (pics.headLoaded[i]) RedrawFrameObject(&pics.heads[i], x + 84 + 333 * i, y + 98);
      if (IsGeneralIndex(s.head))
        Writer.RedrawShadowText(GeneralNameText(s.head).text, x + 106 + 333 * i, y + 227, COLOUR_WHITE, COLOUR_SHADOW);
      if (IsMasterIndex(s.master)) RedrawFrame(&pics.panel, 2 * s.master + look.bannerBase, x + 35 + 500 * i, y + 97);
      RedrawFrame(&pics.panel, s.mark, x + 43 + 382 * i, y + 258);
      if (kind == BattleKind::Duel && s.expression < 0) RedrawFrame(&pics.panel, 3, x + 92 + 333 * i, y + 112);
      if (kind == BattleKind::Siege)
        RedrawSpriteNumber(digits.set(), s.loss, x + 264 + 126 * i, y + 354, DIGITS_TABLE, -8, 1);
      if (kind == BattleKind::FieldWar)
        RedrawSpriteNumberFromLeft(digits.set(), s.loss, x + 227 + 126 * i, y + 350, DIGITS_TABLE, 8, 0);
    }
    if (view.winnerBanner >= 0) RedrawFrame(&pics.panel, view.winnerBanner, x + look.winnerX, y + look.winnerY);
    if (!view.autoClose) {
      RedrawFrame(&pics.panel, 1, ok.x, ok.y);
      DrawButton(&pics.panel, &ok, 1);
    }
    PresentFrame(&CursorPictures, CursorFrame);
    // The unsigned difference stays correct when the clock wraps round. A delay of 0 closes the
    // screen as soon as the clock has moved on.
    if (close || (view.autoClose && GameClock() - opened > PopupDelayMs())) break;
  }
  CursorVisible = 1;
  FullRedraw = 1;
  ResetInput();
}

void ShowDuelResult(int32_t result) { ShowBattleResult(BattleKind::Duel, result, DuelSide[0].city); }
