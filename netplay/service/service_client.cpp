// The game-service client: connections, the login sequence, account and lobby requests, the
// receive procedures and the keep-alive thread.
#include "netplay/service/service_client.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "A_NET/a_net.h"
#include "a_lib/a_util.h"

namespace {

using Clock = std::chrono::steady_clock;

// Written only by ClientInit, before the keep-alive thread starts, and read without a lock from
// then on. Changing a field while the client runs would race with that thread and with the receive
// threads.
ServiceConfig Config;
// May be null: the receive procedures check it before calling in. An atomic, because the
// connections' receive threads read it while another thread may replace it.
std::atomic<const LobbyHandler*> Handlers{nullptr};
std::atomic<LobbySendHook> SendHook{nullptr};
std::atomic<int32_t> Started{0};

// Connections. The login connection and both chat connections are made anew for each request; the
// lobby connection lives from a login to the logout. LobbyConn is replaced only under SendMutex.
std::unique_ptr<A_EXT_TCP> LoginConn;
std::unique_ptr<A_EXT_TCP> LobbyConn;
std::unique_ptr<A_PURE_TCP> ChatPostConn;    // UI thread
std::unique_ptr<A_PURE_TCP> ChatStatusConn;  // keep-alive thread
std::unique_ptr<A_UDP_LISTENER> CheckIpListener;
std::mutex SendMutex;

// Results of the login connection, written by its receive thread for the request that waits now.
std::mutex ReplyMutex;
uint32_t ConnGeneration = 0;  // the request the open login connection belongs to (UI thread)
std::atomic<uint32_t> WaitGeneration{0};  // the request still waiting; 0 none
std::atomic<uint32_t> NextGeneration{0};
// The idle values differ: LoginResult rests at 0, while the two account results rest at -1, which
// WaitLoginConnection takes as "no reply yet".
std::atomic<int32_t> LoginResult{0}, AccountResult{-1}, CreateResult{-1};
std::atomic<int32_t> CheckIpFlag{0};
// Points into the caller's record, which a login reply fills from the receive thread. The record
// must outlive the wait; ClientShutdown and EndLoginWait clear the pointer.
AccountRecord* LoginAccount = nullptr;  // under ReplyMutex
AccountFormRecord FetchedForm;          // under ReplyMutex
std::atomic<uint32_t> LobbyAddress{0}, ChatAddress{0};
std::atomic<int32_t> DroppedReplies{0};
// Points to the caller's own record, not a copy, so that record must stay alive until
// ClientShutdown has wiped its password.
LoginRecord* LastLogin = nullptr;  // wiped at shut-down

// Own identity, written at login (UI thread), read by the keep-alive thread.
std::mutex IdentityMutex;
std::atomic<int32_t> OwnUserId{0};
char OwnNickname[NICKNAME_SIZE];
uint8_t OwnChatClass = 0;
// The number from the last accepted chat reply, sent back with the next poll. -1 means no reply
// has been taken since ClientInit.
std::atomic<int16_t> ChatSequence{-1};

// Keep-alive: 1 running, 0 stop asked, -1 ended; polls only while the suppress flag is 0.
std::atomic<int32_t> RunCounter{-1};
// Only a login that also reached the lobby sets this to 0; ClientInit, LobbyLogout and
// ClientShutdown set it back to 1. JoinChat refuses to post while it is set.
std::atomic<int32_t> SendSuppress{1};
std::thread KeepAlive;
// When the lobby link last carried a request (ms on the steady clock): an idle player's link gets
// request 25 once it has been quiet for the keep-alive time, so a service that drops silent links
// keeps him. Real time, not the game's clock: the service's own clock is real.
std::atomic<int64_t> LobbySentAt{0};

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

void Sleep(int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Counts and logs a refused reply. The result is always false; the receive procedures cast it to
// void so that they can drop and return in one statement.
bool DropReply(const char* what, int32_t size) {
  DroppedReplies.fetch_add(1, std::memory_order_relaxed);
  a_log("[service] %s dropped (size %d)", what, size);
  return false;
}

// Reads four bytes without a length check, so the caller must have tested the size first.
int32_t I32At(const char* p) {
  WireReader r(p, 4);
  return r.i32();
}

// The object may be destroyed only after its receive thread has ended, hence close, wait, then
// reset. An empty pointer is left alone, so calling it twice does no harm. It must not run on the
// connection's own receive thread, which would wait for itself.
template <typename Conn>
void CloseAndWait(std::unique_ptr<Conn>& c) {
  if (!c) return;
  c->close();
  c->wait_thread_end();
  c.reset();
}

std::vector<uint8_t> Header(int32_t type, int32_t value) {
  WireWriter w;
  w.i32(type);
  w.i32(value);
  return w.data();
}

// ---- Receive procedures as the connections call them ------------------------------------------------

void LoginReceive(A_EXT_TCP_CLIENT* client, int32_t size, char* data) {
  LoginReceiveBytes(size, data);
  if (size > 0 || size == A_NET_OFFLINE) client->close();
}
void LobbyReceive(A_EXT_TCP_CLIENT*, int32_t size, char* data) { LobbyReceiveBytes(size, data); }
// Once a 1002 reply has been handled the connection has done its work and closes, whether the
// reply was accepted or dropped. Other types leave it open.
void ChatReceive(A_PACKET_TCP_CLIENT* client, int32_t size, char* data) {
  ChatReceiveBytes(size, data);
  if (size >= 4 && I32At(data) == 1002) client->close();
}
void CheckIpReceive(A_UDP_LISTENER*, uint32_t addr, int32_t, int32_t length, char*) {
  if (length < 0) {
    a_net_print("chkip_proc lost\n");
    return;
  }
  a_net_print("chkip_proc\n");
  // Only a datagram from the login server's address counts. ClientLogin reads the flag after its
  // wait and reports it in the login record.
  if (addr == Config.loginServer) CheckIpFlag.store(1, std::memory_order_release);
}

// ---- The login connection ---------------------------------------------------------------------------

// Opens a fresh login connection for a new request; the generation of that request, 0 on failure.
uint32_t OpenLoginConnection() {
  CloseAndWait(LoginConn);
  const uint32_t gen = NextGeneration.fetch_add(1) + 1;
  {
    std::lock_guard<std::mutex> g(ReplyMutex);
    ConnGeneration = gen;
    WaitGeneration.store(gen, std::memory_order_release);
  }
  LoginConn = std::make_unique<A_EXT_TCP>();
  if (!LoginConn->start_client(Config.loginServer, Config.loginPort, LoginReceive, 1000000, 102400)) {
    CloseAndWait(LoginConn);
    WaitGeneration.store(0);
    return 0;
  }
  return gen;
}

// Waits while the login connection runs (each reply closes it) and, when untilResult is set, only
// while *result is still -1. True when it stopped in time. A request that gave up takes no reply.
bool WaitLoginConnection(const std::atomic<int32_t>* result) {
  const auto end = Clock::now() + std::chrono::milliseconds(Config.replyTimeoutMs);
  while (LoginConn && LoginConn->is_running() && !(result && result->load() != -1)) {
    if (Clock::now() >= end) {
      a_net_print("login...timeout\n");
      std::lock_guard<std::mutex> g(ReplyMutex);
      WaitGeneration.store(0, std::memory_order_release);
      return false;
    }
    Sleep(10);
  }
  std::lock_guard<std::mutex> g(ReplyMutex);
  WaitGeneration.store(0, std::memory_order_release);
  return true;
}

// One account request: header and payload on a fresh connection; the reply's result or -1.
int32_t LoginRequest(std::vector<uint8_t>& bytes, std::atomic<int32_t>& result) {
  result.store(-1);
  const uint32_t gen = OpenLoginConnection();
  int32_t r = -1;
  if (gen && LoginConn->send(0, bytes.data(), static_cast<int32_t>(bytes.size()), 1) && WaitLoginConnection(&result))
    r = result.load();
  WipeSecret(bytes.data(), bytes.size());
  if (!gen) a_net_print("CREATE_CONNERR\n");
  return r;
}


// Request 25 when the lobby link has been quiet for the keep-alive time (the thread's every pass).
void KeepLobbyLinkAlive() {
  if (SendSuppress.load() != 0 || NowMs() - LobbySentAt.load() < Config.lobbyKeepAliveMs) return;
  {
    // The lock must end before SendLobbyKeepAlive, because LobbySend takes the same non-recursive
    // mutex. If the link goes away in between, LobbySend finds it empty and returns 0.
    std::lock_guard<std::mutex> g(SendMutex);
    if (!LobbyConn && !SendHook.load()) return;
  }
  SendLobbyKeepAlive();
}

void KeepAliveThread() {
  while (RunCounter.load() > 0) {
    if (SendSuppress.load() == 0) {
      ChatStatus s{};
      s.sequence = ChatSequence.load();
      {
        // The identity is copied under its mutex and the lock released before SendChatStatus, so a
        // slow connect does not hold up a login that writes it.
        std::lock_guard<std::mutex> g(IdentityMutex);
        std::memcpy(s.nickname, OwnNickname, NICKNAME_SIZE);
        // A nonzero chat class goes out raised by 10 and zero stays zero: class 2 is sent as 12.
        // BuildChatPostMessage uses the same shift.
        s.chatClass = static_cast<uint8_t>(OwnChatClass ? OwnChatClass + 10 : 0);
      }
      SendChatStatus(s);
    }
    // The pause is cut into 20 ms steps so that a stop request is noticed quickly and the lobby
    // link is checked far more often than the chat is polled. With chat_poll_ms at 100 there are
    // five steps between polls.
    for (int32_t slept = 0; slept < Config.chatPollMs && RunCounter.load() > 0; slept += 20) {
      KeepLobbyLinkAlive();
      Sleep(20);
    }
  }
  CloseAndWait(ChatStatusConn);
  RunCounter.store(-1);
}

// A missing key succeeds and leaves *out as it was; a present one must be a whole decimal number
// within low and high. "80x" fails because text is left after the digits, and an empty value
// because no digit was read. Numbers too big for long are clamped by strtol and then fail the
// range test.
bool ReadNumber(const A_KEY_VALUE& ini, const char* key, int32_t low, int32_t high, int32_t* out) {
  char value[32];
  if (!ini.get(key, value, sizeof value)) return true;  // optional: the default stays
  char* end = nullptr;
  const long v = std::strtol(value, &end, 10);
  if (end == value || *end || v < low || v > high) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

}  // namespace

// Writing through a volatile pointer keeps the compiler from removing the stores when the buffer
// is not read again, as it may do with a plain memset.
void WipeSecret(void* p, size_t n) {
  volatile auto* q = static_cast<volatile unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) q[i] = 0;
}

const ServiceConfig& ClientConfig() { return Config; }

// Everything is read into a local copy, and *config is assigned only at the end, so a failure
// leaves the caller's settings untouched. login_server is the one required key.
int ReadServiceConfig(const char* fileName, ServiceConfig* config) {
  A_KEY_VALUE ini;
  if (!ini.load(fileName)) return 0;
  char server[64];
  if (!ini.get("login_server", server, sizeof server)) return 0;
  ServiceConfig c;
  c.loginServer = a_inet_addr(server);
  // The ports pass through int32 because ReadNumber writes that type; its range of 1 to 65535
  // makes the later casts to uint16 lossless.
  int32_t ports[4] = {c.loginPort, c.checkIpPort, c.lobbyPort, c.chatPort};
  const char* keys[4] = {"login_port", "checkip_port", "lobby_port", "chat_port"};
  for (int i = 0; i < 4; ++i)
    if (!ReadNumber(ini, keys[i], 1, 65535, &ports[i])) return 0;
  c.loginPort = static_cast<uint16_t>(ports[0]);
  c.checkIpPort = static_cast<uint16_t>(ports[1]);
  c.lobbyPort = static_cast<uint16_t>(ports[2]);
  c.chatPort = static_cast<uint16_t>(ports[3]);
  if (!ReadNumber(ini, "checkip_wait_ms", 0, 60000, &c.checkIpWaitMs) ||
      !ReadNumber(ini, "reply_timeout_ms", 10, 60000, &c.replyTimeoutMs) ||
      !ReadNumber(ini, "chat_poll_ms", 10, 60000, &c.chatPollMs) ||
      !ReadNumber(ini, "lobby_keepalive_ms", 100, 600000, &c.lobbyKeepAliveMs))
    return 0;
  *config = c;
  return 1;
}

// A second call while the client runs returns 1 and changes nothing, so a different table passed
// then is not taken. A configuration failure undoes the network start-up. Config, the flags and
// RunCounter must be set before the thread starts, since its loop reads them at once.
int ClientInit(const LobbyHandler* table) {
  if (Started.load()) return 1;
  if (!a_net_startup()) return 0;
  ServiceConfig c;
  if (!ReadServiceConfig("client.ini", &c)) {
    a_net_print("client.ini or its login_server is missing or wrong\n");
    a_net_cleanup();
    return 0;
  }
  Config = c;
  Handlers.store(table);
  SendSuppress.store(1);
  ChatSequence.store(-1);
  RunCounter.store(1);
  KeepAlive = std::thread(KeepAliveThread);
  Started.store(1);
  return 1;
}

void ClientShutdown() {
  if (!Started.load()) return;
  SendSuppress.store(1);
  RunCounter.store(0);
  // The keep-alive thread is joined before any connection is closed: it owns ChatStatusConn and
  // sends on the lobby link, so it must be finished with both.
  if (KeepAlive.joinable()) KeepAlive.join();
  CloseAndWait(LoginConn);
  std::unique_ptr<A_EXT_TCP> lobby;
  {
    std::lock_guard<std::mutex> g(SendMutex);
    // The connection is moved out under the lock and closed outside it. A handler on its receive
    // thread may be waiting for SendMutex in LobbySend, and waiting for that thread with the mutex
    // held would deadlock.
    lobby = std::move(LobbyConn);
  }
  CloseAndWait(lobby);
  CloseAndWait(ChatPostConn);
  CloseAndWait(ChatStatusConn);
  if (CheckIpListener) {
    CheckIpListener->wait_thread_end();
    CheckIpListener.reset();
  }
  {
    std::lock_guard<std::mutex> g(ReplyMutex);
    if (LastLogin) WipeSecret(LastLogin->password, sizeof LastLogin->password);
    LastLogin = nullptr;
    LoginAccount = nullptr;
    WipeSecret(&FetchedForm, sizeof FetchedForm);
  }
  Started.store(0);
  a_net_cleanup();
}

// Runs in two stages: the login connection yields the account and the server addresses, then the
// lobby connection is opened with them. LOGIN_OK is returned only when both worked; 0 means no
// usable answer or no lobby link, and other values are the service's refusal code. It blocks the
// caller throughout.
int ClientLogin(LoginRecord* login, AccountRecord* account) {
  LoginResult.store(0);
  {
    std::lock_guard<std::mutex> g(ReplyMutex);
    LoginAccount = account;
    LastLogin = login;
  }
  // Each login reports its own reachability.
  CheckIpFlag.store(0);
  CheckIpListener = std::make_unique<A_UDP_LISTENER>();
  if (!CheckIpListener->start(Config.checkIpPort, CheckIpReceive, 0)) a_net_print("chkip_proc lost\n");

  const uint32_t gen = OpenLoginConnection();
  if (!gen) {
    a_net_print("run TCP_client fail\n");
  } else {
    // The record carries the reachability flag, so the wait for the server's datagram must come
    // before the message is built. The full time is spent even if the datagram arrives early.
    Sleep(Config.checkIpWaitMs);
    login->checkIp = CheckIpFlag.load();
    login->version = CLIENT_VERSION;
    a_net_print("%X\n", static_cast<unsigned>(login->checkIp));
    std::vector<uint8_t> bytes = BuildLoginMessage(*login);
    const int sent = LoginConn->send(0, bytes.data(), LOGIN_RECORD_SIZE, 1);
    WipeSecret(bytes.data(), bytes.size());
    if (!sent) a_net_print("send fail\n");
    else WaitLoginConnection(nullptr);
  }

  if (LoginResult.load() == LOGIN_OK) {
    std::unique_ptr<A_EXT_TCP> old;
    {
      std::lock_guard<std::mutex> g(SendMutex);
      old = std::move(LobbyConn);
    }
    CloseAndWait(old);
    auto conn = std::make_unique<A_EXT_TCP>();
    if (!LobbyAddress.load() ||
        !conn->start_client(LobbyAddress.load(), Config.lobbyPort, LobbyReceive, 1000000, 102400)) {
      a_net_print("login window error\n");
      CloseAndWait(conn);
      // Without a lobby link the login counts as failed, although the caller's account record has
      // already been filled.
      LoginResult.store(0);
    } else {
      const std::vector<uint8_t> hello = Header(10000, account->userId);
      {
        std::lock_guard<std::mutex> g(SendMutex);
        // The new link is installed and its 10000 message sent in one hold of SendMutex, so no
        // request from another thread can go out ahead of it.
        LobbyConn = std::move(conn);
        LobbyConn->send(0, hello.data(), MESSAGE_HEADER_SIZE, 1);
        LobbySentAt.store(NowMs());
      }
      {
        std::lock_guard<std::mutex> g(IdentityMutex);
        OwnUserId.store(account->userId);
        std::memcpy(OwnNickname, account->nickname, NICKNAME_SIZE);
        OwnChatClass = account->chatClass;
      }
      // Lifted last: the keep-alive thread starts polling as soon as it sees 0 and must find the
      // new nickname and class in place.
      SendSuppress.store(0);
    }
  }
  // Once the receive thread has ended, nothing can write to the caller's account record behind its
  // back.
  CloseAndWait(LoginConn);
  if (CheckIpListener) {
    CheckIpListener->wait_thread_end();
    CheckIpListener.reset();
  }
  const int32_t result = LoginResult.load();
  // A refused password is never sent again by itself.
  if (result != LOGIN_OK && result != 0) WipeSecret(login->password, sizeof login->password);
  return result;
}

int CreateAccount(const AccountFormRecord* form) {
  std::vector<uint8_t> bytes = BuildCreateAccountMessage(*form);
  return LoginRequest(bytes, CreateResult);
}

// The form is both the question and the answer. Any result but -1 replaces it with the fetched
// one, except for the password, where the caller's own is put back. On -1 the caller's form is
// unchanged. The shared copy is wiped either way.
int FetchAccountRecord(AccountFormRecord* form) {
  std::vector<uint8_t> bytes = BuildAccountFormMessage(2012, *form);
  const int32_t r = LoginRequest(bytes, AccountResult);
  std::lock_guard<std::mutex> g(ReplyMutex);
  if (r != -1) {
    char password[16];
    std::memcpy(password, form->password, sizeof password);
    *form = FetchedForm;
    std::memcpy(form->password, password, sizeof password);
    WipeSecret(password, sizeof password);
  }
  WipeSecret(&FetchedForm, sizeof FetchedForm);
  return r;
}

int CheckAccountName(const AccountFormRecord* form) {
  std::vector<uint8_t> bytes = BuildAccountFormMessage(2013, *form);
  return LoginRequest(bytes, AccountResult);
}

int ModifyAccount(const LoginRecord* login, const AccountFormRecord* form) {
  std::vector<uint8_t> bytes = BuildModifyAccountMessage(*login, *form);
  return LoginRequest(bytes, AccountResult);
}

std::vector<uint8_t> BuildLoginMessage(const LoginRecord& login) {
  WireWriter w;
  WriteLoginRecord(w, login);
  return std::move(w.data());
}

// This message has a filler run of 20 bytes between header and form. The messages of
// BuildAccountFormMessage have none, and the modify message has a login record in that place.
std::vector<uint8_t> BuildCreateAccountMessage(const AccountFormRecord& form) {
  WireWriter w;
  w.bytes(Header(2010, 0).data(), MESSAGE_HEADER_SIZE);
  w.fill(0, 20);
  WriteAccountForm(w, form);
  return std::move(w.data());
}

std::vector<uint8_t> BuildAccountFormMessage(int32_t type, const AccountFormRecord& form) {
  WireWriter w;
  w.bytes(Header(type, 0).data(), MESSAGE_HEADER_SIZE);
  WriteAccountForm(w, form);
  return std::move(w.data());
}

std::vector<uint8_t> BuildModifyAccountMessage(const LoginRecord& login, const AccountFormRecord& form) {
  WireWriter w;
  w.bytes(Header(2014, 0).data(), MESSAGE_HEADER_SIZE);
  WriteLoginRecord(w, login);
  WriteAccountForm(w, form);
  return std::move(w.data());
}

std::vector<uint8_t> BuildChatPostMessage(const ChatPost& post, uint8_t chatClass) {
  ChatPost p = post;
  // Only a post of kind 2 from a user with a chat class is changed: with class 3 it goes out as
  // kind 13. Work is done on a copy, so the caller's post keeps its kind.
  if (p.kind == 2 && chatClass != 0) p.kind = static_cast<uint8_t>(chatClass + 10);
  WireWriter w;
  w.bytes(Header(1000, 0).data(), MESSAGE_HEADER_SIZE);
  WriteChatPost(w, p);
  return std::move(w.data());
}

std::vector<uint8_t> BuildChatStatusMessage(const ChatStatus& status) {
  WireWriter w;
  w.bytes(Header(1001, 0).data(), MESSAGE_HEADER_SIZE);
  WriteChatStatus(w, status);
  return std::move(w.data());
}

// ReplyMutex is held for the whole call, so a request cannot give up halfway through a reply. The
// login reply is recognised by its exact size, since it starts with two addresses instead of a
// type; the other replies start with an int32 type.
void LoginReceiveBytes(int32_t size, const char* data) {
  if (size <= 0 || !data) return;
  std::lock_guard<std::mutex> g(ReplyMutex);
  if (WaitGeneration.load() == 0 || ConnGeneration != WaitGeneration.load())
    return void(DropReply("login reply after its request gave up", size));
  if (size == LOGIN_REPLY_SIZE) {
    WireReader r(data, static_cast<size_t>(size));
    const uint32_t chat = r.u32(), lobby = r.u32();
    // The record is read and checked in a separate copy, so a refused reply leaves the caller's
    // account as it was. The addresses are stored before LOGIN_OK, because ClientLogin uses them
    // once it sees that result.
    auto staged = std::make_unique<AccountRecord>();
    if (!chat || !lobby || !ReadAccountRecord(r, *staged) || !AccountRecordOk(*staged))
      return void(DropReply("login reply", size));
    if (LoginAccount) *LoginAccount = *staged;
    ChatAddress.store(chat);
    LobbyAddress.store(lobby);
    LoginResult.store(LOGIN_OK);
    return;
  }
  if (size < 8) return void(DropReply("short login reply", size));
  const int32_t type = I32At(data);
  if (type == 10000) {
    LoginResult.store(I32At(data + 4));
    return;
  }
  if (type != 2010 && type != 2012 && type != 2013 && type != 2014) return void(DropReply("login reply type", size));
  // A 2012 reply must hold the whole form after its 12-byte head; the other account replies need
  // only the head, with the result at offset 8.
  if (size < 12 || (type == 2012 && size < 12 + ACCOUNT_FORM_SIZE)) return void(DropReply("short account reply", size));
  const int32_t result = I32At(data + 8);
  if (type == 2012) {
    WireReader r(data + 12, ACCOUNT_FORM_SIZE);
    ReadAccountForm(r, FetchedForm);
  }
  (type == 2010 ? CreateResult : AccountResult).store(result);
}

// ---- Lobby ------------------------------------------------------------------------------------------

int LobbySend(int32_t type, int32_t value, const void* payload, int32_t length) {
  WireWriter w;
  w.i32(static_cast<int16_t>(type));
  w.i32(value);
  if (length > 0) w.bytes(payload, static_cast<size_t>(length));
  const int32_t n = static_cast<int32_t>(w.size());
  std::lock_guard<std::mutex> g(SendMutex);
  LobbySentAt.store(NowMs());
  if (LobbySendHook hook = SendHook.load()) return hook(w.data().data(), n);
  if (!LobbyConn) return 0;
  return LobbyConn->send(0, w.data().data(), n, 1);
}

namespace {

int Send(int32_t type, const WireWriter& w) {
  return LobbySend(type, 0, w.data().data(), static_cast<int32_t>(w.size()));
}
// Writes a fixed-width field padded with zeros. A name that fills the whole field goes out without
// a terminator, and strnlen keeps the read inside the field in that case.
void Nickname(WireWriter& w, const char* nickname) {
  char n[NICKNAME_SIZE] = {};
  std::memcpy(n, nickname, strnlen(nickname, NICKNAME_SIZE));
  w.bytes(n, NICKNAME_SIZE);
}
// The stored user id, then int32 numbers, then a nickname when one is given.
int SendId(int32_t type, std::initializer_list<int32_t> numbers = {}, const char* nickname = nullptr) {
  WireWriter w;
  w.i32(OwnUserId.load());
  for (int32_t n : numbers) w.i32(n);
  if (nickname) Nickname(w, nickname);
  return Send(type, w);
}
// The caller's user id is replaced by the stored one in a copy, so a result goes out under the
// logged-in identity.
int SendResult(int32_t type, const GameResultRecord& result) {
  GameResultRecord r = result;
  r.userId = OwnUserId.load();
  WireWriter w;
  WriteGameResult(w, r);
  return Send(type, w);
}

}  // namespace

// The unnamed int32 parameter here and in the requests below is ignored: the id sent is the one
// stored at login.
int RequestOwnAccount(int32_t) { return SendId(0); }
int RequestUserProfile(const char* nickname) {
  WireWriter w;
  Nickname(w, nickname);
  return Send(1, w);
}
int RequestUserList(int32_t start) {
  WireWriter w;
  w.i32(start);
  return Send(2, w);
}
int RequestFriendList(int32_t) { return SendId(3); }
int RequestRankingPage(int32_t kind) {
  WireWriter w;
  w.i32(kind);
  return Send(6, w);
}
int RequestCreateGame(const RoomSettings& settings) {
  RoomSettings s = settings;
  s.userId = OwnUserId.load();
  WireWriter w;
  WriteRoomSettings(w, s);
  return Send(7, w);
}
int RequestRoomList() { return LobbySend(9, 0, nullptr, 0); }
int RequestIgnoreList(int32_t) { return SendId(15); }
int SendRoomFlag(int32_t, uint8_t flag) {
  WireWriter w;
  w.i32(OwnUserId.load());
  w.u8(flag);
  return Send(19, w);
}
int RequestPriceList(int32_t, int32_t kind) { return SendId(20, {kind}); }
int RequestEquipItem(int32_t, StallSlot source, StallSlot destination) {
  WireWriter w;
  w.i32(OwnUserId.load());
  w.i16(source.kind);
  w.i16(source.index);
  w.i16(destination.kind);
  w.i16(destination.index);
  return Send(23, w);
}
int SendLobbyKeepAlive() { return LobbySend(25, 0, nullptr, 0); }
int RequestAddFriend(int32_t, const char* nickname) { return SendId(2000, {}, nickname); }
int RequestRemoveFriend(int32_t, const char* nickname) { return SendId(2001, {}, nickname); }
int RequestSetIgnore(int32_t, int32_t on, const char* nickname) { return SendId(2005, {on}, nickname); }
// The slots and the prices go out as two separate runs, all slots first and then all prices, not
// as pairs.
int SendProfile(const AccountRecord& account) {
  WireWriter w;
  w.i32(OwnUserId.load());
  w.bytes(account.intro, sizeof account.intro);
  w.u8(account.chatClass);
  for (const StallSlot& s : account.stall) {
    w.i16(s.kind);
    w.i16(s.index);
  }
  for (uint32_t p : account.stallPrices) w.u32(p);
  return Send(2020, w);
}
int SendHostGameResult(const GameResultRecord& result) { return SendResult(2030, result); }
int SendClientGameResult(const GameResultRecord& result) { return SendResult(2031, result); }
int RequestShopList(int32_t, int32_t kind) { return SendId(2070, {kind}); }
int RequestBuyItem(int32_t, int32_t kind, int32_t index) { return SendId(2071, {kind, index}); }
int RequestSellItem(int32_t, int32_t kind, int32_t index) { return SendId(2072, {kind, index}); }
int RequestBuyUserItem(int32_t, int32_t slot, const char* seller) { return SendId(2073, {slot}, seller); }
int RequestJoinGame(int32_t, int16_t room, const uint8_t marks[MARK_TABLE_SIZE]) {
  WireWriter w;
  w.i32(OwnUserId.load());
  w.i16(room);
  w.bytes(marks, MARK_TABLE_SIZE);
  return Send(2080, w);
}

// The logout message must go first, while the link is still open. The pause, at most one second,
// leaves it time to go out before the close. The connection is then taken out under SendMutex and
// closed outside it, as in ClientShutdown.
int LobbyLogout(int32_t) {
  LobbySend(10001, OwnUserId.load(), nullptr, 0);
  SendSuppress.store(1);
  Sleep(std::min<int32_t>(1000, Config.replyTimeoutMs));
  std::unique_ptr<A_EXT_TCP> conn;
  {
    std::lock_guard<std::mutex> g(SendMutex);
    conn = std::move(LobbyConn);
  }
  CloseAndWait(conn);
  return 1;
}

// Runs on the lobby's receive thread and calls the handlers directly, so a slow handler holds up
// later replies. Entries are called without a null check, so the table must fill each one. The
// payload pointer is into the receive buffer.
void LobbyReceiveBytes(int32_t size, const char* data) {
  const LobbyHandler* table = Handlers.load();
  if (!table) return;
  if (size == A_NET_OFFLINE) {
    table[13](nullptr, 0, 0, 0);
    return;
  }
  if (size <= 0 || !data) return;
  if (size < 12) return void(DropReply("short lobby reply", size));
  WireReader r(data, static_cast<size_t>(size));
  const int32_t type = r.i32();
  r.i32();
  const auto* bytes = reinterpret_cast<const uint8_t*>(data);
  if (type == 2) {
    // The head differs by type. Type 2 has two int16 at offsets 8 and 10, and type 3 one int32 at
    // 8, so both payloads start at 12. The general case has two int32 and its payload starts at
    // 16: a type 0 reply of 14 bytes passes the first size test but is dropped here below.
    const int16_t a = r.i16(), b = r.i16();
    table[2](bytes + 12, size - 12, a, b);
  } else if (type == 3) {
    table[3](bytes + 12, size - 12, r.i32(), 0);
  } else if (type == 13) {
    // Entry 13 stands for this machine's own lost link; the service cannot say it for us.
    return void(DropReply("lobby reply of the link-lost entry", size));
  } else if (type >= 0 && type < LOBBY_HANDLER_COUNT) {
    if (size < 16) return void(DropReply("short lobby reply", size));
    const int32_t a = r.i32(), b = r.i32();
    table[type](bytes + 16, size - 16, a, b);
  } else if (type != 10002) {
    a_net_print("lobby reply of type %d ignored\n", type);
  }
}

// ---- Chat -------------------------------------------------------------------------------------------

int JoinChat(const ChatPost& post) {
  // The lobby posts from its UI thread and from the thread that posts a line to each friend.
  static std::mutex PostMutex;
  std::lock_guard<std::mutex> one(PostMutex);
  if (SendSuppress.load()) return 0;
  CloseAndWait(ChatPostConn);
  a_net_print(" connect to chat server: %s ...", a_inet_ntoa(ChatAddress.load()));
  auto conn = std::make_unique<A_PURE_TCP>();
  if (!conn->start_client(ChatAddress.load(), Config.chatPort, ChatReceive, 1000000)) {
    a_net_print("fail\n");
    CloseAndWait(conn);
    return 0;
  }
  a_net_print("ok\n");
  uint8_t chatClass;
  {
    std::lock_guard<std::mutex> g(IdentityMutex);
    chatClass = OwnChatClass;
  }
  const std::vector<uint8_t> bytes = BuildChatPostMessage(post, chatClass);
  const int sent = conn->send(0, bytes.data(), static_cast<int32_t>(bytes.size()), 1);
  // Closing at once must not cut the post short: the socket gets what was handed over first.
  conn->client().wait_send_room();
  CloseAndWait(conn);
  return sent ? 1 : 0;
}

// Replaces the previous poll's connection, which ends that poll if it is still open. The reply
// comes later on the connection's own thread through ChatReceive. ChatStatusConn has no lock, so
// calls must not overlap.
void SendChatStatus(const ChatStatus& status) {
  CloseAndWait(ChatStatusConn);
  a_net_print(" connect to chat server: %s ...", a_inet_ntoa(ChatAddress.load()));
  ChatStatusConn = std::make_unique<A_PURE_TCP>();
  if (!ChatStatusConn->start_client(ChatAddress.load(), Config.chatPort, ChatReceive, 1000000)) {
    a_net_print("fail\n");
    CloseAndWait(ChatStatusConn);
    return;
  }
  a_net_print("ok\n");
  const std::vector<uint8_t> bytes = BuildChatStatusMessage(status);
  ChatStatusConn->send(0, bytes.data(), static_cast<int32_t>(bytes.size()), 1);
}

void ChatReceiveBytes(int32_t size, const char* data) {
  if (size == A_NET_OFFLINE) {
    a_net_print("connection lost\n");
    return;
  }
  if (size <= 0 || !data) return;
  if (size < 4) return void(DropReply("short chat reply", size));
  const int32_t type = I32At(data);
  if (type != 1002) {
    a_net_print("other: %d\n", type);
    return;
  }
  if (size < 36) return void(DropReply("short chat reply", size));
  WireReader r(data + 8, 4);
  const int16_t count = r.i16();
  const int16_t sequence = r.i16();
  // The size must match the count exactly: a 12-byte head, the entries and a 24-byte tail. With
  // count 0 that is 36, the minimum tested above. A negative count is refused before it can give a
  // negative length.
  if (count < 0 || 12 + CHAT_ENTRY_SIZE * count + 24 != size) return void(DropReply("chat reply count", size));
  const LobbyHandler* table = Handlers.load();
  if (table) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    table[4](bytes + 12, CHAT_ENTRY_SIZE * count, count, 0);
    // The tail is two int32, at 24 and 20 bytes from the end, and then 16 bytes of payload. Both
    // handlers get their part of one reply, the entries first.
    table[5](bytes + size - 16, 16, I32At(data + size - 24), I32At(data + size - 20));
  }
  // Stored only for an accepted reply, so after a dropped one the next poll carries the old number
  // again.
  ChatSequence.store(sequence);
}

