// The defeat and victory screens, the story stage score, the story's movies and the score board.
#include "board/screens/end_screens.h"

#include <cstdio>
#include <cstring>

#include "a_lib/a_file.h"
#include "a_lib/a_font.h"
#include "a_lib/a_movie.h"
#include "a_lib/a_pic.h"
#include "a_lib/a_util.h"
#include "board/board_globals.h"
#include "board/rules/day_step.h"
#include "board/game_state.h"
#include "board/map/board_pictures.h"
#include "board/rules/rules.h"
#include "board/screens/screens.h"
#include "board/rules/victory.h"
#include "board/turn/board_screen.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/popup_links.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/stage_data.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "platform/input.h"

// Shows the pages that close a stage: an animated defeat or victory picture, the story score, the
// score board and the movies. Except for the movies, each page runs its own loop that polls input,
// redraws and presents until it is done, while the caller waits. ShowStoryScore computes and
// returns the score; LoadSaveScoreBoard ranks a score in a table kept on disk and leaves its row
// in NewScoreRank, which DrawScoreTables skips and ShowScoreBoard blinks. These loops set
// CursorVisible and FullRedraw on entry, since the page before may have left the cursor hidden.
ScoreBoardFile ScoreBoard;
// kScoreBoardRows, one past the last row, means that no row is new: the board was only viewed or
// the score did not make the table.
int32_t NewScoreRank = kScoreBoardRows;

