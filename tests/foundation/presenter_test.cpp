// Dirty rectangles and presenting: the registration and merge rules, the full and partial paths,
// the paint rule at the window, and the software cursor.
#include <vector>

#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "screen_fixture.h"

namespace {

using screentest::MemorySet;
using screentest::ScreenTest;

std::vector<DirtyRect> rects_of(const DirtyRectList& l) { return {l.rects, l.rects + l.count}; }

class PresenterTest : public ScreenTest {};

TEST_F(PresenterTest, RegistrationAcceptsRejectsAndMergesWithTheFirstTouchingEntry) {
  struct Row {
    const char* what;
    std::vector<DirtyRect> in;
    // A merge also answers 1, so this column cannot tell a merge from a new entry; pending does
    // that.
    std::vector<int> results;
    std::vector<DirtyRect> pending;
  };
  // In the fourth row C widens A to {0, 0, 20, 10}, which now touches B at x = 20, yet both
  // entries stay: registration makes one merge and does not look again.
  const std::vector<Row> rows = {
      {"edge contact merges", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {1, 1}, {{0, 0, 20, 10}}},
      {"corner contact merges", {{0, 0, 10, 10}, {10, 10, 20, 20}}, {1, 1}, {{0, 0, 20, 20}}},
      {"apart stays apart", {{0, 0, 10, 10}, {11, 0, 20, 10}}, {1, 1}, {{0, 0, 10, 10}, {11, 0, 20, 10}}},
      {"C touching A and B merges into A only",
       {{0, 0, 10, 10}, {20, 0, 30, 10}, {10, 0, 20, 5}},
       {1, 1, 1},
       {{0, 0, 20, 10}, {20, 0, 30, 10}}},
      {"x1 = 800 accepted, 801 rejected", {{800, 0, 810, 10}, {801, 0, 810, 10}}, {1, 0}, {{800, 0, 810, 10}}},
      {"x2 = 0 and y2 = 0 rejected", {{-10, 0, 0, 10}, {0, -10, 10, 0}}, {0, 0}, {}},
      {"empty rejected, off-screen parts kept", {{5, 5, 5, 9}, {-20, -20, 1, 1}}, {0, 1}, {{-20, -20, 1, 1}}},
  };
  for (const auto& r : rows) {
    // The list is global and outlives a row; without the reset, leftovers could swallow the first
    // rectangle here.
    ClearDirtyRects();
    std::vector<int> got;
    for (const auto& d : r.in) got.push_back(AddDirtyRect(d.x1, d.y1, d.x2, d.y2));
    EXPECT_EQ(got, r.results) << r.what;
    EXPECT_EQ(rects_of(PendingDirtyRects), r.pending) << r.what;
  }
}

TEST_F(PresenterTest, The64thSeparateRectangleIsDroppedButAccepted) {
  // Boxes 5 wide at a step of 12 leave 7 free pixels between neighbours, so none merge. The last
  // starts at 62 x 12 = 744, still on the screen.
  for (int i = 0; i < 63; ++i) ASSERT_EQ(AddDirtyRect(i * 12, 0, i * 12 + 5, 5), 1);
  // Lies far below the others and so cannot merge. The answer is 1 although nothing is stored, so
  // a caller cannot learn from it that the list is full; entry 62 must still hold 744.
  EXPECT_EQ(AddDirtyRect(0, 100, 5, 105), 1);
  EXPECT_EQ(PendingDirtyRects.count, 63);
  EXPECT_EQ(PendingDirtyRects.rects[62].x1, 62 * 12);
}

TEST_F(PresenterTest, PresentMergesPendingUntilNothingTouches) {
  struct Row {
    const char* what;
    std::vector<DirtyRect> in;
    std::vector<DirtyRect> active;
  };
  // Registration already does part of the work. In the chain the strip turns the first entry into
  // {0, 0, 31, 10}; that overlaps {30, 0, 40, 10}, and the present joins the two.
  const std::vector<Row> rows = {
      {"nothing registered", {}, {}},
      {"A, B, then C joining them", {{0, 0, 10, 10}, {20, 0, 30, 10}, {10, 0, 20, 5}}, {{0, 0, 30, 10}}},
      // A and C are apart until B widens A to reach C: only the second round joins them.
      {"chain", {{0, 0, 10, 10}, {30, 0, 40, 10}, {5, 0, 31, 2}, {100, 100, 110, 110}},
       {{0, 0, 40, 10}, {100, 100, 110, 110}}},
      {"separate ones stay", {{0, 0, 5, 5}, {50, 50, 60, 60}}, {{0, 0, 5, 5}, {50, 50, 60, 60}}},
  };
  for (const auto& r : rows) {
    ClearDirtyRects();
    for (const auto& d : r.in) AddDirtyRect(d.x1, d.y1, d.x2, d.y2);
    PresentFrame(nullptr, 0);
    EXPECT_EQ(rects_of(ActiveDirtyRects), r.active) << r.what;
    EXPECT_EQ(PendingDirtyRects.count, 0) << r.what;
  }
}

// The answer is 1 when the rectangle becomes an entry of its own and 0 when it is absorbed or
// empty, unlike AddDirtyRect, which answers 1 for a merge as well. The second box touches just the
// corner at (10, 10).
TEST_F(PresenterTest, MergeIntoActiveReportsAbsorption) {
  EXPECT_EQ(MergeIntoActive(0, 0, 10, 10), 1);
  EXPECT_EQ(MergeIntoActive(10, 10, 12, 12), 0);
  EXPECT_EQ(MergeIntoActive(3, 3, 3, 9), 0);  // empty
  EXPECT_EQ(MergeIntoActive(900, 900, 910, 910), 1);  // no screen test here
  EXPECT_EQ(ActiveDirtyRects.count, 2);
}

TEST_F(PresenterTest, FullRedrawPaintsEverythingAndSeedsOneActiveRectangle) {
  fill_back(0x001F);
  FullRedraw = 1;
  AddDirtyRect(10, 10, 20, 20);
  PresentFrame(nullptr, 0);
  EXPECT_EQ(FullRedraw, 0);
  EXPECT_EQ(PendingDirtyRects.count, 0);
  ASSERT_EQ(ActiveDirtyRects.count, 1);
  EXPECT_TRUE((ActiveDirtyRects.rects[0] == DirtyRect{0, 0, 800, 600}));
  EXPECT_EQ(window_pixel(0, 0), 0x001F);
  EXPECT_EQ(window_pixel(799, 599), 0x001F);
}

// A present paints the rectangles that were active before it and makes the pending ones active for
// the next. In between, a screen can redraw those areas in the back buffer with the redraw
// routines.
TEST_F(PresenterTest, PartialPresentPaintsOnlyTheActiveRectanglesOfTheFrameBefore) {
  FullRedraw = 1;
  PresentFrame(nullptr, 0);  // black everywhere; next frame redraws all once more
  PresentFrame(nullptr, 0);  // the seeded full rectangle, nothing registered
  EXPECT_EQ(ActiveDirtyRects.count, 0);

  MemorySet set({{20, 10, 0, 0, 0x7C00}});
  DrawFrameMarked(set.set(), 0, 100, 100);     // drawn and registered
  BackSurface.set_clip(nullptr);
  BackSurface.fill_rect(300, 300, 10, 10, 0x03E0);  // drawn, never registered
  PresentFrame(nullptr, 0);
  EXPECT_EQ(window_pixel(100, 100), 0) << "a registered area reaches the window one present later";
  PresentFrame(nullptr, 0);
  EXPECT_EQ(window_pixel(100, 100), 0x7C00);
  EXPECT_EQ(window_pixel(119, 109), 0x7C00);
  EXPECT_EQ(window_pixel(120, 100), 0);
  EXPECT_EQ(window_pixel(305, 305), 0) << "an unregistered drawing never reaches the window";
  FullRedraw = 1;
  PresentFrame(nullptr, 0);
  EXPECT_EQ(window_pixel(305, 305), 0x03E0);
}

TEST_F(PresenterTest, PresentsComeAtMostOneAFrameAndALateFrameOnlyGivesBackAMillisecond) {
  // The fixture's clock moves only on sleeps and by hand: the time a present takes is the time it
  // slept. Every kind of present keeps the rhythm: the first starts it (a millisecond), each one
  // after waits until its frame is due, one that comes late sleeps a millisecond and starts anew.
  MemorySet cursor({{4, 4, 0, 0, 0x7FFF}});
  struct Row {
    const char* what;
    int full;
    const PictureSet* cursor;
  };
  const Row rows[] = {{"full", 1, nullptr}, {"partial", 0, nullptr}, {"full with cursor", 1, cursor.set()},
                      {"partial with cursor", 0, cursor.set()}};
  CursorVisible = 1;
  auto present = [&](const Row& r) {
    // Set on every call because a full present clears the flag; otherwise the second and third
    // present of a full row would take the partial path.
    FullRedraw = r.full;
    AddDirtyRect(0, 0, 10, 10);
    const uint32_t t0 = plat::ticks_peek();
    PresentFrame(r.cursor, 0);
    return plat::ticks_peek() - t0;
  };
  plat::advance_virtual(1000);  // whatever rhythm an earlier present left is long past
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(present(r), 1u) << "a late frame gives back a millisecond";
    // The late present counts its frame from before its sleep: one millisecond of the interval is
    // already gone, so this wait is one shorter.
    EXPECT_EQ(present(r), kFrameIntervalMs - 1) << "the next waits until its frame is due";
    plat::advance_virtual(5);  // five milliseconds of drawing
    EXPECT_EQ(present(r), kFrameIntervalMs - 5);
    EXPECT_FALSE(FrameDue());
    plat::advance_virtual(kFrameIntervalMs);
    EXPECT_TRUE(FrameDue());
    // Together with the advance above, more than two intervals have passed since the last present,
    // so the next row begins late again.
    plat::advance_virtual(kFrameIntervalMs + 20);  // a frame that took too long
  }
}

