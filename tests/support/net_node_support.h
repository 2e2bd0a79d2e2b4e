// Node-side helpers for the programs the multi-process tests start, each one machine of a network
// game on loopback: the report file, joining the session of the LR_NET_* settings, the seated
// masters, a fingerprint of the game's records, and leaving together.
#pragma once
#include <cstdint>
#include <cstdio>

#include "foundation/records.h"
#include "netplay/net_game.h"

namespace lrnode {

// An integer setting from the environment, `fallback` when unset or empty.
int Env(const char* name, int fallback);

// Takes the data and write folders from LR_DATA_DIR / LR_WRITE_DIR and opens the report NODE_OUT
// (stdout when unset), line-buffered so a killed machine still leaves its lines. nullptr on failure.
FILE* OpenReport();

// Seeds this machine's random source (seedBase + LR_NET_MEMBER), installs the network layer's links
// and `moreLinks` (other message groups, may be null), runs the lobby and the session start, seats
// the players and meets the others at the first barrier. These machines have no board: popups
// redraw nothing under them. False (reported) when the session failed.
bool JoinSession(FILE* out, uint32_t seedBase, void (*moreLinks)());

// The master of each seat (-1 for an empty seat), and the board's seat table arranged from them;
// this machine's master is the local one, as the network game's start leaves it.
void SeatMasters(int32_t masters[NET_SEATS]);

// Master m as the fixtures start him: defined, in play, named "M<m>", general m x 10 his own, every
// slot empty and nothing else set.
MasterRecord& BlankMaster(int m);

// General g as the fixtures start him: master g / 10's for the first 160 (the first of each ten in
// the party, the others in reserve), unowned after; no weapon, level 1 and nothing else set.
GeneralRecord& BlankGeneral(int g);

// Each seated master is played on his own machine: local on this one, remote on the others. With
// NODE_AUTO=1 this machine's player is on automatic play.
void SetSeatControllers(const int32_t masters[NET_SEATS]);

// The turn's seated master: the first at or after `seat`, which then moves past him.
int32_t NextSeatedMaster(const int32_t masters[NET_SEATS], int& seat);

// A fingerprint of every master, city and general record; the controller word is left out since
// each machine sees its own view of who controls whom.
uint32_t GameFingerprint();

// Waits for every machine at the last barrier (a machine that left early would be a drop), ends the
// session and closes the report.
void LeaveSession(FILE* out);

}  // namespace lrnode
