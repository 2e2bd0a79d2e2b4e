// The local human's use of a board stratagem card: the user choice on the board panel, the target
// pick on the board view, the wounded-general list of the healing card, and the dispatch to the
// apply step of the card's target kind.
#include "board/cards/method_flow.h"

#include <cstring>

#include "board/board_redraw.h"
#include "board/map/board_portraits.h"
#include "a_lib/a_pic.h"
#include "board/board_globals.h"
#include "board/map/board_map.h"
#include "board/map/board_pictures.h"
#include "board/board_text.h"
#include "board/game_state.h"
#include "board/map/map_objects.h"
#include "board/map/map_pick.h"
#include "board/map/map_view.h"
#include "board/cards/method_use.h"
#include "board/rules/rules.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"

int32_t MethodPickHighlight[256] = {};
int32_t HoverPartySlot = -1;
int32_t MethodPickColumnLimit = -1;
int32_t MethodPickMasterColumn = 0;

namespace {

constexpr const char* kMethodMessages = "msg\\method.msg";
// Prompts of "msg\method.msg".
constexpr int32_t kLinePickMaster = 1, kLinePickOwnCity = 2, kLinePickRivalCity = 3, kLinePickCell = 4,
                  kLineChooseUser = 5;
constexpr int32_t kPartyY = 460;
constexpr int32_t kFrameEmptyParty = 57, kFrameRaisedBars = 58, kFrameMaxHpBar = 59, kFrameHpBar = 60,
                  kFrameIntelligenceBar = 61;
constexpr int32_t kPanelY = 458, kCardRowY = 104;
constexpr int32_t kBarScale = 200;
// The board area a target click must stay inside.
constexpr int32_t kPickLeft = 3, kPickTop = 3, kPickRight = 794, kPickBottom = 453;
// The column of map 10's shut gate.
constexpr int32_t kGateMap = 10, kGateColumn = 14;
// The general list of the healing card.
constexpr int32_t kListX = 208, kListY = 179, kRowHeight = 28, kListWidth = 420;
constexpr int32_t kSoundPress = 0, kSoundCancel = 1, kSoundRow = 73;

int32_t PartyX(int slot) { return 404 + 56 * slot; }
int32_t CardX(int slot) { return 415 + 35 * slot; }
const PictureSet* Frames() { return &BoardPictures[PIC_MAINFRAME]; }

bool GameEnded() { return NetGameFlag && CheckNetLink(); }

// A party general's portrait set (two frames), loaded now if needed; null when there is none.
const PictureSet* Portrait(int32_t general) {
  if (general < 0 || general >= GENERAL_COUNT) return nullptr;
  LoadGeneralPortrait(general);
  return GeneralPortraits[general].count == 2 ? &GeneralPortraits[general] : nullptr;
}

// The three bars of a general, out of 200, at the user choice's bar position (y given).
void DrawUserBars(A_SURFACE* s, int32_t general, int slot, int32_t y) {
  const int32_t x = 411 + 56 * slot;
  DrawValueBar(s, Frames(), kFrameMaxHpBar, x, y, Generals.GetMaxHp(general, 1), kBarScale);
  DrawValueBar(s, Frames(), kFrameHpBar, x, y, Generals.GetHp(general, 1), kBarScale);
  DrawValueBar(s, Frames(), kFrameIntelligenceBar, x, y + 3, Generals.GetIntelligence(general, 1), kBarScale);
}

// The raised look of the hovered slot, straight into the back buffer with its boxes marked.
void DrawHoveredUser(int slot) {
  const int32_t g = MasterRecords[CurrentMaster].party[slot];
  if (const PictureSet* p = Portrait(g)) DrawFrameMarked(p, 1, PartyX(slot), kPartyY);
  DrawFrameMarked(Frames(), kFrameRaisedBars, 409 + 56 * slot, 547);
  DrawUserBars(&BackSurface, g, slot, 549);
  DrawGeneralCard(g, 237 + 56 * slot, 375);
}

int PartySlotUnderCursor(const int32_t flags[PARTY_SLOTS]) {
  for (int slot = 0; slot < PARTY_SLOTS; ++slot)
    if (flags[slot] && MouseInFrame(Frames(), kFrameEmptyParty, PartyX(slot), kPartyY)) return slot;
  return -1;
}

// The end of every frame of the flow's screens.
void EndFrame() {
  UpdateNetChat();
  if (NetGameFlag) DrawDecisionTimer(CurrentMaster == OwnMaster ? 1 : 0);
  PresentFrame(&CursorPictures, CursorFrame);
}

bool ColumnAllowed(int32_t column) {
  if (MethodPickColumnLimit == -1) return true;
  // The shut gate splits the board: each side picks only on its own side.
  return MethodPickMasterColumn > MethodPickColumnLimit ? column > MethodPickColumnLimit
                                                        : column <= MethodPickColumnLimit;
}

void HighlightObjects(int32_t mode) {
  for (int i = 0; i < kMaxMapObjects && MapObjects[i].kind != kObjEnd; ++i) {
    const MapObjectRecord& o = MapObjects[i];
    if (o.kind == kObjCity && (mode == 3 || mode == 4)) {
      const int32_t city = ObjectCityTable[i].city;
      if (city < 0 || city >= CITY_COUNT) continue;
      const int32_t owner = CityRecords[city].owner;
      MethodPickHighlight[i] = mode == 3 ? owner == CurrentMaster : owner != -1 && owner != CurrentMaster;
    } else if (o.kind == kObjPiece && (mode == 1 || mode == 2)) {
      MethodPickHighlight[i] = mode == 2 || o.frame != CurrentMaster;
    }
  }
}

// The seated masters' own cells cannot be walked to.
void ClearMasterCells() {
  for (int s = 0; s < kSeatCount; ++s) {
    const int32_t m = SeatTable[s];
    if (m < 0 || m >= MASTER_COUNT || Masters.IsEliminated(m)) continue;
    if (BoardCellInMap(MasterRecords[m].cell)) ReachArray[MasterRecords[m].cell] = 0;
  }
}

void Prompt(int32_t line) { ShowMessageLinePopup(kMethodMessages, line); }

// Step 3 of the flow for one target kind: 1 used, 0 cancelled, -1 back to the user choice.
int PickAndApply(int32_t kind) {
  switch (kind) {
    case -1:
      ApplyMethodNoTarget();
      return 1;
    case 0:
      Prompt(kLinePickCell);
      SetMethodPickColumnRule(CurrentMaster);
      if (!PickMethodTarget(0)) return 0;
      ApplyMethodCell();
      return 1;
    case 2:
      Prompt(kLinePickMaster);
      if (!PickMethodTarget(2)) return 0;
      ApplyMethodAnyMaster();
      return 1;
    case 1:
      Prompt(kLinePickMaster);
      if (!PickMethodTarget(1)) return 0;
      if (MethodUseState.card == 14) {  // the rival is then sent to a road cell
        Prompt(kLinePickCell);
        SetMethodPickColumnRule(MethodUseState.targetMaster);
        if (!PickMethodTarget(0)) return 0;
      }
      ApplyMethodRivalMaster();
      return 1;
    case 4:
      Prompt(kLinePickOwnCity);
      if (!PickMethodTarget(3)) return -1;
      ApplyMethodOwnCity();
      return 1;
    case 3:
      Prompt(kLinePickRivalCity);
      if (!PickMethodTarget(4)) return -1;
      ApplyMethodRivalCity();
      return 1;
    case 5: {
      const int32_t g = SelectMethodGeneral(CurrentMaster);
      if (g < 0) return 0;
      MethodUseState.value1 = g;
      ApplyMethodGeneral();
      return 1;
    }
    default:
      return -1;
  }
}

}  // namespace

