// The mini-game gathering: who plays, the fee, the house characters, the settling and the report.
#include "venues/minigames/minigame_gathering.h"

#include <cstring>

#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/board_text.h"
#include "board/rules/day_step.h"
#include "board/game_state.h"
#include "board/program.h"
#include "board/screens/screens.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/popup_links.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"
#include "netplay/net_internal.h"
#include "netplay/net_layer.h"
#include "platform/platform.h"
#include "venues/minigames/dice_gamble.h"
#include "venues/minigames/dice_net.h"
#include "venues/minigames/horse_race.h"

namespace {

constexpr const char* kBoardMessages = "msg\\hx6v.msg";
constexpr const char* kNetMessages = "msg\\net.msg";
constexpr const char* kAiMessages = "msg\\ai.msg";
constexpr int32_t kQuestionLine = 25, kShortLine = 28, kWaitLine = 3;
constexpr int32_t kDiceLines[3] = {19, 18, 20};  // won, lost, even
constexpr int32_t kRaceLines[3] = {16, 15, 17};

int32_t Gatherings[2] = {};

// 1 with the oldest answer (105) not yet taken: the network layer hands each answer's own value
// out with it, so two players' answers applied in one poll seat each his own player.
int TakeAnswer(int32_t* value) {
  PumpNetMessages();
  if (!TakeNetResult(105)) return 0;
  *value = NetAnswer;
  return 1;
}

bool IsGatheredMaster(const GatheredSeats& g, int s) { return !g.house[s] && IsMasterIndex(g.participant[s]); }

void SendAnswer(int32_t answer) {
  if (NetGameFlag) SendNetMessage(105, &answer, 4);
}

// The other machines wait for the answer of a human played elsewhere, with the waiting popup
// over the board. Bounded: past the remote wait limit the server drops that player (his master
// then passes to the computer) and a client takes the server for lost. -1 when the player
// dropped or the game ended, else the answer.
int WaitForAnswerOf(int32_t m) {
  const PopupBox box = MessageBoxFor(static_cast<int32_t>(strnlen(PopupMessage.full, sizeof PopupMessage.full)));
  const int32_t length = static_cast<int32_t>(strnlen(PopupMessage.full, sizeof PopupMessage.full));
  ResetInput();
  FullRedraw = 1;
  const int32_t cursor = CursorVisible;
  CursorVisible = 0;
  uint32_t start = static_cast<uint32_t>(plat::real_ms());
  int answer = -1;
  for (;;) {
    PollInput();
    if (DiceLinkLost()) break;
    int32_t value = 0;
    if (TakeAnswer(&value)) {
      answer = value != 0;
      break;
    }
    if (MasterRecords[m].controller == CONTROL_COMPUTER) break;  // his player left the game
    if (static_cast<uint32_t>(plat::real_ms()) - start > RemoteWaitLimitMs()) {
      int32_t seat = -1;
      for (int s = 0; s < NET_SEATS; ++s)
        if (s != OwnSeat && NetSeatInUse(s) && NetSeats[s].master == m) seat = s;
      if (IsNetServer.load() && seat >= 0) {
        a_log("[gathering] seat %d gave no answer in %u s: it leaves the game", seat, RemoteWaitLimitMs() / 1000);
        ApplyPlayerLeft(seat, 1);
      } else if (!IsNetServer.load()) {
        GiveUpRemoteWait(105);
      } else {
        break;
      }
      start = static_cast<uint32_t>(plat::real_ms());
    }
    PopupLinks.redrawBoardScreen();
    UpdateNetChat();
    if (length > 0) {
      RedrawFrame(&BoardPopwin, box.frame, box.x, box.y);
      Writer.RedrawMessageLineWrapped(&PopupMessage, box.x + box.text_x, box.y + box.text_y, &PopupStyle,
                                      length <= 24 ? 24 : 36, 18);
    }
    PresentFrame(&CursorPictures, CursorFrame);
    plat::sleep_ms(1);
  }
  CursorVisible = cursor;
  FullRedraw = 1;
  return answer;
}

void FeeText(char* out, int size) { TextFileReader::FormatEvenNumber(kMiniGameFee, out, size); }

}  // namespace

int AskMiniGamePlayer(int32_t m, int visitor) {
  if (!IsMasterIndex(m)) return 0;
  if (!visitor) NetAnswer = 0;
  const int32_t cash = Masters.GetCash(m);
  // Computers decide by cash on every machine alike; nothing is sent. A player on automatic play
  // decides by cash too, but on his own machine only: the others see a player there and wait for
  // his answer, so his machine sends it as it would his answer at the controls.
  if (Masters.IsComputer(m)) {
    const int32_t answer = cash >= kMiniGameFee ? 1 : 0;
    if (MasterRecords[m].controller == CONTROL_AUTO) SendAnswer(answer);
    return answer;
  }
  const NameText name = MasterNameText(m);
  if (MasterRecords[m].controller != CONTROL_LOCAL) {
    BuildMessageFromLine(kNetMessages, kWaitLine, name.text);
    const int answer = WaitForAnswerOf(m);
    if (answer < 0) {
      NetAnswer = 0;
      return visitor ? -1 : 0;
    }
    return answer;
  }
  if (cash < kMiniGameFee) {
    if (visitor) {
      char fee[32];
      FeeText(fee, sizeof fee);
      ShowMessageLinePopup(kBoardMessages, kShortLine, fee);
    }
    SendAnswer(0);
    return 0;
  }
  BuildMessageFromLine(kBoardMessages, kQuestionLine, name.text);
  if (NetGameFlag)
    StartDecisionTimer(2, 5, 5);
  else
    DecisionTimeUp = 0;
  const int32_t answer = AskYesNo(0, 1) ? 1 : 0;
  SendAnswer(answer);
  DecisionTimeUp = 0;
  return answer;
}