namespace {

constexpr const char* kScoreBoardFile = "history\\board.sav";
constexpr int32_t kSoundPress = 0;
constexpr int32_t kScoreTrack = 140;
constexpr int32_t kDigitBase = 22;  // digit frames 22-31 of "interface\digital"
constexpr int32_t kDigitStep = -8;
constexpr int32_t kWhite = 0x7FFF;
constexpr int32_t kTableWidth = 250;
constexpr int32_t kTableHeight = 279;
constexpr int32_t kStoryTableX = 140;
constexpr int32_t kFreeTableX = 416;
constexpr int32_t kTableY = 233;
constexpr int32_t kRowHeight = 28;
constexpr uint32_t kBlinkMs = 300;
constexpr int32_t kStrMasterNames = 89;
constexpr int32_t kStrMapNames = 75;
constexpr int32_t kStrDaysLabel = 88;

// Defeat and victory differ only in these.
struct ResultScreen {
  int32_t master;
  const char* pictures;
  const char* key;
  int32_t argColour;
  // Only the defeat screen sets it: checkNetLink can then end the screen before its last frame has
  // run out.
  bool leavesOnLinkLoss;
};

// Steps through eight frames and returns by itself; the input polled on the way is not looked at,
// so the player cannot skip it. Frames 0 to 6 stay a little over 200 ms each and frame 7 over 3000
// ms, about 7 * 200 + 3000 = 4400 ms in all.
void RunResultScreen(const ResultScreen& s) {
  if (!IsMasterIndex(s.master)) return;
  MessageLine line{};
  char text[TEXT_LINE_MAX] = {};
  const int32_t count = TextReader.CountKeyLines("msg\\winlose.msg", s.key);
  if (count > 0) TextReader.GetKeyLine(text, sizeof text, "msg\\winlose.msg", RandomBelow(count), s.key);
  BuildMessageLine(&line, text, MasterName(s.master));
  A_FONT font;
  Writer.LoadFont("font\\wpop24_2", &font);
  TextStyle style;
  MakeTextStyle(&style, 0, -1, s.argColour, -1, &font, &font);
  PictureSet set;
  // Each master owns eight frames in a row, so master 3 uses 24 to 31.
  LoadPictureSet(&set, s.pictures, 8 * s.master, 8);
  FullRedraw = 1;
  CursorVisible = 0;
  ResetInput();
  int32_t frame = 0;
  uint32_t since = GameClock();
  for (;;) {
    PollInput();
    if (s.leavesOnLinkLoss && PopupLinks.checkNetLink()) break;
    PopupLinks.redrawBoardScreen();
    PopupLinks.updateNetChat();
    RedrawFrame(&set, frame, 0, 0);
    if (frame == 7) Writer.RedrawMessageLineWrapped(&line, 210, 293, &style, 32, 24);
    PresentFrame(&CursorPictures, CursorFrame);
    const uint32_t stay = frame < 7 ? 200 : 3000;
    if (GameClock() - since > stay) {
      if (frame == 7) break;
      ++frame;
      since = GameClock();
      FullRedraw = 1;
    }
  }
  if (set.frames) FreePictureSet(&set);
  Writer.FreeFont(&font);
  FullRedraw = 1;
}

// The string of an entry's master or map, null when a damaged board names one outside the table.
const char* TableString(int32_t base, int32_t index) {
  if (index < 0 || index >= STR_INI_COUNT - base) return nullptr;  // no sum: index is any word of the file
  return StrIni(base + index);
}

// A free game's entry keeps its map number in days, so there that word must name a map string; in
// a story entry it is a plain day count and is not tested. DrawRow uses TableString's result
// directly, so its callers ask here first.
bool EntryDrawable(const ScoreBoardEntry& e, bool story) {
  if (e.used != 1 || !TableString(kStrMasterNames, e.master)) return false;
  return story || TableString(kStrMapNames, e.days);
}

// One row's texts and numbers at (x, y) of a surface (the table's own origin), or with redraw
// routines on the back buffer when surface is null.
void DrawRow(A_SURFACE* surface, const PictureSet* digits, const ScoreBoardEntry& e, bool story, int32_t x,
             int32_t row) {
  const auto text = [&](const char* t, int32_t tx, int32_t ty) {
    if (surface)
      Writer.DrawTextOn(t, x + tx, ty, kWhite, surface);
    else
      Writer.RedrawText(t, x + tx, ty, kWhite);
  };
  const auto number = [&](int32_t v, int32_t nx, int32_t ny) {
    if (surface)
      DrawSpriteNumber(surface, digits, v, x + nx, ny, kDigitBase, kDigitStep, 0);
    else
      RedrawSpriteNumber(digits, v, x + nx, ny, kDigitBase, kDigitStep, 0);
  };
  // A table surface has its own origin, while the back buffer needs the table's place on the
  // screen. Story row 2 lies at 8 + 56 = 64 on the surface and at 233 + 64 = 297 on the back
  // buffer, the same spot once the surface is shown at kTableY.
  const int32_t top = surface ? 0 : kTableY;
  if (story) {
    const int32_t y = top + 8 + kRowHeight * row;
    text(TableString(kStrMasterNames, e.master), 40, y - 1);
    number(e.days, 147, y);
    text(StrIni(kStrDaysLabel), 158, y - 1);
    number(e.score, 234, y);
  } else {
    const int32_t y = top + 7 + kRowHeight * row;
    text(TableString(kStrMasterNames, e.master), 40, y);
    text(TableString(kStrMapNames, e.days), 126, y);
    number(e.score, 234, y + 1);
  }
}

// ShowScoreBoard loads and frees these four; DrawScoreTables reads the two picture sets, so they
// have to be loaded before it runs.
PictureSet BoardBackground;
PictureSet ScoreDigits;
A_SURFACE StoryTable;
A_SURFACE FreeTable;

// The soldiers include those in the master's existing cities. Cash 5000, deposit 2000, 1000
// soldiers, fame 50, 4 cities and levels adding up to 30 give 5000 + 2000 + 3000 + 10000 + 40000 +
// 30 = 60030. The weights are applied in 64 bits, so the sum can pass the 32-bit range.
int64_t MasterScoreSum(int32_t m) {
  int64_t soldiers = Masters.GetSoldiers(m);
  for (int c = 0; c < CITY_COUNT; ++c)
    if (CityRecords[c].exists && CityRecords[c].owner == m) soldiers += Cities.GetCitySoldiers(c);
  int32_t list[GENERAL_COUNT];
  const int n = Masters.ListGenerals(m, list, 1);
  int64_t levels = 0;
  for (int i = 0; i < n; ++i) levels += GeneralRecords[list[i]].level;
  return static_cast<int64_t>(Masters.GetCash(m)) + Masters.GetDeposit(m) + 3 * soldiers +
         200 * static_cast<int64_t>(Masters.GetFame(m)) + 10000 * static_cast<int64_t>(Masters.CountCities(m)) +
         levels;
}

// The game's sound device is shut down for the length of the movie and opened anew afterwards.
// Music that was playing is not started again here; the next screen has to do that.
void PlayStoryMovie(const char* path) {
  ClearScreenBlack();
  SoundManager.StopMusic();
  SoundManager.CloseMusic();
  SoundManager.StopAllWaves();
  SoundManager.ShutdownSound();
  a_play_movie(MainWindow, 0, 0, 800, 600, path, plat::key::Escape);
  SoundManager.InitSound(MainWindow);
  // The device comes back at its own default levels: the player's levels apply again.
  SoundManager.SetMusicVolume(GameState.musicLevel * 25);
  SoundManager.SetEffectsVolume(GameState.effectsLevel * 25);
  ClearScreenBlack();
}

}  // namespace

