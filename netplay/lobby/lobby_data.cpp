/*
 * Loads the lobby's texts and phrases, looks up names, prices and pictures of items, and moves a
 * thing between the own account and the player's hand. A kind and an index name a thing: OwnSlot
 * turns the pair into a place in OwnAccount, and the picture lookup, SelectLobbyItem and
 * StoreSelectedItem build on it. SelectLobbyItem fills DragState and can empty the slot;
 * StoreSelectedItem puts the id back. No function here takes a lock, so callers sharing this data
 * with other threads hold LobbyLock themselves.
 */
#include "netplay/lobby/lobby_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "a_lib/a_file.h"
#include "a_lib/a_util.h"
#include "board/turn/board_chat.h"
#include "foundation/sound.h"
#include "foundation/stage_data.h"
#include "foundation/textfile.h"
#include "netplay/lobby/lobby_state.h"

char LobbyTextRows[LOBBY_TEXT_ROWS][LOBBY_TEXT_WIDTH];
LobbyPhraseFileData LobbyPhrases;
char LobbyChatAddressee[NICKNAME_SIZE + 1];
int32_t NextAddresseeSlot = 0;
DragStateData DragState;
int32_t LobbySound = 1;

namespace {

constexpr const char* kTextTable = "csnet\\jstr.dat";
constexpr const char* kTextSource = "csnet\\jstr.ini";
constexpr const char* kPhraseFile = "csnet\\jmsg.dat";
// A text source far larger than 150 rows of text is not one.
constexpr int32_t kTextSourceMost = 1 << 20;

// These bounds belong to the own account's lists; OwnSlot checks an index against them before it
// forms a pointer.
constexpr int32_t kWeaponSlots = 20, kMethodSlots = 20, kTrapSlots = 10, kBlueprintSlots = 20, kGeneralSlots = 24;

// The whole file when it opens and its size lies in [least, most]; false otherwise.
bool ReadWhole(const char* path, int32_t least, int32_t most, std::vector<char>& out) {
  A_FILE f;
  if (!f.open_read(path)) return false;
  const int32_t size = f.size();
  bool ok = size >= least && size <= most;
  if (ok) {
    out.resize(size_t(size));
    // An empty file counts as read without a call to read; a short read fails.
    ok = size == 0 || f.read(out.data(), size) == size;
  }
  f.close();
  return ok;
}

// The text source's lines into the table; each line cut at its first comma and to 63 bytes.
void ParseTextSource(const std::vector<char>& text) {
  size_t at = 0;
  // Stops at whichever ends first, the table or the text. Rows without a line stay empty because
  // ReadTextTable zeroed them.
  for (int32_t row = 0; row < LOBBY_TEXT_ROWS && at < text.size(); ++row) {
    size_t end = at;
    while (end < text.size() && text[end] != '\n') ++end;
    std::string line(text.data() + at, end - at);
    at = end + 1;
    // Lines may end in CR LF; the carriage return would otherwise stay in the text of a line
    // without a comma.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "Lobby,note" is stored as "Lobby"; a line that starts with a comma gives an empty row but
    // still takes its row number.
    const size_t comma = line.find(',');
    if (comma != std::string::npos) line.resize(comma);
    a_copy_cut(LobbyTextRows[row], LOBBY_TEXT_WIDTH, line.c_str());
  }
}

LobbyTextSource ReadTextTable() {
  std::memset(LobbyTextRows, 0, sizeof LobbyTextRows);
  std::vector<char> bytes;
  // Both limits are the table's size, so a file of another length is refused and the text source
  // is read instead.
  if (ReadWhole(kTextTable, sizeof LobbyTextRows, sizeof LobbyTextRows, bytes)) {
    std::memcpy(LobbyTextRows, bytes.data(), sizeof LobbyTextRows);
    // The file's bytes are taken as they are, so a terminator is forced into each row before it is
    // used as a string.
    for (auto& row : LobbyTextRows) row[LOBBY_TEXT_WIDTH - 1] = 0;
    return LobbyTextSource::kTable;
  }
  A_FILE probe;
  // Tells a table of the wrong size or a failed read, which is logged, from one that cannot be
  // opened, which passes silently.
  if (probe.open_read(kTextTable)) {
    probe.close();
    a_log("[lobby] %s is not a text table of %d bytes: its text source is read again", kTextTable,
          int(sizeof LobbyTextRows));
  }
  if (!ReadWhole(kTextSource, 0, kTextSourceMost, bytes)) return LobbyTextSource::kNone;
  ParseTextSource(bytes);
  // Saves the parsed rows so that the next start can take the table directly. The rows are already
  // in memory, so this start does not depend on the write.
  WriteFileAtomically(kTextTable, LobbyTextRows, sizeof LobbyTextRows);
  return LobbyTextSource::kText;
}

// Lists of 16-bit ids come back through list16 and the 32-bit words of a general through the
// return value; at most one is set. Both are null for an unknown kind or an index outside its
// list, so callers test each before use.
int32_t* OwnSlot(int32_t kind, int32_t index, int16_t*& list16) {
  list16 = nullptr;
  switch (kind) {
    case 0:
      if (index >= 0 && index < kWeaponSlots) list16 = &OwnAccount.weapons[index];
      break;
    case 1:
      if (index >= 0 && index < kTrapSlots) list16 = &OwnAccount.traps[index];
      break;
    case 2:
      if (index >= 0 && index < kMethodSlots) list16 = &OwnAccount.methods[index];
      break;
    case 3:
      if (index >= 0 && index < kBlueprintSlots) list16 = &OwnAccount.blueprints[index];
      break;
    case 4:
      // A general's slot is his portrait word: writing -1 there empties the slot and leaves his
      // other fields in place.
      if (index >= 0 && index < kGeneralSlots) return &OwnAccount.generals[index].portrait;
      break;
    case 5:
      // Kind 5 is the weapon a general carries, so an empty general slot has none, whatever its
      // weapon field still holds.
      if (index >= 0 && index < kGeneralSlots && OwnAccount.generals[index].portrait != -1)
        return &OwnAccount.generals[index].weapon;
      break;
    default:
      break;
  }
  return nullptr;
}

// The id in own slot `index` of `kind`, -1 when empty or outside its list.
int32_t OwnSlotId(int32_t kind, int32_t index) {
  int16_t* list16 = nullptr;
  const int32_t* word = OwnSlot(kind, index, list16);
  // Any negative word counts as empty, so callers have one value to test.
  if (list16) return *list16 < 0 ? -1 : *list16;
  if (word) return *word < 0 ? -1 : *word;
  return -1;
}

// The range is half open: from 10 to 20 looks at slots 10-19.
bool HasEmpty(const int16_t* list, int32_t from, int32_t to) {
  return std::any_of(list + from, list + to, [](int16_t v) { return v == -1; });
}

// w(v) of the market value: past 60 an attribute counts as v (v - 60).
double Weigh(int32_t stored) {
  // Attributes may be stored negated, so the size is used; converting first avoids overflow on the
  // lowest integer. A stored -80 weighs 80 * 20 = 1600, while 60 weighs just 60.
  const double v = std::fabs(double(stored));
  return v > 60 ? v * (v - 60) : v;
}

}  // namespace

