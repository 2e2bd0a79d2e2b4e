#include "netplay/lobby/lobby_loop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "a_lib/a_util.h"
#include "board/screens/screens.h"
#include "foundation/game_clock.h"
#include "foundation/input_poll.h"
#include "foundation/presenter.h"
#include "foundation/textwriter.h"
#include "netplay/lobby/account_panel.h"
#include "netplay/lobby/lobby_data.h"
#include "netplay/lobby/lobby_handlers.h"
#include "netplay/lobby/lobby_input.h"
#include "netplay/lobby/lobby_kit.h"
#include "netplay/lobby/lobby_resources.h"
#include "netplay/lobby/lobby_state.h"
#include "netplay/lobby/chat_panel.h"
#include "netplay/lobby/lobby_utils.h"
#include "netplay/lobby/login_screens.h"
#include "netplay/lobby/room_panel.h"
#include "netplay/lobby/stall_window.h"
#include "netplay/lobby/top_panel.h"
#include "netplay/lobby/trade_dialog.h"
#include "netplay/net_game.h"
#include "netplay/service/service_client.h"
#include "platform/platform.h"
#include "platform/window.h"

int32_t LoginKept = 0;
int32_t GameResultKept = 0;

namespace {

constexpr uint32_t kTickMs = 300;
constexpr int32_t kNoticeEvery = 1000;
constexpr int32_t kExitButton = 43;
constexpr const char* kHostedFile = "stnet_data.tmp";
constexpr const char* kJoinedFile = "comnet_data.tmp";
// Lobby text lines.
constexpr int32_t kTextReconnect1 = 38, kTextReconnect2 = 37, kTextNoticeSender = 104;

LoginScreensProc LoginScreens = nullptr;
// The password of a login kept through an online game: the client wipes its login record when it
// stops, and the visit after the game logs in with it again. Wiped when the login is forgotten.
char KeptPassword[sizeof(LoginRecord::password)];

void FreeGameRecords() {
  delete HostedGameRecord;
  HostedGameRecord = nullptr;
  delete JoinedGameRecord;
  JoinedGameRecord = nullptr;
  a_delete_file(kHostedFile);
  a_delete_file(kJoinedFile);
}

void ForgetLogin() {
  WipeSecret(&OwnLogin, sizeof OwnLogin);
  WipeSecret(KeptPassword, sizeof KeptPassword);
  std::memset(&OwnAccount, 0, sizeof OwnAccount);
  LoginKept = 0;
}

void PostStatus(uint8_t where) {
  ChatPost post{};
  std::memcpy(post.sender, OwnAccount.nickname, sizeof post.sender);
  post.kind = 4;
  post.text[0] = char(where);
  JoinChat(post);
}

// The loading screen, the press tracking reset and the client stopped: what every way out shares.
void StopClient() {
  ShowLoadingScreen();
  EndPress();
  ClientShutdown();
}

// Every panel surface drawn whole from the records as they stand, before the frame loop has drawn
// any (the backdrop of the re-login after a game).
void DrawPanelSurfaces() {
  std::lock_guard<std::mutex> hold(LobbyLock);
  DrawLobbyServerLine();
  DrawLobbyAccount();
  DrawLobbyTopPanel();
  DrawLobbyMiddlePanel();
  DrawLobbyChatFrame();
}

// The lobby behind a box with the line while the lobby waits on the service.
void ShowWaiting(const char* text) {
  DrawLobbyBackdrop();
  DrawLobbyWaitBox(text);
  FullRedraw = 1;
  PresentFrame(nullptr, 0);
}

// The re-login after an online game: at most kReloginTries, a second apart, within the budget; a
// refused password or a refusal code ends it at once.
bool Relogin() {
  DrawPanelSurfaces();
  const uint64_t start = plat::real_ms();
  for (int32_t t = 0; t < kReloginTries; ++t) {
    ShowWaiting(LobbyText(74));
    const int r = ClientLogin(&OwnLogin, &OwnAccount);
    if (r == LOGIN_OK) return true;
    if (r == 1 || r >= 1000) {
      a_log("[lobby] the re-login was refused (%d)", r);
      return false;
    }
    if (plat::real_ms() - start + 1000 > kReloginBudgetMs) break;
    plat::sleep_ms(1000);
  }
  a_log("[lobby] the re-login after the game failed");
  return false;
}

void ReportGameResult() {
  if (GameResultKept) {
    GameResult.userId = ClientOwnUserId();
    std::printf("\nlogin:%d, cityNum:%d, index:%d\n", int(GameResult.userId), int(GameResult.cities),
                int(GameResult.ownMember));
    if (HostedGameRecord) SendHostGameResult(GameResult);
    else if (JoinedGameRecord) SendClientGameResult(GameResult);
    // The account of the login predates the result: the games and wins the service has now.
    RequestOwnAccount(ClientOwnUserId());
  }
  GameResultKept = 0;
  GameResult = GameResultRecord{};
  // Freed whether or not a result came back, or the next frame would leave for the game again.
  FreeGameRecords();
}

void SendStartRequests(int32_t id) {
  RequestFriendList(id);
  RequestIgnoreList(id);
  RequestRankingPage(0);
  RequestShopList(id, 0);
  RequestPriceList(id, 0);
  PostStatus(1);
  SendLobbyKeepAlive();
  std::lock_guard<std::mutex> hold(LobbyLock);
  ApplyDuplicateMarkRule();  // also unmarks what lies on the stall
}

void RunNoticeTimer() {
  std::lock_guard<std::mutex> hold(LobbyLock);
  if (Notice.lineCount == -1) {
    SendLobbyKeepAlive();
    return;
  }
  const int32_t n = std::clamp<int32_t>(Notice.lineCount, 0, int32_t(std::size(Notice.lines)));
  char sender[NICKNAME_SIZE + 1] = {};
  a_copy_cut(sender, sizeof sender, LobbyText(kTextNoticeSender));
  for (int32_t i = 0; i < n; ++i) {
    char line[sizeof Notice.lines[0] + 1] = {};
    std::memcpy(line, Notice.lines[i], sizeof Notice.lines[i]);
    AddLobbyChatLine(sender, line, 5);
  }
  ChatPanelDirty.store(1);
}

// The lost link: ask to reconnect until the link is back or the player declines. True when back.
bool AskToReconnect(int32_t& savedId) {
  plat::show_system_cursor(true);
  bool back = false;
  const int32_t lines[2] = {kTextReconnect1, kTextReconnect2};
  while (RunLobbyMessageBox(lines, 2)) {
    int r = ClientLogin(&OwnLogin, &OwnAccount);
    if (r != LOGIN_OK && r != 1 && r < 1000) r = ClientLogin(&OwnLogin, &OwnAccount);
    if (r == LOGIN_OK) {
      std::lock_guard<std::mutex> hold(LobbyLock);
      LobbyLinkState = 0;
      OwnRoomOpen = 0;
      savedId = ClientOwnUserId();
      if (RoomList.count > 0) RequestRoomList();
      back = true;
      break;
    }
    if (r == 1 || r >= 1000) {
      const int32_t refused[1] = {kTextReconnect1};
      SetLobbyMessageLines(refused, 1);
      OpenLobbyMessageBox(1);
      ShowLobbyMessageBox();
      break;
    }
  }
  plat::show_system_cursor(false);
  return back;
}

// The window a panel asked for this frame, over the panels.
void RunAskedWindow() {
  const LobbyWindowAsk ask = TakeLobbyWindowAsk();
  if (ask.window == LobbyWindow::kTrade) RunTradeDialog(ask.mode);
  else if (ask.window == LobbyWindow::kStall) RunStallWindow();
}

}  // namespace

