// The horse race's side of message group 3 that its flow shares with the group's appliers: what
// arrived from the other machines (queued by the appliers on the UI thread, taken by the race's
// loops) and the sends.
#pragma once

#include <cstdint>

#include "venues/minigames/horse_race.h"

struct HorseNetPlay {
  int32_t type;    // 304 chip, 305 item, 306 pass
  int32_t sender;  // network seat that sent it
  int32_t horse, card, turn;
};

struct HorseNetState {
  int32_t tableClosed;  // a client stopped waiting for this race's 303: a later one is ignored
  int32_t tableCame;    // the race's first 303 came (it may come before this machine reached the race)
  uint32_t seeds[HORSE_COUNT];  // the server's (0 on a client whose 303 never came)
  HorseNetPlay plays[32];       // plays of other machines not yet taken, in arrival order
  int32_t playCount;
  int32_t positionsCame;        // the server's 308
  int32_t positions[HORSE_COUNT];
  int32_t linkLost;             // message 300
};
extern HorseNetState HorseNet;

// Forgets everything of the last race (after a race, and before the first).
void ResetHorseNet();
// A race begins: the link-lost flag goes; the table, plays and positions that came before this
// machine reached the race stay for it.
void BeginHorseNet();
// Takes the queued play whose turn after the play is `turnAfter`, dropping older ones. 1 when found.
int TakeHorseNetPlay(int32_t turnAfter, HorseNetPlay* out);

void SendHorseTable(const uint32_t seeds[HORSE_COUNT]);
void SendHorsePlay(const RacePlay& play, int32_t turnAfter);
void SendHorsePositions(const int32_t positions[HORSE_COUNT]);
void SendHorseReady(int32_t master);
