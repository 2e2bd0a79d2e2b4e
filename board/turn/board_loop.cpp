// The board loop: every frame takes input, lets a remote player or the computer act, draws the
// board and moves the turn through its phases; between turns it checks the stage's end and passes
// the turn on. Also the turn start, the computer's turn entry, the stage end and group 11.
#include "board/turn/board_loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "board/text_fields.h"
#include "a_lib/a_util.h"
#include "board/turn/arrival.h"
#include "board/turn/board_chat.h"
#include "board/board_globals.h"
#include "board/cards/method_effects.h"
#include "board/cards/method_flow.h"
#include "board/map/board_map.h"
#include "board/rules/day_step.h"
#include "board/screens/end_screens.h"
#include "board/rules/rules.h"
#include "board/screens/stage_text.h"
#include "board/rules/victory.h"
#include "board/map/map_draw.h"
#include "board/map/map_pick.h"
#include "board/map/map_view.h"
#include "board/turn/dice.h"
#include "board/map/board_pictures.h"
#include "board/turn/board_screen.h"
#include "board/computer/computer_player.h"
#include "board/game_state.h"
#include "board/map/influence.h"
#include "board/screens/info_screens.h"
#include "board/screens/mission.h"
#include "board/self_play.h"
#include "board/turn/walk.h"
#include "board/rules/walk_rules.h"
#include "board/start_setup.h"
#include "board/state_dump.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/popup_links.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "foundation/stage_data.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "netplay/net_layer.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "netplay/net_end.h"
#include "netplay/net_game.h"

int32_t BoardTurnsPlayed = 0;
int32_t BoardTurnLimit = 0;