void SetLoginScreens(LoginScreensProc proc) { LoginScreens = proc; }

int RunLobbyLogin() { return LoginScreens ? LoginScreens() : RunLoginScreens(); }

void DrawLobbyPanels(int withInput) {
  DrawLobbyLeftPanel(withInput);
  PresentLobbyTopPanel(withInput);
  PresentLobbyMiddlePanel(withInput);
  PresentLobbyChatPanel(withInput);
}

int RunLobby() {
  {
    std::lock_guard<std::mutex> hold(LobbyLock);
    ReplyWaitTicks = 0;
  }
  if (!LoadLobbyResources()) return 0;
  SetLobbyButtonPictures(&LobbyRes.button);  // the point of numbers drawn in digit pictures
  LoadLobbyData();
  ResetTextEntry();
  SetLobbyBackdrop([] { DrawLobbyPanels(0); });
  if (!ClientInit(LobbyHandlerTable)) {
    plat::message_box("Warnning", "Cannot connect to server.");
    FreeLobbyResources();
    return -1;
  }
  if (LoginKept) {
    if (!Relogin()) {
      StopClient();
      ForgetLogin();
      GameResultKept = 0;
      FreeGameRecords();
      FreeLobbyResources();
      return 0;
    }
    ReportGameResult();
  } else {
    std::memset(&OwnLogin, 0, sizeof OwnLogin);
    std::memset(&OwnAccount, 0, sizeof OwnAccount);
    if (!RunLobbyLogin()) {
      StopClient();
      ForgetLogin();
      FreeLobbyResources();
      return 0;
    }
    LoginKept = 1;
  }

  int32_t savedId = ClientOwnUserId();
  SendStartRequests(savedId);
  ResetInput();
  a_log("[lobby] entered as user %d", int(savedId));
  ClearDirtyRects();
  CursorFrame = 0;
  uint32_t tick = GameClock();
  int32_t dots = 0, notice = 0;
  bool keepLogin = false;

  for (;;) {
    bool boxOpen;
    {
      std::lock_guard<std::mutex> hold(LobbyLock);
      boxOpen = LobbyMessageBox.open != 0;
    }
    if (boxOpen) ShowLobbyMessageBox();
    PollLobbyInput();
    DrawLobbyPanels(1);
    RunAskedWindow();
    if (ProfileWindowOpen.load()) RunProfileWindow();
    // The exit button shows while the cursor is over it.
    bool leave = false;
    if (A_PIC_FRAME* exit = LobbyFrame(LobbyRes.server, kExitButton)) {
      const A_RECT box = *exit->get_rect(0, 0);
      if (MouseInRect(box.left, box.top, box.right - 1, box.bottom - 1)) {
        int32_t shown = kExitButton;
        if (InputState.LeftButton == 1) {
          PlayLobbySound(0, 0);
          shown = kExitButton + 1;
        }
        if (A_PIC_FRAME* f = LobbyFrame(LobbyRes.server, shown)) f->draw_frame(&BackSurface, 0, 0);
        leave = InputState.LeftButton == 2;
      }
    }
    FullRedraw = 1;
    if (GameClock() - tick > kTickMs) {
      tick = GameClock();
      dots = (dots + 1) % 14;
      if (++notice > kNoticeEvery) {
        RunNoticeTimer();
        notice = 0;
      }
      std::lock_guard<std::mutex> hold(LobbyLock);
      if (ReplyWaitTicks != 0 && ++ReplyWaitTicks >= kReplyWaitTicks) {
        a_log("[lobby] no reply within %d ticks: the link counts as lost", kReplyWaitTicks);
        LobbyLinkState = -1;
        ReplyWaitTicks = 0;
      }
    }
    bool roomOpen, onNewGamePage, lost;
    {
      std::lock_guard<std::mutex> hold(LobbyLock);
      roomOpen = OwnRoomOpen != 0;
      onNewGamePage = MiddlePanelTab == 0;
      lost = LobbyLinkState == -1;
    }
    if (roomOpen && onNewGamePage) {
      char row[16] = {};
      std::memset(row, '.', size_t(dots > 1 ? dots : 1));
      Writer.DrawShadowText(row, 663, 315, 0x7FFF, 0, 0);
    }
    PresentFrame(nullptr, 0);
    if (leave) {
      PostStatus(0);
      savedId = ClientOwnUserId();
      break;
    }
    if (lost) {
      LobbyLogout(savedId);
      if (!AskToReconnect(savedId)) break;
      continue;
    }
    if (HostedGameRecord || JoinedGameRecord) {
      PostStatus(2);
      savedId = ClientOwnUserId();
      keepLogin = true;
      break;
    }
  }

  ShowLoadingScreen();
  StopChatPoster();
  LobbyLogout(savedId);
  if (keepLogin) std::memcpy(KeptPassword, OwnLogin.password, sizeof KeptPassword);
  ClientShutdown();
  EndPress();
  if (keepLogin) {
    std::memcpy(OwnLogin.password, KeptPassword, sizeof KeptPassword);
  } else {
    ForgetLogin();
  }
  SetLobbyBackdrop(nullptr);
  FreeLobbyResources();
  return 0;
}
