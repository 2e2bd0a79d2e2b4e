// The bookstore's and the skill store's rules, the computer's rule, the result message and the
// visit entry on every machine.
#include "venues/studies/book_store.h"

#include <algorithm>
#include <cstring>

#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/record_tables.h"
#include "foundation/ui_utility.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"
#include "venues/stores/store_visit.h"
#include "venues/studies/study_reels.h"
#include "venues/venue_visit.h"

// Runs the visits to two study stores, where generals buy items that raise their stats, with one
// set of rules driven by a StudyStoreSpec each. BeginStudyVisit resets the store, lists the
// visitor's generals and loads and prices the table on each machine. The player's choices or
// StudyStoreAi then fill the StudyColumns: who studies what, and for what gain. These columns are
// all that is sent, and ApplyStudy turns them into stats, HP loss and payment from the locally
// priced table. So listing and pricing must be done, and agree on all machines, before a result is
// applied.
StudyStore Bookstore;
StudyStore KongfuStore;

namespace {

// Kind 0 is intelligence and kinds 1 to 3 are troop skills 0 to 2, hence kind - 1; BookRaise uses
// the same mapping.
int32_t BookStat(int32_t g, int32_t kind) {
  return kind == 0 ? Generals.GetIntelligence(g, 0) : Generals.GetTroopSkill(g, kind - 1, 0);
}
void BookRaise(int32_t g, int32_t kind, int32_t gain) {
  if (kind == 0) Generals.AddIntelligence(g, gain);
  else if (kind >= 1 && kind <= 3) Generals.AddTroopSkill(g, gain, kind - 1);
}
int32_t KongfuStat(int32_t g, int32_t kind) { return kind == 0 ? Generals.GetMaxHp(g, 0) : Generals.GetForce(g, 0); }
void KongfuRaise(int32_t g, int32_t kind, int32_t gain) {
  if (kind == 0) Generals.AddMaxHp(g, gain);
  else if (kind == 1) Generals.AddForce(g, gain);
}
// The computer's max-HP test reads his current HP.
int32_t KongfuAiStat(int32_t g, int32_t kind) { return kind == 0 ? Generals.GetHp(g, 0) : Generals.GetForce(g, 0); }

// Visits that ended in at least one study, the bookstore at 0 and the other store at 1; a visit
// counts once however many generals studied.
int32_t Studies[2] = {};

int32_t ItemCount(const StudyStoreSpec& spec) { return spec.files->rows; }

}  // namespace

// The last three entries are the stat used for pricing, the routine that raises it and the stat
// the computer tests. The bookstore uses one function for both readings, the other store two.
const StudyStoreSpec BookstoreSpec = {
    BOOKSTORE_GROUP, 108, 9, 6, BookRecords, &BookTableFiles,
    "interface\\bookstore", "interface\\BookStore", "interface\\bookname", "talk\\booktalk.txt",
    10, 46, 10, 21, 1,
    12, 82, 4, {147, 180, 213, 246},
    BookStat, BookRaise, BookStat,
};
const StudyStoreSpec KongfuStoreSpec = {
    KONGFU_GROUP, 107, 8, 5, KongfuRecords, &KongfuTableFiles,
    "interface\\kongfu", "interface\\kongfu", "interface\\kongfuname", "talk\\kongfutalk.txt",
    20, 44, 9, 20, 0,
    22, 110, 2, {196, 238, 0, 0},
    KongfuStat, KongfuRaise, KongfuAiStat,
};

// Defines an empty column as -1, -1 and gain 0. CheckStudyResult accepts an empty column in
// exactly this form, so the two must stay in step.
void StudyColumns::Clear() {
  for (int k = 0; k < STUDY_COLUMNS; ++k) {
    general[k] = -1;
    item[k] = -1;
    gain[k] = 0;
  }
}

int32_t StudyColumns::Used() const {
  int32_t n = 0;
  for (int k = 0; k < STUDY_COLUMNS; ++k)
    if (general[k] >= 0 && item[k] >= 0) ++n;
  return n;
}

// ---- Rules ------------------------------------------------------------------------------------------

int32_t StudyStat(const StudyStoreSpec& spec, int32_t general, int32_t kind) { return spec.stat(general, kind); }

