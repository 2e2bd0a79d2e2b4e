// A record of a network game for headless runs: LR_NET_DIGEST names a file to which every turn start
// appends the data sums this machine is about to report with the masters' state, then the verdict
// it applied, and the game's end a line of its final state. Every machine of one game must write the same lines, so the runs of several
// copies are compared line by line; nothing is written without the setting.
#include "netplay/net_digest.h"

#include <cstdio>
#include <cstdlib>

#include "board/turn/board_loop.h"
#include "board/game_state.h"
#include "foundation/record_tables.h"
#include "netplay/net_game.h"

namespace {

FILE* OpenDigest() {
  const char* path = std::getenv("LR_NET_DIGEST");
  if (!path || !*path) return nullptr;
  return std::fopen(path, "a");
}

template <size_t N>
void WriteSlots(FILE* f, const char* name, const int32_t (&slots)[N]) {
  std::fprintf(f, " %s", name);
  for (int32_t v : slots) std::fprintf(f, " %d", v);
}

// The masters every machine plays with, by master number (own and other seats alike).
void WriteMasters(FILE* f) {
  for (int m = 0; m < MASTER_COUNT; ++m) {
    const MasterRecord& r = MasterRecords[m];
    if (!r.defined) continue;
    std::fprintf(f, " | m%d cell %d cash %d fame %d soldiers %d out %d", m, r.cell, Masters.GetCash(m),
                 Masters.GetFame(m), Masters.GetSoldiers(m), r.eliminated);
    if (std::getenv("LR_NET_DIGEST_SLOTS")) {
      // The item slots too, to find which one a desync touched.
      WriteSlots(f, "M", r.methods);
      WriteSlots(f, "W", r.warMethods);
      WriteSlots(f, "T", r.traps);
      WriteSlots(f, "B", r.blueprints);
      WriteSlots(f, "E", r.weapons);
      WriteSlots(f, "P", r.party);
    }
  }
}

}  // namespace

// With LR_NET_DIGEST_TABLES naming a folder, the raw master, city and general tables of each turn
// start go to "tNNNN.bin" there, of the game's end to "end.bin", and of each sync point met to "tNNNN_pPPP_cCCC.bin" (turn, point,
// pass), to find the moment, the record and the field where copies went apart.
void WriteRawTables(int32_t point, int32_t pass) {
  const char* dir = std::getenv("LR_NET_DIGEST_TABLES");
  if (!dir || !*dir) return;
  char path[512];
  if (point == kRawTablesAtEnd)
    std::snprintf(path, sizeof path, "%s/end.bin", dir);
  else if (point < 0)
    std::snprintf(path, sizeof path, "%s/t%04d.bin", dir, BoardTurnsPlayed);
  else
    std::snprintf(path, sizeof path, "%s/t%04d_p%03d_c%03d.bin", dir, BoardTurnsPlayed, point, pass);
  FILE* f = std::fopen(path, "wb");
  if (!f) return;
  std::fwrite(MasterRecords, sizeof MasterRecords, 1, f);
  std::fwrite(CityRecords, sizeof CityRecords, 1, f);
  std::fwrite(GeneralRecords, sizeof GeneralRecords, 1, f);
  std::fclose(f);
}

void WriteNetDigestTurn() {
  WriteRawTables(-1, 0);
  FILE* f = OpenDigest();
  if (!f) return;
  int32_t sums[3];
  ComputeDataChecksums(sums);
  std::fprintf(f, "turn %d current %d day %d sums %d %d %d", BoardTurnsPlayed, CurrentMaster, GameState.DayCounter,
               sums[0], sums[1], sums[2]);
  WriteMasters(f);
  std::fputc('\n', f);
  std::fclose(f);
}

void WriteNetDigestVerdict(const int32_t verdict[3]) {
  FILE* f = OpenDigest();
  if (!f) return;
  std::fprintf(f, "verdict %d %d %d\n", verdict[0], verdict[1], verdict[2]);
  std::fclose(f);
}

void WriteNetDigestEnd() {
  WriteRawTables(kRawTablesAtEnd, 0);
  FILE* f = OpenDigest();
  if (!f) return;
  int32_t sums[3];
  ComputeDataChecksums(sums);
  std::fprintf(f, "end turns %d day %d sums %d %d %d", BoardTurnsPlayed, GameState.DayCounter, sums[0], sums[1],
               sums[2]);
  WriteMasters(f);
  std::fputc('\n', f);
  std::fclose(f);
}
