// Visit roles, prices, the stock draw, the computer's announcement, the waiting view and the venue
// message groups.
#include "venues/venue_visit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "a_lib/a_util.h"
#include "board/turn/board_chat.h"
#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/popup.h"
#include "foundation/record_tables.h"
#include "foundation/sound.h"
#include "foundation/textfile.h"
#include "foundation/textwriter.h"
#include "netplay/net_game.h"
#include "netplay/net_layer.h"
#include "netplay/net_messages.h"

VisitRole DecideVisitRole(int32_t visitor) {
  if (!NetGameFlag) return Masters.IsComputer(visitor) ? VisitRole::Computer : VisitRole::Screen;
  switch (DeciderOf(visitor)) {
    case Decider::Human: return VisitRole::Screen;
    case Decider::Computer: return VisitRole::Computer;
    case Decider::Remote: break;
  }
  return VisitRole::Wait;
}

int32_t DiscountPercentFor(int32_t n) {
  const int32_t percent = 100 - 10 * n;
  return percent < 10 ? 10 : percent;
}

int32_t VenueDiscountPercent(int32_t visitor, int32_t skill) {
  return DiscountPercentFor(Masters.CountPartyWithSkill(visitor, skill));
}

int32_t StoreDiscountPercent(int32_t visitor) { return VenueDiscountPercent(visitor, 10); }

int32_t DiscountedPrice(int32_t price, int32_t percent) {
  // Catalogue prices stay far below 2^31 / 100; the product is taken in 64 bits all the same.
  return static_cast<int32_t>(static_cast<int64_t>(percent) * price / 100);
}

int32_t DrawWeightedItem(int32_t* weights, int32_t count, int32_t* total) {
  if (*total <= 0) return -1;
  const int32_t r = RandomBelow(static_cast<uint32_t>(*total));
  int64_t sum = 0;
  for (int32_t i = 0; i < count; ++i) {
    sum += weights[i];
    if (sum > r) {
      --weights[i];
      --*total;
      return i;
    }
  }
  return -1;  // the weights did not add up to the total: nothing drawn
}

int32_t DrawWeightedOffers(int32_t* weights, int32_t count, int32_t minimum, int32_t* rows, int32_t rowCount) {
  for (int32_t i = 0; i < rowCount; ++i) rows[i] = -1;
  // The tables read stock within 0-ITEM_STOCK_MAX; weights filled otherwise are held to it too, so
  // the total stays far inside a draw's range.
  int32_t total = 0;
  for (int32_t i = 0; i < count; ++i) {
    weights[i] = std::clamp<int32_t>(weights[i], 0, ITEM_STOCK_MAX);
    total += weights[i];
  }
  if (total < minimum) return 0;
  int32_t filled = 0;
  // Each draw lowers the total by one, so the rows never ask for more than the stock holds.
  for (int32_t i = 0; i < rowCount && total > 0; ++i) {
    rows[i] = DrawWeightedItem(weights, count, &total);
    if (rows[i] >= 0) ++filled;
  }
  return filled;
}

void LowerWeightsBy(int32_t* weights, int32_t count, const int32_t* slots, int32_t slotCount) {
  for (int32_t j = 0; j < slotCount; ++j) {
    const int32_t item = slots[j];
    if (item >= 0 && item < count && weights[item] > 0) --weights[item];
  }
}

void BuildVenueCashLine(int32_t line, int32_t visitor, int32_t amount) {
  char format[TEXT_LINE_MAX];
  TextReader.FetchMessage(format, sizeof format, "msg\\ai.msg", line);
  char amountText[32];
  TextFileReader::FormatEvenNumber(amount, amountText, sizeof amountText);
  char name[sizeof MasterRecords[0].name + 1];
  a_copy_cut(name, sizeof name, IsMasterIndex(visitor) ? MasterRecords[visitor].name : "");
  BuildMessageLine(&PopupMessage, format, name, amountText);
}

void ShowVenueAnnouncement() {
  SoundManager.PlaySoundEffect(42, 0);
  ShowMessagePopup(0, 1);
}

void BuildVenueWaitingText(int32_t visitor, int32_t venueName) {
  if (!IsMasterIndex(visitor) || Masters.IsComputer(visitor)) {
    BuildMessageLine(&PopupMessage, "");  // a computer's visit shows no waiting text
    return;
  }
  char format[TEXT_LINE_MAX];
  TextReader.FetchMessage(format, sizeof format, "msg\\net.msg", 1);
  char name[sizeof MasterRecords[0].name + 1];
  a_copy_cut(name, sizeof name, MasterRecords[visitor].name);
  BuildMessageLine(&PopupMessage, format, name, StrIni(venueName));
}

