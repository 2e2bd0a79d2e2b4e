// The study reels: the reel model on the game clock, the reel screen and the timed result panel.
#include "venues/studies/study_reels.h"

#include <cstdio>

#include "a_lib/a_pic.h"
#include "board/rules/day_step.h"
#include "board/game_state.h"
#include "board/program.h"
#include "board/screens/screens.h"
#include "foundation/game_clock.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/popup_links.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/stage_data.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"

namespace {

// Settles how much each studying general gains, by running number reels until the player stops
// them, and shows finished studies on the same panel for a set time. The reel model takes the
// clock as an argument and touches no pictures: StartStudyReels sets the values, StudyReelTick
// moves them, StopStudyReels begins the slow-down, and further ticks bring phase 2.
// RunStudyReelScreen drives that model from the game clock, draws it over a prepared backdrop and
// lets TakeReelGains write the result into the store's columns. ShowStudyResult later reads gains
// from such columns and needs no reel state.
constexpr int32_t kButtonX = REEL_PANEL_X + 239, kButtonY = REEL_PANEL_Y + 277;
// Six steps of 3 pixels make 18, the distance between the shown digit (y + 239) and the next one
// (y + 257). Changing this alone would make the digits jump at each new value.
constexpr int32_t kStepsPerValue = 6;

int32_t ColumnX(int32_t k) { return REEL_PANEL_X + REEL_COLUMN_PITCH * k; }

// Moves one value on and wraps past the maximum: in a range of 2 to 4, shown 3 and next 4 become
// shown 4 and next 2. With equal minimum and maximum both stay on that value.
void Advance(const StudyItemRecord& rec, int32_t& shown, int32_t& next) {
  shown = next;
  next = next + 1 > rec.maxGain ? rec.minGain : next + 1;
}

// Null marks a column to skip: no general, no item, or an item index outside the table's rows. The
// model and both displays use this same test, so they agree on which columns have a reel.
const StudyItemRecord* ItemOf(const StudyStoreSpec& spec, const StudyColumns& c, int32_t k) {
  const int32_t item = c.item[k];
  if (c.general[k] < 0 || item < 0 || item >= spec.files->rows) return nullptr;
  return &spec.table[item];
}

// The pictures of the panel: the store's set, each used column's portrait and item name.
struct PanelPictures {
  PictureSet set;
  PictureSet names;
  A_PIC_FRAME portraits[STUDY_COLUMNS];
  // Set for portraits that loaded, so that drawing and Free leave the other frames alone.
  int portraitLoaded[STUDY_COLUMNS] = {};

