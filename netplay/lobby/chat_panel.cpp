/*
 * Draws the lobby's chat panel, turns mouse and keys into scrolling and choices, and sends what
 * the player writes. PresentLobbyChatPanel drives a frame: it redraws the panel's surface if
 * ChatPanelDirty is set, copies it to the screen, then handles input and the chat line. Typed
 * lines and quick phrases meet in SendChatLine, which adds the line to the local list and posts
 * it, directly or through a worker thread for friends. The chat list, addressee and kind are
 * shared under LobbyLock, which is released before a text edit, a choice list or a post runs.
 */
#include "netplay/lobby/chat_panel.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "a_lib/a_util.h"
#include "board/text_fields.h"
#include "board/turn/board_chat.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/textwriter.h"
#include "netplay/lobby/lobby_data.h"
#include "netplay/lobby/lobby_input.h"
#include "netplay/lobby/lobby_resources.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/lobby/lobby_utils.h"
#include "netplay/service/service_client.h"
#include "platform/input.h"

namespace {

constexpr int32_t kPanelX = 270, kPanelY = 380;
constexpr int32_t kLinesShown = 5;
constexpr int32_t kWhite = 0x7FFF;
constexpr int32_t kLineTextSize = 40;
// Frames of "csnet\CServer".
constexpr int32_t kChatBack = 11, kChatStrip = 14, kTabFirst = 35, kArrowDown = 48, kArrowDownHeld = 49,
                  kArrowUp = 50, kArrowUpHeld = 51, kThumb = 52;
// Lobby text lines: the three public kinds.
constexpr int32_t kTextKindFirst = 18;

// Read by the calling thread and by the poster's worker without a lock, so it is to be changed
// while no post is queued or under way.
ChatPostProc PostHook = nullptr;

int Post(const ChatPost& post) { return PostHook ? PostHook(post) : JoinChat(post); }

// Posts the lines to friends one after another, away from the UI thread: each post is a short
// connection of its own to the chat server.
class FriendPoster {
 public:
  void Add(std::vector<ChatPost> posts) {
    // The worker is started by the first Add and again by the first one after Stop. It cannot look
    // at the queue until this lock is released.
    std::lock_guard<std::mutex> g(lock_);
    queue_.insert(queue_.end(), posts.begin(), posts.end());
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    wake_.notify_all();
  }
  void Stop() {
    {
      std::lock_guard<std::mutex> g(lock_);
      // Clearing the queue drops what has not started; the post under way is not interrupted.
      queue_.clear();
      stop_ = true;
      wake_.notify_all();
    }
    // The join happens without the lock, because Run needs it to finish its post and see stop_.
    // Holding it here would deadlock.
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> g(lock_);
    // Reset for the next Add: a new worker that found stop_ still set would leave at once.
    stop_ = false;
  }
  bool WaitIdle(int32_t ms) {
    std::unique_lock<std::mutex> g(lock_);
    // The queue alone is not enough, since a post leaves it before it is sent; busy_ covers that
    // time.
    return idle_.wait_for(g, std::chrono::milliseconds(ms), [this] { return queue_.empty() && !busy_; });
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> g(lock_);
    for (;;) {
      // The predicate also catches a post or a stop that came before the wait began, when the
      // notification had no listener.
      wake_.wait(g, [this] { return stop_ || !queue_.empty(); });
      if (stop_) break;
      // A copy is taken because the queue can change while the lock is released for the post.
      const ChatPost post = queue_.front();
      queue_.pop_front();
      busy_ = true;
      // The post runs unlocked, so Add can queue more lines without waiting for the chat server.
      g.unlock();
      Post(post);
      g.lock();
      busy_ = false;
      if (queue_.empty()) idle_.notify_all();
    }
    // Reached after a stop; waiters in WaitIdle are woken here too, so they need not sit out their
    // time.
    busy_ = false;
    idle_.notify_all();
  }
  std::mutex lock_;
  std::condition_variable wake_, idle_;
  std::deque<ChatPost> queue_;
  std::thread thread_;
  bool stop_ = false, busy_ = false;
};

FriendPoster& Poster() {
  // A std::thread destroyed while still joinable ends the program, so StopChatPoster has to run
  // before exit once a line has gone to friends.
  static FriendPoster poster;
  return poster;
}

A_SURFACE& Panel() { return LobbyRes.panels[kChatPanel]; }

void FrameOn(int32_t frame, int32_t x, int32_t y) {
  if (A_PIC_FRAME* f = LobbyFrame(LobbyRes.server, frame)) f->draw_frame(&Panel(), x, y);
}

void FrameOnScreen(int32_t frame, int32_t x, int32_t y) {
  if (A_PIC_FRAME* f = LobbyFrame(LobbyRes.server, frame)) f->draw_frame(&BackSurface, x, y);
}

void DrawLobbyChatLines() {
  DrawLobbyChatFrame();
  const LobbyChatListData& c = LobbyChatList;
  // The stored count is limited to the array before it is used as a bound.
  const int32_t count = std::clamp<int32_t>(c.count, 0, LOBBY_CHAT_LINES);
  for (int32_t k = 0; k < kLinesShown; ++k) {
    const int32_t at = c.firstShown + k;
    if (at < 0 || at >= count) break;
    // One byte more than the field, so a line that fills its field still has room for a
    // terminator.
    char line[sizeof c.lines[0] + 1];
    CopyFieldText(line, sizeof line, c.lines[at], sizeof c.lines[at]);
    Writer.DrawTextOn(line, 23, 39 + 20 * k, ChatLineColour(c.kinds[at]), &Panel());
  }
  Writer.DrawTextOn(LobbyChatAddressee, 21, 156, 0, &Panel());
  FrameOn(kThumb, 498, 50 + ScrollThumbOffset(c.firstShown, count, kLinesShown, 57));
}

// Takes LobbyLock itself, so a caller must not hold it.
void ScrollLines(int32_t delta) {
  std::lock_guard<std::mutex> hold(LobbyLock);
  LobbyChatList.firstShown = int16_t(ScrollPosition(LobbyChatList.firstShown, LobbyChatList.count, kLinesShown, delta));
  ChatPanelDirty.store(1);
}

void EditAddressee() {
  // The edit works on a copy, so LobbyLock is not held while the player types.
  char name[NICKNAME_SIZE + 1];
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    a_copy_cut(name, sizeof name, LobbyChatAddressee);
  }
  RunLobbyTextEdit(name, sizeof name, NICKNAME_SIZE, 287, 534, 373, 548, kWhite);
  // An emptied name leaves the addressee, the remembered names and the kind as they were.
  if (!name[0]) return;
  std::lock_guard<std::mutex> hold(LobbyLock);
  std::memset(LobbyChatAddressee, 0, sizeof LobbyChatAddressee);
  a_copy_cut(LobbyChatAddressee, sizeof LobbyChatAddressee, name);
  const int32_t slot = std::clamp(NextAddresseeSlot, 0, 2);
  // A name of full length fills the field without a terminator, which is why readers use
  // CopyFieldText with NICKNAME_SIZE. Zeroing first removes the rest of a longer old name.
  std::memset(LobbyPhrases.addressees[slot], 0, NICKNAME_SIZE);
  std::memcpy(LobbyPhrases.addressees[slot], name, std::strlen(name));
  // The three remembered names are replaced in turn: after slot 2 comes slot 0.
  NextAddresseeSlot = (slot + 1) % 3;
  LobbyChatKind = CHAT_KIND_PRIVATE;
}