void UseMethod() {
  const int32_t card = MethodUseState.card;
  if (CurrentMaster < 0 || CurrentMaster >= MASTER_COUNT || card < 0 || card >= METHOD_COUNT ||
      MethodRecords[card].boardUse != -1) {
    // Left in phase 4 the board loop would call the flow again every frame.
    TurnPhase = 0;
    return;
  }
  CenterViewOnCell(MasterRecords[CurrentMaster].cell);
  FullRedraw = 1;
  Prompt(kLineChooseUser);
  int used = 0;
  // A kind without a pick of its own, and a cancelled city pick, go back to the user choice; a
  // time-up or a lost game ends the choice, so this cannot loop for ever.
  while (ChooseMethodUser()) {
    const int outcome = PickAndApply(MethodRecords[card].targetKind);
    if (outcome >= 0) {
      used = outcome;
      break;
    }
    if (GameEnded() || IsDecisionTimeUp()) break;
  }
  ResetInput();
  FullRedraw = 1;
  MethodPickMode = -1;
  if (used) {
    // A card that reached no effect (a group it does not belong to) is spent and leaves the phase
    // as it was: left at 4, the board loop would run the flow again for a card no longer held.
    if (TurnPhase == 4) TurnPhase = 0;
    if (TurnPhase == 0 && MasterRecords[CurrentMaster].controller == CONTROL_LOCAL) CursorVisible = 1;
    return;
  }
  TurnPhase = 0;
  PanelRedrawFlag = 0;
  DrawBoardPanel();
}