  // Pairs with Free, which the caller must run before the object goes away; there is no destructor
  // doing it.
  void Load(const char* pictures, const StudyStoreSpec& spec, const StudyColumns& c) {
    LoadPictureSet(&set, pictures, -1, 0);
    LoadPictureSet(&names, spec.namePictures, -1, 0);
    for (int k = 0; k < STUDY_COLUMNS; ++k)
      if (IsGeneralIndex(c.general[k]))
        portraitLoaded[k] = LoadPicture(&portraits[k], "interface\\general", 4 * GeneralRecords[c.general[k]].portrait);
  }
  void Free() {
    for (int k = 0; k < STUDY_COLUMNS; ++k)
      if (portraitLoaded[k]) FreePicture(&portraits[k]);
    FreePictureSet(&names);
    FreePictureSet(&set);
  }
};

// Draws the panel's pieces onto a surface (the reels' backdrop) ...
struct SurfacePainter {
  // Borrowed: the surface must outlive the painter.
  A_SURFACE* s;
  void Frame(const PictureSet* set, int32_t frame, int32_t x, int32_t y) const {
    if (const A_PIC_FRAME* f = SetFrame(set, frame)) f->draw_frame(s, x, y);
  }
  void Picture(const A_PIC_FRAME& f, int32_t x, int32_t y) const { f.draw_frame(s, x, y); }
  void Text(const char* text, int32_t x, int32_t y, int32_t colour, int32_t shadow) const {
    // A negative shadow colour asks for plain text, as the stat line does with -1.
    if (shadow >= 0) Writer.DrawShadowTextOn(text, x, y, colour, shadow, s);
    else Writer.DrawTextOn(text, x, y, colour, s);
  }
};
// ... or straight into the back buffer's redrawn areas (over the board, whose picture changes).
struct ScreenPainter {
  void Frame(const PictureSet* set, int32_t frame, int32_t x, int32_t y) const { RedrawFrame(set, frame, x, y); }
  void Picture(const A_PIC_FRAME& f, int32_t x, int32_t y) const { RedrawFrameObject(&f, x, y); }
  void Text(const char* text, int32_t x, int32_t y, int32_t colour, int32_t shadow) const {
    if (shadow >= 0) Writer.RedrawShadowText(text, x, y, colour, shadow);
    else Writer.RedrawText(text, x, y, colour);
  }
};

// The panel with every used column's plates, name, portrait, item and stat, its origin at (ox, oy);
// with `gains`, each column's gain in its reel window.
template <typename Painter>
void DrawStudyPanel(const Painter& paint, int32_t ox, int32_t oy, const PanelPictures& p, const StudyStoreSpec& spec,
                    const StudyColumns& c, bool gains) {
  paint.Frame(&p.set, REEL_FRAME_PANEL, ox, oy);
  Writer.SetFont(&GameFont(FONT_MING12));
  for (int k = 0; k < STUDY_COLUMNS; ++k) {
    const StudyItemRecord* rec = ItemOf(spec, c, k);
    if (!rec) continue;
    const int32_t x = ox + REEL_COLUMN_PITCH * k, g = c.general[k];
    paint.Frame(&p.set, REEL_FRAME_NAME_PLATE, x + 31, oy + 47);
    // One byte more than the record's field, and a precision in the format, so a name that fills
    // its field without a terminating zero is still read and ended correctly.
    char name[sizeof GeneralRecords[0].name + 1];
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof GeneralRecords[0].name), GeneralRecords[g].name);
    paint.Text(name, x + 49, oy + 52, 0x7FFF, 0x0842);
    if (p.portraitLoaded[k]) paint.Picture(p.portraits[k], x + 28, oy + 76);
    paint.Frame(&p.set, REEL_FRAME_ITEM_PLATE, x + 27, oy + 203);
    paint.Frame(&p.names, c.item[k], x + 32, oy + 208);
    paint.Text(StrIni(spec.statString + rec->kind), x + 38, oy + 237, 0x0000, -1);
    // The digit goes down first and the window frame over it. A gain of 3 picks frame 19 + 3 = 22;
    // the window itself is frame 19.
    if (gains) {
      paint.Frame(&p.set, REEL_FRAME_WINDOW + c.gain[k], x + 85, oy + 239);
      paint.Frame(&p.set, REEL_FRAME_WINDOW, x + 75, oy + 235);
    }
  }
}

}  // namespace

// ---- The reel model ---------------------------------------------------------------------------------

void StartStudyReels(const StudyStoreSpec& spec, const StudyColumns& c, StudyReels& r, uint32_t now) {
  // Clears phase, step and interval from an earlier run; unused columns keep 0 in both values.
  r = StudyReels{};
  r.last = now;
  for (int k = 0; k < STUDY_COLUMNS; ++k) {
    const StudyItemRecord* rec = ItemOf(spec, c, k);
    if (!rec) continue;
    // Table rows are checked at load: 1 <= minimum <= maximum <= 5.
    r.shown[k] = rec->minGain + RandomBelow(static_cast<uint32_t>(rec->maxGain - rec->minGain + 1));
    // The same wrap as in Advance, so the value scrolling in is right from the first tick.
    r.next[k] = r.shown[k] + 1 > rec->maxGain ? rec->minGain : r.shown[k] + 1;
  }
}

void StopStudyReels(StudyReels& r) {
  // A second stop is ignored; it would otherwise restart the countdown and lengthen the slow-down.
  if (r.phase != 0) return;
  r.phase = 1;
  // Subtracting the step makes the end fall on a value boundary. Stopped at step 4, the countdown
  // is 62: two ticks complete the current value and sixty more pass ten values, ending at step 0.
  r.countdown = 11 * kStepsPerValue - r.step;
}

