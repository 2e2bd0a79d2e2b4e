// The shown field war: the field with its troops, generals, mines and effects, the generals'
// panels and talk, the local player's order panel, and the sounds. It watches the model
// (FieldWarView) and never changes the battle's numbers except by the local player's order; its
// own random choices (which clash sound, which line of talk) come from a generator of its own, so
// a shown battle computes the same battle as one resolved at once.
//
// Places: the field (0, 0)-(800, 458); the generals' panels (91 x 68) at (8, 36) and (701, 36) with
// the master's banner above and the soldiers left below; below the field on the left (0, 458)-(404,
// 600) the city's picture between the sides' war banners; the order panel at (404, 460)-(800, 600).
// This machine's side stands on the right: the city's when it is played here, else the attacker's.
//
// Pictures (a set that is missing draws nothing):
// - "fieldwar\ground": frame = terrain (0-2), the field, 800 x 458 at (0, 0).
// - "fieldwar\fieldwar": 0 order panel (396 x 140), 1 general panel (91 x 68), 2 a mine, 3 the
//   field-HP bar (drawn cut to the HP), 4 the end mark after the last card, 5 the chosen card's
//   frame, 6 the mark of a pool general who may play the chosen card, 7 a card icon's frame, 8 the
//   area below the field on the left (404 x 142).
// - "fieldwar\fieldwareffect0" the explosion, "1" the arrow of a general's attack (frames fly from
//   the striker to the target), "2" the terrain sweep of tactics 28-30: each drawn frame by frame,
//   30 ms a frame (explosions) or 40 ms (the others).
// - "fieldwar\fieldmaster": frame = master, the banner over each general panel; 16 + master the
//   city's war banner and 32 + master the attacker's (118 x 128) below the field.
// - "warman\soldier%d" (troop kind 0-2): 0-3 marching facing left, 4-7 marching facing right,
//   8-11 a man falling.
// - "warman\man%.3d" (portrait): 24 f + 0-7 standing, 8-15 walking, 16-23 attacking; f 0 faces left.
// - "interface\general" (faces, portrait x 4 + expression), "interface\talkbubble" (frame =
//   position), "interface\method" (card icon 2 x card + 81), "man\general" (pool buttons,
//   portrait x 2; also the generals' panels), "city\warname%.3d" (the map's set, frame = city).
#pragma once

#include <cstdint>

#include "battles/field/field_war_model.h"

// Deploys, runs and ends the battle on the screen; the result (0, 1, 2). Also what the battle
// engine calls (ShownFieldWar).
int RunShownFieldWar(FieldWarModel& m, int32_t city);

// A general's attack line (face digit first) from the field war's key of "talk\angertalk.txt";
// empty when he has none.
void FieldWarAttackLine(int32_t general, char* line, int size);

// Installs the screen as the engine's shown battle.
void InstallFieldWarScreen();

// The screen's cell anchor, mirrored when this machine's side is at the model's position 0.
int FieldScreenX(int cell, bool mirror);
int FieldScreenY(int cell, bool mirror);