LobbyTextSource LoadLobbyTexts() {
  const LobbyTextSource source = ReadTextTable();
  SetLobbyTextTable(LobbyTextRows, LOBBY_TEXT_ROWS);
  // Cleared first, so a missing or wrong-sized file leaves empty phrases.
  std::memset(&LobbyPhrases, 0, sizeof LobbyPhrases);
  std::vector<char> bytes;
  if (ReadWhole(kPhraseFile, sizeof LobbyPhrases, sizeof LobbyPhrases, bytes)) {
    std::memcpy(&LobbyPhrases, bytes.data(), sizeof LobbyPhrases);
  } else {
    A_FILE probe;
    if (probe.open_read(kPhraseFile)) {
      probe.close();
      a_log("[lobby] %s is not a phrase file of %d bytes: the phrases start empty", kPhraseFile,
            int(sizeof LobbyPhrases));
    }
  }
  // QuickPhrases is the working copy that chat sends from; SaveLobbyPhraseFile copies it back
  // before writing.
  std::memcpy(QuickPhrases, LobbyPhrases.quickPhrases, sizeof QuickPhrases);
  return source;
}

int SaveLobbyPhraseFile() {
  // Without this copy, edits made to QuickPhrases would be missing from the file.
  std::memcpy(LobbyPhrases.quickPhrases, QuickPhrases, sizeof LobbyPhrases.quickPhrases);
  return WriteFileAtomically(kPhraseFile, &LobbyPhrases, sizeof LobbyPhrases);
}