int ChooseMethodUser() {
  int32_t flags[PARTY_SLOTS];
  MarkMethodUsers(CurrentMaster, MethodUseState.card, flags);
  DrawMethodUserPanel(flags);
  ResetInput();
  FullRedraw = 1;
  CursorVisible = 1;
  int chosen = 0;
  for (;;) {
    PollInput();
    if (GameEnded()) break;
    HoverPartySlot = PartySlotUnderCursor(flags);
    if (InputState.LeftButton == 1) {
      if (HoverPartySlot >= 0 && PressFrame(Frames(), kFrameEmptyParty, PartyX(HoverPartySlot), kPartyY))
        SoundManager.PlaySoundEffect(kSoundPress, 0);
    } else if (InputState.LeftButton == 2) {
      if (HoverPartySlot >= 0 && FrameClicked(Frames(), kFrameEmptyParty, PartyX(HoverPartySlot), kPartyY)) {
        MethodUseState.userGeneral = MasterRecords[CurrentMaster].party[HoverPartySlot];
        chosen = 1;
      }
      EndPress();
      if (chosen) break;
    } else if (InputState.RightButton == 2) {
      break;
    }
    RedrawBoardScreen();
    if (HoverPartySlot >= 0) DrawHoveredUser(HoverPartySlot);
    EndFrame();
    if (IsDecisionTimeUp()) break;
  }
  HoverPartySlot = -1;
  PanelRedrawFlag = 1;  // the board's own panel comes back
  FullRedraw = 1;
  return chosen;
}

void DrawMethodUserPanel(const int32_t flags[PARTY_SLOTS]) {
  DrawBoardPanel();
  PanelRedrawFlag = 0;
  A_SURFACE* panel = &PanelSurface;
  if (!panel->rows || CurrentMaster < 0 || CurrentMaster >= MASTER_COUNT) return;
  const MasterRecord& m = MasterRecords[CurrentMaster];
  for (int slot = 0; slot < PARTY_SLOTS; ++slot) {
    const int32_t g = m.party[slot];
    const PictureSet* portrait = Portrait(g);
    const A_PIC_FRAME* still = portrait ? SetFrame(portrait, 0) : nullptr;
    if (!still) {
      if (const A_PIC_FRAME* empty = SetFrame(Frames(), kFrameEmptyParty)) empty->draw_frame(panel, PartyX(slot), 2);
    } else if (flags[slot]) {
      still->draw_frame(panel, PartyX(slot), 2);
      DrawUserBars(panel, g, slot, 549 - kPanelY);
    } else {
      still->draw_frame_tint(panel, PartyX(slot), 2, 0);
    }
  }
  // The card in play shows raised in its slot.
  if (SelectedMethodSlot >= 0 && SelectedMethodSlot < METHOD_SLOTS && MethodUseState.card >= 0)
    if (const A_PIC_FRAME* raised = SetFrame(&BoardPictures[PIC_METHOD], MethodUseState.card * 2))
      raised->draw_frame(panel, CardX(SelectedMethodSlot), kCardRowY);
}

void SetMethodPickColumnRule(int32_t master) {
  MethodPickColumnLimit = -1;
  if (GameState.map != kGateMap || !MapCells || master < 0 || master >= MASTER_COUNT || BoardMap.width <= 0) return;
  bool shut = false;
  for (int32_t c = 0, n = BoardCellCount(); c < n && !shut; ++c) shut = MapCells[c].blocking == 1;
  if (!shut) return;
  MethodPickColumnLimit = kGateColumn;
  MethodPickMasterColumn = MasterRecords[master].cell % BoardMap.width;
}

int PickMethodTarget(int32_t mode) {
  std::memset(MethodPickHighlight, 0, sizeof MethodPickHighlight);
  if (ReachArray && MapCells)
    for (int32_t c = 0, n = BoardCellCount(); c < n; ++c)
      ReachArray[c] = CanHoldInfluence(c) && ColumnAllowed(c % BoardMap.width) ? 1 : 0;
  MethodPickMode = mode;
  if (mode == 0) {
    if (ReachArray) ClearMasterCells();
  } else {
    HighlightObjects(mode);
  }
  FullRedraw = 1;
  ResetInput();
  CursorVisible = 1;
  int picked = 0;
  for (;;) {
    PollInput();
    if (GameEnded()) break;
    if (InputState.RightButton == 2) break;
    if (InputState.LeftButton == 1) {
      PressRect(kPickLeft, kPickTop, kPickRight, kPickBottom);
    } else if (InputState.LeftButton == 2) {
      const int32_t x = InputState.CursorX, y = InputState.CursorY;
      if (RectClicked(kPickLeft, kPickTop, kPickRight, kPickBottom) && x < kPickRight && y < kPickBottom)
        picked = AcceptMethodTarget(mode, ScreenToCell(x, y));
      EndPress();
      if (picked) break;
    }
    RedrawBoardScreen();
    EndFrame();
    if (IsDecisionTimeUp()) break;
  }
  MethodPickMode = -1;
  FullRedraw = 1;
  return picked;
}

