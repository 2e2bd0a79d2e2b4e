// Popups: timed messages, yes/no questions, the general's death, the wounded-generals list, and
// the hover cards screens draw beside the item under the cursor. Every popup shows PopupMessage
// in PopupStyle, which the caller fills just before; every popup returns with FullRedraw set.
#pragma once

#include <cstdint>

struct PictureSet;
class A_SURFACE;

// Milliseconds a timed popup stays: 300 + 500 x the message speed.
extern int32_t PopupDelay;
// Top-left corner of the box last placed by a popup.
extern int32_t PopupX;
extern int32_t PopupY;

// Picture sets the board loads with its pictures and the popups and cards draw from:
// "interface\popwin", "interface\digital" and "interface\hintbuilding".
extern PictureSet BoardPopwin;
extern PictureSet BoardDigital;
extern PictureSet BoardHintBuilding;

// Where a message box goes for a text of the given byte length: the popwin frame, the box's
// corner and the text's offset inside it.
struct PopupBox {
  int32_t frame;
  int32_t x;
  int32_t y;
  int32_t text_x;
  int32_t text_y;
};
PopupBox MessageBoxFor(int32_t length);
// Text offset in the wide question box (36 bytes a line) and in the small one (24 bytes a line).
void WideQuestionTextOffset(int32_t length, int32_t* x, int32_t* y);
void SmallQuestionTextOffset(int32_t length, int32_t* x, int32_t* y);

void ShowMessagePopup(int32_t fast, int32_t timer);
void ShowMessagePopupOver();
void DrawMessageBox();
int ShowBoardPopup(int32_t flag);
int ShowPopupAt(int32_t flag, int32_t x, int32_t y);

// 1 for yes, 0 for no (also when a network game ended); the default answer when a network
// game's decision countdown runs out.
int AskYesNo(int32_t default_answer, int32_t timer);
int AskYesNoAt(int32_t x, int32_t y, int32_t cursor_flag, int32_t default_answer);
int AskYesNoSmallAt(int32_t x, int32_t y, int32_t cursor_flag, int32_t default_answer);

void ShowGeneralDeath(int32_t general, int32_t message);
int ShowMethodGenerals(int32_t master);
// The rows of the wounded-generals list ("interface\methodgen" frames 5 and 6, the highlighted
// general's row in 6) into a 420 x 28 n surface: name, level, HP / max HP, force, intelligence and
// the three troop skills, all with the weapon's bonus.
void DrawGeneralStatusRows(A_SURFACE* table, const PictureSet* set, const int32_t* rows, int32_t count,
                           int32_t highlighted);

// Hover cards, drawn at once next to the hovered item.
void DrawGeneralCard(int32_t general, int32_t x, int32_t y);
void DrawWeaponCard(int32_t weapon, int32_t x, int32_t y, const PictureSet* weapon_pictures);
void DrawBuildingCard(int32_t kind, int32_t x, int32_t y);
void DrawTrapCard(int32_t trap, int32_t x, int32_t y, const PictureSet* trap_pictures, int32_t card_frame = 0);
int DrawSkillCard(int32_t skill, int32_t x, int32_t y);
void DrawMethodCard(int32_t group, int32_t card, int32_t x, int32_t y);
// The stratagem card's users line: string 50, then the names of the valid users separated by
// string 51, cut between characters to fit out_size. Returns the users named (0: no line).
int BuildCardUsersLine(const int32_t users[3], char* out, int out_size);
