// Self-play games: set-up from settings, the per-day checks and digest, the end at the day limit.
#include "board/self_play.h"

#include "board/turn/battle_entries.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "a_lib/a_file.h"
#include "a_lib/a_pic.h"
#include "board/events/event_window.h"
#include "board/board_globals.h"
#include "board/turn/battle_entries.h"
#include "board/turn/board_loop.h"
#include "board/computer/computer_player.h"
#include "board/rules/game_checks.h"
#include "board/game_state.h"
#include "board/program.h"
#include "board/saved_game.h"
#include "board/screens/free_map_info.h"
#include "board/turn/walk_by.h"
#include "foundation/input_poll.h"
#include "foundation/picture_helpers.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "foundation/records.h"
#include "foundation/sound.h"
#include "platform/platform.h"
#include "venues/studies/book_store.h"
#include "venues/minigames/dice_gamble.h"
#include "venues/minigames/horse_race.h"
#include "venues/stores/store_visit.h"

BattleTally BattleCounts;

namespace {

constexpr int kSelfPlaySaveSlot = 8;
constexpr int32_t kReseedOnOpen = -2;
// Four seats make a day; extra turns add a few. Far more means the days stopped: the run fails
// instead of turning forever.
constexpr int32_t kMaxTurnsPerDay = 64;

struct SelfPlayRun {
  int running = 0;
  int failed = 0;
  int32_t days = 0;
  int32_t lastDay = -1;
  int32_t firstDay = -1;
  int32_t turnsThisDay = 0;
  // The day the seed is set again (the save day, or a loaded game's first day); -1 none.
  int32_t reseedDay = -1;
  int saveOnReseed = 0;
  uint32_t seed = 1;
  std::string dir;
  std::string lastImage;  // the game as a save holds it, at the start of the latest day
  // How the game ended: "won", "lost" or (at the day limit or a failed check) "limit"; the winner
  // and the day; the masters put out of the game with the day each went.
  std::string ending = "limit";
  int32_t winner = -1;
  int32_t endDay = -1;
  std::string eliminations;
  uint32_t eliminated = 0;  // bit per master already noted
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

// An unset or empty setting leaves *value as it is; 0 (said on stderr) when it is not a number
// from lo to hi.
bool ReadNumber(const char* name, long lo, long hi, long* value) {
  const char* text = std::getenv(name);
  if (!text || !*text) return true;
  if (ParseInt(text, lo, hi, value)) return true;
  std::fprintf(stderr, "%s must be a number from %ld to %ld, not \"%s\"\n", name, lo, hi, text);
  return false;
}

void WriteDigest(const std::string& line) {
  if (!Run.digest) return;
  std::fputs(line.c_str(), Run.digest);
  std::fputc('\n', Run.digest);
  std::fflush(Run.digest);
}

bool WriteOut(const std::string& name, const std::string& bytes) {
  const std::string path = Run.dir + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "self-play: cannot write %s\n", path.c_str());
  return ok;
}

// The run fails: the broken rule goes to the digest and stderr, final.sav will hold the game as
// it is now (to look into), and the game ends.
void Fail(const std::string& broken) {
  const std::string line = "day " + std::to_string(GameState.DayCounter) + ": broken: " + broken;
  WriteDigest(line);
  std::fprintf(stderr, "self-play: %s\n", line.c_str());
  Run.lastImage = SaveFileImage();
  Run.failed = 1;
  GameOverFlag = 1;
}

void NoteEliminations();

// A save holds who is out of the game but not since when: the days go beside the slot, so that a
// run that loads it lists them as the unbroken game does ("2@46", not the load day).
std::string EliminationsFileOfSlot() {
  return plat::resolve_write(("history\\selfplay" + std::to_string(kSelfPlaySaveSlot) + ".out").c_str());
}

void WriteEliminationsBesideSlot() {
  NoteEliminations();
  FILE* f = std::fopen(EliminationsFileOfSlot().c_str(), "wb");
  if (!f) return;
  std::fputs(Run.eliminations.c_str(), f);
  std::fclose(f);
}

// Takes the days of the masters the loaded game already has out of it; a master the file names
// who is in play after all (a file left by another game) is noted again when he goes.
void ReadEliminationsBesideSlot() {
  FILE* f = std::fopen(EliminationsFileOfSlot().c_str(), "rb");
  if (!f) return;
  char text[256] = {};
  const size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[n] = 0;
  const char* p = text;
  int m = 0, day = 0, used = 0;
  while (std::sscanf(p, " %d@%d%n", &m, &day, &used) == 2) {
    p += used;
    if (!IsMasterIndex(m) || !MasterRecords[m].eliminated || (Run.eliminated >> m & 1u)) continue;
    Run.eliminated |= 1u << m;
    Run.eliminations += " " + std::to_string(m) + "@" + std::to_string(day);
  }
}

// The save day: the game goes to the save slot (as the save menu writes it) and out/day_D.sav,
// and the random source starts again from the seed.
void SaveAndReseed() {
  if (Run.saveOnReseed) {
    if (!WriteSaveFile(kSelfPlaySaveSlot)) {
      Fail("the game could not be saved");
      return;
    }
    WriteOut("day_" + std::to_string(GameState.DayCounter) + ".sav", SaveFileImage());
    WriteEliminationsBesideSlot();
    // The horse race's ratings live in their own file, outside the save: a game loaded from this
    // day needs the file as it is today to play the same races.
    A_FILE horses;
    if (horses.open_read("horseData\\horseData.dat")) {
      std::string bytes(static_cast<size_t>(std::max(0, horses.size())), '\0');
      const bool whole = horses.read(bytes.data(), static_cast<int32_t>(bytes.size())) == static_cast<int32_t>(bytes.size());
      horses.close();
      if (whole) WriteOut("day_" + std::to_string(GameState.DayCounter) + ".horse", bytes);
    }
  }
  SeedRandom(Run.seed);
  Run.reseedDay = -1;
}

std::string CountsText() {
  const ComputerPlayCounts& c = ComputerCounts;
  char text[256];
  // The store visits: weapon, card, trap and building stores; bank, hospital, draft and hotel; then
  // the studies made at the bookstore and the skill store, the horse races run and the dice games
  // played at the gamble house.
  std::snprintf(text, sizeof text,
                "days %d\nbuilds %lld\nstations %lld\nweapons %lld\ncards %lld\nstores %d %d %d %d\nwalkbys %d\n"
                "venues %d %d %d %d %d %d %d %d\n",
                Run.lastDay - Run.firstDay, static_cast<long long>(c.builds),
                static_cast<long long>(c.stations), static_cast<long long>(c.weaponsBought),
                static_cast<long long>(c.cardsPlayed), StoreVisitCount(31), StoreVisitCount(34), StoreVisitCount(35),
                StoreVisitCount(36), WalkByRuns, StoreVisitCount(30), StoreVisitCount(37), StoreVisitCount(38),
                StoreVisitCount(39), BookStudyCount(), KongfuStudyCount(), HorseRacesRun, DiceGameCount());
  // Sieges fought and how they ended, then the entries without a battle (stopped by the owner's
  // card, given up, fallen at once), and the cities that changed hands by a siege.
  const SiegeTallyCounts& t = SiegeTally;
  char sieges[160];
  std::snprintf(sieges, sizeof sieges, "sieges %d %d %d %d %d %d %d\ntaken %d\n", t.fought, t.won, t.held, t.draw,
                t.stopped, t.givenUp, t.fell, t.taken);
  return text + std::string(sieges);
}

// The duels fought (then by result: attacker won, owner won, draw; then those the owner refused) and
// the generals killed in battles.
std::string BattleText() {
  const BattleTally& b = BattleCounts;
  char text[128];
  std::snprintf(text, sizeof text, "duels %d %d %d %d %d\nkilled %d\n", b.duels, b.duelResults[0], b.duelResults[1],
                b.duelResults[2], b.duelsRefused, b.killed);
  return text;
}

// Field wars: fought, then by result (attacker won, defender won, draw), then given up by the owner.
int32_t FieldWarsNoted[5] = {};

std::string FieldWarText() {
  char text[96];
  std::snprintf(text, sizeof text, "fieldwars %d %d %d %d %d\n", FieldWarsNoted[0], FieldWarsNoted[1],
                FieldWarsNoted[2], FieldWarsNoted[3], FieldWarsNoted[4]);
  return text;
}

// How the game ended, by the stage's victory condition, and who was put out of the game when.
std::string EndingText() {
  char text[128];
  std::snprintf(text, sizeof text, "ending %s winner %d kind %d goal %d day %d eliminated", Run.ending.c_str(),
                Run.winner, GameState.victoryKind, GameState.victoryParam,
                Run.endDay >= 0 ? Run.endDay : Run.lastDay);
  return text + (Run.eliminations.empty() ? std::string(" -") : Run.eliminations) + "\n";
}

void NoteEliminations() {
  for (int32_t m : SeatTable) {
    if (!IsMasterIndex(m) || !MasterRecords[m].eliminated || (Run.eliminated >> m & 1u)) continue;
    Run.eliminated |= 1u << m;
    Run.eliminations += " " + std::to_string(m) + "@" + std::to_string(GameState.DayCounter);
  }
}

// The computer's uses of the bank, hospital, draft and hotel: visits where his rule did something.
std::string VenueUseText() {
  char text[64];
  std::snprintf(text, sizeof text, "venueuses %d %d %d %d\n", ComputerVenueUseCount(30), ComputerVenueUseCount(37),
                ComputerVenueUseCount(38), ComputerVenueUseCount(39));
  return text;
}

std::string SpeedText(uint64_t ms, uint64_t frames) {
  const int32_t days = Run.lastDay - Run.firstDay;
  const double seconds = static_cast<double>(ms) / 1000.0;
  char text[256];
  std::snprintf(text, sizeof text,
                "days %d\nframes %llu\nseconds %.2f\ndays_per_second %.2f\nframes_per_day %.1f\n", days,
                static_cast<unsigned long long>(frames), seconds, seconds > 0 ? days / seconds : 0.0,
                days > 0 ? static_cast<double>(frames) / days : 0.0);
  return text;
}

}  // namespace