int AcceptMethodTarget(int32_t mode, int32_t cell) {
  const int32_t x = InputState.CursorX, y = InputState.CursorY;
  switch (mode) {
    case 0:
      if (!BoardCellInMap(cell) || !ReachArray || !IsRoadCell(cell) || ReachArray[cell] == 0) return 0;
      MethodUseState.targetCell = cell;
      return 1;
    case 1:
    case 2:
      return PickMasterPieceAt(x, y) && (mode == 2 || MethodUseState.targetMaster != CurrentMaster);
    case 3:
    case 4: {
      if (!PickCityAt(x, y)) return 0;
      const int32_t owner = CityRecords[MethodUseState.targetCity].owner;
      return mode == 3 ? owner == CurrentMaster : owner != -1 && owner != CurrentMaster;
    }
    default:
      return 0;
  }
}

int32_t SelectMethodGeneral(int32_t master) {
  int32_t list[PARTY_SLOTS];
  int32_t n = 0;
  if (master >= 0 && master < MASTER_COUNT) {
    Masters.PackParty(master);
    for (int32_t g : MasterRecords[master].party)
      if (g >= 0 && g < GENERAL_COUNT && n < PARTY_SLOTS && Generals.GetHp(g, 1) != Generals.GetMaxHp(g, 1))
        list[n++] = g;
  }
  PictureSet set;
  LoadPictureSet(&set, "interface\\methodgen", -1, 0);
  ButtonRecord ok = MakeButton(315, 382, 1, 1, 2, 100);
  ButtonRecord cancel = MakeButton(426, 382, 3, 1, 2, 100);
  A_SURFACE rows;
  if (n > 0) CreateSurface(&rows, kListWidth, kRowHeight * n);
  int32_t selected = -1;
  auto redrawRows = [&] {
    if (n > 0) DrawMethodGeneralList(&rows, &set, list, n, selected);
  };
  redrawRows();
  ResetInput();
  FullRedraw = 1;
  CursorVisible = 1;
  int32_t result = -1;
  for (;;) {
    PollInput();
    if (GameEnded()) break;
    int32_t hovered = -1;
    for (int32_t r = 0; r < n && hovered < 0; ++r)
      if (MouseInRect(kListX, kListY + kRowHeight * r, kListX + kListWidth - 1, kListY + kRowHeight * (r + 1) - 1))
        hovered = r;
    bool done = false;
    if (InputState.LeftButton == 1) {
      if (hovered >= 0 && hovered != selected) {
        selected = hovered;
        redrawRows();
        FullRedraw = 1;
        SoundManager.PlaySoundEffect(kSoundRow, 0);
      }
      if (ButtonPressed(&set, &ok, selected >= 0)) SoundManager.PlaySoundEffect(kSoundPress, 0);
      else if (ButtonPressed(&set, &cancel)) SoundManager.PlaySoundEffect(kSoundCancel, 0);
    } else if (InputState.LeftButton == 2) {
      if (selected >= 0 && ButtonClicked(&set, &ok)) {
        result = list[selected];
        done = true;
      } else if (ButtonClicked(&set, &cancel)) {
        done = true;
      }
      EndPress();
    }
    if (done) break;
    RedrawBoardScreen();
    RedrawFrame(&set, 0, 188, 95);
    if (n > 0) RedrawSurface(&rows, kListX, kListY);
    if (n < 7) RedrawFrame(&set, 7, kListX, kListY + kRowHeight * n);
    if (hovered >= 0) DrawFrameMarked(&set, 8, kListX - 3, kListY - 3 + kRowHeight * hovered);
    DrawButton(&set, &ok, selected >= 0);
    DrawButton(&set, &cancel, 1);
    EndFrame();
    if (IsDecisionTimeUp()) break;
  }
  if (n > 0) FreeSurface(&rows);
  if (set.frames) FreePictureSet(&set);
  FullRedraw = 1;
  return result;
}

void DrawMethodGeneralList(A_SURFACE* surface, const PictureSet* set, const int32_t* list, int32_t n,
                           int32_t selected) {
  DrawGeneralStatusRows(surface, set, list, n, selected >= 0 && selected < n ? list[selected] : -1);
}