TEST_F(PresenterTest, HiddenCursorPaintsOnlyActiveRectangles) {
  fill_back(0x7FFF);
  // Written straight into the active list, so a single present paints it without the usual delay
  // of one frame.
  ActiveDirtyRects.count = 1;
  ActiveDirtyRects.rects[0] = DirtyRect{10, 20, 30, 40};
  InputState.CursorX = 400;
  InputState.CursorY = 300;
  PresentFrame(nullptr, 0);
  auto img = plat::window_image();
  int white = 0;
  for (uint16_t p : img) white += p == 0x7FFF;
  EXPECT_EQ(white, 20 * 20);
}

TEST_F(PresenterTest, CursorIsPaintedOverTheFrameAndLeavesNoTraceInTheBackBuffer) {
  fill_back(0x03E0);  // the colour key itself must survive the cursor's backup
  FullRedraw = 1;
  PresentFrame(nullptr, 0);
  MemorySet cursor({{8, 8, -2, -2, 0x7C1F}});
  CursorVisible = 1;
  move_and_poll(200, 150);
  move_and_poll(200, 150);
  // The cursor box starts at 200 - 2 = 198 and 150 - 2 = 148, so 205 and 155 are its last pixels.
  // This present also uses up the full rectangle seeded above, leaving none active for the next.
  PresentFrame(cursor.set(), 0);
  EXPECT_EQ(window_pixel(198, 148), 0x7C1F);
  EXPECT_EQ(window_pixel(205, 155), 0x7C1F);
  EXPECT_EQ(window_pixel(206, 155), 0x03E0);
  EXPECT_EQ(back_pixel(198, 148), 0x03E0) << "the back buffer holds no cursor";

  move_and_poll(400, 300);
  // With nothing active, the old box can vanish only because the present paints it by itself, from
  // a back buffer that holds the frame without the cursor.
  PresentFrame(cursor.set(), 0);
  EXPECT_EQ(window_pixel(198, 148), 0x03E0) << "the old cursor box is painted again";
  EXPECT_EQ(window_pixel(398, 298), 0x7C1F);
  EXPECT_EQ(back_pixel(398, 298), 0x03E0);
}