// The limit itself is not enough: HP must be above STUDY_MIN_HP.
bool CanStudy(int32_t general) { return IsGeneralIndex(general) && Generals.GetHp(general, 1) > STUDY_MIN_HP; }

void BeginStudyVisit(const StudyStoreSpec& spec, StudyStore& s) {
  s.visitor = CurrentMaster;
  s.leaveFlag = 0;
  // held and heldOrigin, like assigned and assignedOrigin, are set, swapped and cleared as pairs,
  // so an item always knows the offer slot it came from.
  s.held = s.heldOrigin = -1;
  s.offersLeft = STUDY_OFFERS;
  for (int32_t& o : s.offers) o = -1;
  s.columns.Clear();
  s.listCount = 0;
  for (int32_t i = 0; i < GENERAL_COUNT; ++i) s.assigned[i] = s.assignedOrigin[i] = -1;
  s.talk = ClerkTalk{};
  s.talk.file = spec.talkFile;
  // Without a valid master the list stays empty, and FitsStudyResult then refuses any result that
  // contains a study.
  if (!IsMasterIndex(s.visitor)) return;
  // A working copy that falls and rises as items are taken and returned; the master's real cash
  // changes only in ApplyStudy.
  s.cashShown = Masters.GetCash(s.visitor);
  s.listCount = Masters.ListGenerals(s.visitor, s.generals, 1);
  Generals.SortGeneralsByKey(s.generals, s.listCount, spec.sortKey, 1);
  // Every machine prices the visit from the same table and the same generals, so the result
  // message needs no prices and is applied from the table loaded here (never on the receive thread).
  LoadStudyTable(spec.table, *spec.files, GameState.stage);
  ScaleStudyPrices(spec, s.generals, s.listCount);
}

// Overwrites the prices in the table itself, so a second call without a fresh load would scale
// them twice.
void ScaleStudyPrices(const StudyStoreSpec& spec, const int32_t* generals, int32_t count) {
  const int32_t kinds = spec.files->kinds;
  // Starts from 0, so a visitor without generals gets the lowest factor.
  int32_t best[BOOK_KINDS] = {};
  for (int32_t i = 0; i < count; ++i)
    for (int32_t k = 0; k < kinds && k < BOOK_KINDS; ++k) best[k] = std::max(best[k], spec.stat(generals[i], k));
  for (int32_t r = 0; r < spec.files->rows; ++r) {
    StudyItemRecord& rec = spec.table[r];
    if (rec.kind < 0 || rec.kind >= kinds) continue;  // never offered
    // The best stat among the generals sets the price of its kind: up to 100 the factor is 20 and
    // the price stays, while 140 gives 60 and turns 500 into 1500.
    const int64_t factor = std::max(best[rec.kind] - 80, 20);
    // The product is formed in 64 bits and clamped before narrowing, so a large price cannot
    // overflow. The division truncates: 25 * 30 / 20 gives 37.
    rec.price = static_cast<int32_t>(std::clamp<int64_t>(factor * rec.price / 20, 0, CASH_MAX));
  }
}

void ScaleBookPrices(const int32_t* generals, int32_t count) { ScaleStudyPrices(BookstoreSpec, generals, count); }
void ScaleKongfuPrices(const int32_t* generals, int32_t count) { ScaleStudyPrices(KongfuStoreSpec, generals, count); }