void SelfPlayNoteFieldWar(int32_t result) {
  if (result >= 0 && result <= 2) {
    ++FieldWarsNoted[0];
    ++FieldWarsNoted[1 + result];
  } else {
    ++FieldWarsNoted[4];
  }
}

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
  } else if (std::strncmp(mode, "load:", 5) == 0 && ParseInt(mode + 5, 0, kSaveSlots - 1, &v)) {
    out->loadSlot = static_cast<int>(v);
  } else {
    std::fprintf(stderr, "LR_SELFPLAY must be story:0-2, free:0-12 or load:0-9, not \"%s\"\n", mode);
    return 0;
  }
  long seed = out->seed, days = out->days, saveDay = out->saveDay, step = out->clockStep, draw = out->draw,
       winLine = out->winLine, chest = out->warChest;
  if (!ReadNumber("LR_SEED", 0, 0xFFFFFFFFL, &seed) || !ReadNumber("LR_SELFPLAY_DAYS", 1, 100000, &days) ||
      !ReadNumber("LR_SELFPLAY_SAVE_DAY", 0, 100000, &saveDay) || !ReadNumber("LR_SELFPLAY_STEP", 1, 1000, &step) ||
      !ReadNumber("LR_SELFPLAY_DRAW", 0, 1, &draw) || !ReadNumber("LR_SELFPLAY_WIN", 0, kMapWinLines - 1, &winLine) ||
      !ReadNumber("LR_SELFPLAY_SOLDIERS", 0, SOLDIERS_MAX, &chest))
    return 0;
  out->warChest = static_cast<int32_t>(chest);
  out->draw = static_cast<int>(draw);
  out->winLine = static_cast<int>(winLine);
  out->seed = static_cast<uint32_t>(seed);
  out->days = static_cast<int32_t>(days);
  out->saveDay = static_cast<int32_t>(saveDay);
  out->clockStep = static_cast<uint32_t>(step);
  if (const char* s = std::getenv("LR_SELFPLAY_OUT"); s) out->outDir = s;
  out->active = 1;
  return 1;
}

