// The mission screen: its information panel, the five share tabs and their per-mille math; and the
// board panel's card strip sliding between the two card groups.
#include "board/screens/mission.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "board/turn/board_chat.h"
#include "board/board_globals.h"
#include "board/map/board_pictures.h"
#include "board/turn/board_screen.h"
#include "board/screens/free_map_info.h"
#include "board/game_state.h"
#include "board/screens/screens.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/stage_data.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"

// Draws the mission window over the live board and animates the card strip of the board panel.
// ShowMission builds the goal text once into an off-screen surface, then loops over input, tab
// clicks and drawing until OK, a lost link or the decision timer ends it. The chosen tab and its
// computed rows live in MissionShares: ComputeMissionShares fills them for the tab set there, so
// the tab must be set first, and the loop only reads them back as icons, bars and percentages.
// SlideCardStrip runs a loop of its own that switches CardGroupShown and moves both card rows by
// the clock.
MissionSharesRecord MissionShares;

namespace {

constexpr int kSoundPress = 0;
constexpr int32_t kWindowX = 185, kWindowY = 59;
constexpr int32_t kPanelX = 205, kPanelY = 142, kPanelW = 407, kPanelH = 182;
constexpr int32_t kWhite = 0x7FFF;
// "interface\mission" frames.
constexpr int kFrameWindow = 0, kFrameOk = 1, kFrameTab = 3, kFrameBar = 18, kFrameBarOthers = 25,
              kFrameBarUnowned = 26, kFrameIcon = 27, kFrameIconOthers = 34, kFrameIconUnowned = 35,
              kFrameBarExtra = 36, kFrameIconExtra = 41;

// Tests the index before reading the record, so an owner of -1 is simply not in play.
bool MasterInPlay(int32_t m) { return IsMasterIndex(m) && MasterRecords[m].inPlay != 0; }

// The row values of one tab for masters in play, the others and the unowned cities.
int64_t MasterValue(int tab, int32_t m) {
  int64_t v = 0;
  switch (tab) {
    case 0:
      // Widening cash before the addition keeps a large cash plus deposit from overflowing 32
      // bits.
      return static_cast<int64_t>(Masters.GetCash(m)) + Masters.GetDeposit(m);
    case 1:
      for (int c = 0; c < CITY_COUNT; ++c)
        if (CityRecords[c].exists && CityRecords[c].owner == m) v += Cities.GetDevelopment(c);
      return v;
    case 2:
      // Soldiers the master holds himself are the starting value; those standing in his existing
      // cities are added on top.
      v = Masters.GetSoldiers(m);
      for (int c = 0; c < CITY_COUNT; ++c)
        if (CityRecords[c].exists && CityRecords[c].owner == m) v += Cities.GetCitySoldiers(c);
      return v;
    case 3:
      return Masters.CountGenerals(m, 1);
    default:
      return Masters.CountCities(m);
  }
}

// owner -1: cities without an owner; -2: cities of masters not in play.
int64_t CityGroupValue(int tab, int32_t which) {
  // The codes for which run opposite to the row constants: -2 here fills kMissionOthersRow (-1),
  // and -1 here fills kMissionUnownedRow (-2). Passing a row constant straight in would swap the
  // two groups.
  int64_t v = 0;
  for (int c = 0; c < CITY_COUNT; ++c) {
    const CityRecord& city = CityRecords[c];
    if (!city.exists) continue;
    const bool unowned = !IsMasterIndex(city.owner);
    // For -1 only cities without a valid owner stay; otherwise only those whose owner is a valid
    // master not in play.
    if (which == -1 ? !unowned : (unowned || MasterInPlay(city.owner))) continue;
    switch (tab) {
      case 1: v += Cities.GetDevelopment(c); break;
      case 2: v += Cities.GetCitySoldiers(c); break;
      case 3: v += Cities.CountGarrison(c); break;
      // The city tab counts one per city. The money tab would land here too, but
      // ComputeMissionShares asks for no city group on tab 0.
      default: v += 1; break;
    }
  }
  return v;
}

// A frame the set cannot supply is skipped, so a missing picture leaves a gap instead of a null
// access.
void DrawOn(A_SURFACE* s, const PictureSet* set, int frame, int32_t x, int32_t y) {
  if (const A_PIC_FRAME* f = SetFrame(set, frame)) f->draw_frame(s, x, y);
}

// A message line with the numeric argument formatted as the game writes numbers.
void NumberLine(MessageLine* line, int32_t stringIndex, int32_t value) {
  char number[MESSAGE_ARG_SIZE];
  TextFileReader::FormatEvenNumber(value, number, sizeof number);
  BuildMessageLine(line, StrIni(stringIndex), number);
}

// True for a guest in a net game. The host counts as not joined and takes his stage and goal from
// GameState like a local player.
bool IsJoinedGame() { return NetGameFlag && !HostFlag; }

void BuildMissionPanel(A_SURFACE* panel, const PictureSet* mission) {
  ComputeMissionShares();
  panel->fill_rect(0, 0, kPanelW, kPanelH, SURFACE_COLOUR_KEY);
  // The offset is negative (-20, -83), so the panel receives just the part of the window that lies
  // behind it and covers the same pixels when drawn at its screen place.
  DrawOn(panel, mission, kFrameWindow, kWindowX - kPanelX, kWindowY - kPanelY);
  const int32_t local = NetGameFlag ? OwnMaster : LocalMaster;
  if (IsMasterIndex(local)) {
    const int32_t own = MasterRecords[local].ownGeneral;
    if (own >= 0 && own < GENERAL_COUNT) {
      A_PIC_FRAME portrait;
      // Portraits take four frames each and this loads the first, the one LuckPortraitFrame picks
      // for face 2; portrait 5 gives frame 20.
      if (LoadPicture(&portrait, "interface\\general", 4 * GeneralRecords[own].portrait)) {
        portrait.draw_frame(panel, 28, 10);
        FreePicture(&portrait);
      }
    }
    DrawOn(panel, &BoardPictures[PIC_MAINFRAME], MasterFrame(local, kSeatPlate), 31, 136);
  }
  Writer.SetFont(&GameFont(FONT_YKAI13));
  const char* title = StrIni(NetGameFlag ? (HostFlag ? 101 : 102) : 20 + GameState.storyGame);
  Writer.DrawShadowTextOn(title, 232, 19, kWhite, 0, panel);
  char text[TEXT_LINE_MAX];
  const int32_t stage = IsJoinedGame() ? GameState.map + kFreeStageBase : GameState.stage;
  Stage.GetStageKey(text, sizeof text, stage, "StageName");
  Writer.DrawShadowTextOn(text, 233, 48, kWhite, 0, panel);
  MessageLine line{};
  const int32_t kind = GameState.victoryKind;
  if (IsJoinedGame()) {
    const int32_t m = GameState.victoryParam;
    std::snprintf(text, sizeof text, "%s  %s", StrIni(53), IsMasterIndex(m) ? MasterRecords[m].name : "");
    Writer.DrawShadowTextOn(text, 233, 140, kWhite, 0, panel);
  } else if (kind == 0 || kind == 1 || kind == 5) {
    // The text buffer still holds the stage name here. FindMapWinText empties it first, so a map
    // without a matching line shows a blank goal, not the name again.
    if (GameState.storyGame) Stage.GetStageKey(text, sizeof text, GameState.stage, "Mission");
    else FindMapWinText(text, sizeof text);
    Writer.DrawShadowWrappedTextOn(text, 233, 140, 20, 16, kWhite, 0, panel);
  } else {
    // The other victory kinds use a string chosen by kind with the parameter set in as its number:
    // kind 2 reads string 68.
    NumberLine(&line, 66 + kind, GameState.victoryParam);
    Writer.DrawMessageLineWrappedOn(&line, 233, 140, &MissionStyle, 20, 16, panel);
  }
  if (IsJoinedGame() && JoinedGameRecord) {
    // The stake comes from the lobby's record: only known kinds, weapons in the table, the text cut.
    const JoinedGame& g = *JoinedGameRecord;
    // Clears the goal line left in the buffer, so an unknown wager kind or a weapon outside the
    // table draws nothing.
    text[0] = 0;
    if (g.wagerKind == 0 && g.wagerWeapon >= 0 && g.wagerWeapon < WEAPON_COUNT) {
      std::snprintf(text, sizeof text, "%s %s", StrIni(105), WeaponRecords[g.wagerWeapon].name);
    } else if (g.wagerKind == 1) {
      std::snprintf(text, sizeof text, "%s %u%s", StrIni(106), g.wagerMoney, StrIni(62));
    } else if (g.wagerKind == 2) {
      char stake[sizeof g.wagerText + 1];
      a_copy_cut(stake, sizeof stake, g.wagerText);
      std::snprintf(text, sizeof text, "%s %s", StrIni(107), stake);
    }
    Writer.DrawShadowTextOn(text, 232, 109, kWhite, 0, panel);
  }
  NumberLine(&line, 74, GameState.DayCounter);
  Writer.DrawMessageLineOn(&line, 233, 80, &MissionStyle, panel);
}

// Masters 7-11 lead story stages only: their bars and icons follow the set's seven.
int32_t RowIcon(int32_t item) {
  // Masters 0-6 use frames 27-33 and masters 7-11 use 41-45; the frames between belong to the two
  // group rows and the extra bars.
  if (item >= 0) return item <= 6 ? kFrameIcon + item : kFrameIconExtra + item - 7;
  return item == kMissionOthersRow ? kFrameIconOthers : kFrameIconUnowned;
}
int32_t RowBar(int32_t item) {
  // Same split as RowIcon: master 6 gives bar 24, master 7 gives bar 36.
  if (item >= 0) return item <= 6 ? kFrameBar + item : kFrameBarExtra + item - 7;
  return item == kMissionOthersRow ? kFrameBarOthers : kFrameBarUnowned;
}

}  // namespace