void ChooseStudyOffer(const StudyStoreSpec& spec, int32_t offers[STUDY_OFFERS]) {
  const int32_t rows = spec.files->rows;
  int32_t first[BOOK_COUNT] = {}, second[BOOK_COUNT] = {};
  int32_t firstTotal = 0, secondTotal = 0;
  // Splits the weights by group. Both arrays keep the table's row numbers, with 0 for rows of the
  // other group, so a drawn index is directly an item number.
  for (int32_t r = 0; r < rows && r < BOOK_COUNT; ++r) {
    const StudyItemRecord& rec = spec.table[r];
    // The loader keeps weights within STUDY_WEIGHT_MAX; a table filled otherwise is held to it too.
    const int32_t w = std::clamp<int32_t>(rec.weight, 0, STUDY_WEIGHT_MAX);
    (rec.group != 0 ? second[r] : first[r]) = w;
    (rec.group != 0 ? secondTotal : firstTotal) += w;
  }
  for (int32_t i = 0; i < STUDY_OFFERS; ++i) offers[i] = -1;
  int32_t n = STUDY_OFFERS;
  // The first n slots come from group 0 and the rest from the other rows. With even draws n is 2
  // in 13 of 15 cases and 1 or 3 in one of 15 each. If the other rows carry no weight, group 0
  // gets all slots.
  if (secondTotal > 0) {
    n = 2;
    if (RandomBelow(5) == 0) n = RandomBelow(3) + 1;
  }
  // A group whose weight runs out leaves its remaining slots empty.
  for (int32_t i = n; i < STUDY_OFFERS; ++i) offers[i] = DrawWeightedItem(second, rows, &secondTotal);
  for (int32_t i = 0; i < n; ++i) offers[i] = DrawWeightedItem(first, rows, &firstTotal);
}

void ChooseBookOffer(int32_t offers[STUDY_OFFERS]) { ChooseStudyOffer(BookstoreSpec, offers); }
void ChooseKongfuOffer(int32_t offers[STUDY_OFFERS]) { ChooseStudyOffer(KongfuStoreSpec, offers); }

// The item moves from its slot to the hand and is charged against cashShown at once, so later
// offers are tested against what is really left. Every refusal returns before anything changes.
StudyPress TakeStudyOffer(const StudyStoreSpec& spec, StudyStore& s, int32_t slot) {
  if (s.held >= 0 || slot < 0 || slot >= STUDY_OFFERS) return StudyPress::Nothing;
  const int32_t item = s.offers[slot];
  if (item < 0 || item >= ItemCount(spec)) return StudyPress::Nothing;
  const int32_t price = spec.table[item].price;
  // A price equal to the cash shown can still be paid.
  if (price > s.cashShown) return StudyPress::NoMoney;
  s.held = item;
  s.heldOrigin = slot;
  s.offers[slot] = -1;
  s.cashShown -= price;
  --s.offersLeft;
  return StudyPress::Taken;
}

StudyPress PressStudyGeneral(StudyStore& s, int32_t index) {
  if (index < 0 || index >= s.listCount) return StudyPress::Nothing;
  if (s.held >= 0) {
    // HP is tested only when an item is given, so one can be taken back from any general.
    if (!CanStudy(s.generals[index])) return StudyPress::NoHp;
    // One swap covers both cases: a general without an item leaves -1 in the hand (Given), one
    // with an item leaves his old one there (Swapped).
    std::swap(s.held, s.assigned[index]);
    std::swap(s.heldOrigin, s.assignedOrigin[index]);
    return s.held < 0 ? StudyPress::Given : StudyPress::Swapped;
  }
  if (s.assigned[index] < 0) return StudyPress::Nothing;
  // The hand is empty here, so the swap also leaves -1 with the general.
  std::swap(s.held, s.assigned[index]);
  std::swap(s.heldOrigin, s.assignedOrigin[index]);
  return StudyPress::PickedUp;
}

int ReturnStudyItem(const StudyStoreSpec& spec, StudyStore& s) {
  if (s.held < 0 || s.heldOrigin < 0 || s.heldOrigin >= STUDY_OFFERS) return 0;
  // The origin slot stays empty while its item is out: items move between hand and generals with
  // their origins.
  s.offers[s.heldOrigin] = s.held;
  // Refunds the amount TakeStudyOffer deducted, as the table keeps its prices during the visit:
  // 900 less 300 is 600, and the return makes it 900 again.
  s.cashShown += spec.table[s.held].price;
  ++s.offersLeft;
  s.held = s.heldOrigin = -1;
  return 1;
}