namespace {

constexpr uint32_t kHeadFrameMs = 80;
constexpr size_t kStatePayloadBytes = 4 + sizeof(NetSeat) * 4 + sizeof(MasterRecord) * MASTER_COUNT;
static_assert(kStatePayloadBytes == 6980);

bool ResultReported = false;
// The game ended by its own course (a victory, an elimination, the turn limit), not by a lost link.
int32_t GameEndReached = 0;

MasterRecord& Current() { return MasterRecords[CurrentMaster]; }
bool CurrentIsLocalHuman() {
  return CurrentMaster >= 0 && CurrentMaster < MASTER_COUNT && Current().controller == CONTROL_LOCAL;
}

// A message popup with line n of "msg\hx6v.msg" and the current master's name (and an empty
// second argument where the line has one).
void ShowTurnMessage(int n) {
  char line[MESSAGE_TEXT_SIZE];
  TextReader.FetchMessage(line, sizeof line, "msg\\hx6v.msg", n);
  char name[17] = {};
  std::memcpy(name, Current().name, strnlen(Current().name, 16));
  BuildMessageLine(&PopupMessage, line, name, "");
  PopupStyle = MessageStyle;
  ShowMessagePopup(0, 1);
}

// The name of the player whose seat holds the master, from the network seat records.
const char* PlayerNameOf(int master, char* out, size_t size) {
  out[0] = 0;
  for (const NetSeat& s : NetSeats)
    if (s.inUse && s.master == master) {
      const size_t n = strnlen(s.name, sizeof s.name);
      std::memcpy(out, s.name, n < size - 1 ? n : size - 1);
      out[n < size - 1 ? n : size - 1] = 0;
    }
  return out;
}

// The network game's turn announcement in the chat: game title, "turn", master, player.
void AnnounceTurn() {
  if (!NetGameFlag || CurrentMaster < 0) return;
  char master[17] = {}, player[17];
  std::memcpy(master, Current().name, strnlen(Current().name, 16));
  PlayerNameOf(CurrentMaster, player, sizeof player);
  char title[STR_INI_SIZE + 1] = {}, turn[STR_INI_SIZE + 1] = {};
  std::memcpy(title, StrIniTable[0], strnlen(StrIniTable[0], STR_INI_SIZE));
  std::memcpy(turn, StrIniTable[52], strnlen(StrIniTable[52], STR_INI_SIZE));
  char line[160];
  std::snprintf(line, sizeof line, "%s%s:%s(%s)", title, turn, master, player);
  AddChatLine(OwnSeat, line, 0);
  TextEntryFields[0].text[0] = 0;
}

// The popups draw from the board's own picture sets while a game runs.
void ShareBoardPictures() {
  BoardPopwin = BoardPictures[PIC_POPWIN];
  BoardDigital = BoardPictures[PIC_DIGITAL];
  BoardHintBuilding = BoardPictures[PIC_HINTBUILDING];
}
void UnshareBoardPictures() { BoardPopwin = BoardDigital = BoardHintBuilding = PictureSet{}; }

void InstallPopupLinks() {
  InstallGamePopupLinks();
  PopupLinks.currentIsLocalHuman = [] { return static_cast<int32_t>(CurrentIsLocalHuman()); };
  PopupLinks.cursorPictures = &CursorPictures;
}

// Whether this run put every seat under the computer itself (LR_COMPUTER_SEATS=1).
bool SeatsPutOnComputerByRun = false;
// Headless network tests with the decision countdowns off: the scripted player passes to
// automatic play once his input script has run out (LR_SCRIPT_THEN_AUTO=1), as the countdowns
// would have put him; without it his next decision would wait for him for ever.
bool ScriptThenAuto = false;

// Headless self-play settings (see board_loop.h).
void ReadRunSettings() {
  const char* limit = std::getenv("LR_TURN_LIMIT");
  BoardTurnLimit = limit && *limit ? std::atoi(limit) : 0;
  const char* computers = std::getenv("LR_COMPUTER_SEATS");
  SeatsPutOnComputerByRun = computers && std::strcmp(computers, "1") == 0;
  if (SeatsPutOnComputerByRun) PutSeatsOnComputer();
  const char* thenAuto = std::getenv("LR_SCRIPT_THEN_AUTO");
  ScriptThenAuto = plat::headless() && thenAuto && std::strcmp(thenAuto, "1") == 0;
}

// A cancelled or forced walk is played in phase 2 without a roll; a forced walk onto a cell another
// seated master stands on is dropped and the master rolls as usual.
void StartCancelledOrForcedWalk() {
  MasterRecord& m = Current();
  if (!m.moveCancelled && !m.forcedWalk) return;
  if (m.forcedWalk) {
    for (int32_t other : SeatTable) {
      if (other < 0 || other == CurrentMaster || MasterRecords[other].eliminated) continue;
      if (MasterRecords[other].cell == m.walkTarget) {
        m.forcedWalk = 0;
        m.walkTarget = -1;
        ShowTurnMessage(26);
        return;
      }
    }
  }
  TurnPhase = 2;
}

// The head of the seat now to move turns towards the board, frame by frame.
void AnimateTurnHead() {
  RecomputeBuildingInfluence(CurrentMaster);
  FullRedraw = 1;
  CursorVisible = 0;
  ResetInput();
  const int seat = GameState.turnSeat;
  if (seat < 0 || seat >= kSeatCount || CurrentMaster < 0) return;
  const PictureSet* head = &HeadPictures[CurrentMaster];
  static const int32_t kFrames[] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
  for (int32_t frame : kFrames) {
    if (frame < 0) frame = Masters.HasDoubleDice(CurrentMaster) ? 8 : 24;
    const uint32_t shown = GameClock();
    do {
      PollInputOrPump(0);
      if (CheckNetLink()) return;
      if (PanelRedrawFlag) {
        DrawBoardPanel();
        PanelRedrawFlag = 0;
      }
      FullRedraw = 1;
      DrawBoardMap(BoardMap.cameraCell);
      DrawBoardChrome(0);
      RedrawFrame(head, frame, -19 + 99 * seat, 474);
      UpdateNetChat();
      PresentFrame(&CursorPictures, CursorFrame);
    } while (GameClock() - shown <= kHeadFrameMs);
  }
}

// Runs the walk of phase 2 and the arrival, then the turn passes on.
void WalkAndArrive() {
  ClearObjectHighlights();
  MasterRecord& m = Current();
  if (m.walkTarget == -1) {
    if (MethodUseState.skipWalk) {
      MethodUseState.skipWalk = 0;
    } else if (m.moveCancelled) {
      m.moveCancelled = 0;
      ShowTurnMessage(2);
    } else {
      StartWalk(CurrentMaster);
      WalkPiece();
    }
  } else {
    if (m.forcedWalk) {
      m.forcedWalk = 0;
      ShowTurnMessage(3);
    }
    WalkPath();
  }
  ClearObjectHighlights();
  if (EliminatedMaster == -1) ArriveAtCell();
  CheckStageEnd();
  if (StageEndFlag || GameOverFlag) return;
  BoardTurnStart();
  SelfPlayAfterTurn();
  CursorVisible = CurrentIsLocalHuman() ? 1 : 0;
  CheckStageEnd();
  if (NetGameFlag && CurrentIsLocalHuman())
    StartDecisionTimer(0, 5, 5);
  else
    DecisionTimeUp = 0;
}

void ReportResultOnce() {
  if (ResultReported) return;
  ResultReported = true;
  ReportNetGameResult();
}

// ---- Group 11 -------------------------------------------------------------------------------------

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

struct StateMessage {
  int32_t chatSeat;
  NetSeat seats[4];
  MasterRecord masters[MASTER_COUNT];
};
static_assert(sizeof(StateMessage) == kStatePayloadBytes);

}  // namespace