// ---- Defeat and victory --------------------------------------------------------------------------

void ShowMasterDefeated() {
  RunResultScreen({EliminatedMaster, "interface\\masterdead", "die", 0x7C00, true});
}

void ShowMasterVictory() {
  RunResultScreen({StageWinner, "interface\\masterwin", "win", 0x7FE0, false});
}

// ---- Story score ---------------------------------------------------------------------------------

int32_t ComputeStoryScore(int32_t master) {
  if (!IsMasterIndex(master)) return 1;
  const int64_t s = MasterScoreSum(master);
  const int64_t t = CountExistingCities();
  int64_t divisor = static_cast<int64_t>(GameState.DayCounter) + 5 * t;
  if (divisor < 1) divisor = 1;  // a map without cities won on day 0
  // With a sum of 60030, 10 cities and day 100: 60030 / 50 = 1200, times 50 is 60000, divided by
  // 100 + 50 gives 400. Dividing by 50 first drops the remainder. Without cities the product is 0
  // and the score becomes 1.
  const int64_t score = t * 5 * (s / 50) / divisor;
  if (score <= 0) return 1;
  return static_cast<int32_t>(score > INT32_MAX ? INT32_MAX : score);
}

// Also opens when StageWinner is no master: the five figures are then 0, the score is 1, and the
// portrait and seat plate are left out. The score is computed once before the loop, so it holds
// still while the page is open.
int32_t ShowStoryScore() {
  const int32_t m = StageWinner;
  ButtonRecord ok = MakeButton(371, 461, 1, 1, 2, 100);
  char stageName[TEXT_LINE_MAX] = {};
  Stage.GetStageKey(stageName, sizeof stageName, GameState.stage, "StageName");
  const int32_t score = ComputeStoryScore(m);
  PictureSet set;
  LoadPictureSet(&set, "interface\\storyscore", -1, 0);
  PictureSet digits;
  LoadPictureSet(&digits, "interface\\digital", -1, 0);
  A_PIC_FRAME portrait;
  const int32_t own = IsMasterIndex(m) ? MasterRecords[m].ownGeneral : -1;
  // LoadPicture runs only for a valid general, and the flag later guards both drawing and freeing.
  // The frame is the second in a group of four: portrait 5 gives frame 21.
  const bool hasPortrait = IsGeneralIndex(own) && LoadPicture(&portrait, "interface\\general",
                                                              GeneralRecords[own].portrait * 4 + 1);
  const int32_t values[5] = {IsMasterIndex(m) ? Masters.GetFame(m) : 0, IsMasterIndex(m) ? Masters.CountGenerals(m, 1) : 0,
                             IsMasterIndex(m) ? Masters.GetSoldiers(m) : 0, IsMasterIndex(m) ? Masters.GetCash(m) : 0,
                             IsMasterIndex(m) ? Masters.CountCities(m) : 0};
  Writer.SetFont(&GameFont(FONT_YKAI13));
  FullRedraw = 1;
  CursorVisible = 1;
  ResetInput();
  for (bool done = false; !done;) {
    PollInput();
    if (InputState.LeftButton == 1) {
      if (ButtonPressed(&set, &ok)) SoundManager.PlaySoundEffect(kSoundPress, 1);
    } else if (InputState.LeftButton == 2) {
      done = ButtonClicked(&set, &ok);
      EndPress();
    }
    // Has to follow the button branch, which assigns done: a release off the button would
    // otherwise turn a lost link back into false.
    if (PopupLinks.checkNetLink()) done = true;
    PopupLinks.redrawBoardScreen();
    RedrawFrame(&set, 0, 237, 56);
    if (hasPortrait) RedrawFrameObject(&portrait, 306, 189);
    if (IsMasterIndex(m)) RedrawFrame(&BoardPictures[PIC_MAINFRAME], MasterFrame(m, kSeatPlate), 309, 315);
    for (int k = 0; k < 5; ++k) RedrawSpriteNumber(&digits, values[k], 516, 199 + 30 * k, kDigitBase, kDigitStep, 0);
    RedrawSpriteNumber(&digits, GameState.DayCounter, 449, 359, kDigitBase, kDigitStep, 0);
    RedrawSpriteNumber(&digits, score, 479, 397, kDigitBase, kDigitStep, 0);
    Writer.SetFont(&GameFont(FONT_YKAI13));
    Writer.RedrawText(stageName, 431, 142, kWhite);
    DrawButton(&set, &ok, 1);
    PresentFrame(&CursorPictures, CursorFrame);
  }
  if (hasPortrait) FreePicture(&portrait);
  if (set.frames) FreePictureSet(&set);
  if (digits.frames) FreePictureSet(&digits);
  FullRedraw = 1;
  // The totals grow each time the page is shown, so a second showing for the same stage would
  // count it twice. storyTotal1 gathers days and storyTotal2 scores; a free game leaves both
  // alone.
  if (GameState.storyGame) {
    GameState.storyTotal1 += GameState.DayCounter;
    GameState.storyTotal2 += score;
  }
  return score;
}