void ChooseAddressee() {
  // Row 0 is the current addressee, rows 1-3 are the public kinds and rows 4-6 the remembered
  // names.
  char texts[7][40] = {};
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    a_copy_cut(texts[0], sizeof texts[0], LobbyChatAddressee);
    for (int32_t i = 0; i < 3; ++i) {
      a_copy_cut(texts[1 + i], sizeof texts[1 + i], LobbyText(kTextKindFirst + i));
      CopyFieldText(texts[4 + i], sizeof texts[4 + i], LobbyPhrases.addressees[i], NICKNAME_SIZE);
    }
  }
  const int r = RunLobbyChoiceList(texts, 7, 287, 534, 373, 548, 0);
  // Row 0 changes nothing, and neither does an empty row, such as a name slot not yet used.
  if (r < 1 || r > 6 || !texts[r][0]) return;
  std::lock_guard<std::mutex> hold(LobbyLock);
  std::memset(LobbyChatAddressee, 0, sizeof LobbyChatAddressee);
  a_copy_cut(LobbyChatAddressee, sizeof LobbyChatAddressee, texts[r]);
  // Rows 1-3 map to kinds 0-2, so row 2 gives kind 1, friends; a remembered name in rows 4-6 makes
  // the line private.
  LobbyChatKind = r <= 3 ? uint8_t(r - 1) : CHAT_KIND_PRIVATE;
}