void InstallGamePopupLinks() {
  PopupLinks.redrawBoardScreen = RedrawBoardScreen;
  PopupLinks.updateNetChat = UpdateNetChat;
  PopupLinks.netGame = [] { return NetGameFlag; };
  PopupLinks.checkNetLink = [] { return static_cast<int32_t>(CheckNetLink()); };
  PopupLinks.drawDecisionTimer = DrawDecisionTimer;
  PopupLinks.isDecisionTimeUp = [] { return static_cast<int32_t>(IsDecisionTimeUp()); };
  PopupLinks.currentIsOwnMaster = [] { return static_cast<int32_t>(!NetGameFlag || CurrentMaster == OwnMaster); };
}

void PutSeatsOnComputer() {
  for (int32_t m : SeatTable) {
    if (m < 0 || m >= MASTER_COUNT) continue;
    const int32_t c = MasterRecords[m].controller;
    // A human on another machine is put on automatic play by his own copy.
    if (NetGameFlag && c == CONTROL_REMOTE) continue;
    const int32_t want = c == CONTROL_LOCAL || c == CONTROL_AUTO ? CONTROL_AUTO : CONTROL_COMPUTER;
    if (MasterRecords[m].controller != want) MasterRecords[m].controller = want;
  }
}

// ---- Clearing the map's highlights -----------------------------------------------------------------

void ClearObjectHighlights() {
  HighlightedCell = -1;
  for (ObjectCityEntry& e : ObjectCityTable) e.highlight = 0;
}

// ---- The loop ---------------------------------------------------------------------------------

int32_t NextStoryStage(int32_t stage) {
  char value[64];
  Stage.GetStageKey(value, sizeof value, stage, "NextSNo");
  char* end = nullptr;
  const long parsed = std::strtol(value, &end, 10);
  if (end == value || parsed < -1 || parsed >= kStageCount) {
    // A stage without a next stage ends the story rather than starting it over at stage 0.
    a_log("stage %d: no usable NextSNo (\"%s\"), the story ends", stage, value);
    return -1;
  }
  return static_cast<int32_t>(parsed);
}

