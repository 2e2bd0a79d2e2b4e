// Saved games: the slot files "history\hx6v.000" to ".009" (9 is the day step's automatic save),
// the image of the running game they hold, the checks a file passes before it may be loaded, and
// the slot list the save and load menus show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/map/board_map.h"
#include "board/game_state.h"

constexpr int kSaveSlots = 10;
constexpr int kAutoSaveSlot = 9;
// The file's bytes before the cells: state block, seats, masters, cities and generals.
constexpr size_t kSaveRecordBytes = 41432;
// The image without cells and objects (the object count included).
constexpr size_t kSaveFixedBytes = kSaveRecordBytes + 4;

// What a slot row shows; rebuilt each time a menu opens.
struct SaveSlotEntry {
  int32_t present;
  int32_t storyGame;
  int32_t chosenMaster;
  char stageName[16];
  int32_t year, month, day;
  char saveDate[32];
  char unitLine[64];
};
extern SaveSlotEntry SaveSlotTable[kSaveSlots];

// "%2d/%2d/%.2d:%.2d": month and day padded with a blank, hour and minute with a zero.
void FormatSaveDate(char* out, int outSize, int month, int day, int hour, int minute);
// The calendar date of a game state block (30-day months, 360-day years).
GameDateRecord GameDateOfBlock(const GameStateBlock& block);

// The running game as a slot file holds it. Animation clock words of the objects (the time of the
// last frame change and the frame of a running cycle) are written as 0, so the same game gives the
// same bytes whenever and however fast it was played.
std::string SaveFileImage();
// Stamps the save date into the live state block and writes the slot through a temporary file, so
// a failed write leaves the slot's old file whole. 1 when written, 0 when not (nothing to save,
// a slot out of range, or the file could not be written).
int WriteSaveFile(int slot);

// Fills SaveSlotTable for slots 0-9, or 0-8 when saveMode is nonzero; the others are absent.
void ReadSaveSlotHeaders(int saveMode);

// Checks a whole slot image against the map it names (its header given): size, the state block,
// seats, every index in the master, city and general records, the cells and the objects. Empty
// when the image may be loaded, else the reason.
std::string CheckSavedGameImage(const unsigned char* data, size_t size, const MapHeader& map);
// Reads the slot's file whole into bytes and the header of the map its stage plays on, and checks
// them as above, touching nothing of the running game: empty when the bytes may be loaded as they
// are, else the reason. CheckSaveSlot does the same and keeps nothing.
std::string ReadSaveSlot(int slot, std::vector<unsigned char>* bytes);
std::string CheckSaveSlot(int slot);