int32_t PlaceStudyColumns(const int32_t* generals, const int32_t* items, int32_t n, StudyColumns& c) {
  // Row n lists the columns used for n studies, spread around the middle: two studies go to
  // columns 1 and 3. The zeros that pad shorter rows are not read, because i stays below n.
  static const int32_t kPlaces[6][STUDY_COLUMNS] = {
      {}, {2}, {1, 3}, {0, 2, 4}, {0, 1, 2, 3}, {0, 1, 2, 3, 4},
  };
  c.Clear();
  n = std::clamp(n, 0, STUDY_COLUMNS);
  for (int32_t i = 0; i < n; ++i) {
    c.general[kPlaces[n][i]] = generals[i];
    c.item[kPlaces[n][i]] = items[i];
  }
  return n;
}

int32_t BuildStudyColumns(const StudyStore& s, StudyColumns& c) {
  int32_t generals[STUDY_COLUMNS], items[STUDY_COLUMNS], n = 0;
  // Studies are taken in list order until the columns are full. Gains are left at 0 and have to be
  // filled in before the result is sent.
  for (int32_t i = 0; i < s.listCount && n < STUDY_COLUMNS; ++i) {
    if (s.assigned[i] < 0) continue;
    generals[n] = s.generals[i];
    items[n++] = s.assigned[i];
  }
  return PlaceStudyColumns(generals, items, n, c);
}

// Uses the prices in spec.table as they stand, so the table must still be the one priced for this
// visit. Columns without a valid general or item are skipped.
void ApplyStudy(const StudyStoreSpec& spec, int32_t visitor, const StudyColumns& c) {
  int64_t sum = 0;
  for (int k = 0; k < STUDY_COLUMNS; ++k) {
    const int32_t g = c.general[k], item = c.item[k];
    if (!IsGeneralIndex(g) || item < 0 || item >= ItemCount(spec)) continue;
    const StudyItemRecord& rec = spec.table[item];
    // At 200 the stat stays, but the study still tires him and is paid.
    spec.raise(g, rec.kind, c.gain[k]);
    Generals.AddHp(g, -STUDY_HP_COST, 1);
    sum += rec.price;
  }
  // With no study at all, the visit is neither counted nor paid.
  if (c.Used() == 0) return;
  ++Studies[spec.group == BOOKSTORE_GROUP ? 0 : 1];
  // The 64-bit sum is capped at CASH_MAX before it is narrowed and negated.
  if (IsMasterIndex(visitor)) Masters.AddCash(visitor, -static_cast<int32_t>(std::min<int64_t>(sum, CASH_MAX)));
}

void ApplyBookStudy() { ApplyStudy(BookstoreSpec, Bookstore.visitor, Bookstore.columns); }
void ApplyKongfuTraining() { ApplyStudy(KongfuStoreSpec, KongfuStore.visitor, KongfuStore.columns); }

int32_t BookStudyCount() { return Studies[0]; }
int32_t KongfuStudyCount() { return Studies[1]; }

int StudyStoreAi(const StudyStoreSpec& spec, StudyStore& s) {
  s.columns.Clear();
  const int32_t v = s.visitor;
  if (!IsMasterIndex(v)) return 0;
  const int32_t cash = Masters.GetCash(v);
  // At exactly 5000 the computer already studies, with a budget of 1000 for all its generals
  // together.
  if (cash < 5000) return 0;
  int32_t budget = cash / 5;
  int32_t list[GENERAL_COUNT];
  const int32_t count = Masters.ListGenerals(v, list, 1);
  ChooseStudyOffer(spec, s.offers);
  // After the shuffle, general i is tried with offer i and nothing else, so a pair that fails
  // leaves both unused.
  UiUtility.Shuffle(list, count);
  int32_t generals[STUDY_COLUMNS], items[STUDY_COLUMNS], n = 0;
  for (int32_t i = 0; i < STUDY_OFFERS && i < count; ++i) {
    const int32_t g = list[i], item = s.offers[i];
    if (item < 0) continue;  // an empty offer slot
    // aiStat, not stat, decides whether there is room to grow. In the store that tests current HP,
    // a wounded general qualifies even if his maximum is at the limit.
    const StudyItemRecord& rec = spec.table[item];
    // Each pair only while its price fits what is left: the budget never goes below 0, so no study
    // is left unpaid by the cash clamp.
    if (Generals.GetHp(g, 1) <= 50 || rec.price > budget || spec.aiStat(g, rec.kind) >= STAT_MAX) continue;
    budget -= rec.price;
    generals[n] = g;
    items[n++] = item;
  }
  if (n == 0) return 0;
  // Must come before the gains are drawn, since it clears all columns, gains included.
  PlaceStudyColumns(generals, items, n, s.columns);
  for (int k = 0; k < STUDY_COLUMNS; ++k) {
    if (s.columns.item[k] < 0) continue;
    const StudyItemRecord& rec = spec.table[s.columns.item[k]];
    // Both ends are included: with 3 and 7 this is 3 + RandomBelow(5), giving 3 to 7. A table row
    // must have maxGain no lower than minGain.
    s.columns.gain[k] = rec.minGain + RandomBelow(static_cast<uint32_t>(rec.maxGain - rec.minGain + 1));
  }
  return 1;
}

