// Self-play games: set-up from settings, the per-day checks and digest, the end at the day limit.
#include "board/self_play.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board_globals.h"
#include "board/board_loop.h"
#include "board/game_checks.h"
#include "board/game_state.h"
#include "board/program.h"
#include "foundation/input_poll.h"
#include "foundation/records.h"
#include "venues/store_visit.h"

namespace {

struct SelfPlayRun {
  int running = 0;
  int failed = 0;
  int32_t days = 0;
  int32_t lastDay = -1;
  FILE* digest = nullptr;
};
SelfPlayRun Run;

bool ParseInt(const char* text, long lo, long hi, long* out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

void WriteDigest(const std::string& line) {
  if (!Run.digest) return;
  std::fputs(line.c_str(), Run.digest);
  std::fputc('\n', Run.digest);
  std::fflush(Run.digest);
}

}  // namespace

int ReadSelfPlaySettings(SelfPlaySettings* out) {
  *out = SelfPlaySettings{};
  const char* mode = std::getenv("LR_SELFPLAY");
  if (!mode || !*mode) return 1;
  long v = 0;
  if (std::strncmp(mode, "story:", 6) == 0 && ParseInt(mode + 6, 0, 2, &v)) {
    out->story = 1;
    out->master = static_cast<int>(v);
  } else if (std::strncmp(mode, "free:", 5) == 0 && ParseInt(mode + 5, 0, 12, &v)) {
    out->map = static_cast<int>(v);
  } else {
    std::fprintf(stderr, "LR_SELFPLAY must be story:0-2 or free:0-12, not \"%s\"\n", mode);
    return 0;
  }
  if (const char* s = std::getenv("LR_SEED"); s && *s) {
    if (!ParseInt(s, 0, 0xFFFFFFFFL, &v)) {
      std::fprintf(stderr, "LR_SEED must be a number from 0 to 4294967295, not \"%s\"\n", s);
      return 0;
    }
    out->seed = static_cast<uint32_t>(v);
  }
  if (const char* s = std::getenv("LR_SELFPLAY_DAYS"); s && *s) {
    if (!ParseInt(s, 1, 100000, &v)) {
      std::fprintf(stderr, "LR_SELFPLAY_DAYS must be a number from 1 to 100000, not \"%s\"\n", s);
      return 0;
    }
    out->days = static_cast<int32_t>(v);
  }
  if (const char* s = std::getenv("LR_SELFPLAY_OUT"); s) out->outDir = s;
  out->active = 1;
  return 1;
}

int SelfPlayRunning() { return Run.running; }

void SelfPlayAfterTurn() {
  if (!Run.running) return;
  PutSeatsOnComputer();
  if (GameState.DayCounter == Run.lastDay) return;
  Run.lastDay = GameState.DayCounter;
  const std::string broken = CheckGameInvariants();
  if (!broken.empty()) {
    const std::string line = "day " + std::to_string(GameState.DayCounter) + ": broken: " + broken;
    WriteDigest(line);
    std::fprintf(stderr, "self-play: %s\n", line.c_str());
    Run.failed = 1;
    GameOverFlag = 1;
    return;
  }
  WriteDigest(GameDigestLine());
  if (GameState.DayCounter >= Run.days) GameOverFlag = 1;
}

int RunSelfPlay(const SelfPlaySettings& settings) {
  Run = SelfPlayRun{};
  Run.days = settings.days;
  std::string dir = settings.outDir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const std::string digestPath = dir + "digest.txt";
  Run.digest = std::fopen(digestPath.c_str(), "wb");
  if (!Run.digest) {
    std::fprintf(stderr, "self-play: cannot write %s: %s\n", digestPath.c_str(), std::strerror(errno));
    return 2;
  }
  std::fprintf(Run.digest, "seed %u %s %d days %d\n", settings.seed, settings.story ? "story" : "free",
               settings.story ? settings.master : settings.map, settings.days);
  std::fprintf(stderr, "self-play: seed %u\n", settings.seed);
  SeedRandom(settings.seed);
  int ok = 0;
  if (settings.story) {
    GameState.chosenMaster = settings.master;
    ok = StartGame(0, -1);
  } else {
    int32_t seats[kSeatCount] = {0, 1, 2, 3};
    // Seat 3 holds the "king" of a free game; every seat is handed to the computer below.
    ok = StartFreeGame(seats, 3, settings.map, 0, 0);
  }
  int result = 2;
  if (ok) {
    Run.running = 1;
    PutSeatsOnComputer();
    SelfPlayAfterTurn();
    if (!Run.failed) PlayOneGame(0);
    Run.running = 0;
    result = Run.failed ? 1 : 0;
    if (!Run.failed)
      WriteDigest("end day " + std::to_string(GameState.DayCounter) + " stores " + std::to_string(StoreVisitCount(31)) +
                  " " + std::to_string(StoreVisitCount(34)) + " " + std::to_string(StoreVisitCount(35)) + " " +
                  std::to_string(StoreVisitCount(36)) + " venues " + std::to_string(StoreVisitCount(30)) + " " +
                  std::to_string(StoreVisitCount(37)) + " " + std::to_string(StoreVisitCount(38)) + " " +
                  std::to_string(StoreVisitCount(39)));
  } else {
    WriteDigest("set-up failed");
  }
  std::fclose(Run.digest);
  Run.digest = nullptr;
  return result;
}