int LoadLobbyData() {
  int ok = Stage.LoadTrapTable();
  // With &= the remaining tables are still loaded after one fails; && would skip them. A missing
  // text or phrase file does not change the result.
  ok &= Stage.LoadWeaponTable();
  ok &= Stage.LoadMethodTable();
  ok &= Stage.LoadBuildingTable();
  LoadLobbyTexts();
  std::memset(LobbyChatAddressee, 0, sizeof LobbyChatAddressee);
  // Has to follow LoadLobbyTexts, which fills the table LobbyText reads. Row 18 is also the first
  // public kind in the chat's choice list.
  a_copy_cut(LobbyChatAddressee, NICKNAME_SIZE + 1, LobbyText(18));
  NextAddresseeSlot = 0;
  return ok;
}

// ---- Item lookups ---------------------------------------------------------------------------------

namespace {

// The name and the text of an item's table record; both "" for a kind or id with none.
std::pair<const char*, const char*> ItemTexts(int32_t kind, int32_t id) {
  // A generic lambda, since the tables hold different record types that share the fields name and
  // text.
  auto of = [](const auto& r) { return std::pair<const char*, const char*>(r.name, r.text); };
  if (id < 0) return {"", ""};
  if ((kind == 0 || kind == 5) && id < WEAPON_COUNT) return of(WeaponRecords[id]);
  if (kind == 1 && id < TRAP_COUNT) return of(TrapRecords[id]);
  if (kind == 2 && id < METHOD_COUNT) return of(MethodRecords[id]);
  // War methods continue the numbering of the methods: id METHOD_COUNT is WarMethodRecords[0]. The
  // line above has already taken the lower ids, so the subtraction cannot go negative.
  if (kind == 2 && id < METHOD_COUNT + WAR_METHOD_COUNT) return of(WarMethodRecords[id - METHOD_COUNT]);
  if (kind == 3 && id < BUILDING_COUNT) return of(BuildingRecords[id]);
  return {"", ""};
}

}  // namespace

const char* GetItemName(int32_t kind, int32_t id) { return ItemTexts(kind, id).first; }

const char* GetItemDescription(int32_t kind, int32_t id) { return ItemTexts(kind, id).second; }

uint32_t GetItemPrice(int32_t kind, int32_t id) {
  // A weapon carried by a general is priced as any weapon.
  if (kind == 5) kind = 0;
  if (kind < 0 || kind >= LOBBY_ITEM_KINDS || id < 0) return 0;
  // The count is limited to the array before the search; an id that is not listed costs 0.
  const int32_t n = std::clamp(PriceList.count[kind], 0, int32_t(SHOP_ENTRIES));
  for (int32_t i = 0; i < n; ++i) {
    if (PriceList.entries[kind][i].itemId == id) return PriceList.entries[kind][i].price;
  }
  return 0;
}

int HasFreeItemSlot(int32_t kind, int32_t id) {
  switch (kind) {
    case 0:
    case 5:
      // A weapon taken from a general also needs a place in the weapon list, so both kinds ask the
      // same list.
      return HasEmpty(OwnAccount.weapons, 0, kWeaponSlots);
    case 1:
      return HasEmpty(OwnAccount.traps, 0, kTrapSlots);
    case 2:
      // The method list is split: slots 0-9 take methods, slots 10-19 war methods. One half can be
      // full while the other has room.
      if (id >= 0 && id < METHOD_COUNT) return HasEmpty(OwnAccount.methods, 0, 10);
      if (id >= METHOD_COUNT && id < METHOD_COUNT + WAR_METHOD_COUNT) return HasEmpty(OwnAccount.methods, 10, 20);
      return 0;
    case 3:
      return HasEmpty(OwnAccount.blueprints, 0, kBlueprintSlots);
    case 4:
      return std::any_of(std::begin(OwnAccount.generals), std::end(OwnAccount.generals),
                         [](const GeneralRecord& g) { return g.portrait == -1; });
    default:
      return 0;
  }
}

int32_t FindFreeItemSlot(int32_t kind) {
  // Answers for a general's weapon alone, with a slot of the weapon list; other kinds get -1 even
  // if they have room.
  if (kind != 5) return -1;
  for (int32_t i = 0; i < kWeaponSlots; ++i)
    if (OwnAccount.weapons[i] == -1) return i;
  return -1;
}