void BoardLoopInit() {
  PanelRedrawFlag = 1;
  GameOverFlag = 0;
  MethodUseState.skipWalk = 0;
  StageEndFlag = StageLost = StageWon = 0;
  ClearEliminated();
  ResetMethodTargets();
  // A siege the computer meant to lay in an earlier game must not force this game's first walk-by.
  AiSiegeIntent = 0;
  if (NetGameFlag) InitChatInput();
  InitBoardScreen();
  RecomputeAllBuildingInfluence();
  RecomputeBuildingInfluence(CurrentMaster);
  TurnPhase = 0;
  ResetBoardHover();
  LastScrollTime = GameClock();
  if (NetGameFlag) {
    const uint32_t start = GameClock();
    while (GameClock() - start < 1000) PollInputOrPump(0);
    SyncBarrier(6, 0);
    if (HostFlag) {
      DistributeStartItems();
      SyncBarrier(0, -1);
    }
    NetResultCityTotal = CountExistingCities();
    NoteNetDayMaster();
  }
  // A test's prepared start, on every machine alike once the start items are dealt (one game a run).
  // It may name who moves first: his influence and the view follow him.
  static bool setupApplied = false;
  if (!setupApplied) {
    setupApplied = true;
    if (ApplyStartSetup() > 0 && IsMasterIndex(CurrentMaster)) {
      RecomputeBuildingInfluence(CurrentMaster);
      BoardMap.cameraCell = Current().cell;
      RecenterView();
    }
  }
  DrawBoardPanel();
}

void BoardTurnStart() {
  // The last turn's card is forgotten before the machines meet: the next master's first card may
  // arrive from his machine while this one still waits at the meeting, and must stay as it came.
  SelectedMethodSlot = -1;
  ResetMethodTargets();
  ExchangeDataChecksums();
  HoveredSeat = -1;
  if (GameState.extraTurn) {
    GameState.extraTurn = 0;
    if (NetGameFlag) OpenNetTurn();
    PanelRedrawFlag = 1;
    FullRedraw = 1;
    ++BoardTurnsPlayed;
    return;
  }
  NextTurn();
  if (NetGameFlag) OpenNetTurn();
  ++BoardTurnsPlayed;
  PanelRedrawFlag = 1;
  if (CurrentMaster < 0 || CurrentMaster >= MASTER_COUNT || Current().eliminated) {
    // Nobody is left to move: the stage is over.
    StageEndFlag = StageLost = 1;
    return;
  }
  BoardMap.cameraCell = Current().cell;
  RecenterView();
  AnimateTurnHead();
  UseRescueMoneyCard(CurrentMaster);
  AnnounceTurn();
  ResetInput();
  FullRedraw = 1;
  StartCancelledOrForcedWalk();
}

void AiTurn() {
  CursorVisible = 0;
  MasterRecord& m = Current();
  if (m.moveCancelled || m.forcedWalk) return;
  // The machine that decides for the master plays its cards and rolls; the others wait for its
  // messages.
  const bool decides = DecidesByComputerHere(CurrentMaster);
  if (NetGameFlag && m.controller == CONTROL_AUTO) {
    // The other machines see a human here and do not hand out his weapons themselves: they take
    // the result as from his information screens.
    unsigned char before[kInfoWeaponsPayload], after[kInfoWeaponsPayload];
    BuildInfoWeaponsMessage(before);
    Computer.DistributeWeaponsAi(CurrentMaster);
    BuildInfoWeaponsMessage(after);
    if (std::memcmp(before, after, sizeof after) != 0) {
      SendNetMessage3(109, after, 4, after + 4, 40, after + 44, 700);
      SyncBarrier(14, -1);
    }
  } else {
    Computer.DistributeWeaponsAi(CurrentMaster);
  }
  if (decides) AiUseMethod(CurrentMaster);
  if (MethodUseState.skipWalk) {
    TurnPhase = 2;
    return;
  }
  if (TurnPhase == 2 || !decides) return;
  RunDiceRoll();
  TurnPhase = 2;
}