// Both branches round down, so shares may add up to less than 1000. 50,000 of 100,000 gives 500;
// 50,000 of 150,000 takes the coarse branch, 33 times 10, and gives 330 rather than 333.
int32_t MissionPerMille(int64_t value, int64_t total) {
  if (total == 0) return 0;
  if (total <= 100000) return static_cast<int32_t>(value * 1000 / total);
  return static_cast<int32_t>(value * 100 / total * 10);
}

// Works in two passes, since a share needs the total of all rows: values are gathered in a local
// array first and divided afterwards. There is no bounds check, so kSeatCount plus the two group
// rows must fit in kMissionRowsMax.
void ComputeMissionShares() {
  MissionSharesRecord& s = MissionShares;
  const int tab = s.tab;
  s.count = 0;
  s.total = 0;
  int64_t values[kMissionRowsMax] = {};
  for (int seat = 0; seat < kSeatCount; ++seat) {
    const int32_t m = SeatTable[seat];
    if (!IsMasterIndex(m) || Masters.IsEliminated(m)) continue;
    s.rows[s.count].item = m;
    values[s.count++] = MasterValue(tab, m);
  }
  if (tab != 0) {
    s.rows[s.count].item = kMissionOthersRow;
    values[s.count++] = CityGroupValue(tab, -2);
  }
  // Unowned cities get a row for development and city count only. On the soldiers and generals
  // tabs they are left out of the total as well.
  if (tab == 1 || tab == 4) {
    s.rows[s.count].item = kMissionUnownedRow;
    values[s.count++] = CityGroupValue(tab, -1);
  }
  for (int i = 0; i < s.count; ++i) s.total += values[i];
  // With a total of 0 the raw value is stored instead of a share, which is why ShowMission looks
  // at the total before it prints a percentage.
  for (int i = 0; i < s.count; ++i)
    s.rows[i].share = s.total != 0 ? MissionPerMille(values[i], s.total) : static_cast<int32_t>(values[i]);
}

