// The table loaders: item tables parsed once from "data\*.txt" and cached raw in "data\*.dat",
// per-stage overrides parsed from "stagetxt\%.3d\*.txt" and cached in "stage\%.3d\*.dat", the
// string table and the stage key file. foundation/FORMATS.md describes every file they read.
//
// A cache is used only when its size is exactly the table's; otherwise the text is parsed again.
// A row whose column count is wrong is refused with a message box (never shifted into the wrong
// fields), and a table with a refused row or a missing file writes no cache.
#pragma once

#include <cstdint>
#include <functional>

// The table reading rules above, for loaders of other tables (the study tables): a table source's
// meaningful lines, brackets dropped, split at commas; a row of exactly `columns` fields goes to
// fill(row, fields) while row < rows, further rows are ignored. 1 when the file was read and every
// row taken, 0 after a message (missing file, wrong column count).
int ParseTableRows(const char* path, int columns, int rows, const std::function<void(int, char**)>& fill);
// A raw cache of exactly `size` bytes into data; 0 when missing or of another size (data may then
// hold part of it).
int ReadTableCache(const char* path, void* data, int32_t size);
// Written through a temporary file and a rename.
int WriteTableCache(const char* path, const void* data, int32_t size);

class StageData {
 public:
  virtual ~StageData() = default;

  // Each returns 1 when every file it needed was read cleanly, 0 after a message.
  int LoadBuildings(int stage);
  int LoadMethods(int stage);
  int LoadWeapons(int stage);
  int LoadTraps(int stage);
  int LoadSkills();
  // The item tables alone, without a stage's overrides (the lobby shows them with no game running).
  int LoadBuildingTable();
  int LoadMethodTable();
  int LoadWeaponTable();
  int LoadTrapTable();
  int LoadGenerals(int stage);
  // The general table's cache "data\mandata.dat" made from its text when it is missing, the live
  // records left as they are: what is read from the cache before a game loads its tables (the
  // level gains) must not depend on whether an earlier game wrote it. 1 when the cache exists.
  int MakeGeneralCache();
  int LoadMasters(int stage);
  int LoadCities(int stage);
  int LoadBuildingFrames();
  int LoadStrIni();

  // The value of a key of "stage\%.3d\stage.txt": the field's text after the key and its one
  // separator byte, without the closing bracket. The key must stand at the start of the line's
  // first field. "none" when the file or the key is missing.
  void GetStageKey(char* dst, int dstSize, int stage, const char* key);

  // The stage whose ".dat" override caches are read: map + 39 on a machine of a joined network
  // game, else the stage being loaded.
  int OverrideCacheStage(int stage);
};

extern StageData Stage;