int SelfPlayRunning() { return Run.running; }

void SelfPlayStageEnded() {
  if (!Run.running) return;
  NoteEliminations();
  Run.ending = StageWon ? "won" : "lost";
  Run.winner = StageWon ? StageWinner : -1;
  Run.endDay = GameState.DayCounter;
}

void SelfPlayAfterTurn() {
  if (!Run.running) return;
  PutSeatsOnComputer();
  NoteEliminations();
  if (GameState.DayCounter == Run.lastDay) {
    if (++Run.turnsThisDay > kMaxTurnsPerDay && !Run.failed) Fail(std::to_string(kMaxTurnsPerDay) + " turns without a new day");
    return;
  }
  Run.turnsThisDay = 0;
  Run.lastDay = GameState.DayCounter;
  if (Run.firstDay < 0) Run.firstDay = GameState.DayCounter;
  const std::string broken = CheckGameInvariants();
  if (!broken.empty()) {
    Fail(broken);
    return;
  }
  WriteDigest(GameDigestLine());
  Run.lastImage = SaveFileImage();
  if (GameState.DayCounter >= Run.days) {
    GameOverFlag = 1;
    return;
  }
  if (Run.reseedDay == GameState.DayCounter || (Run.reseedDay == kReseedOnOpen)) SaveAndReseed();
}

