// The free maps' description files "one\Map0%d.txt" (size, castle and neutral texts, up to five
// win lines and five notices) and the king list "one\AllKing.TXT", read for the free-game set-up,
// the mission screen and the online lobby.
#pragma once

#include <cstdint>

constexpr int kFreeMapCount = 13;
constexpr int kMapWinLines = 5;
constexpr int kMapNotices = 5;
constexpr int kFreeKingCount = 7;

// One victory condition a map offers.
struct MapWinLine {
  int32_t number;
  int32_t kind;
  int32_t parameter;
  char text[256];
};
struct MapNotice {
  int32_t number;
  char text[256];
};

// What the last reads left. The texts of the win and notice lines are emptied before each read;
// their numbers, kinds and parameters keep the last file's values (zero at program start), and
// the size, castle and neutral texts keep theirs when a file lacks the key.
extern char MapSizeText[20];
extern char MapCastleText[8];
extern char MapNeutralText[8];
extern MapWinLine MapWinLines[kMapWinLines];
extern MapNotice MapNotices[kMapNotices];
// How many win and notice lines the last read filled: the rows past them hold nothing of this map.
extern int32_t MapWinLineCount;
extern int32_t MapNoticeCount;
extern char KingDescriptions[kFreeKingCount][256];

// "one\Map0%d.txt" with the map number printed after the fixed zero: map 3 "one\Map03.txt", map 12
// "one\Map012.txt".
void FreeMapFileName(char* dst, int dstSize, int map);

void LoadMapInfo(int map);
void LoadMapWinLines(int map);
void LoadMapNotices(int map);
void LoadKingNames();

// One meaningful line of a map file taken apart (the keys above); exposed for the readers and tests.
// A win line: 1 when the line is one, with number, kind, parameter and text filled.
int ParseMapWinLine(const char* line, MapWinLine* out);
int ParseMapNotice(const char* line, MapNotice* out);
// size, castle or neutral: 1 when the line's first bracket opens with the key.
int ParseMapKeyText(const char* line, const char* key, char* dst, int dstSize);