// ---- Seams --------------------------------------------------------------------------------------------

void SetLobbySendHook(LobbySendHook hook) { SendHook.store(hook); }
void SetClientHandlerTable(const LobbyHandler* table) { Handlers.store(table); }
// Sets the identity without a login. It leaves SendSuppress alone, so the keep-alive thread does
// not start polling because of it.
void SetClientIdentity(int32_t userId, const char* nickname, uint8_t chatClass) {
  std::lock_guard<std::mutex> g(IdentityMutex);
  OwnUserId.store(userId);
  std::memset(OwnNickname, 0, sizeof OwnNickname);
  std::memcpy(OwnNickname, nickname, strnlen(nickname, NICKNAME_SIZE));
  OwnChatClass = chatClass;
}
// Opens a wait without a connection, so that bytes can be given straight to LoginReceiveBytes.
// Both generation numbers are made equal, which is the condition for a reply to be accepted, and
// all three results go back to their idle values.
void BeginLoginWait(AccountRecord* account) {
  std::lock_guard<std::mutex> g(ReplyMutex);
  ConnGeneration = NextGeneration.fetch_add(1) + 1;
  WaitGeneration.store(ConnGeneration);
  LoginAccount = account;
  LoginResult.store(0);
  AccountResult.store(-1);
  CreateResult.store(-1);
}
// After this, login replies are dropped and the account pointer is forgotten, but the results stay
// readable.
void EndLoginWait() {
  std::lock_guard<std::mutex> g(ReplyMutex);
  WaitGeneration.store(0);
  LoginAccount = nullptr;
}
int32_t ClientLoginResult() { return LoginResult.load(); }
int32_t ClientAccountResult() { return AccountResult.load(); }
int32_t ClientOwnUserId() { return OwnUserId.load(); }
int16_t ClientChatSequence() { return ChatSequence.load(); }
int32_t ClientDroppedReplies() { return DroppedReplies.load(); }