int RunSelfPlay(const SelfPlaySettings& settings) {
  Run = SelfPlayRun{};
  Run.days = settings.days;
  Run.seed = settings.seed;
  if (settings.loadSlot >= 0) {
    Run.reseedDay = kReseedOnOpen;
  } else if (settings.saveDay >= 0) {
    Run.reseedDay = settings.saveDay;
    Run.saveOnReseed = 1;
  }
  ComputerCounts = ComputerPlayCounts{};
  BattleCounts = BattleTally{};
  std::fill(std::begin(FieldWarsNoted), std::end(FieldWarsNoted), 0);
  plat::set_virtual_step(settings.clockStep);
  // Without drawing the screens run as before, but nothing reaches the back buffer, the screen
  // copy or the window: the game itself must not notice.
  BackSurface.discard_draws = ScreenCopy.discard_draws = settings.draw ? 0 : 1;
  // Pictures loaded from now on are never drawn: their headers are enough.
  a_pic_load_headers_only(!settings.draw);
  // Nobody hears the music of a run that shows nothing: no track is opened or decoded.
  SoundManager.SetMusicDecoded(settings.draw != 0);
  std::string dir = settings.outDir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  Run.dir = dir;
  const std::string digestPath = dir + "digest.txt";
  Run.digest = std::fopen(digestPath.c_str(), "wb");
  if (!Run.digest) {
    std::fprintf(stderr, "self-play: cannot write %s: %s\n", digestPath.c_str(), std::strerror(errno));
    return 2;
  }
  const char* kind = settings.loadSlot >= 0 ? "load" : settings.story ? "story" : "free";
  const int which = settings.loadSlot >= 0 ? settings.loadSlot : settings.story ? settings.master : settings.map;
  std::fprintf(Run.digest, "seed %u %s %d days %d\n", settings.seed, kind, which, settings.days);
  std::fprintf(stderr, "self-play: seed %u\n", settings.seed);
  SeedRandom(settings.seed);
  int ok = 0;
  if (settings.loadSlot >= 0) {
    ok = StartGame(1, settings.loadSlot);
  } else if (settings.story) {
    GameState.chosenMaster = settings.master;
    ok = StartGame(0, -1);
  } else {
    int32_t seats[kSeatCount] = {0, 1, 2, 3};
    // Seat 3 holds the "king" of a free game; every seat is handed to the computer below. The
    // game is won by the stage's own condition or by the map's win line asked for.
    int32_t kind = 0, goal = -1;
    ReadStageCondition(settings.map + kFreeStageBase, &kind, &goal);
    ok = 1;
    if (settings.winLine >= 0) {
      LoadMapWinLines(settings.map);
      if (settings.winLine < MapWinLineCount) {
        kind = MapWinLines[settings.winLine].kind;
        goal = MapWinLines[settings.winLine].parameter;
      } else {
        std::fprintf(stderr, "self-play: map %d has no win line %d\n", settings.map, settings.winLine);
        ok = 0;
      }
    }
    if (ok) ok = StartFreeGame(seats, 3, settings.map, kind, goal);
  }
  int result = 2;
  if (ok) {
    Run.running = 1;
    PutSeatsOnComputer();
    // A war chest for a new game: masters with large armies besiege their rivals' cities (the
    // computer weighs a siege by its army against the city's strength).
    if (settings.loadSlot >= 0) ReadEliminationsBesideSlot();
    if (settings.loadSlot < 0 && settings.warChest > 0)
      for (int32_t m : SeatTable)
        if (IsMasterIndex(m)) Masters.AddSoldiers(m, settings.warChest);
    const uint64_t startMs = plat::real_ms();
    const uint64_t startFrames = PresentedFrames;
    // The board loop checks and writes the first day as it opens (SelfPlayAfterTurn).
    EventsSeen = {};
    PlayOneGame(0);
    const uint64_t ms = plat::real_ms() - startMs;
    const uint64_t frames = PresentedFrames - startFrames;
    Run.running = 0;
    result = Run.failed ? 1 : 0;
    if (!Run.failed) WriteDigest("end day " + std::to_string(Run.lastDay));
    // Counts, the final game (also when a check failed: the game as it was then) and the speed:
    // the first two repeat with the seed, the speed does not.
    if (!WriteOut("counts.txt", CountsText() + VenueUseText() + FieldWarText() + EventTallyLine() + BattleText() + EndingText()) || !WriteOut("final.sav", Run.lastImage) ||
        !WriteOut("speed.txt", SpeedText(ms, frames)))
      result = result ? result : 1;
  } else {
    WriteDigest("set-up failed");
  }
  std::fclose(Run.digest);
  Run.digest = nullptr;
  return result;
}