// ---- Result message ------------------------------------------------------------------------------

void EncodeStudyResult(const StudyColumns& c, char out[STUDY_RESULT_SIZE]) {
  // Three blocks of five 32-bit words at offsets 0, 20 and 40; DecodeStudyResult reads the same
  // offsets.
  std::memcpy(out, c.general, sizeof c.general);
  std::memcpy(out + 20, c.item, sizeof c.item);
  std::memcpy(out + 40, c.gain, sizeof c.gain);
}

void DecodeStudyResult(const char* p, StudyColumns& c) {
  for (int k = 0; k < STUDY_COLUMNS; ++k) {
    c.general[k] = PayloadWord(p, 4 * k);
    c.item[k] = PayloadWord(p, 20 + 4 * k);
    c.gain[k] = PayloadWord(p, 40 + 4 * k);
  }
}

int CheckStudyResult(const char* p, int32_t size, int32_t itemCount) {
  if (size != STUDY_RESULT_SIZE) return 0;
  StudyColumns c;
  DecodeStudyResult(p, c);
  for (int k = 0; k < STUDY_COLUMNS; ++k) {
    const int32_t g = c.general[k];
    // An empty column may carry neither an item nor a gain, so a half-filled one makes the whole
    // result fail.
    if (g == -1) {
      if (c.item[k] != -1 || c.gain[k] != 0) return 0;
      continue;
    }
    if (!IsGeneralIndex(g) || !InRange(c.item[k], 0, itemCount - 1) ||
        !InRange(c.gain[k], STUDY_GAIN_MIN, STUDY_GAIN_MAX))
      return 0;
    // Comparing with the earlier columns is enough, as each pair is met once when its later column
    // is reached.
    for (int j = 0; j < k; ++j)
      if (c.general[j] == g) return 0;  // one study per general
  }
  return 1;
}

void SendStudyResult(const StudyStoreSpec& spec, const StudyColumns& c) {
  if (!NetGameFlag) return;
  char payload[STUDY_RESULT_SIZE];
  EncodeStudyResult(c, payload);
  // The message number is the group times 100 plus 3, as with the weapon store's 31 and 3103;
  // StudyStoreRemote waits for the same number.
  SendNetMessage(spec.group * 100 + 3, payload, STUDY_RESULT_SIZE);
}