void RunVenueWaitingView(int32_t visitor, int32_t cashAtEntry, const VenueWaitSpec& spec) {
  BuildVenueWaitingText(visitor, spec.venueName);
  WaitForRemoteAction(1, 1, spec.resultType);
  const int32_t cash = Masters.GetCash(visitor);
  if (cash == cashAtEntry) return;  // items may have moved: no popup for that
  for (int32_t e : spec.effects)
    if (e >= 0) SoundManager.PlaySoundEffect(e, 0);
  const int32_t rose = cash > cashAtEntry;
  BuildVenueCashLine(rose ? spec.gainedLine : spec.spentLine, visitor, rose ? cash - cashAtEntry : cashAtEntry - cash);
  ShowMessagePopup(0, 1);
}

// ---- Message groups ----------------------------------------------------------------------------------

namespace {

std::mutex GroupLock;
std::vector<VenueGroup>& Groups() {
  static std::vector<VenueGroup> groups = [] {
    std::vector<VenueGroup> v;
    v.reserve(10);  // one per group 30-39: pointers handed out stay valid
    return v;
  }();
  return groups;
}

const VenueGroup* GroupOf(int32_t group) {
  std::lock_guard<std::mutex> g(GroupLock);
  for (const VenueGroup& v : Groups())
    if (v.group == group) return &v;  // entries are never removed
  return nullptr;
}

int CheckVenueChat(const char* p, int32_t size) { return IsTerminated(p, size); }
void ApplyVenueChat(int32_t seat, const char* p, int32_t) { AddChatLine(seat, p, 1); }

int CheckNoChange(const char* p, int32_t) { return PayloadWord(p, 0) == 1; }

template <int32_t Group>
void ApplyNoChange(int32_t, const char*, int32_t) {
  const VenueGroup* g = GroupOf(Group);
  if (!g) return;
  CloseNetVisit(Group);
  *g->leaveFlag = 1;
  PostNetResult(Group * 100 + 3);  // ends the waiting view as a result does
}

template <int32_t Group>
void ApplyResult(int32_t seat, const char* p, int32_t size) {
  const VenueGroup* g = GroupOf(Group);
  if (!g) return;
  if (g->fits && !g->fits(p, size)) {
    DropNetMessage("names what the visit did not offer", Group * 100 + 3, seat, size);
    return;
  }
  CloseNetVisit(Group);  // a visit has one result
  g->apply(p, size);
  *g->leaveFlag = 0;
  PanelRedrawFlag = 1;
  PostNetResult(Group * 100 + 3);
}

template <int32_t Group>
void RegisterGroupEntries(const VenueGroup& g) {
  RegisterNetMessage({Group * 100 + 1, 1, 64, CheckVenueChat, ApplyVenueChat, 1, 0, 0});
  NetMessageEntry noChange{Group * 100 + 2, 4, 4, CheckNoChange, ApplyNoChange<Group>, 1, 0, 0};
  NetMessageEntry result{Group * 100 + 3, g.resultSize, g.resultSize, g.check, ApplyResult<Group>, 1, 0, 0};
  noChange.decision = result.decision = kVisitResult;
  RegisterNetMessage(noChange);
  RegisterNetMessage(result);
}

}  // namespace

void RegisterVenueGroup(const VenueGroup& g) {
  {
    std::lock_guard<std::mutex> lock(GroupLock);
    bool replaced = false;
    for (VenueGroup& v : Groups())
      if (v.group == g.group) {
        v = g;
        replaced = true;
      }
    if (!replaced) Groups().push_back(g);
  }
  // The appliers are made per group at compile time: the message table takes plain functions.
  switch (g.group) {
    case 30: RegisterGroupEntries<30>(g); break;
    case 31: RegisterGroupEntries<31>(g); break;
    case 32: RegisterGroupEntries<32>(g); break;
    case 33: RegisterGroupEntries<33>(g); break;
    case 34: RegisterGroupEntries<34>(g); break;
    case 35: RegisterGroupEntries<35>(g); break;
    case 36: RegisterGroupEntries<36>(g); break;
    case 37: RegisterGroupEntries<37>(g); break;
    case 38: RegisterGroupEntries<38>(g); break;
    case 39: RegisterGroupEntries<39>(g); break;
    default: a_log("[venue] no message group %d", g.group); break;
  }
}

void SendVenueNoChange(int32_t group) {
  if (!NetGameFlag) return;
  const int32_t one = 1;
  SendNetMessage(group * 100 + 2, &one, 4);
}
