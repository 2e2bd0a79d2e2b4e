// The save and load menus: one screen with a list of slot rows, a confirm and a cancel button,
// over the start menu or the board.
#include "a_lib/a_pic.h"
#include "board/game_state.h"
#include "board/saved_game.h"
#include "board/screens/screens.h"
#include "board/screens/system_menu.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/records.h"
#include "foundation/sound.h"
#include "foundation/textwriter.h"
#include "foundation/ui_utility.h"
#include "board/turn/board_chat.h"

namespace {

// The effect numbers are passed to SoundManager: the first for a confirm press and for picking a
// new row, the second for cancel.
constexpr int kSoundConfirm = 0, kSoundCancel = 1;
// Frame numbers inside the menu's own picture set. The selected-row frame doubles as the hit area
// for hovering and pressing, so it must cover a row.
constexpr int kFrameSelectedRow = 5, kFrameRow = 6, kFrameHoverMark = 7, kFrameConfirmDisabled = 8;
constexpr int kListX = 131, kRowHeight = 28, kListWidth = 544;
constexpr int32_t kRowText = 0x7FFF, kRowShadow = 0x0843;

// What differs between the two menus. The list surface is created with listHeight, so that height
// must hold rows times kRowHeight: 281 has room for ten rows of 28 pixels (280), and 252 for
// exactly nine.
struct SlotMenuLayout {
  const char* pictures;
  int32_t panelY;
  int32_t listY;
  int32_t listHeight;
  int32_t buttonY;
  int rows;
  bool load;
};
// The last slot can be loaded but not picked for saving, because the save layout lists one row
// fewer.
const SlotMenuLayout kLoadLayout{"interface\\loadmenu", 67, 178, 281, 476, kSaveSlots, true};
const SlotMenuLayout kSaveLayout{"interface\\savemenu", 68, 179, 252, 448, kSaveSlots - 1, false};

// The open menu, for its hover test.
const SlotMenuLayout* OpenLayout = nullptr;
// Both pointers are set by RunSlotMenu for as long as its loop runs. This one points at a local of
// that function, so it has to be cleared before the function returns.
const PictureSet* OpenPictures = nullptr;

// The row under the cursor for the hover tip: the mark sits 3 pixels up and left of the row.
int32_t SlotRowHover(HoverTip* tip) {
  // The callback can also be reached from outside through SaveSlotHoverCallback, so with no menu
  // open it reports no hit.
  if (!OpenLayout || !OpenPictures) return 0;
  for (int i = 0; i < OpenLayout->rows; ++i) {
    // Row 2 of the load menu has its top at 178 + 56 = 234, which puts the mark at 128, 231.
    if (!MouseInFrame(OpenPictures, kFrameSelectedRow, kListX, OpenLayout->listY + kRowHeight * i)) continue;
    tip->item = i;
    tip->cardX = kListX - 3;
    tip->cardY = OpenLayout->listY + kRowHeight * i - 3;
    return 1;
  }
  return 0;
}

// Coordinates here are relative to the list surface, so row 0 starts at y 0; the caller places the
// surface on the screen.
void DrawSlotRows(A_SURFACE* surface, const PictureSet* set, int32_t selected, int rows) {
  surface->set_clip(nullptr);
  const A_PIC_FRAME* row = SetFrame(set, kFrameRow);
  const A_PIC_FRAME* chosen = SetFrame(set, kFrameSelectedRow);
  A_FONT* previous = Writer.CurrentFont();
  for (int i = 0; i < rows; ++i) {
    const int32_t top = kRowHeight * i;
    // Every row's background is painted again, which is what removes the highlight from a row that
    // was selected before.
    if (const A_PIC_FRAME* f = i == selected ? chosen : row) f->draw_frame(surface, 0, top);
    const SaveSlotEntry& e = SaveSlotTable[i];
    // An empty slot keeps its bare row and none of its other fields are read.
    if (!e.present) continue;
    Writer.SetFont(&GameFont(FONT_YKAI13));
    // The stored numbers are offsets into the string table: a chosenMaster of 2 reads string 91.
    Writer.DrawShadowTextOn(StrIni(20 + e.storyGame), 15, top + 8, kRowText, kRowShadow, surface);
    Writer.DrawShadowTextOn(StrIni(89 + e.chosenMaster), 95, top + 8, kRowText, kRowShadow, surface);
    Writer.DrawShadowTextOn(e.stageName, 200, top + 8, kRowText, kRowShadow, surface);
    Writer.DrawShadowTextOn(e.unitLine, 328, top + 8, kRowText, kRowShadow, surface);
    Writer.SetFont(&GameFont(FONT_FIX16));
    Writer.DrawShadowNumberRightOn(e.year, 317, top + 7, kRowText, kRowShadow, surface, 0);
    Writer.DrawShadowNumberRightOn(e.month, 352, top + 7, kRowText, kRowShadow, surface, 0);
    Writer.DrawShadowNumberRightOn(e.day, 385, top + 7, kRowText, kRowShadow, surface, 0);
    Writer.DrawShadowTextOn(e.saveDate, 432, top + 7, kRowText, kRowShadow, surface);
  }
  // The writer is shared, so the font that was current before is put back.
  Writer.SetFont(previous);
}

// Runs the menu until it is answered and returns the chosen slot, or -1 for cancel. The pictures
// and the list surface belong to this call and are freed at its end.
int RunSlotMenu(const SlotMenuLayout& layout, int fromStartMenu, HoverCallback hover) {
  ButtonRecord confirm = MakeButton(298, layout.buttonY, 1, 1, 2, 100);
  ButtonRecord cancel = MakeButton(409, layout.buttonY, 3, 1, 2, 100);
  // Must come before the first drawing, since the rows and the confirm test read SaveSlotTable.
  ReadSaveSlotHeaders(layout.load ? 0 : 1);
  PictureSet set, backdrop;
  LoadPictureSet(&set, layout.pictures, -1, 0);
  A_SURFACE list;
  CreateSurface(&list, kListWidth, layout.listHeight);
  // The same flag decides loading, drawing and freeing the backdrop, so an unloaded set is not
  // touched.
  const bool overStartMenu = layout.load && fromStartMenu;
  if (overStartMenu) LoadPictureSet(&backdrop, "interface\\startmenu", 0, 1);
  int32_t selected = -1;
  // The list is painted here and then again only when the selection changes; the loop just copies
  // the finished surface.
  DrawSlotRows(&list, &set, selected, layout.rows);
  OpenLayout = &layout;
  OpenPictures = &set;
  HoverTip tip;
  UiUtility.ResetHoverTip(&tip, 1);
  const HoverCallback screenBelow = UiUtility.hoverCallback;  // the board's, given back on leaving
  UiUtility.hoverCallback = hover;
  int32_t markX = -1, markY = -1;  // where the hover mark was drawn last
  ResetInput();
  FullRedraw = 1;
  CursorFrame = 0;
  CursorVisible = 1;
  // -2 means still open, because -1 is taken by cancel and numbers from 0 up are slots.
  int result = -2;
  bool couldConfirm = false;
  while (result == -2) {
    PollInput();
    // Only a saved game can be loaded; any row can be saved into.
    const bool canConfirm = selected >= 0 && (!layout.load || SaveSlotTable[selected].present);
    // The disabled picture comes or goes when this changes, in either direction: going from a
    // saved row to an empty one in the load menu disables confirm again.
    if (canConfirm != couldConfirm) {
      MarkFrameDirty(&set, kFrameConfirmDisabled, 298, layout.buttonY);
      couldConfirm = canConfirm;
    }
    if (InputState.LeftButton == 1) {
      if (ButtonPressed(&set, &confirm, canConfirm)) SoundManager.PlaySoundEffect(kSoundConfirm, 1);
      else if (ButtonPressed(&set, &cancel)) SoundManager.PlaySoundEffect(kSoundCancel, 1);
      // A row is chosen on the press itself, while the two buttons act on release. Pressing the
      // row already selected plays no sound and repaints nothing.
      for (int i = 0; i < layout.rows; ++i) {
        if (!PressFrame(&set, kFrameSelectedRow, kListX, layout.listY + kRowHeight * i)) continue;
        if (i != selected) {
          selected = i;
          SoundManager.PlaySoundEffect(kSoundConfirm, 1);
          DrawSlotRows(&list, &set, selected, layout.rows);
          MarkSurfaceDirty(&list, kListX, layout.listY);
        }
        break;
      }
    } else if (InputState.LeftButton == 2) {
      // canConfirm implies a selected row, so the result cannot be mistaken for cancel here.
      if (canConfirm && ButtonClicked(&set, &confirm)) result = selected;
      else if (ButtonClicked(&set, &cancel)) result = -1;
      EndPress();
    }
    UiUtility.UpdateHoverTip(&tip);
    const bool showMark = tip.state == 2 && tip.item >= 0;
    const int32_t x = showMark ? tip.cardX : -1, y = showMark ? tip.cardY : -1;
    // Both the old and the new place are marked, or a moving mark would leave its old picture
    // behind. -1 stands for no mark.
    if (x != markX || y != markY) {
      if (markX >= 0) MarkFrameDirty(&set, kFrameHoverMark, markX, markY);
      if (showMark) MarkFrameDirty(&set, kFrameHoverMark, x, y);
      markX = x;
      markY = y;
    }
    // From here the layers are drawn from back to front: backdrop or board, panel, list, mark,
    // buttons.
    if (overStartMenu) RedrawFrame(&backdrop, 0, 0, 0);
    else RedrawBoardScreen();
    RedrawFrame(&set, 0, 111, layout.panelY);
    RedrawSurface(&list, kListX, layout.listY);
    if (showMark) RedrawFrame(&set, kFrameHoverMark, x, y);
    // A confirm that would do nothing (no row, or an empty row to load) is drawn disabled.
    if (!canConfirm) RedrawFrame(&set, kFrameConfirmDisabled, 298, layout.buttonY);
    // canConfirm still holds the value from the top of this pass, so a row pressed just now
    // changes the button in the next pass, along with its dirty mark.
    DrawButton(&set, &confirm, canConfirm);
    DrawButton(&set, &cancel, 1);
    PresentFrame(&CursorPictures, CursorFrame);
  }
  EndPress();
  // The hover callback and its pointers are withdrawn before the pictures they use are freed.
  UiUtility.hoverCallback = screenBelow;
  OpenLayout = nullptr;
  OpenPictures = nullptr;
  if (overStartMenu) FreePictureSet(&backdrop);
  FreeSurface(&list);
  FreePictureSet(&set);
  FullRedraw = 1;
  return result;
}

}  // namespace

void DrawLoadSlotList(A_SURFACE* surface, const PictureSet* set, int32_t selected) {
  DrawSlotRows(surface, set, selected, kLoadLayout.rows);
}

void DrawSaveSlotList(A_SURFACE* surface, const PictureSet* set, int32_t selected) {
  DrawSlotRows(surface, set, selected, kSaveLayout.rows);
}

int32_t SaveSlotHoverCallback(HoverTip* tip) { return SlotRowHover(tip); }

int LoadMenu(int fromStartMenu) { return RunSlotMenu(kLoadLayout, fromStartMenu, SlotRowHover); }

// The save menu has the board behind it, never the start menu.
int SaveMenu() { return RunSlotMenu(kSaveLayout, 0, SaveSlotHoverCallback); }