void FindMapWinText(char* out, int outSize) {
  // Emptied before anything can fail, so a file that does not open and a file without a match both
  // return an empty text.
  if (outSize > 0) out[0] = 0;
  char name[32];
  FreeMapFileName(name, sizeof name, GameState.map);
  TextFileHandle h;
  if (!TextReader.OpenTextFile(name, h, TWIN_EXTENSION)) return;
  for (int32_t i = 0; i < h.lineCount; ++i) {
    char line[TEXT_LINE_MAX];
    TextReader.ReadTextLine(line, sizeof line, h, i);
    MapWinLine w{};
    // The first line of the right kind wins. The break still passes through CloseTextFile below.
    if (ParseMapWinLine(line, &w) && w.kind == GameState.victoryKind) {
      a_copy_cut(out, outSize, w.text);
      break;
    }
  }
  TextReader.CloseTextFile(h);
}

void ShowMission() {
  PictureSet mission;
  LoadPictureSet(&mission, "interface\\mission", -1, 0);
  ButtonRecord ok = MakeButton(353, 485, kFrameOk, 1, 2, 100);
  ButtonRecord tabs[kMissionTabs];
  for (int k = 0; k < kMissionTabs; ++k) tabs[k] = MakeButton(525, 328 + 25 * k, kFrameTab + 3 * k, 1, 2, 100);
  A_SURFACE panel;
  CreateSurface(&panel, kPanelW, kPanelH);
  // Must come before BuildMissionPanel, which computes the shares for whatever tab is set;
  // otherwise the window would open with the tab of the last visit.
  MissionShares.tab = 0;
  BuildMissionPanel(&panel, &mission);
  ResetInput();
  FullRedraw = 1;
  CursorFrame = 0;
  CursorVisible = 1;
  Writer.SetFont(&GameFont(FONT_FIX16));
  bool done = false;
  while (!done) {
    PollInput();
    // Leaves by break, not return, so the surface and picture set below are still freed.
    if (NetGameFlag && CheckNetLink()) break;
    if (InputState.LeftButton == 1) {
      if (ButtonPressed(&mission, &ok)) SoundManager.PlaySoundEffect(kSoundPress, 1);
      for (int k = 0; k < kMissionTabs; ++k)
        if (k != MissionShares.tab && ButtonPressed(&mission, &tabs[k])) SoundManager.PlaySoundEffect(kSoundPress, 1);
    } else if (InputState.LeftButton == 2) {
      if (ButtonClicked(&mission, &ok)) done = true;
      for (int k = 0; k < kMissionTabs && !done; ++k)
        if (k != MissionShares.tab && ButtonClicked(&mission, &tabs[k])) {
          // The panel is not rebuilt because nothing on it depends on the tab. The window is
          // marked dirty since the new tab may have fewer rows, and the old ones must be painted
          // over.
          MissionShares.tab = k;
          ComputeMissionShares();
          MarkFrameDirty(&mission, kFrameWindow, kWindowX, kWindowY);
        }
      EndPress();
    }
    RedrawBoardScreen();
    UpdateNetChat();
    RedrawFrame(&mission, kFrameWindow, kWindowX, kWindowY);
    RedrawSurface(&panel, kPanelX, kPanelY);
    const int tab = MissionShares.tab;
    // Each tab has three frames and the chosen one shows its last: tab 4 uses 3 + 12 + 2 = 17,
    // just before the first bar frame.
    RedrawFrame(&mission, kFrameTab + 3 * tab + 2, 525, 328 + 25 * tab);
    Writer.SetFont(&GameFont(FONT_FIX16));
    for (int i = 0; i < MissionShares.count; ++i) {
      const MissionShareRow& r = MissionShares.rows[i];
      const int32_t y = 331 + 20 * i;
      RedrawFrame(&mission, RowIcon(r.item), 220, y);
      RedrawValueBar(&mission, RowBar(r.item), 308, 336 + 20 * i, r.share, 1000);
      char text[32];
      const int32_t share = MissionShares.total != 0 ? r.share : 0;
      // The per-mille share is split into whole percent and one decimal: 337 prints as 33.7%.
      std::snprintf(text, sizeof text, "%3d.%d%s", share / 10, share % 10, "%");
      Writer.RedrawText(text, 465, 333 + 20 * i, kWhite);
    }
    DrawButton(&mission, &ok, 1);
    for (int k = 0; k < kMissionTabs; ++k)
      if (k != tab && DrawButton(&mission, &tabs[k], 1)) break;
    if (NetGameFlag) DrawDecisionTimer(CurrentMaster == OwnMaster);
    PresentFrame(&CursorPictures, CursorFrame);
    if (NetGameFlag && IsDecisionTimeUp()) done = true;
  }
  EndPress();
  FreeSurface(&panel);
  FreePictureSet(&mission);
  FullRedraw = 1;
}

