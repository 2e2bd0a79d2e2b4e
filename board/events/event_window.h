// The picture window a normal or a personal event shows over the board: the event's picture, the
// window frame and the message in PopupMessage on the text panel. It closes on a left click or
// after twice the popup delay, so games of computers alone never wait for a click.
#pragma once

#include <cstdint>
#include <string>

// Where the window's parts go on the screen.
constexpr int32_t kEventPictureX = 140, kEventPictureY = 61;
constexpr int32_t kEventWindowX = 99, kEventWindowY = 32;
constexpr int32_t kEventTextX = 224, kEventTextY = 479;

// Shows the window of set `windowSet` (frame 0 the window, frame 1 the text panel) with frame
// `picture` of "event\eventpic" until a left release or 2 x PopupDelay ms after t0.
void ShowEventWindow(const char* windowSet, int32_t picture, uint32_t t0);
// Draws the window once over the board, without waiting (the card-37 offer is asked over it).
void DrawEventWindowOnce(const char* windowSet, int32_t picture);
// Counts windows shown, for the tests.
extern int32_t EventWindowsShown;
// What happened on event squares and at gates since the last reset, for self-play's digest.
struct EventTally {
  int32_t normal, personal, passBonus, gatesOpened;
};
extern EventTally EventsSeen;
// "events normal N personal N pass N gates N" and a newline.
std::string EventTallyLine();