ReelTick StudyReelTick(const StudyStoreSpec& spec, const StudyColumns& c, StudyReels& r, uint32_t now) {
  // The unsigned difference stays right when the clock wraps round. The interval must be exceeded,
  // so at 10 ms the earliest tick comes after 11.
  if (r.phase == 2 || now - r.last <= static_cast<uint32_t>(r.interval)) return ReelTick::None;
  r.last = now;
  if (++r.step == kStepsPerValue) {
    r.step = 0;
    for (int k = 0; k < STUDY_COLUMNS; ++k)
      if (const StudyItemRecord* rec = ItemOf(spec, c, k)) Advance(*rec, r.shown[k], r.next[k]);
  }
  if (r.phase != 1) return ReelTick::Ticked;
  // The ticks lengthen as the slow-down nears its end.
  if (r.countdown % 3 == 0) r.interval += 1;
  // These additions build on each other and on the one above: at countdown 3 all four apply and
  // the interval grows by 6 ms. From a stop at step 0 it climbs from 10 to 81 ms.
  if (r.countdown < 18) r.interval += 1;
  if (r.countdown < 12) r.interval += 2;
  if (r.countdown < 6) r.interval += 2;
  if (--r.countdown > 0) return ReelTick::Ticked;
  r.phase = 2;
  return ReelTick::Stopped;
}

void TakeReelGains(const StudyReels& r, StudyColumns& c) {
  // Unused columns get 0, which clears any gain left from an earlier study.
  for (int k = 0; k < STUDY_COLUMNS; ++k) c.gain[k] = c.general[k] >= 0 && c.item[k] >= 0 ? r.shown[k] : 0;
}

// ---- The reel screen --------------------------------------------------------------------------------

void RunStudyReelScreen(const StudyStoreSpec& spec, StudyStore& s) {
  StudyColumns& c = s.columns;
  PanelPictures p;
  p.Load(spec.pictures, spec, c);
  // The backdrop: the store screen darkened to half, the panel over it.
  A_SURFACE back;
  CreateSurface(&back, BackSurface.width, BackSurface.height);
  back.set_color_key(-1);
  back.blit_tint(0, 0, &BackSurface, 0, 0, back.width, back.height, 0, 0);  // halfway to black
  // Gains are left out because the digits move and are drawn afresh in every frame.
  DrawStudyPanel(SurfacePainter{&back}, REEL_PANEL_X, REEL_PANEL_Y, p, spec, c, false);
  if (spec.reelTimerRestart && NetGameFlag) StartDecisionTimer(2, 5, 5);
  StudyReels r;
  StartStudyReels(spec, c, r, GameClock());
  ButtonRecord stop = MakeButton(kButtonX, kButtonY, REEL_FRAME_STOP, 3, 2, 100);
  ButtonRecord ok = MakeButton(kButtonX, kButtonY, REEL_FRAME_OK, 3, 2, 100);
  FullRedraw = 1;
  CursorVisible = 1;
  ResetInput();
  bool done = !SetFrame(&p.set, REEL_FRAME_PANEL);
  if (done) {
    // Without the pictures the reels cannot be shown: the study still ends on whole values.
    StopStudyReels(r);
    // Runs the model on an invented clock. Steps of 1000 ms exceed any interval the slow-down
    // reaches, so every call ticks and the loop ends when the countdown does.
    for (uint32_t t = r.last + 1000; r.phase != 2; t += 1000) StudyReelTick(spec, c, r, t);
  }
  while (!done) {
    PollInput();
    if (NetGameFlag && CheckNetLink()) break;
    // Both buttons share one place: stop while spinning, OK once stopped. During the slow-down
    // neither responds.
    ButtonRecord& button = r.phase == 2 ? ok : stop;
    if (r.phase != 1 && InputState.LeftButton == 1 && !InputState.Pressing) {
      if (ButtonPressed(&p.set, &button)) SoundManager.PlaySoundEffect(0, 1);
    } else if (InputState.LeftButton == 2) {
      if (r.phase != 1 && ButtonClicked(&p.set, &button)) {
        if (r.phase == 0) StopStudyReels(r);
        else done = true;
      }
      // Ends the press in every phase, even when the click hit nothing or came during the
      // slow-down.
      EndPress();
    }
    RedrawSurface(&back, 0, 0);
    for (int k = 0; k < STUDY_COLUMNS; ++k) {
      if (!ItemOf(spec, c, k)) continue;
      const int32_t x = ColumnX(k);
      const A_RECT window(x + 75, REEL_PANEL_Y + 235, x + 112, REEL_PANEL_Y + 252);  // inclusive
      if (r.phase == 2) {
        DrawFrameMarked(&p.set, REEL_FRAME_WINDOW + r.shown[k], x + 85, REEL_PANEL_Y + 239);
      } else {
        // At step 3 the shown digit is 9 pixels up at y + 230 and the next at y + 248; clipping
        // keeps the parts outside the window from showing.
        DrawFrameClippedMarked(&p.set, REEL_FRAME_WINDOW + r.shown[k], x + 85, REEL_PANEL_Y + 239 - 3 * r.step, &window);
        DrawFrameClippedMarked(&p.set, REEL_FRAME_WINDOW + r.next[k], x + 85, REEL_PANEL_Y + 257 - 3 * r.step, &window);
      }
      // Drawn after the digits so that the window's frame lies over them.
      DrawFrameMarked(&p.set, REEL_FRAME_WINDOW, x + 75, REEL_PANEL_Y + 235);
    }
    if (r.phase == 0) DrawButton(&p.set, &stop, 1);
    if (r.phase == 2) DrawButton(&p.set, &ok, 1);
    if (NetGameFlag) {
      DrawDecisionTimer(1);
      // Running out of time acts as the button would: it stops spinning reels, or confirms stopped
      // ones. During the slow-down it does nothing.
      if (IsDecisionTimeUp()) {
        if (r.phase == 0) StopStudyReels(r);
        else if (r.phase == 2) done = true;
      }
    }
    PresentFrame(&CursorPictures, CursorFrame);
    // As many ticks as the clock allows since the last one, each at the moment it fell due: a
    // frame longer than a tick does not slow the reels.
    const uint32_t now = GameClock();
    ReelTick tick = ReelTick::None;
    while (tick != ReelTick::Stopped && r.phase != 2 && now - r.last > static_cast<uint32_t>(r.interval)) {
      // Passing the earliest moment the tick accepts carries the remainder over. At an interval of
      // 10 ms and 35 ms elapsed, ticks fall at 11, 22 and 33, and 2 ms count towards the next.
      const ReelTick one = StudyReelTick(spec, c, r, r.last + static_cast<uint32_t>(r.interval) + 1);
      if (one != ReelTick::None) tick = one;
    }
    // One sound a frame, however many ticks were caught up.
    if (tick != ReelTick::None) SoundManager.PlaySoundEffect(75, 0);
    if (tick == ReelTick::Stopped) {
      SoundManager.PlaySoundEffect(61, 0);
      // The OK button takes this place from the next frame, so the area must be redrawn.
      MarkFrameDirty(&p.set, REEL_FRAME_STOP, kButtonX, kButtonY);
      // Gives the player a fresh time limit for confirming.
      if (NetGameFlag) StartDecisionTimer(2, 5, 5);
    }
  }
  // A lost link during the slow-down still leaves whole values.
  TakeReelGains(r, c);
  FreeSurface(&back);
  p.Free();
  PlayMusicTrack(BoardMusicTrack, 1);
  FullRedraw = 1;
}