TEST_F(PresenterTest, DrawingAfterAPresentKeepsTheClipTheScreenHad) {
  MemorySet cursor({{8, 8, -2, -2, 0x7C1F}});
  struct Row {
    const char* what;
    int full;
    bool own_clip;  // the screen set a clip of its own before presenting
  };
  const Row rows[] = {{"partial, no clip", 0, false},
                      {"full redraw, no clip", 1, false},
                      {"partial, the screen's clip", 0, true},
                      {"full redraw, the screen's clip", 1, true}};
  CursorVisible = 1;
  move_and_poll(200, 150);
  for (const Row& r : rows) {
    fill_back(0);
    if (r.own_clip) BackSurface.set_clip(a_make_rect(500, 400, 520, 420));
    FullRedraw = r.full;
    PresentFrame(cursor.set(), 0);
    // Covers the whole screen, so the pixels that change show the clip in force: under the
    // screen's own clip (510, 410) changes and the corners stay 0.
    BackSurface.fill_rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0x001F);
    const uint16_t outside = r.own_clip ? 0 : 0x001F;
    EXPECT_EQ(back_pixel(510, 410), 0x001F) << r.what;
    EXPECT_EQ(back_pixel(0, 0), outside) << r.what;
    EXPECT_EQ(back_pixel(799, 599), outside) << r.what;
  }
}