void ChoosePhrase() {
  char texts[4][40] = {};
  a_copy_cut(texts[0], sizeof texts[0], TextEntryFields[0].text);
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    for (int32_t i = 0; i < 3; ++i)
      CopyFieldText(texts[1 + i], sizeof texts[1 + i], LobbyPhrases.userTexts[i], sizeof LobbyPhrases.userTexts[i]);
  }
  const int r = RunLobbyChoiceList(texts, 4, 406, 533, 686, 547, 0);
  // The phrase fills the chat line; it is not sent.
  if (r >= 1 && r <= 3) a_copy_cut(TextEntryFields[0].text, kLineTextSize + 1, texts[r]);
}

void HandleChatPanel() {
  // Handled before the cursor test, so the function keys work wherever the cursor is.
  if (LobbyInput.keyFlag) SendQuickPhrases();
  const int32_t cx = InputState.CursorX, cy = InputState.CursorY;
  if (cx < kPanelX || cy < kPanelY || cy > 570) return;
  int32_t count;
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    count = LobbyChatList.count;
  }
  const int32_t delta = ScrollLobbyListByKeys(count, kLinesShown) + LobbyInput.scroll;
  if (delta) ScrollLines(delta);
  if (InputState.LeftButton == 1) {
    if (cx >= 770 && cx <= 781 && cy >= 417 && cy <= 428) {
      // The pressed arrow is drawn on the screen and not into the panel, over the normal arrow of
      // this frame; the next frame draws the normal one again.
      FrameOnScreen(kArrowUpHeld, 768, 415);
      ScrollLines(-1);
      return;
    }
    if (cx >= 770 && cx <= 781 && cy >= 502 && cy <= 513) {
      FrameOnScreen(kArrowDownHeld, 768, 500);
      ScrollLines(1);
      return;
    }
    {
      std::lock_guard<std::mutex> hold(LobbyLock);
      // ScrollBarHit writes through an int32_t pointer while firstShown is 16-bit, hence the local
      // copy.
      int32_t first = LobbyChatList.firstShown;
      if (ScrollBarHit(770, 430, 782, 500, &first, LobbyChatList.count, kLinesShown)) {
        LobbyChatList.firstShown = int16_t(first);
        ChatPanelDirty.store(1);
        return;
      }
    }
    if (cx >= 288 && cx <= 372 && cy >= 535 && cy <= 547) EditAddressee();
    else if (cx >= 375 && cx <= 388 && cy >= 535 && cy <= 546) ChooseAddressee();
    else if (cx >= 688 && cx <= 701 && cy >= 535 && cy <= 546) ChoosePhrase();
    // Redraws after any other press in the panel, since the addressee may have changed.
    ChatPanelDirty.store(1);
    return;
  }
  if (InputState.LeftButton != 2) return;
  for (int32_t k = 0; k < 3; ++k) {
    A_PIC_FRAME* f = LobbyFrame(LobbyRes.server, kTabFirst + k);
    // Stands in when the tab's frame is missing or at most one pixel wide. Tab 1 then spans x from
    // 361 to 431.
    A_RECT box(289 + 72 * k, 387, 289 + 72 * k + 70, 387 + 24);
    if (f && f->width > 1) box = *f->get_rect(289 + 72 * k, 387);
    if (!MouseInRect(box.left, box.top, box.right - 1, box.bottom - 1)) continue;
    std::lock_guard<std::mutex> hold(LobbyLock);
    // A click on the tab already shown causes neither a redraw nor a sound.
    if (ChatPanelTab != k) {
      ChatPanelTab = k;
      ChatPanelDirty.store(1);
      PlayLobbySound(0, 0);
    }
  }
}