void CheckStageEnd() {
  while (EliminatedMaster != -1) {
    const int out = EliminatedMaster;
    ShowMasterDefeated();
    EliminateMaster(out);
    if (NetGameFlag) {
      if (!HostFlag && out >= 0 && out < MASTER_COUNT && MasterRecords[out].controller == CONTROL_COMPUTER)
        NetEndScreenFlag = 1;
      for (NetSeat& s : NetSeats)
        if (s.inUse && s.master == out) s.state = 1;
    }
    EliminatedMaster = NextEliminated();
    if (NetGameFlag) {
      // The first elimination ends a network game on every machine; the end screen shows once,
      // when the game is left (PlayOneGame).
      GameOverFlag = GameEndReached = 1;
      ReportResultOnce();
      return;
    }
  }
  if (CheckVictory()) {
    StageEndFlag = 1;
    // A network game ends on every machine, whatever kind of record it was started from.
    if (NetGameFlag) {
      GameOverFlag = GameEndReached = 1;
      ReportResultOnce();
    }
  }
}

void StageEnd() {
  SelfPlayStageEnded();
  if (StageWon) {
    ShowMasterVictory();
    if (NetGameFlag) return;
    if (GameState.storyGame) {
      if (SelfPlayRunning()) {
        // A self-play game is one stage: it ends with the stage's result (the score screen waits
        // for a click nobody gives).
        GameOverFlag = 1;
        return;
      }
      const int score = ShowStoryScore();
      const int32_t next = NextStoryStage(GameState.stage);
      if (next == -1) {
        PlayMusicTrack(31, 1);
        ShowStageEnding(GameState.stage);
        PlayEndingMovie();
        ShowScoreBoard(GameState.chosenMaster, score);
        GameOverFlag = 1;
      } else {
        FreeGameResources();
        GameState.stage = next;
        if (!StartCurrentStage()) {
          GameOverFlag = 1;
          return;
        }
        StageEndFlag = StageLost = StageWon = 0;
        PanelRedrawFlag = 1;
        FullRedraw = 1;
        TurnPhase = 0;
      }
      return;
    }
    // A stage won without a winner, or by a computer, shows no score.
    if (StageWinner >= 0 && StageWinner < MASTER_COUNT && !Masters.IsComputer(StageWinner)) {
      const int score = ShowStoryScore();
      ShowScoreBoard(StageWinner, score);
    }
    GameOverFlag = 1;
    return;
  }
  if (GameState.storyGame && !NetGameFlag) PlayLoseMovie();
  GameOverFlag = 1;
}