int IsOnStall(int32_t kind, int32_t index) {
  // Kind and index must both match, as the same index occurs in several lists.
  return std::any_of(std::begin(OwnAccount.stall), std::end(OwnAccount.stall),
                     [&](const StallSlot& s) { return s.kind == kind && s.index == index; });
}

LobbyIcon GetItemPicture(int32_t kind, int32_t id) {
  if (id < 0) return {};
  switch (kind) {
    case 0:
    case 5:
      return {LobbyIconSet::kWeapon, id};
    case 1:
      return {LobbyIconSet::kTrap, id};
    case 2:
      return {LobbyIconSet::kMethod, id};
    case 3:
      return {LobbyIconSet::kBlueprint, id};
    case 4:
      return {LobbyIconSet::kPortrait, id};
    default:
      return {};
  }
}

LobbyIcon GetOwnItemPicture(int32_t kind, int32_t index) { return GetItemPicture(kind, OwnSlotId(kind, index)); }

LobbyIcon GetSlotPicture(const StallEntry& entry) {
  // Entries for a general or his weapon carry the general's record, so the id comes from there and
  // not from itemId.
  if (entry.kind == 4) return GetItemPicture(4, entry.general.portrait);
  if (entry.kind == 5) return GetItemPicture(5, entry.general.weapon);
  return GetItemPicture(entry.kind, entry.itemId);
}

double GeneralMarketValue(const GeneralRecord& g) {
  const double s = 10 * Weigh(g.maxHp) + 12 * Weigh(g.force) + 10 * Weigh(g.intelligence) +
                   5 * Weigh(g.troopSkill[0]) + 5 * Weigh(g.troopSkill[1]) + 5 * Weigh(g.troopSkill[2]);
  // The fourth power makes strong generals dear: doubling s multiplies the value by 16. With hp,
  // force and intelligence at 100 and the troop skills at 60, s = 40000 + 48000 + 40000 + 900 =
  // 128900 and the value is about 76,700.
  const double value = s * s * s * s / 1.2e15 / 3;
  return std::min(value, 9000000.0);
}

// ---- The thing held for a trade -------------------------------------------------------------------

void SelectLobbyItem(int32_t kind, int32_t index, int take) {
  // Reset first, so after an empty or invalid slot the icon stays unset; callers test the icon to
  // learn whether something was selected.
  DragState = DragStateData{};
  DragState.kind = int16_t(kind);
  DragState.sourceIndex = int16_t(index);
  const int32_t id = OwnSlotId(kind, index);
  if (id < 0) return;
  // itemId has 16 bits but a general's words have 32, so a larger id is held at the limit instead
  // of wrapping to a negative one.
  DragState.itemId = int16_t(std::min(id, int32_t(INT16_MAX)));
  // Taking empties the slot, after its id was read above. Without it the thing is selected but
  // stays where it is.
  if (take) {
    int16_t* list16 = nullptr;
    int32_t* word = OwnSlot(kind, index, list16);
    if (list16) *list16 = -1;
    if (word) *word = -1;
  }
  DragState.icon = GetItemPicture(kind, id);
  // A general's price is not in the price list; the caller sets it from GeneralMarketValue.
  if (kind != 4) DragState.price = GetItemPrice(kind, id);
}

void StoreSelectedItem() {
  if (DragState.itemId >= 0) {
    int16_t* list16 = nullptr;
    const int32_t kind = DragState.kind;
    int32_t* word = OwnSlot(kind, DragState.sourceIndex, list16);
    // A weapon goes back only to a general who still stands in his slot.
    if (list16) *list16 = DragState.itemId;
    if (word) *word = DragState.itemId;
  }
  // Clearing the icon ends the hold, even if no slot could take the thing back.
  DragState.icon = {};
}

// ---- Sounds -------------------------------------------------------------------------------------------

void PlayLobbySound(int32_t effect, int force) {
  // force plays the effect even while lobby sounds are switched off.
  if (LobbySound || force) SoundManager.PlaySoundEffect(effect, 0);
}

void PlayLobbyActionSound(int32_t kind, int force) {
  static constexpr int32_t kEffects[] = {77, 76, 73, 74};
  // Kinds 0-3 pick their effect from the table, so kind 2 plays 73; other kinds play effect 1.
  PlayLobbySound(kind >= 0 && kind < 4 ? kEffects[kind] : 1, force);
}

void SetLobbySoundsEnabled(int on) { LobbySound = on ? 1 : 0; }