// The present must remember where it last painted the cursor. In the third row the polls go to
// (300, 200) and (400, 300), so the position one poll back is not where the window still shows it,
// at (200, 150).
TEST_F(PresenterTest, TheWindowLosesTheCursorWhereItWasLastShown) {
  MemorySet cursor({{8, 8, -2, -2, 0x7C1F}});
  struct Row {
    const char* what;
    bool hide;           // the pointer hides before the next present
    int moves;           // polls that move the pointer before the next present
  };
  const Row rows[] = {{"hidden where it stood", true, 0},
                      {"hidden after a move", true, 1},
                      {"moved twice between presents", false, 2}};
  for (const Row& r : rows) {
    fill_back(0x03E0);
    FullRedraw = 1;
    CursorVisible = 0;
    PresentFrame(nullptr, 0);
    PresentFrame(nullptr, 0);  // the whole screen once more; nothing active after it
    CursorVisible = 1;
    move_and_poll(200, 150);
    move_and_poll(200, 150);
    PresentFrame(cursor.set(), 0);
    // If the cursor had not appeared, the checks for its removal would pass without testing
    // anything.
    ASSERT_EQ(window_pixel(200, 150), 0x7C1F) << r.what;
    for (int i = 0; i < r.moves; ++i) move_and_poll(300 + 100 * i, 200 + 100 * i);
    if (r.hide) CursorVisible = 0;
    PresentFrame(cursor.set(), 0);
    EXPECT_EQ(window_pixel(198, 148), 0x03E0) << r.what;
    EXPECT_EQ(window_pixel(205, 155), 0x03E0) << r.what;
    int shown = 0;
    for (uint16_t p : plat::window_image()) shown += p == 0x7C1F;
    EXPECT_EQ(shown, r.hide ? 0 : 8 * 8) << r.what;
  }
}

// At x = 4 the cursor's left edge would be 4 - 10 = -6. The present changes the pointer itself,
// adding the 10: CursorX becomes 14 and the left edge 4. With no vertical offset, y stays.
TEST_F(PresenterTest, CursorHotSpotLeftOfTheScreenMovesTheCursorIn) {
  MemorySet cursor({{8, 8, -10, 0, 0x7C1F}});
  CursorVisible = 1;
  move_and_poll(4, 50);
  PresentFrame(cursor.set(), 0);
  EXPECT_EQ(InputState.CursorX, 14);
  EXPECT_EQ(InputState.CursorY, 50);
}

// The frame spans 10 to 109 on both axes. The first rectangle lets 10 to 29 through and the second
// 50 to 59, so (45, 45) stays empty although the frame covers it.
TEST_F(PresenterTest, RedrawRoutinesDrawOnlyInsideActiveRectangles) {
  MemorySet set({{100, 100, 0, 0, 0x7C00}});
  ActiveDirtyRects.count = 2;
  ActiveDirtyRects.rects[0] = DirtyRect{0, 0, 30, 30};
  ActiveDirtyRects.rects[1] = DirtyRect{50, 50, 60, 60};
  RedrawFrame(set.set(), 0, 10, 10);
  EXPECT_EQ(back_pixel(10, 10), 0x7C00);
  EXPECT_EQ(back_pixel(29, 29), 0x7C00);
  EXPECT_EQ(back_pixel(30, 30), 0);
  EXPECT_EQ(back_pixel(55, 55), 0x7C00);
  EXPECT_EQ(back_pixel(45, 45), 0);
  // Registering here would make a redrawn area active again frame after frame.
  EXPECT_EQ(PendingDirtyRects.count, 0) << "redraw routines never register";

  fill_back(0);
  ActiveDirtyRects.count = 0;
  RedrawFrame(set.set(), 0, 10, 10);
  EXPECT_EQ(back_pixel(10, 10), 0) << "no active rectangle: nothing drawn";
  FullRedraw = 1;
  RedrawFrame(set.set(), 0, 10, 10);
  EXPECT_EQ(back_pixel(109, 109), 0x7C00);
}

