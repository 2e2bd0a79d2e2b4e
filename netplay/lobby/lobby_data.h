// The lobby's own data: its text table and the user's phrase file, the item tables it shows with
// no game running, the item lookups every panel shares (names, texts, prices, free slots, icons, a
// general's market value), the thing held for a trade, and the lobby's sound switch.
//
// Files (data root, backslash names as everywhere in the game):
//   "csnet\jstr.dat"  the text table, 150 rows of 64 bytes, exactly 9,600 bytes; any other size is
//                     refused and the text source read again.
//   "csnet\jstr.ini"  its text source: one row per line, cut at its first comma, at most 63 bytes
//                     (at a character boundary), at most 150 lines; read only when the table is
//                     missing or refused, and the table is then written.
//   "csnet\jmsg.dat"  the phrase file, exactly 342 bytes (below); saved on leaving the lobby through
//                     a temporary file and a rename.
#pragma once

#include <cstdint>

#include "foundation/records.h"
#include "netplay/lobby/lobby_wire.h"

constexpr int32_t LOBBY_TEXT_ROWS = 150;
constexpr int32_t LOBBY_TEXT_WIDTH = 64;
extern char LobbyTextRows[LOBBY_TEXT_ROWS][LOBBY_TEXT_WIDTH];

// The user's phrases: three free texts of the phrases tab, the F1-F12 quick phrases (the board's
// chat sends the same ones) and the last three private-chat addressees.
struct LobbyPhraseFileData {
  char userTexts[3][40];
  char quickPhrases[12][16];
  char addressees[3][NICKNAME_SIZE];
};
static_assert(sizeof(LobbyPhraseFileData) == 342);
extern LobbyPhraseFileData LobbyPhrases;

// The chat's addressee (a nickname or the lobby text meaning "everybody") and the private-addressee
// slot the next private line fills.
extern char LobbyChatAddressee[NICKNAME_SIZE + 1];
extern int32_t NextAddresseeSlot;

// Where the text table came from.
enum class LobbyTextSource { kNone, kTable, kText };

// Clears and reads the text table (the table, else its text source, which then writes the table),
// then the phrase file (all zero when missing or of another size) into LobbyPhrases and the board's
// QuickPhrases. Rows are always terminated.
LobbyTextSource LoadLobbyTexts();
// Writes LobbyPhrases (with the board's current QuickPhrases) to "csnet\jmsg.dat". 1 when written.
int SaveLobbyPhraseFile();
// The four item tables without any stage's overrides, then the texts, then the chat addressee
// (lobby text 18) and the first addressee slot. 1 when every table loaded cleanly.
int LoadLobbyData();

// ---- Item lookups (kinds: 0 weapon, 1 trap, 2 stratagem card, 3 blueprint, 4 general, 5 the weapon
// carried by one of the user's generals) -------------------------------------------------------------

// The item's name or text from its table; "" for a kind or id with no record.
const char* GetItemName(int32_t kind, int32_t id);
const char* GetItemDescription(int32_t kind, int32_t id);
// What the shop pays for the item (kind 5 uses the weapons' list); 0 when that list has not
// arrived or does not hold the id. Caller holds LobbyLock.
uint32_t GetItemPrice(int32_t kind, int32_t id);
// 1 when the own list that would take the item has an empty slot (cards: ids 0-39 go to slots 0-9,
// ids 40-78 to slots 10-19). Caller holds LobbyLock.
int HasFreeItemSlot(int32_t kind, int32_t id);
// The first empty weapon slot (kind 5), -1 when none or for another kind.
int32_t FindFreeItemSlot(int32_t kind);
// 1 when one of the four stall slots holds {kind, index}.
int IsOnStall(int32_t kind, int32_t index);

// A picture the lobby draws: a frame of one of its icon sets, or nothing.
enum class LobbyIconSet : int8_t { kNone, kPortrait, kWeapon, kTrap, kMethod, kBlueprint };
struct LobbyIcon {
  LobbyIconSet set = LobbyIconSet::kNone;
  int32_t frame = -1;
  bool operator==(const LobbyIcon&) const = default;
};
// The icon of an item id of a kind (4: a portrait id).
LobbyIcon GetItemPicture(int32_t kind, int32_t id);
// The icon of the thing in the user's own slot `index` (4: general slot's portrait, 5: that general's
// weapon); none when the slot is empty or outside its list.
LobbyIcon GetOwnItemPicture(int32_t kind, int32_t index);
// A stall entry's icon: the general's portrait (4), the general's weapon (5), else the entry's item.
LobbyIcon GetSlotPicture(const StallEntry& entry);

// What a general fetches on the market, from his six stored attributes (their absolute values:
// game records keep them negated). At most 9,000,000; callers take the integer part.
double GeneralMarketValue(const GeneralRecord& g);

// ---- The thing held for a trade ---------------------------------------------------------------------

struct DragStateData {
  LobbyIcon icon;  // none when nothing is held
  int16_t kind = 0;
  int16_t sourceIndex = -1;
  int16_t itemId = -1;
  uint32_t price = 0;
};
extern DragStateData DragState;

// Chooses the thing in own slot `index` of `kind`; with `take` the slot is emptied while it is held.
// Caller holds LobbyLock.
void SelectLobbyItem(int32_t kind, int32_t index, int take);
// Puts the held id back into its source slot and drops the picture.
void StoreSelectedItem();

// ---- Sounds -------------------------------------------------------------------------------------------

extern int32_t LobbySound;  // 1 on, 0 off
void PlayLobbySound(int32_t effect, int force);
// The sound of an action on a kind: a weapon, a trap, a card, a blueprint, anything else.
void PlayLobbyActionSound(int32_t kind, int force);
void SetLobbySoundsEnabled(int on);
