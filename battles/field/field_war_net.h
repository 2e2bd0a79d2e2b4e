// The field war between two machines (message group 5): both fighting machines run the same model
// step by step. At every step, and at the few points where the battle waits for both, each machine
// sends its side's order and card list (510) and waits for the other's; a step completes only with
// both (or when the other side has passed to the computer, or the game ended): a time-out never
// advances one machine alone. Random numbers that matter are drawn by the machine of the side that
// acts and sent (511, 519, 520, 525), queued in arrival order on the other machine. The watchers'
// soldier counts (530) and the battle's chat (501) travel in the same group.
//
// Every message comes through the message layer's checked entry; the appliers run on the UI thread
// and check, against the running battle, that the sender's seat plays the side it speaks for, that
// a step is within the table's window and that orders name the side's own cards and pool.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "battles/battle_records.h"
#include "battles/field/field_war_model.h"

constexpr int32_t MSG_FIELD_CHAT = 501, MSG_FIELD_ARRIVED = 502, MSG_FIELD_SETUP_COPY = 503,
                  MSG_FIELD_PERMUTATIONS = 504, MSG_FIELD_STEP = 510, MSG_FIELD_SHARED = 511,
                  MSG_FIELD_SHUFFLE = 519, MSG_FIELD_MINES_CLEARED = 520, MSG_FIELD_DAMAGE_ORDER = 525,
                  MSG_FIELD_WATCH = 530;
constexpr int FIELD_STEP_ENTRIES = 32;
constexpr int32_t FIELD_STEP_SIZE = 16 + 4 * FIELD_CARDS;
constexpr int32_t FIELD_LAYOUT_BYTES = 1024;

// One step's orders of both sides.
struct FieldStepEntry {
  int32_t flag[2] = {0, 0};
  int32_t card[2] = {-1, -1};
  int32_t user[2] = {-1, -1};
  int32_t orders[2][FIELD_CARDS] = {};
};

class FieldWarNetLink : public FieldWarLink {
 public:
  // ownSide: the side this machine plays (its controller word is 0).
  FieldWarNetLink(FieldWarModel& m, int ownSide);
  ~FieldWarNetLink() override;

  // The permutations: drawn and sent by the attacker's machine, received by the defender's.
  bool Permutations(int32_t troop[2][FIELD_SLOTS], int32_t mine[2][FIELD_SLOTS]);
  bool StepSync(FieldWarModel& m) override;
  bool SyncDrawing(FieldWarModel& m, int mode) override;
  bool Share(FieldWarModel& m, int actingPosition, int type, std::vector<int32_t>& values,
             const std::function<void(std::vector<int32_t>&)>& draw) override;

  // The screen's frame, drawn while a wait of mode 0 goes on (none: the wait sleeps).
  std::function<void()> drawFrame;

  // Hashes of the model after each step, for comparing the machines (LR_FIELDWAR_HASHES names a file).
  std::vector<uint32_t> stepHashes;

 private:
  bool Exchange(FieldWarModel& m, int mode);
  bool CompleteStep(FieldWarModel& m);
  void MarkSidesDropped(FieldWarModel& m);
  // Waits (polling, drawing, checking the link) until done() holds; false when the game ended.
  bool WaitFor(FieldWarModel* m, int32_t type, int mode, const std::function<bool()>& done);

  FieldWarModel& m_;
  int own_;
};

// What has arrived for the battle of the record FieldWarSetup, kept from its entry to its end (a
// message may come before this machine reached the battle): the step table, the permutations and
// the shared numbers in arrival order. Taken only on a machine that plays one of the sides.
struct FieldWarExchange {
  int32_t stepCounter = 0;
  FieldStepEntry table[FIELD_STEP_ENTRIES];
  bool permsIn = false;
  int32_t perms[4 * FIELD_SLOTS] = {};
  struct Shared {
    int32_t type, seat;
    std::vector<int32_t> values;
  };
  std::deque<Shared> shared;
  FieldStepEntry& Entry(int32_t step) {
    return table[((step % FIELD_STEP_ENTRIES) + FIELD_STEP_ENTRIES) % FIELD_STEP_ENTRIES];
  }
};
extern FieldWarExchange FieldExchange;
// Empties it: at a field war's entry and after its battle.
void ResetFieldWarExchange();

// The side this machine plays: its controller word is 0, or 3 while its player is on automatic
// play (-1 none).
int FieldWarOwnSide();

// Puts group 5 in the message layer's table.
void RegisterFieldWarMessages();

// ---- Who may send what, and when -----------------------------------------------------------------
// A field war is under way on this machine from its entry to its end, between the attacker and the
// city's owner: the group's messages, the set-up record (131) and the result (130) are taken only
// meanwhile, and only for these two masters; anything else is dropped and logged.
void OpenFieldWar(int32_t attacker, int32_t owner);
void CloseFieldWar();
bool FieldWarUnderWay();
// The set-up record is awaited from the seat that decides this master's screen (the attacker's
// choice, then the owner's answer and choice); -1 when none is awaited.
void AwaitFieldWarSetupFrom(int32_t master);
// The owner's selection screen opens (before its meeting): its record is the one awaited.
void AwaitFieldWarOwnersScreen();
// Whether a received set-up record may be taken now (why: the reason when not): once a screen, from
// its deciding seat, with the entry's soldiers. It speaks only for the side that screen decides
// (FieldWarSetupSide: 0 the attacker's, 1 the owner's, -1 none): the other side's words are not taken.
bool FieldWarSetupMayComeFrom(int32_t seat, const FieldWarSetupRecord& r, const char** why);
int32_t FieldWarSetupSide();
// A record was taken: the screen that follows it (if any) is awaited.
void NoteFieldWarSetupTaken(const FieldWarSetupRecord& r);

// Who fights the battle and how, as every machine reads it from the seat table: the seat of the one
// human fighter; when two humans on two machines meet, the attacker's seat (the defender's seat is
// the other fighter of the lock step); the server's when both sides are computers.
struct FieldWarRunner {
  int32_t seat = -1;
  int32_t lockStep = 0;
  int32_t seats[2] = {-1, -1};  // each side's human seat, -1 none
};
FieldWarRunner FindFieldWarRunner();

// The result is awaited from just before the battle's last meeting until its end on every machine but
// the one that tells it (the runner's): it may come only from the runner's seat as the seat table
// stands when it arrives, once that seat reached the meeting, once, and for this battle's masters.
// The defender's machine of a lock step fought the battle itself: it keeps its own result and
// compares the attacker's with it.
void OpenFieldWarResult(BattleMeeting meeting, bool foughtHere);
void CloseFieldWarResult();
bool FieldWarResultMayComeFrom(int32_t seat, const FieldWarSetupRecord& r, const char** why);
// Takes a checked 130 (kept aside for the comparison where the battle was fought here too).
void TakeFieldWarResult(int32_t seat, int32_t result, const FieldWarSetupRecord& r);
bool FieldWarResultFoughtHere();
// After this machine's own lock-step battle: the attacker's result, if it came, against ours.
void CompareFieldWarResult(int32_t result);
// Sends the watchers' counts (530) after a step of a shown battle, from the machine of the first
// side a human plays when that side is this machine's.
void SendFieldWarWatch(const FieldWarModel& m);