// ---- The card strip ------------------------------------------------------------------------------

void CardStripRows(int32_t flag, int32_t y, int32_t* upper, int32_t* lower) {
  *upper = flag ? y : y - 31;
  *lower = flag ? y + 33 : y;
}

void SlideCardStrip() {
  const int32_t owner = NetGameFlag ? OwnMaster : LocalMaster;
  // The flag is switched before the slide, so it names the group that is arriving. Eleven steps of
  // 3 move y by 33, from 562 to 529 when the war methods come up, or to 595 when the methods come
  // back.
  CardGroupShown = !CardGroupShown;
  const int32_t flag = CardGroupShown;
  const int32_t step = flag ? -3 : 3;
  int32_t y = 562;
  FullRedraw = 1;
  CursorVisible = 1;
  ResetInput();
  const PictureSet* frames = &BoardPictures[PIC_MAINFRAME];
  const PictureSet* cards = &BoardPictures[PIC_METHOD];
  A_RECT clip;
  InitRect(&clip, 415, 562, 765, 595);
  uint32_t last = GameClock();
  int steps = 0;
  while (steps < 11) {
    PollInput();
    if (NetGameFlag && CheckNetLink()) break;
    RedrawBoardScreen();
    UpdateNetChat();
    // Both rows are drawn whole, and the clip hides what lies outside the strip. It is lifted
    // again before the frame is presented.
    BackSurface.set_clip(&clip);
    if (const A_PIC_FRAME* f = SetFrame(frames, 4)) f->draw_frame(&BackSurface, 0, 458);
    if (IsMasterIndex(owner)) {
      const MasterRecord& m = MasterRecords[owner];
      int32_t rowY[2];
      CardStripRows(flag, y, &rowY[0], &rowY[1]);
      for (int group = 0; group < 2; ++group) {
        const int32_t* list = group == 0 ? m.methods : m.warMethods;
        const int32_t limit = group == 0 ? METHOD_COUNT : WAR_METHOD_COUNT;
        for (int j = 0; j < METHOD_SLOTS; ++j) {
          const int32_t x = 415 + 35 * j;
          // The first invalid entry ends the row with an end picture, so cards must lie packed
          // from slot 0; one behind a gap would not be drawn.
          if (list[j] < 0 || list[j] >= limit) {
            if (const A_PIC_FRAME* end = SetFrame(frames, 52)) end->draw_frame(&BackSurface, x, rowY[group]);
            break;
          }
          // Two frames per card, with war methods starting at 81: card 3 is frame 7 in the first
          // group and 87 in the second.
          const A_PIC_FRAME* card = SetFrame(cards, group == 0 ? 2 * list[j] + 1 : 2 * list[j] + 81);
          if (!card) continue;
          if (m.cardsBarred) card->draw_frame_tint(&BackSurface, x, rowY[group], 0);
          else card->draw_frame(&BackSurface, x, rowY[group]);
        }
      }
    }
    BackSurface.set_clip(nullptr);
    // One step every 6 ms: as many steps as the clock allows since the last, so a frame longer
    // than a step does not slow the strip.
    const uint32_t now = GameClock();
    // Only whole steps are taken off the clock, so the rest carries over: after 20 ms, 3 steps are
    // due, last advances by 18 and 2 ms remain. The cap at 11 - steps stops a long frame from
    // overshooting the end position.
    if (now - last > 5) {
      const int32_t due = std::min<int32_t>(static_cast<int32_t>((now - last) / 6), 11 - steps);
      last += 6 * static_cast<uint32_t>(due);
      y += step * due;
      steps += due;
      AddDirtyRect(415, 562, 766, 596);
    }
    PresentFrame(&CursorPictures, CursorFrame);
  }
  // Has the panel and board drawn afresh, replacing the last sliding picture with the resting one.
  PanelRedrawFlag = 1;
  FullRedraw = 1;
  ResetInput();
}
