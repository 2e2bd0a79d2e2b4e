// One machine of a network game for the dice gamble's loopback test: the real session, message
// layer, gathering and dice gamble. Each turn a master visits the gamble house: the seated players'
// masters in turn, and every third turn a computer master without a seat. The players' answers come
// from scripted clicks on the question's yes (their machines send them as 105), and their rolls from
// clicks on the roll button. Every turn the report gives the seats, the dice of the game, the stakes
// and this machine's checksums; no checksum exchange runs, so nothing repairs a difference.
//
// Settings: the LR_NET_* of the session, NODE_OUT (report file), NODE_TURNS, LR_DATA_DIR (the built
// game folder: pictures, fonts, texts), LR_WRITE_DIR, NODE_AUTO (1: this machine's player on
// automatic play).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board_globals.h"
#include "board/board_links.h"
#include "board/map/board_pictures.h"
#include "board/game_state.h"
#include "board/program.h"
#include "board/screens/screens.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/popup_links.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/stage_data.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "support/net_node_support.h"
#include "venues/minigames/dice_gamble.h"
#include "venues/minigames/minigame_gathering.h"
#include "venues/venue_visit.h"

namespace {

FILE* Out = nullptr;
constexpr int kComputer = 6;  // a computer master without a seat: the server rolls for him

void FixtureRecords(const int32_t masters[NET_SEATS]) {
  for (int m = 0; m < MASTER_COUNT; ++m) {
    MasterRecord& r = lrnode::BlankMaster(m);
    r.inPlay = m < 7;
    r.cell = -1;
    r.controller = CONTROL_COMPUTER;
    NegatedSet(r.cash, 20000, CASH_MAX);
  }
  lrnode::SetSeatControllers(masters);
}

// Clicks on the question's yes and on the roll button, in turn, all through the run.
void LoadClicks() {
  std::string script;
  for (int t = 300; t < 900000; t += 700) {
    script += std::to_string(t) + " click 352 268\n+40 move 352 268\n";
    script += std::to_string(t + 350) + " click 400 530\n+40 move 400 530\n";
  }
  std::string error;
  if (!plat::load_input_script_text(script, ".", &error)) std::fprintf(Out, "script: %s\n", error.c_str());
}

std::string Dice(const DiceTable& t) {
  std::string s;
  for (int i = 0; i < t.rolls && i < 64; ++i) {
    char d[32];
    std::snprintf(d, sizeof d, "%d%d ", t.faces[i] / 16 + 1, t.faces[i] % 16 - 5);
    s += d;
  }
  return s;
}

}  // namespace

int main() {
  Out = lrnode::OpenReport();
  if (!Out) return 3;
  const int turns = lrnode::Env("NODE_TURNS", 9);
  plat::set_backend(plat::Backend::Headless);
  plat::set_virtual_step(4);
  plat::Window* window = plat::create_window("dice node", SCREEN_WIDTH, SCREEN_HEIGHT, nullptr);
  if (!window || BackSurface.create(SCREEN_WIDTH, SCREEN_HEIGHT, 16) != 1 ||
      ScreenCopy.create(SCREEN_WIDTH, SCREEN_HEIGHT, 16) != 1 ||
      CursorBackup.create(CURSOR_BACKUP_WIDTH, CURSOR_BACKUP_HEIGHT, 16) != 1) {
    std::fprintf(Out, "no window\n");
    return 4;
  }
  // The question's buttons and the screen's pictures come from the built game folder.
  InstallBoardLinks();
  Stage.LoadStrIni();
  LoadGameFonts();
  InitTextStyles();
  LoadBoardPictures();
  BoardPopwin = BoardPictures[PIC_POPWIN];
  BoardDigital = BoardPictures[PIC_DIGITAL];
  LoadPictureSet(&CursorPictures, "interface\\cursor", -1, 0);
  PopupDelay = 50;
  if (!lrnode::JoinSession(Out, 1000, RegisterVenueMessages)) return 2;
  int32_t masters[NET_SEATS];
  lrnode::SeatMasters(masters);
  FixtureRecords(masters);
  ComputeDecisionSpeed();
  std::fprintf(Out, "start seat %d master %d server %d\n", OwnSeat, OwnMaster, IsNetServer.load());
  LoadClicks();
  // As the board's arrival does before the meeting that comes ahead of a gathering.
  OpenDiceGamblePlays();
  int seat = 0, turn = 0;
  for (; turn < turns && !GameOverFlag; ++turn) {
    if (turn % 3 == 2) {
      CurrentMaster = kComputer;
    } else {
      CurrentMaster = lrnode::NextSeatedMaster(masters, seat);
    }
    // The same cash on every machine: now and then a player is short of the fee (his machine then
    // tells the others no), and from the fifth turn on every player is, so the computers play alone.
    for (int s = 0; s < NET_SEATS; ++s)
      if (masters[s] >= 0) Masters.SetCash(masters[s], (turn + s) % 4 == 1 || turn >= 4 ? 3000 : 20000 + 500 * s);
    const int32_t games = DiceGameCount();
    GatherDiceGamblePlayers();
    OpenDiceGamblePlays();  // the next turn's gathering comes after this meeting
    SyncBarrier(4, -1);
    int32_t sums[3];
    ComputeDataChecksums(sums);
    const DiceTable& t = LastDiceGame;
    const bool played = DiceGameCount() != games;
    std::fprintf(Out, "turn %d visitor %d played %d shown %d seats %d %d %d %d stakes %d %d %d %d dice %s| sums %d %d %d\n",
                 turn, CurrentMaster, played ? 1 : 0, played ? ShowBattles : -1, played ? t.participant[0] : -1,
                 played ? t.participant[1] : -1, played ? t.participant[2] : -1, played ? t.participant[3] : -1,
                 played ? t.stake[0] : 0, played ? t.stake[1] : 0, played ? t.stake[2] : 0,
                 played ? t.stake[3] : 0, played ? Dice(t).c_str() : "", sums[0], sums[1], sums[2]);
  }
  std::fprintf(Out, "end turns %d over %d dropped %d\n", turn, GameOverFlag, NetDroppedCount());
  lrnode::LeaveSession(Out);
  BoardPopwin = BoardDigital = PictureSet{};
  FreeBoardPictures();
  FreePictureSet(&CursorPictures);
  FreeGameFonts();
  BackSurface.free();
  ScreenCopy.free();
  CursorBackup.free();
  plat::destroy_window(window);
  return 0;
}