// The chat line: drawn with its caret; a confirmed line is sent once.
void UpdateChatLine() {
  char line[kLineTextSize + 1];
  if (DrawTextEntry(line, sizeof line, 1) && line[0]) SendChatLine(line);
}

}  // namespace

int32_t ChatLineColour(uint8_t kind) {
  // Kinds without a case, private lines (3) among them, get the default colour.
  switch (kind) {
    case 0: return 0x3547;
    case 1: return 0x02EC;
    case 2: return 0x2D99;
    case 5: return 0x79A8;
    case 7: return 0x7D08;
    default: return 0x4631;
  }
}

void DrawLobbyChatFrame() {
  // The tab picks a frame number, so it is kept to 0-2: tab 2 draws frame 37 at x = 163.
  const int32_t tab = std::clamp(ChatPanelTab, 0, 2);
  FrameOn(kChatBack, 0, 0);
  FrameOn(kTabFirst + tab, 19 + 72 * tab, 7);
  FrameOn(kChatStrip, 0, 190);
}

void PresentLobbyChatPanel(int withInput) {
  // withInput is tested first, so a call without input leaves the flag set for a later one that
  // can redraw.
  if (withInput && ChatPanelDirty.exchange(0) && Panel().pixels) {
    std::lock_guard<std::mutex> hold(LobbyLock);
    DrawLobbyChatLines();
  }
  const LobbyPanelPlace& at = kLobbyPanelPlaces[kChatPanel];
  if (Panel().pixels) BackSurface.blit(at.x, at.y, &Panel(), 0, 0, at.width, at.height);
  FrameOnScreen(kArrowUp, 768, 415);
  FrameOnScreen(kArrowDown, 768, 500);
  if (!withInput) return;
  HandleChatPanel();
  UpdateChatLine();
}

void SendChatLine(const char* text) {
  if (!text || !text[0]) return;
  char cut[kLineTextSize + 1];
  a_copy_cut(cut, sizeof cut, text);  // 40 bytes at most, never half a character
  // Zeroed at the start, because the copies below write no terminators.
  ChatPost post{};
  std::vector<ChatPost> toFriends;
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    const uint8_t kind = LobbyChatKind;
    char own[NICKNAME_SIZE + 1];
    CopyFieldText(own, sizeof own, OwnAccount.nickname, NICKNAME_SIZE);
    // The line is shown before it is posted, so it appears whatever the post returns.
    AddLobbyChatLine(own, cut, kind);
    std::memcpy(post.sender, OwnAccount.nickname, NICKNAME_SIZE);
    std::memcpy(post.addressee, LobbyChatAddressee, strnlen(LobbyChatAddressee, NICKNAME_SIZE));
    std::memcpy(post.text, cut, std::strlen(cut));
    post.kind = kind;
    if (kind == CHAT_KIND_FRIENDS) {
      const int32_t n = std::clamp<int32_t>(FriendList.count, 0, USER_LIST_CAPACITY);
      for (int32_t i = 0; i < n; ++i) {
        // Each friend gets a copy that differs in the addressee alone. The list is built under the
        // lock because FriendList is shared.
        ChatPost p = post;
        std::memcpy(p.addressee, FriendList.entries[i].nickname, NICKNAME_SIZE);
        toFriends.push_back(p);
      }
    }
    ChatPanelDirty.store(1);
  }
  if (post.kind == CHAT_KIND_FRIENDS) {
    if (!toFriends.empty()) Poster().Add(std::move(toFriends));
  } else {
    // Runs on the calling thread, with LobbyLock already released.
    Post(post);
  }
}

void SendQuickPhrases() {
  // Keys held together send their phrases in key order; SendChatLine ignores an empty phrase.
  for (int32_t k = 0; k < 12; ++k) {
    if (!plat::key_down(plat::key::F1 + k)) continue;
    char phrase[sizeof QuickPhrases[0] + 1];
    CopyFieldText(phrase, sizeof phrase, QuickPhrases[k], sizeof QuickPhrases[k]);
    SendChatLine(phrase);
  }
}

void StopChatPoster() { Poster().Stop(); }

void SetChatPostHook(ChatPostProc hook) { PostHook = hook; }

int WaitChatPoster(int32_t timeoutMs) { return Poster().WaitIdle(timeoutMs) ? 1 : 0; }
