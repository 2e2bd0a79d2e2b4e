// Drawing that the siege's panel and scenes and the duel's screen share: numbers from digit frames
// that mark their boxes, a frame tinted half towards a colour, the state button of the card and
// portrait rows; and the sound file that goes with a war card.
#pragma once

#include <cstdint>
#include <cstddef>

#include "foundation/input_poll.h"
#include "foundation/picture_helpers.h"

class A_PIC_FRAME;

// Six rows of war-card numbers (-1 empty); the row number selects "snd\bT%.2d.wav".
constexpr int CARD_SOUND_ROWS = 6, CARD_SOUND_COLUMNS = 12;
extern const int32_t SiegeCardSoundTable[CARD_SOUND_ROWS][CARD_SOUND_COLUMNS];

// Writes the card's sound file name (the last row that holds the card decides) into `out`; leaves
// `out` untouched when no row holds the card. 1 when written.
int PlayGeneralPanelSound(char* out, size_t size, int32_t card);

// The digits of |value| from the last one on, each `step` pixels further (a negative step draws
// leftwards), digit d from frame first + d; with signFlag a sign frame after them (first + 10 for a
// value of 0 or more, first + 11 below 0). Each frame's box is registered for the next present.
void DrawSpriteNumberMarked(const PictureSet* set, int32_t value, int32_t x, int32_t y, int32_t first, int32_t step,
                            int32_t signFlag);

// One frame averaged half and half with the tint colour (RGB555); its box, clipped to the screen,
// is registered unless a full redraw is pending.
void DrawPicFrameTintedMarked(const A_PIC_FRAME* frame, int32_t x, int32_t y, int32_t tint);

// Button types DrawStateButton draws.
constexpr int32_t BUTTON_CARD = 2, BUTTON_PORTRAIT = 3;
// The looks, from the button's frame f: plain f; a selected card f - 1; a glowing portrait f blended
// towards white at the pulse's level; highlighted or pressed, a card f - 1 (its large face) and a
// portrait f + 1. A card's and a portrait's pictures come two to a card or general, so the frame
// after them is the next card's or general's: a look there would show another card or face.
enum class StateButtonLook { Plain, Selected, Glowing, Highlighted, Pressed, None };
// The look the button takes now (no drawing).
StateButtonLook StateButtonLookNow(const PictureSet* set, const ButtonRecord* button, int32_t interactive,
                                   int32_t selected, int32_t glow);
// Draws a card or portrait button in its look; any other type draws nothing and returns 0.
// Interactive: 1 in the frame in which the pointer first comes over a button other than the one
// last reported, or a press on such a button begins.
int DrawStateButton(const PictureSet* set, const ButtonRecord* button, int32_t interactive, int32_t selected,
                    int32_t glow);
// Forgets the button last reported (a screen calls it on entry).
void ResetStateButtons();
// The glow's level now, 0 to 255 and back once a second.
int32_t StateButtonPulse();