// ---- Score board ---------------------------------------------------------------------------------

int32_t LoadSaveScoreBoard(int32_t master, int32_t score) {
  std::memset(&ScoreBoard, 0, sizeof ScoreBoard);
  NewScoreRank = kScoreBoardRows;
  if (FileExists(kScoreBoardFile)) {
    A_FILE f;
    ScoreBoardFile staged{};
    if (f.open_read(kScoreBoardFile)) {
      const bool whole = f.size() == static_cast<int32_t>(sizeof staged) &&
                         f.read(&staged, sizeof staged) == static_cast<int32_t>(sizeof staged);
      f.close();
      if (whole)
        ScoreBoard = staged;
      else
        a_log("[board] %s is damaged: read as empty", kScoreBoardFile);
    }
  }
  if (master == -1) return NewScoreRank;
  ScoreBoardEntry* table = GameState.storyGame ? ScoreBoard.story : ScoreBoard.free;
  // A tie ranks below the older entry: 700 against 900, 700, 700, 300 gets rank 3. The first row
  // not in use also ends the search.
  int rank = 0;
  while (rank < kScoreBoardRows && table[rank].used == 1 && table[rank].score >= score) ++rank;
  if (rank == kScoreBoardRows) return NewScoreRank;
  // Moves from the bottom up so that each row is copied before it is overwritten; the last row
  // falls off.
  for (int i = kScoreBoardRows - 1; i > rank; --i) table[i] = table[i - 1];
  // The second word is the day count in a story game and the map number in a free game. The master
  // stored is chosenMaster; the master argument only tells that there is a result to enter.
  table[rank] = {1, GameState.storyGame ? GameState.DayCounter : GameState.map, score, GameState.chosenMaster};
  NewScoreRank = rank;
  if (!WriteFileAtomically(kScoreBoardFile, &ScoreBoard, sizeof ScoreBoard))
    a_log("[board] %s could not be written", kScoreBoardFile);
  return NewScoreRank;
}

void DrawScoreTables(int32_t master) {
  Writer.SetFont(&GameFont(FONT_YKAI13));
  const struct {
    A_SURFACE* surface;
    int32_t x;
    ScoreBoardEntry* rows;
    bool story;
  } tables[2] = {{&StoryTable, kStoryTableX, ScoreBoard.story, true}, {&FreeTable, kFreeTableX, ScoreBoard.free, false}};
  for (const auto& t : tables) {
    if (t.surface->width != kTableWidth) CreateSurface(t.surface, kTableWidth, kTableHeight);
    t.surface->set_clip(nullptr);
    t.surface->fill_rect(0, 0, kTableWidth, kTableHeight, 0);
    // Shifting the background by the table's place copies the part that lies under the table:
    // screen pixel (140, 233) lands on (0, 0) of the story surface, so the table blends into the
    // page.
    if (A_PIC_FRAME* f = SetFrame(&BoardBackground, 0)) f->draw_frame(t.surface, -t.x, -kTableY);
    const bool newHere = master != -1 && t.story == (GameState.storyGame != 0);
    for (int i = 0; i < kScoreBoardRows; ++i) {
      // Left out of the surface because ShowScoreBoard draws this row over it in turns; painted
      // here, it would not vanish during the blink.
      if (newHere && i == NewScoreRank) continue;
      if (EntryDrawable(t.rows[i], t.story)) DrawRow(t.surface, &ScoreDigits, t.rows[i], t.story, 0, i);
    }
  }
}