TEST_F(PresenterTest, MarkingRoutinesRegisterTheirBoxes) {
  MemorySet set({{10, 10, 5, 5, 0x7C00}});
  DrawFrameMarked(set.set(), 0, 795, 100);  // box (800, 105)-(810, 115): clamped to nothing
  EXPECT_EQ(PendingDirtyRects.count, 0);
  DrawFrameMarked(set.set(), 0, 100, 100);
  EXPECT_EQ(rects_of(PendingDirtyRects), (std::vector<DirtyRect>{{105, 105, 115, 115}}));
  ClearDirtyRects();
  MarkFrameDirty(set.set(), 0, 100, 100);  // offsets not applied
  EXPECT_EQ(rects_of(PendingDirtyRects), (std::vector<DirtyRect>{{100, 100, 110, 110}}));
  ClearDirtyRects();
  FullRedraw = 1;
  DrawFrameMarked(set.set(), 0, 100, 100);
  EXPECT_EQ(PendingDirtyRects.count, 0) << "full redraw: drawn, not registered";
  A_RECT area(0, 0, 107, 107);  // inclusive
  // FullRedraw is still set, since no present ran in between, and this routine registers all the
  // same, unlike DrawFrameMarked. The inclusive 107 becomes the exclusive 108, cutting {105, 105,
  // 115, 115} short.
  DrawFrameClippedMarked(set.set(), 0, 100, 100, &area);
  EXPECT_EQ(rects_of(PendingDirtyRects), (std::vector<DirtyRect>{{105, 105, 108, 108}}));
  EXPECT_EQ(back_pixel(107, 107), 0x7C00);
}

TEST_F(PresenterTest, RedrawValueBarsClipToTheirShare) {
  MemorySet set({{80, 4, 0, 0, 0x7C00}});
  FullRedraw = 1;
  EXPECT_EQ(RedrawValueBar(set.set(), 0, 0, 0, 0, 100), 0);
  EXPECT_EQ(back_pixel(0, 0), 0);
  // 80 x 30 / 120 = 20 pixels, which is also the return value: columns 0 to 19. From the right the
  // same share is 60 to 79, and 500 of 120 is held at the full 80.
  EXPECT_EQ(RedrawValueBar(set.set(), 0, 0, 0, 30, 120), 20);
  EXPECT_EQ(back_pixel(19, 0), 0x7C00);
  EXPECT_EQ(back_pixel(20, 0), 0);
  EXPECT_EQ(RedrawValueBarFromRight(set.set(), 0, 0, 10, 30, 120), 20);
  EXPECT_EQ(back_pixel(59, 10), 0);
  EXPECT_EQ(back_pixel(60, 10), 0x7C00);
  EXPECT_EQ(RedrawValueBar(set.set(), 0, 0, 20, 500, 120), 80);
  EXPECT_EQ(back_pixel(79, 20), 0x7C00);
}

TEST_F(PresenterTest, RedrawnNumbersStepFromTheLastDigit) {
  // Digit frames 0..9 one pixel wide, each its own colour; plus and minus after them.
  std::vector<screentest::FrameSpec> specs;
  for (int i = 0; i < 12; ++i) specs.push_back({1, 1, 0, 0, static_cast<uint16_t>(100 + i)});
  MemorySet set(specs);
  FullRedraw = 1;
  // Steps of -10 from x = 100 put 5, 0 and 3 at 100, 90 and 80, and the minus, frame 11 in colour
  // 111, at 70.
  RedrawSpriteNumber(set.set(), -305, 100, 5, 0, -10, 1);
  EXPECT_EQ(back_pixel(100, 5), 105);
  EXPECT_EQ(back_pixel(90, 5), 100);
  EXPECT_EQ(back_pixel(80, 5), 103);
  EXPECT_EQ(back_pixel(70, 5), 111);
  RedrawSpriteNumberFromLeft(set.set(), 42, 200, 5, 0, 8, 1);
  EXPECT_EQ(back_pixel(200, 5), 110);
  EXPECT_EQ(back_pixel(208, 5), 104);
  EXPECT_EQ(back_pixel(216, 5), 102);
}

}  // namespace