void RunStudyReels() { RunStudyReelScreen(BookstoreSpec, Bookstore); }
void RunKongfuRoll() { RunStudyReelScreen(KongfuStoreSpec, KongfuStore); }

// ---- The result display -------------------------------------------------------------------------------

void ShowStudyResult(const StudyStoreSpec& spec, const StudyColumns& c) {
  if (c.Used() == 0) return;
  PanelPictures p;
  p.Load(spec.resultPictures, spec, c);
  SoundManager.PlaySoundEffect(spec.resultEffect, 0);
  CursorVisible = 0;
  FullRedraw = 1;
  const uint32_t start = GameClock();
  // A negative delay counts as 0; cast directly to unsigned it would become an enormous wait.
  const uint32_t delay = PopupDelay > 0 ? static_cast<uint32_t>(PopupDelay) : 0u;
  while (GameClock() - start <= delay) {
    PollInput();
    if (NetGameFlag && CheckNetLink()) break;
    // The board is redrawn before the panel, which has to end up on top of it.
    PopupLinks.redrawBoardScreen();
    DrawStudyPanel(ScreenPainter{}, REEL_PANEL_X, REEL_PANEL_Y, p, spec, c, true);
    if (NetGameFlag) UpdateNetChat();
    PresentFrame(&CursorPictures, CursorFrame);
  }
  p.Free();
  FullRedraw = 1;
  CursorVisible = 1;
}