void ShowScoreBoard(int32_t master, int32_t score) {
  ButtonRecord ok = MakeButton(353, 532, 1, 1, 2, 100);
  LoadPictureSet(&BoardBackground, "interface\\board", -1, 0);
  LoadPictureSet(&ScoreDigits, "interface\\digital", -1, 0);
  CreateSurface(&StoryTable, kTableWidth, kTableHeight);
  CreateSurface(&FreeTable, kTableWidth, kTableHeight);
  LoadSaveScoreBoard(master, score);
  DrawScoreTables(master);
  PlayMusicTrack(kScoreTrack, 1);
  FullRedraw = 1;
  CursorVisible = 1;
  ResetInput();
  const bool story = GameState.storyGame != 0;
  const bool blinks = master != -1 && NewScoreRank < kScoreBoardRows;
  const ScoreBoardEntry* newEntry = blinks ? &(story ? ScoreBoard.story : ScoreBoard.free)[NewScoreRank] : nullptr;
  const int32_t rowX = story ? kStoryTableX : kFreeTableX;
  bool rowShown = false;
  uint32_t blinkAt = GameClock();
  plat::async_key_state(plat::key::Escape);  // an Esc from before the board does not close it
  for (bool done = false; !done;) {
    PollInput();
    // Esc closes the board as its OK button does.
    if (plat::async_key_state(plat::key::Escape)) {
      SoundManager.PlaySoundEffect(kSoundPress, 1);
      done = true;
    } else if (InputState.LeftButton == 1) {
      if (ButtonPressed(&BoardBackground, &ok)) SoundManager.PlaySoundEffect(kSoundPress, 1);
    } else if (InputState.LeftButton == 2) {
      done = ButtonClicked(&BoardBackground, &ok);
      EndPress();
    }
    RedrawFrame(&BoardBackground, 0, 0, 0);
    RedrawSurface(&StoryTable, kStoryTableX, kTableY);
    RedrawSurface(&FreeTable, kFreeTableX, kTableY);
    if (blinks) {
      const int32_t y = kTableY + kRowHeight * NewScoreRank;
      if (GameClock() - blinkAt > kBlinkMs) {
        rowShown = !rowShown;
        blinkAt = GameClock();
        // Marked dirty on both changes, since turning the row off draws nothing itself.
        AddDirtyRect(rowX, y, rowX + kTableWidth, y + 27);
      }
      if (rowShown && EntryDrawable(*newEntry, story)) {
        Writer.SetFont(&GameFont(FONT_YKAI13));
        DrawRow(nullptr, &ScoreDigits, *newEntry, story, rowX, NewScoreRank);
      }
    }
    DrawButton(&BoardBackground, &ok, 1);
    PresentFrame(&CursorPictures, CursorFrame);
  }
  FreeSurface(&StoryTable);
  FreeSurface(&FreeTable);
  if (BoardBackground.frames) FreePictureSet(&BoardBackground);
  if (ScoreDigits.frames) FreePictureSet(&ScoreDigits);
  FullRedraw = 1;
}

// ---- Movies --------------------------------------------------------------------------------------

void PlayLoseMovie() {
  // Master 4 plays loser\lose04.mpg; PlayEndingMovie pads its file numbers the same way.
  char path[32];
  std::snprintf(path, sizeof path, "loser\\lose%02d.mpg", GameState.chosenMaster);
  PlayStoryMovie(path);
}

void PlayEndingMovie() {
  char path[32];
  std::snprintf(path, sizeof path, ".\\data\\%02d.mpg", GameState.chosenMaster);
  PlayStoryMovie(path);
}

// Leaves the cursor hidden and FullRedraw set, so the screen that follows has to show the cursor
// again if it needs one. The clip is removed first, or the fill could stop at an old clip
// rectangle.
void ClearScreenBlack() {
  FullRedraw = 1;
  CursorVisible = 0;
  ResetInput();
  BackSurface.set_clip(nullptr);
  BackSurface.fill_rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0);
  PresentFrame(&CursorPictures, CursorFrame);
}