int GatherMiniGameSeats(GatheredSeats& g) {
  g = GatheredSeats{};
  const int32_t visitor = CurrentMaster;
  if (!IsMasterIndex(visitor) || AskMiniGamePlayer(visitor, 1) != 1) return 0;
  g.participant[0] = visitor;
  g.stake[0] = kMiniGameFee;
  g.kind[0] = MasterRecords[visitor].controller;
  int next = 1;
  int place = -1;
  for (int p = 0; p < kSeatCount && place < 0; ++p)
    if (SeatTable[p] == visitor) place = p;
  if (place < 0) {
    // A visitor without a seat: the walk starts at the seated master of the lowest number. Each
    // machine of a network game numbers the seats from its own, so only a master fixes the start.
    int32_t lowest = MASTER_COUNT;
    for (int p = 0; p < kSeatCount; ++p)
      if (IsMasterIndex(SeatTable[p]) && SeatTable[p] < lowest) lowest = SeatTable[p], place = p;
    place = place < 0 ? 0 : (place + kSeatCount - 1) % kSeatCount;
  }
  for (int i = 1; i <= kSeatCount; ++i) {
    const int p = (place + i) % kSeatCount;
    const int32_t m = SeatTable[p];
    if (m == visitor || !IsMasterIndex(m) || Masters.IsEliminated(m)) continue;
    if (AskMiniGamePlayer(m, 0) != 1 || next >= kMiniGameSeats) continue;
    g.participant[next] = m;
    g.stake[next] = kMiniGameFee;
    g.kind[next] = MasterRecords[m].controller;
    ++next;
  }
  for (int32_t house = 7; next < kMiniGameSeats; ++next, ++house) {
    g.participant[next] = house;
    g.stake[next] = kMiniGameFee;
    g.kind[next] = CONTROL_COMPUTER;
    g.house[next] = 1;
  }
  return 1;
}

int MiniGameShown(const GatheredSeats& g) {
  for (int s = 0; s < kMiniGameSeats; ++s)
    if (IsGatheredMaster(g, s) && g.kind[s] != CONTROL_COMPUTER) return 1;
  return 0;
}

void SettleMiniGame(const GatheredSeats& g) {
  for (int s = 0; s < kMiniGameSeats; ++s)
    if (IsGatheredMaster(g, s)) Masters.AddCash(g.participant[s], g.stake[s] - kMiniGameFee);
}

int32_t DiceReportedMaster(const GatheredSeats& g) {
  for (int s = 0; s < kMiniGameSeats; ++s)
    if (IsGatheredMaster(g, s) && g.participant[s] == LocalMaster) return LocalMaster;
  return CurrentMaster;
}

int32_t RaceReportedMaster(const GatheredSeats& g) {
  for (int s = 0; s < kMiniGameSeats; ++s)
    if (IsGatheredMaster(g, s) && MasterRecords[g.participant[s]].controller == CONTROL_LOCAL) return g.participant[s];
  return CurrentMaster;
}

void ReportMiniGame(const GatheredSeats& g, int32_t master, const int32_t lines[3]) {
  int32_t stake = kMiniGameFee;
  for (int s = 0; s < kMiniGameSeats; ++s)
    if (IsGatheredMaster(g, s) && g.participant[s] == master) stake = g.stake[s];
  const NameText name = MasterNameText(master);
  char amount[32];
  if (stake > kMiniGameFee) {
    TextFileReader::FormatEvenNumber(stake - kMiniGameFee, amount, sizeof amount);
    BuildMessageFromLine(kAiMessages, lines[0], name.text, amount);
    SoundManager.PlaySoundEffect(master == 6 ? 103 : 100, 0);
  } else if (stake < kMiniGameFee) {
    TextFileReader::FormatEvenNumber(kMiniGameFee - stake, amount, sizeof amount);
    BuildMessageFromLine(kAiMessages, lines[1], name.text, amount);
    SoundManager.PlaySoundEffect(master == 6 ? 104 : 101, 0);
  } else {
    BuildMessageFromLine(kAiMessages, lines[2], name.text);
  }
  ShowMessagePopup(0, 1);
}

void GatherDiceGamblePlayers() {
  GatheredSeats g;
  const int gathered = GatherMiniGameSeats(g);
  if (!gathered) {
    if (NetGameFlag) CloseDiceGamblePlays();
    return;
  }
  ++Gatherings[1];
  ShowBattles = MiniGameShown(g);
  RunDiceGamble(0, g.participant, g.stake, g.kind);
  SettleMiniGame(g);
  ReportMiniGame(g, DiceReportedMaster(g), kDiceLines);
  PlayMusicTrack(BoardMusicTrack, 1);
}

void GatherHorseRacePlayers() {
  GatheredSeats g;
  if (!GatherMiniGameSeats(g)) return;
  ++Gatherings[0];
  ShowBattles = MiniGameShown(g);
  RunHorseRace(g.participant[0], g.participant, g.stake, g.kind);
  ReportMiniGame(g, RaceReportedMaster(g), kRaceLines);
  SettleMiniGame(g);
  PlayMusicTrack(BoardMusicTrack, 1);
}

int32_t MiniGameGatherings(int dice) { return Gatherings[dice ? 1 : 0]; }