void BoardLoop() {
  DumpGameState(GameState.storyGame ? "story" : "free");
  ReadRunSettings();
  BoardTurnsPlayed = 0;
  ResultReported = false;
  GameEndReached = 0;
  ShareBoardPictures();
  const PopupLinkTable savedLinks = PopupLinks;
  InstallPopupLinks();
  BoardLoopInit();
  FullRedraw = 1;
  ClearDirtyRects();
  CursorFrame = 0;
  CursorVisible = CurrentIsLocalHuman() ? 1 : 0;
  AnnounceTurn();
  ResetInput();
  // A game that starts (or was saved) with a cancelled or forced walk pending plays it first.
  if (CurrentMaster >= 0 && CurrentMaster < MASTER_COUNT) StartCancelledOrForcedWalk();
  SelfPlayAfterTurn();

  for (;;) {
    if (MissionPendingFlag) {
      // The local player sees the stage's mission, on automatic play too; a headless run that put
      // every seat under the computer (LR_COMPUTER_SEATS, self-play) is not stopped by it.
      const int32_t c = IsMasterIndex(LocalMaster) ? MasterRecords[LocalMaster].controller : -1;
      if ((c == CONTROL_LOCAL || c == CONTROL_AUTO) && !SeatsPutOnComputerByRun && !SelfPlayRunning()) ShowMission();
      MissionPendingFlag = 0;
    }
    if (TextEntryFields[0].enabled && NetGameFlag)
      PollMouse();
    else
      PollInput();
    if (NetGameFlag && CheckNetLink()) GameOverFlag = 1;
    if (GameOverFlag) break;
    if (RemoteActionKind != -1) ReplayRemoteAction();
    if (CurrentMaster < 0 || CurrentMaster >= MASTER_COUNT) break;
    if (ScriptThenAuto && NetGameFlag && IsMasterIndex(OwnMaster) &&
        MasterRecords[OwnMaster].controller == CONTROL_LOCAL && plat::input_script_done()) {
      MasterRecords[OwnMaster].controller = CONTROL_AUTO;
      a_log("[board] master %d: his player's script has run out, automatic play", OwnMaster);
    }
    MasterRecord& m = Current();
    if (m.controller == CONTROL_AUTO && plat::key_down(plat::key::Escape)) m.controller = CONTROL_LOCAL;
    if (m.controller == CONTROL_COMPUTER || m.controller == CONTROL_AUTO) AiTurn();
    if (Current().controller != CONTROL_COMPUTER) BoardInput();
    if (GameOverFlag) break;
    if (PanelRedrawFlag) {
      DrawBoardPanel();
      PanelRedrawFlag = 0;
    }
    DrawBoardScreen();
    if (TurnPhase == 2) {
      WalkAndArrive();
    } else if (TurnPhase == 4) {
      FullRedraw = 1;
      MethodPickMode = -1;
      UseMethod();
      FullRedraw = 1;
      DrawBoardScreen();
    } else if (TurnPhase == 0 && CurrentIsLocalHuman()) {
      DrawBoardHover();
    }
    UpdateNetChat();
    if (NetGameFlag) DrawDecisionTimer(CurrentMaster == OwnMaster ? 1 : 0);
    if (StageEndFlag) StageEnd();
    if (BoardTurnLimit > 0 && BoardTurnsPlayed >= BoardTurnLimit) GameOverFlag = GameEndReached = 1;
    if (GameOverFlag) break;
    PresentFrame(&CursorPictures, CursorFrame);
  }
  // Every machine reaches the end where this one did; none leaves before the others are there.
  if (NetGameFlag && GameEndReached) MeetAtGameEnd();
  if (NetGameFlag) ReportResultOnce();
  EndPress();
  DumpGameProgress();
  PopupLinks = savedLinks;
  UnshareBoardPictures();
}

// ---- Group 11: the whole board state ----------------------------------------------------------------

int BoardStateFits(const char* payload, int32_t size) {
  if (!payload || size != static_cast<int32_t>(kStatePayloadBytes)) return 0;
  const int32_t cells = MapCells ? BoardCellCount() : 0;
  for (int i = 0; i < MASTER_COUNT; ++i) {
    MasterRecord m;
    std::memcpy(&m, payload + offsetof(StateMessage, masters) + i * sizeof m, sizeof m);
    if (!InRange(m.facing, 0, 3) || strnlen(m.name, sizeof m.name) == sizeof m.name ||
        !InRange(m.cell, -1, cells - 1) || !InRange(m.walkTarget, -1, cells - 1))
      return 0;
  }
  return 1;
}

void ApplyBoardState(int32_t, const char* payload, int32_t) {
  auto m = std::make_unique<StateMessage>();
  std::memcpy(m.get(), payload, sizeof *m);
  // This machine keeps its own view of who controls each master, and its own seat record.
  for (int i = 0; i < MASTER_COUNT; ++i) m->masters[i].controller = MasterRecords[i].controller;
  for (int s = 0; s < 4; ++s)
    if (s != OwnSeat) NetSeats[s] = m->seats[s];
  std::memcpy(MasterRecords, m->masters, sizeof MasterRecords);
  char text[STR_INI_SIZE + 1] = {};
  std::memcpy(text, StrIniTable[43], strnlen(StrIniTable[43], STR_INI_SIZE));
  AddChatLine(m->chatSeat, text, 1);
  PanelRedrawFlag = 1;
}