namespace {

// Every studying general is one of the visitor's generals listed at the visit's start.
int FitsStudyResult(const StudyStore& s, const char* p) {
  StudyColumns c;
  DecodeStudyResult(p, c);
  for (int k = 0; k < STUDY_COLUMNS; ++k) {
    // Empty columns need no owner, so a result without studies fits any visitor.
    if (c.general[k] == -1) continue;
    bool listed = false;
    for (int i = 0; i < s.listCount && i < GENERAL_COUNT; ++i) listed = listed || s.generals[i] == c.general[k];
    if (!listed) return 0;
  }
  return 1;
}
int FitsBookResult(const char* p, int32_t) { return FitsStudyResult(Bookstore, p); }
int FitsKongfuResult(const char* p, int32_t) { return FitsStudyResult(KongfuStore, p); }

int CheckBookResult(const char* p, int32_t size) { return CheckStudyResult(p, size, BOOK_COUNT); }
int CheckKongfuResult(const char* p, int32_t size) { return CheckStudyResult(p, size, KONGFU_COUNT); }
// On the UI thread, from the table this machine loaded and priced at the visit's start.
void ApplyBookResult(const char* p, int32_t) {
  // Decodes into the store's own columns because ApplyBookStudy reads them there, and
  // StudyStoreRemote shows its panel from them afterwards.
  DecodeStudyResult(p, Bookstore.columns);
  ApplyBookStudy();
}
void ApplyKongfuResult(const char* p, int32_t) {
  DecodeStudyResult(p, KongfuStore.columns);
  ApplyKongfuTraining();
}

// The other machines wait for the deciding one; a study arrived shows its result panel.
void StudyStoreRemote(const StudyStoreSpec& spec, StudyStore& s) {
  BuildVenueWaitingText(s.visitor, spec.venueName);
  if (WaitForRemoteAction(1, 1, spec.group * 100 + 3) == 1) {
    s.leaveFlag = 1;  // the visitor passed to the computer meanwhile: nothing to show
    return;
  }
  // leaveFlag is registered with the venue group by address, so it can be set while this machine
  // waits; then there is no study to show.
  if (!s.leaveFlag) ShowStudyResult(spec, s.columns);
}

void StudyStoreComputer(const StudyStoreSpec& spec, StudyStore& s) {
  if (StudyStoreAi(spec, s)) {
    // The columns hold only generals, items and gains, which ApplyStudy does not change, so
    // sending first gives the others the same data.
    SendStudyResult(spec, s.columns);
    ApplyStudy(spec, s.visitor, s.columns);
    PanelRedrawFlag = 1;
    ShowStudyResult(spec, s.columns);
  } else if (NetGameFlag) {
    // No study was possible; in a network game the waiting machines still need an answer, or they
    // would go on waiting.
    s.leaveFlag = 1;
    SendVenueNoChange(spec.group);
  }
}

}  // namespace

void RunStudyStoreVisit(const StudyStoreSpec& spec, StudyStore& s, StudyScreenFn screen, StudyReelsFn reels) {
  // Runs before OpenNetVisit and the barrier, so the generals' list and the priced table are ready
  // by the time a result can be tested and applied.
  BeginStudyVisit(spec, s);
  if (!IsMasterIndex(s.visitor)) return;
  NoteVenueVisit(spec.group);
  OpenNetVisit(spec.group, s.visitor);
  SyncBarrier(spec.syncPoint, -1);
  switch (DecideVisitRole(s.visitor)) {
    case VisitRole::Wait:
      StudyStoreRemote(spec, s);
      return;
    case VisitRole::Computer:
      StudyStoreComputer(spec, s);
      return;
    case VisitRole::Screen:
      break;
  }
  ChooseStudyOffer(spec, s.offers);
  // The columns are built only if the screen did not return 0. Accepting without any item assigned
  // is treated like leaving.
  if (screen(spec, s) && BuildStudyColumns(s, s.columns) > 0) {
    // The reels come between building and sending, as the built columns still have gain 0.
    reels(spec, s);
    SendStudyResult(spec, s.columns);
    ApplyStudy(spec, s.visitor, s.columns);
    PanelRedrawFlag = 1;
  } else {
    s.leaveFlag = 1;
    SendVenueNoChange(spec.group);
  }
  // Only the screen branch gets here; the waiting and computer branches have returned above.
  if (NetGameFlag) StopStoreCountdown();
}

void RunBookstore() { RunStudyStoreVisit(BookstoreSpec, Bookstore, RunStudyStoreScreen, RunStudyReelScreen); }
void RunKongfuStore() { RunStudyStoreVisit(KongfuStoreSpec, KongfuStore, RunStudyStoreScreen, RunStudyReelScreen); }

// Each group gets its own small wrappers because the handlers receive only payload and size, and
// so cannot tell which store is meant.
void RegisterStudyStoreMessages() {
  RegisterVenueGroup(
      {BOOKSTORE_GROUP, STUDY_RESULT_SIZE, CheckBookResult, ApplyBookResult, &Bookstore.leaveFlag, FitsBookResult});
  RegisterVenueGroup(
      {KONGFU_GROUP, STUDY_RESULT_SIZE, CheckKongfuResult, ApplyKongfuResult, &KongfuStore.leaveFlag, FitsKongfuResult});
}
