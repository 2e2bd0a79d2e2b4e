// A small game service for the tests, written from what the client sends and expects: a login
// server (login, the four account requests, the check-IP datagram), a lobby server (account, user
// and friend lists, rooms, shop trades, equipment, friends, notice, logout) and a chat server
// (posts and polls with sequence numbers). It listens on loopback only, on the ports it is given
// (0: any free port), keeps its accounts in memory (loaded from a file), and its log never holds a
// password. Test equipment, not part of the game. The standalone program (game_service.cpp) runs
// one for copies of the real program.
//
// Accounts file: one account a line, "name password nickname userid experience money [flags]",
// flags a comma list of: noaddr (the login reply carries no addresses), delay=MS (the login reply
// comes that late), generals=N (the fresh account holds N generals, 1-6; 2 without it). Lines
// starting with '#' are skipped. An account made on the login page holds six generals of level 1,
// as many as joining a room takes marked.
#pragma once

#include <algorithm>
#include <atomic>
#include <climits>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "A_NET/a_net.h"
#include "netplay/lobby/lobby_wire.h"
#include "platform/net.h"

// Plays the server side of the game client in one process: three loopback TCP servers pass packets
// through static callbacks and Self() to OnLogin, OnLobby and OnChat, which decode them, change
// the in-memory accounts, rooms, sessions and chat log, and send replies. lock_ guards that state
// between the servers' threads, the test's calls and a worker thread that sends delayed login
// replies and starts the games of full rooms. Accounts and counters outlive Stop, so a second
// Start goes on with them. A lobby connection must name its user with message 10000 before its
// other requests are handled.
class TestGameService {
 public:
  // The service's own books for one user. The nickname is held twice: here for lookups by
  // nickname, and in record for what goes out to clients, so a change of nickname must write both.
  struct Account {
    std::string name, password, nickname;
    int32_t userId = 0;
    uint32_t experience = 0, money = 0;
    bool noAddress = false;
    int32_t delayMs = 0;
    int32_t generals = 2;  // the fresh account's generals (generals=N, 1-6)
    // Friends and ignored users are kept as nicknames, not ids, and are matched against the
    // nickname of the other accounts when a list is sent.
    std::vector<std::string> friends;
    std::vector<std::string> ignored;
    AccountRecord record;
  };
  struct Options {
    uint16_t loginPort = 0, lobbyPort = 0, chatPort = 0;
    uint16_t checkIpPort = 3791;  // where the check-IP datagram goes on the client's machine
    int32_t version = 1100;       // the client version the service accepts
    // Games of the rooms users open and join: the first `games` rooms that fill up (the host and
    // as many members as the room has places for) start their game a moment later and leave the
    // room list; 0: a full room only waits. The kinds of the games in turn ("hosted", "joined"; a
    // joined game of fewer than four players adds the computer's side); `bridgeRoom`: no member
    // gets a direct address.
    std::vector<std::string> gameKinds{"hosted"};
    // Counts games already started plus rooms waiting to start, over the life of the object; the
    // limit is applied when a join fills a room.
    int32_t games = 0;
    bool bridgeRoom = false;
    int32_t map = 2;  // the map of a joined game
    // Every lobby entered also gets replies with ids, kinds and counts out of range (and chat lines
    // of unknown kinds): a client must drop or skip them and go on.
    bool hostile = false;
    // A logged-in user keeps his lobby link for as long as it is up (0). A service that drops a
    // link silent this long (ms) shows whether the client's keep-alive holds it.
    int32_t lobbyIdleDropMs = 0;
  };
  // REFUSED_PASSWORD also answers an unknown account name. Both codes travel as the second number
  // of the 8-byte refusal, after 10000.
  static constexpr int32_t REFUSED_PASSWORD = 1;
  static constexpr int32_t REFUSED_VERSION = 1001;
  static constexpr uint32_t ITEM_PRICE = 100, SALE_PRICE = 40, GENERAL_PRICE = 300;
  // An account made on the login page holds six generals: joining a room takes six marked.
  static constexpr int32_t kNewAccountGenerals = 6;

  ~TestGameService() { Stop(); }

  void SetLog(FILE* log) { log_ = log; }
  // Adding a name that is already there replaces the whole account. Takes lock_ itself, so it must
  // not be called from code that holds it.
  void AddAccount(const std::string& name, const std::string& password, const std::string& nickname, int32_t id,
                  uint32_t experience = 0, uint32_t money = 1000, const std::string& flags = "") {
    Account a;
    a.name = name;
    a.password = password;
    a.nickname = nickname;
    a.userId = id;
    a.experience = experience;
    a.money = money;
    std::stringstream fs(flags);
    // Flags are split at commas and unknown ones are skipped. rfind with position 0 tests for a
    // prefix, and the offsets 6 and 9 are the lengths of "delay=" and "generals=".
    for (std::string f; std::getline(fs, f, ',');) {
      if (f == "noaddr") a.noAddress = true;
      if (f.rfind("delay=", 0) == 0) a.delayMs = std::atoi(f.c_str() + 6);
      // Clamped because FreshRecord has six names to give: "generals=9" yields 6, and text that is
      // no number reads as 0 and yields 1.
      if (f.rfind("generals=", 0) == 0) a.generals = std::clamp(std::atoi(f.c_str() + 9), 1, 6);
    }
    // Must follow the flags, since the number of generals in the record comes from a.generals.
    a.record = FreshRecord(a);
    std::lock_guard<std::mutex> g(lock_);
    accounts_[name] = std::move(a);
  }
  // One line an account as the service holds it now: money, generals, weapons, stall, friends,
  // games played and won.
  std::vector<std::string> AccountLines() {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<std::string> lines;
    for (auto& [name, a] : accounts_) {
      const AccountRecord& r = a.record;
      // An untouched account reads, for example, "account alice money 1000 generals First Second
      // weapons 5 stall -1:-1@0 -1:-1@0 -1:-1@0 -1:-1@0 friends games 0 wins 0". A stall slot is
      // kind:index@price, with -1:-1 for an empty one.
      std::string line = "account " + name + " money " + std::to_string(r.money) + " generals";
      for (const GeneralRecord& gr : r.generals)
        if (gr.portrait != -1) line += " " + std::string(gr.name, strnlen(gr.name, 10));
      line += " weapons";
      for (int16_t w : r.weapons)
        if (w != -1) line += " " + std::to_string(w);
      line += " stall";
      for (int i = 0; i < 4; ++i)
        line += " " + std::to_string(r.stall[i].kind) + ":" + std::to_string(r.stall[i].index) + "@" +
                std::to_string(r.stallPrices[i]);
      line += " friends";
      for (const std::string& f : a.friends) line += " " + f;
      line += " games " + std::to_string(r.gamesPlayed) + " wins " + std::to_string(r.gamesWon);
      lines.push_back(line);
    }
    return lines;
  }
  // Changes the account's record (its generals, items, stall) before the service starts.
  void EditAccount(const std::string& name, const std::function<void(AccountRecord&)>& edit) {
    // The edit runs under lock_, so it must not call back into the public methods that take the
    // lock. Stall slots it writes must stay within their lists, because ProfileOf and BuyFromStall
    // index with them directly.
    std::lock_guard<std::mutex> g(lock_);
    auto it = accounts_.find(name);
    if (it != accounts_.end()) edit(it->second.record);
  }
  // Login replies of that account (the login and the account requests) come this late.
  void SetDelay(const std::string& name, int32_t ms) {
    std::lock_guard<std::mutex> g(lock_);
    // The name must already have been added: indexing the map with an unknown one would insert a
    // blank account under it.
    accounts_[name].delayMs = ms;
  }
  // 1 when every line was an account.
  int LoadAccounts(const std::string& path) {
    std::ifstream in(path);
    if (!in) return 0;
    int ok = 1;
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::stringstream ls(line);
      std::string name, password, nickname, flags;
      int64_t id = 0, experience = 0, money = 0;
      // The lengths are those of the fixed wire fields: 8 bytes of name, 16 of password, 10 of
      // nickname. A longer or incomplete line is skipped and turns the result to 0, but the lines
      // after it are still loaded.
      if (!(ls >> name >> password >> nickname >> id >> experience >> money) || name.size() > 8 ||
          password.size() > 16 || nickname.size() > 10) {
        ok = 0;
        continue;
      }
      ls >> flags;
      // AddAccount takes lock_ for each line, which is why this method does not hold it.
      AddAccount(name, password, nickname, static_cast<int32_t>(id), static_cast<uint32_t>(experience),
                 static_cast<uint32_t>(money), flags);
    }
    return ok;
  }

  // Returns 1 when the three servers listen, else 0 after closing whatever was opened. Self() and
  // options_ are set first because the callbacks read them as soon as a client connects.
  int Start(const Options& o) {
    Self() = this;
    options_ = o;
    // Restocks the shop on each start, so generals sold in an earlier run are on sale again.
    FillShop();
    const uint32_t loopback = a_inet_addr("127.0.0.1");
    udp_ = plat::net_udp_socket();  // before the servers: their threads use it from the first client on
    login_ = std::make_unique<A_EXT_TCP>();
    lobby_ = std::make_unique<A_EXT_TCP>();
    chat_ = std::make_unique<A_PACKET_TCP_SERVER>();
    if (!login_->start_server(loopback, o.loginPort, LoginProc, 100000, 102400) ||
        !lobby_->start_server(loopback, o.lobbyPort, LobbyProc, 100000, 102400) ||
        !chat_->start(loopback, o.chatPort, ChatProc, 100000)) {
      // running_ is still false here, so Stop skips the worker, which was never created, and
      // closes just the servers that exist.
      Stop();
      return 0;
    }
    // With the default 0 a silent link stays up; a test sets a time here to see whether the
    // client's keep-alive holds the link.
    lobby_->server().set_idle_timeout_ms(o.lobbyIdleDropMs);
    // Must be true before the thread begins, or the loop in Work would end at once.
    running_.store(true);
    worker_ = std::thread([this] { Work(); });
    Log("game service: login %d lobby %d chat %d\n", LoginPort(), LobbyPort(), ChatPort());
    return 1;
  }
  // Must be called without lock_: it joins the worker, which needs that lock to finish its pass,
  // and waits for server threads whose callbacks take it too.
  void Stop() {
    // exchange lets one call alone join the worker, so a Stop by hand followed by the destructor's
    // does not join twice. The worker goes first because it sends through login_ and lobby_.
    if (running_.exchange(false)) {
      wake_.notify_all();
      worker_.join();
    }
    if (login_) {
      login_->close();
      login_->wait_thread_end();
    }
    if (lobby_) {
      lobby_->close();
      lobby_->wait_thread_end();
    }
    if (chat_) {
      chat_->close();
      chat_->wait_thread_end();
    }
    if (udp_ > 0) plat::net_close(udp_);
    // Marks the socket as closed, so a repeated Stop does not close the same number again.
    udp_ = -1;
  }
  // The port the server really got, which matters when 0 was asked for; 0 before the server object
  // exists.
  uint16_t LoginPort() { return login_ ? login_->server().port() : 0; }
  uint16_t LobbyPort() { return lobby_ ? lobby_->server().port() : 0; }
  uint16_t ChatPort() { return chat_ ? chat_->port() : 0; }

  // What the service has seen (under its lock).
  struct Seen {
    // loginAttempts counts each login record received, so it is the sum of the accepted and the
    // refused ones. lateReplies grows when the worker sends a delayed reply, not when the reply is
    // queued.
    int32_t loginsOk = 0, loginsRefused = 0, loginAttempts = 0, lateReplies = 0;
    int32_t chatPosts = 0, chatPolls = 0, chatEntriesSent = 0, logouts = 0;
    std::vector<int32_t> lobbyTypes;  // every lobby request type, in order
    int32_t keepAlivesWithPayload = 0;  // request 25 carries none
    int32_t gamesStarted = 0, resultsReported = 0;
  };
  // Hands out a copy taken under the lock, so a test can look through it while the service goes on
  // counting.
  Seen Totals() {
    std::lock_guard<std::mutex> g(lock_);
    return seen_;
  }
  // Returns a copy too; an unknown name gives a default Account, whose userId is 0.
  Account AccountOf(const std::string& name) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = accounts_.find(name);
    return it == accounts_.end() ? Account{} : it->second;
  }
  // A chat line from the service's side, as if another user had posted it.
  void Post(const char* sender, const char* text, uint8_t kind) {
    // The line gets an empty addressee, so it goes to each poller except one whose nickname equals
    // the sender. Its index in chatLog_ is its sequence number.
    std::lock_guard<std::mutex> g(lock_);
    ChatEntry e{};
    // strnlen bounds the copy to the field: a sender of ten bytes fills it with no terminator, a
    // shorter one leaves the zeros of the fresh entry behind it.
    std::memcpy(e.sender, sender, strnlen(sender, 10));
    std::memcpy(e.text, text, strnlen(text, 40));
    e.kind = kind;
    chatLog_.push_back({e, ""});
  }

 private:
  // A line's position in chatLog_ is the sequence number clients poll by, so lines are appended
  // and not removed or reordered.
  struct ChatLine {
    ChatEntry entry;
    std::string addressee;  // private lines only
  };
  // The host is known by hostId here and by nickname in the entry. He takes no place among the
  // entry's memberIds, so a room for three has a host and two member places.
  struct Room {
    RoomEntry entry;
    int32_t hostId = 0;
  };
  // A login reply waiting for its time; the bytes are complete when queued, so later changes to
  // the account do not show in it.
  struct Delayed {
    std::chrono::steady_clock::time_point at;
    int32_t socket;
    std::vector<uint8_t> bytes;
  };

  // The server callbacks are plain static functions with no pointer to their object, so the
  // running service is found here. It holds the object whose Start ran last, which limits a
  // process to one service at a time.
  static TestGameService*& Self() {
    static TestGameService* self = nullptr;
    return self;
  }
  template <typename... A>
  void Log(const char* format, A... args) {
    // The arguments go straight to fprintf, so strings must be passed as c_str() and match the
    // format. Each line is flushed, which lets a test read the log file while the service runs.
    if (!log_) return;
    std::fprintf(log_, format, args...);
    std::fflush(log_);
  }
  // Builds the record of a new account. In its lists -1 means an empty slot and 0 is a real id, so
  // zeroing the record is not enough and each list is then filled with -1.
  static AccountRecord FreshRecord(const Account& a) {
    AccountRecord r;
    std::memset(&r, 0, sizeof r);
    r.userId = a.userId;
    // A nickname of ten characters fills its ten bytes, so readers of the field bound their length
    // instead of looking for a terminator.
    std::memcpy(r.nickname, a.nickname.data(), std::min<size_t>(a.nickname.size(), 10));
    r.experience = a.experience;
    r.money = a.money;
    for (GeneralRecord& g : r.generals) {
      // A general slot counts as free by portrait -1 alone; buying, selling and listing test just
      // that field.
      g.portrait = -1;
      g.weapon = -1;
    }
    // Generals of level 1 (six are enough to join a room).
    static const char* const kNames[6] = {"First", "Second", "Third", "Fourth", "Fifth", "Sixth"};
    // a.generals may not exceed 6, the length of kNames; AddAccount clamps it and the login page's
    // accounts use kNewAccountGenerals.
    for (int i = 0; i < a.generals; ++i) {
      GeneralRecord& g = r.generals[i];
      g.portrait = i + 1;
      std::strcpy(g.name, kNames[i]);
      g.level = 1;
      g.specialSkill = i;
      g.maxHp = -(60 + i);
      g.force = -(50 + 3 * i);
      g.intelligence = -(40 + 5 * i);
      for (int32_t& t : g.troopSkill) t = -30;
    }
    for (int i = 0; i < 20; ++i) r.weapons[i] = r.methods[i] = r.blueprints[i] = -1;
    for (int16_t& t : r.traps) t = -1;
    // One weapon (id 5) and one method (id 2) in their first slots, so a fresh account has
    // something to sell, equip or offer.
    r.weapons[0] = 5;
    r.methods[0] = 2;
    for (StallSlot& s : r.stall) s = {-1, -1};
    std::strcpy(r.intro, "test account");
    return r;
  }
  // The common reply layout: type, 0, two numbers a and b, then the payload, which thus begins at
  // byte 16. Replies 2 and 3 have other heads and are written by hand where they are sent.
  static std::vector<uint8_t> Reply(int32_t type, int32_t a, int32_t b, const std::vector<uint8_t>& payload = {}) {
    WireWriter w;
    w.i32(type);
    w.i32(0);
    w.i32(a);
    w.i32(b);
    w.bytes(payload.data(), payload.size());
    return w.data();
  }
  template <typename T>
  static std::vector<uint8_t> Enc(const T& v, void (*write)(WireWriter&, const T&)) {
    // Turns a record into payload bytes with its own wire writer, as in Enc(e, WriteRoomEntry), so
    // that it can be handed to Reply.
    WireWriter w;
    write(w, v);
    return w.data();
  }
  // The field may fill its n bytes without a terminator. The pointer leads into accounts_, so it
  // is to be used under lock_; adding other accounts to the map does not move it.
  Account* ByName(const char* name, size_t n) {
    auto it = accounts_.find(std::string(name, strnlen(name, n)));
    return it == accounts_.end() ? nullptr : &it->second;
  }
  Account* ById(int32_t id) {
    for (auto& [k, a] : accounts_)
      if (a.userId == id) return &a;
    return nullptr;
  }
  // Searches by the Account's nickname rather than the record's, and returns the first match in
  // order of account name, or null.
  Account* ByNickname(const char* nick) {
    for (auto& [k, a] : accounts_)
      if (SameNicknameText(a.nickname, nick)) return &a;
    return nullptr;
  }
  static bool SameNicknameText(const std::string& s, const char* field) {
    // Pads the text with zeros to a ten-byte field, the form SameNickname is given for nicknames
    // elsewhere in this class.
    char n[10] = {};
    std::memcpy(n, s.data(), std::min<size_t>(s.size(), 10));
    return SameNickname(n, field);
  }
  // Number and status stay 0; nickname, experience and introduction come from the record, so a
  // changed profile shows in the next list.
  UserEntry EntryOf(const Account& a) {
    UserEntry u{};
    std::memcpy(u.nickname, a.record.nickname, 10);
    u.experience = a.record.experience;
    std::memcpy(u.intro, a.record.intro, 40);  // all 40 bytes may be text
    return u;
  }

  // ---- Login server -------------------------------------------------------------------------------------
  static void LoginProc(A_EXT_TCP_SERVER*, A_TCP_CLIENT_ENTRY* client, int32_t size, char* data) {
    if (client) Self()->OnLogin(*client, size, data);
  }
  // The login server's replies go through here, both the direct ones and those the worker sends
  // late.
  void SendLogin(int32_t socket, const std::vector<uint8_t>& bytes) {
    login_->send(socket, bytes.data(), static_cast<int32_t>(bytes.size()), 1);
  }
  // Tells messages apart by size first: a login record comes without a type in front, while the
  // account requests begin with an 8-byte head.
  void OnLogin(A_TCP_CLIENT_ENTRY& client, int32_t size, char* data) {
    if (size == A_NET_NEW_CLIENT) {
      // The reachability check: one datagram to the client's check-IP port.
      const char hello[4] = {'c', 'h', 'k', 0};
      // Runs without lock_, since it reads just udp_ and options_, both set before the servers
      // start. The client reports in its login record whether the datagram came, and that value is
      // logged as check-IP.
      if (udp_ > 0) plat::net_send_to(udp_, hello, 4, static_cast<uint32_t>(client.addr), options_.checkIpPort);
      return;
    }
    if (size <= 0) return;
    std::lock_guard<std::mutex> g(lock_);
    WireReader r(data, static_cast<size_t>(size));
    // Must come before the type is read, because the first four bytes of a login record are data
    // and not a message type.
    if (size == LOGIN_RECORD_SIZE) {
      LoginRecord l{};
      ReadLoginRecord(r, l);
      ++seen_.loginAttempts;
      Account* a = ByName(l.account, sizeof l.account);
      const std::string name(l.account, strnlen(l.account, 8));
      int32_t code = 0;
      // The version is looked at first, so an old client with a wrong password hears of its
      // version. Name and password failures share one code.
      if (l.version != options_.version) code = REFUSED_VERSION;
      else if (!a || std::string(l.password, strnlen(l.password, 16)) != a->password) code = REFUSED_PASSWORD;
      // The password is cleared as soon as the code is decided; nothing after this line needs it,
      // and the log lines use the copied name.
      WipeLogin(l);
      if (code) {
        ++seen_.loginsRefused;
        Log("login refused: %s (code %d, check-IP %d)\n", name.c_str(), code, l.checkIp);
        WireWriter w;
        // A refusal is 8 bytes, 10000 and the code, in place of the two addresses and the account
        // record of an accepted login.
        w.i32(10000);
        w.i32(code);
        SendLogin(client.socket, w.data());
        return;
      }
      ++seen_.loginsOk;
      Log("login: %s (check-IP %d)\n", name.c_str(), l.checkIp);
      WireWriter w;
      // With the "noaddr" flag both address fields go out as 0 while the rest of the reply is
      // normal, which makes the client's handling of exactly that case testable.
      const uint32_t here = a->noAddress ? 0 : a_inet_addr("127.0.0.1");
      w.u32(here);
      w.u32(here);
      WriteAccountRecord(w, a->record);
      // Later queues the reply for the worker instead of sleeping here, as a sleep under lock_
      // would hold up the lobby and the chat as well.
      if (a->delayMs > 0) Later(a->delayMs, client.socket, w.data());
      else SendLogin(client.socket, w.data());
      return;
    }
    if (size < 8) return;
    const int32_t type = r.i32();
    r.i32();
    WireWriter w;
    // The account replies echo the request's type, then 0, then a result number whose meaning
    // depends on the request.
    w.i32(type);
    w.i32(0);
    int32_t delay = 0;
    // The exact sizes are part of the match. After the 8-byte head, 2010 has 20 bytes that are
    // skipped and 98 for the form (126 - 8 - 20), and 2012 and 2013 have the 98 alone (106 - 8).
    if (type == 2010 && size == 126) {
      r.skip(20);
      AccountFormRecord f{};
      ReadAccountForm(r, f);
      const std::string name(f.account, strnlen(f.account, 8));
      const bool taken = accounts_.count(name) > 0;
      if (!taken) {
        Account& a = accounts_[name];
        a.name = name;
        a.password.assign(f.password, strnlen(f.password, 16));
        a.nickname.assign(f.nickname, strnlen(f.nickname, 10));
        // The account is already in the map here, so it counts itself: with three accounts loaded,
        // the first one created gets 9004.
        a.userId = static_cast<int32_t>(9000 + accounts_.size());
        a.money = 1000;
        a.generals = kNewAccountGenerals;
        a.record = FreshRecord(a);
      }
      WipeForm(f);
      Log("create account %s: %s\n", name.c_str(), taken ? "taken" : "made");
      // For creation 1 means refused, the name being taken, and 0 means made; this is the reverse
      // of the sense of 2012 and 2014, where 1 is success.
      w.i32(taken ? 1 : 0);
    } else if ((type == 2012 || type == 2013) && size == 106) {
      AccountFormRecord f{};
      ReadAccountForm(r, f);
      Account* a = ByName(f.account, sizeof f.account);
      // Requests 2012 and 2013 take the account's delay; creating and modifying are answered at
      // once, and a login applies the delay in its own branch.
      if (a) delay = a->delayMs;
      Log("account request %d for %.8s\n", type, f.account);
      if (type == 2013) {
        w.i32(a ? 0 : 1);  // 1: the name is free
      } else {
        // 1: the account and its password are known; 0 refuses (the login page says so).
        const bool known = a && std::string(f.password, strnlen(f.password, 16)) == a->password;
        w.i32(known ? 1 : 0);
        AccountFormRecord back{};
        std::memcpy(back.account, f.account, 8);
        // The protocol hands the password field back; ours holds a marker the client must not take.
        std::memcpy(back.password, "service-copy", 12);
        if (a) std::memcpy(back.nickname, a->record.nickname, 10);
        std::strcpy(back.freeText, "fetched");
        WriteAccountForm(w, back);
      }
      WipeForm(f);
    } else if (type == 2014 && size == 138) {
      // 138 bytes are the head, 32 for the login record and 98 for the form. The login record
      // proves who asks, and the form holds the new values, of which just the nickname is taken.
      LoginRecord l{};
      ReadLoginRecord(r, l);
      AccountFormRecord f{};
      ReadAccountForm(r, f);
      Account* a = ByName(l.account, sizeof l.account);
      const bool ok = a && std::string(l.password, strnlen(l.password, 16)) == a->password;
      if (ok) {
        // Both copies of the nickname change together: lookups use the Account's, while user
        // lists, rooms and the login reply use the record's.
        a->nickname.assign(f.nickname, strnlen(f.nickname, 10));
        std::memset(a->record.nickname, 0, 10);
        std::memcpy(a->record.nickname, f.nickname, 10);
      }
      WipeLogin(l);
      WipeForm(f);
      Log("modify account %.8s: %s\n", l.account, ok ? "changed" : "refused");
      w.i32(ok ? 1 : 0);
    } else {
      Log("login server: message %d of %d bytes ignored\n", type, size);
      return;
    }
    if (delay > 0) Later(delay, client.socket, w.data());
    else SendLogin(client.socket, w.data());
  }
  static void WipeLogin(LoginRecord& l) { std::memset(l.password, 0, sizeof l.password); }
  static void WipeForm(AccountFormRecord& f) { std::memset(f.password, 0, sizeof f.password); }

  // ---- Lobby server -------------------------------------------------------------------------------------
  static void LobbyProc(A_EXT_TCP_SERVER*, A_TCP_CLIENT_ENTRY* client, int32_t size, char* data) {
    if (client) Self()->OnLobby(*client, size, data);
  }
  void SendLobby(int32_t socket, const std::vector<uint8_t>& bytes) {
    lobby_->send(socket, bytes.data(), static_cast<int32_t>(bytes.size()), 1);
  }
  // Goes to each user who has entered the lobby, including the one whose request caused it.
  // Callers hold lock_, which keeps sessions_ still during the loop.
  void Broadcast(const std::vector<uint8_t>& bytes) {
    for (auto& [socket, id] : sessions_) SendLobby(socket, bytes);
  }
  // The pointer leads into the rooms_ vector and is invalid once a room is added or removed.
  RoomEntry* RoomOf(int16_t number) {
    for (Room& r : rooms_)
      if (r.entry.room == number) return &r.entry;
    return nullptr;
  }
  void OnLobby(A_TCP_CLIENT_ENTRY& client, int32_t size, char* data) {
    std::lock_guard<std::mutex> g(lock_);
    // A link that breaks is treated like leaving: the user's room closes or his place is freed.
    // After a proper logout the session is already gone, so nothing is logged or broadcast a
    // second time.
    if (size == A_NET_OFFLINE) {
      auto gone = sessions_.find(client.socket);
      if (gone != sessions_.end()) {
        Log("lobby: user %d's link closed\n", gone->second);
        LeaveRooms(gone->second);
        sessions_.erase(gone);
      }
      return;
    }
    if (size < 8) return;
    WireReader r(data, static_cast<size_t>(size));
    const int32_t type = r.i32();
    const int32_t value = r.i32();
    seen_.lobbyTypes.push_back(type);
    // Binds the connection to a user id, which later requests are checked against. An id without
    // an account is stored all the same, but its requests are then dropped where ById finds
    // nothing.
    if (type == 10000) {
      sessions_[client.socket] = value;
      Log("lobby: user %d entered\n", value);
      if (options_.hostile) SendHostileReplies(client.socket, value);
      return;
    }
    auto s = sessions_.find(client.socket);
    if (s == sessions_.end()) return;  // not logged in on this connection
    Account* me = ById(s->second);
    if (!me) return;
    int32_t id = 0;
    // The listed types carry no user id after the 8-byte head. Any other request has one there and
    // it is read here, so handlers go on reading after it; a new type without an id must be added
    // to this list.
    if (type != 1 && type != 2 && type != 6 && type != 9 && type != 25 && type != 10001) {
      id = r.i32();
      if (id != me->userId) {
        Log("lobby: request %d names user %d, not the connection's user\n", type, id);
        return;
      }
    }
    // The panel handler is asked first because in hostile mode it takes over requests 0 and 2,
    // which the switch below would otherwise answer honestly.
    if (OnPanelRequest(client.socket, type, r, *me)) return;
    if (RoomRequest(type, r, *me, client.socket) || ShopRequest(type, r, *me, client.socket)) return;
    switch (type) {
      case 0:
        SendLobby(client.socket, Reply(0, 0, 0, Enc(me->record, WriteAccountRecord)));
        break;
      case 2: {
        WireWriter w;
        w.i32(2);
        w.i32(0);
        // The list of users has its own head: type, 0, and two 16-bit numbers, both the number of
        // sessions here, followed directly by the entries.
        w.i16(static_cast<int16_t>(sessions_.size()));
        w.i16(static_cast<int16_t>(sessions_.size()));
        for (auto& [sock, uid] : sessions_)
          if (Account* a = ById(uid)) WriteUserEntry(w, EntryOf(*a));
        SendLobby(client.socket, w.data());
        break;
      }
      case 3: {
        WireWriter w;
        w.i32(3);
        w.i32(0);
        w.i32(static_cast<int32_t>(me->friends.size()));
        for (const std::string& f : me->friends)
          for (auto& [k, a] : accounts_)
            if (a.nickname == f) WriteUserEntry(w, EntryOf(a));
        SendLobby(client.socket, w.data());
        break;
      }
      case 2000: {
        char nick[10];
        r.bytes(nick, 10);
        Account* f = ByNickname(nick);
        if (!f) {
          // Reply 16 tells what happened to a friend in its first number: -1 no such user, 1
          // added, 2 dropped (sent for request 2001). An entry follows in each case, blank for the
          // unknown user.
          SendLobby(client.socket, Reply(16, -1, 0, Enc(UserEntry{}, WriteUserEntry)));
          break;
        }
        me->friends.push_back(f->nickname);
        SendLobby(client.socket, Reply(16, 1, 0, Enc(EntryOf(*f), WriteUserEntry)));
        break;
      }
      case 25: {
        Log("lobby: request 25 (notice, keep-alive) from user %d\n", me->userId);
        // A keep-alive is the 8-byte head and nothing else; longer ones are counted so that a test
        // can see them, but are answered the same way.
        if (size != 8) ++seen_.keepAlivesWithPayload;
        NoticeRecord n{};
        n.lineCount = 1;
        std::strcpy(n.lines[0], "Test service notice");
        SendLobby(client.socket, Reply(25, 0, 0, Enc(n, WriteNoticeRecord)));
        break;
      }
      case 2030:
      case 2031: {
        GameResultRecord res{};
        // Goes back over the user id read above, because the result record starts right after the
        // head and includes it.
        r.seek(8);
        if (!ReadGameResult(r, res)) break;
        ++seen_.resultsReported;
        ++me->record.gamesPlayed;
        // Each player reports for himself and just his own record changes. A win needs a score
        // above 0 that equals the best, so with scores 5, 5, 0, 0 both leaders win; an ownMember
        // of 4 or more counts as score 0 and gives no win.
        int32_t best = 0;
        for (int32_t v : res.score) best = std::max(best, v);
        const int32_t own = res.ownMember < 4 ? res.score[res.ownMember] : 0;
        if (own > 0 && own == best) ++me->record.gamesWon;
        Log("lobby: result %d from user %d: room %d member %d scores %d %d %d %d cities %d; games %d wins %d\n", type,
            me->userId, res.room, res.ownMember, res.score[0], res.score[1], res.score[2], res.score[3], res.cities,
            me->record.gamesPlayed, me->record.gamesWon);
        break;
      }
      case 10001:
        ++seen_.logouts;
        Log("lobby: user %d left\n", me->userId);
        // The rooms are left while the session still exists, so the leaving user gets the room
        // broadcasts before his reply 10002.
        LeaveRooms(me->userId);
        SendLobby(client.socket, Reply(10002, 0, 0));
        sessions_.erase(client.socket);
        break;
      default:
        Log("lobby: request %d answered by nothing\n", type);
    }
  }
  // ---- Rooms -----------------------------------------------------------------------------------------
  // A room takes its size from the page's second setting (2, 3, 4 players; the last "any" is 4),
  // admits every experience, and its members are the players who joined (the host is not one).
  bool RoomRequest(int32_t type, WireReader& r, Account& me, int32_t socket) {
    switch (type) {
      case 7: {
        RoomSettings rs{};
        // As with the game results, the settings record begins at the user id that OnLobby has
        // already read.
        r.seek(8);
        ReadRoomSettings(r, rs);
        for (Room& room : rooms_)
          if (SameNickname(room.entry.host, me.record.nickname)) {
            Log("lobby: user %d already has room %d\n", me.userId, room.entry.room);
            SendLobby(socket, Reply(26, 1, 0));
            return true;
          }
        RoomEntry e;
        std::memset(&e, 0, sizeof e);
        e.room = nextRoom_++;
        // The setting counts from 0 for two players: 1 gives three, 2 gives four, and 3 is clamped
        // to 2 and gives four as well.
        e.players = static_cast<uint8_t>(2 + std::clamp<int>(rs.settingB, 0, 2));
        e.lowestExperience = 0;
        e.highestExperience = 500000;  // level 100
        e.mode = static_cast<uint8_t>(std::clamp<int>(rs.settingA, 0, 3));
        e.mostGenerals = 24;
        std::memcpy(e.host, me.record.nickname, 10);
        e.hostLevel = 1;
        e.wagerKind = 1;
        e.wagerMoney = 100;
        // -1 marks a free place. The zeros of the memset would read as places taken by user 0, and
        // the room would seem full from the start.
        for (int32_t& m : e.memberIds) m = -1;
        rooms_.push_back({e, me.userId});
        Log("lobby: room %d opened by %d (%d players, text \"%.16s\")\n", e.room, me.userId, e.players, rs.text);
        SendLobby(socket, Reply(26, 1, 0));
        // Reply 24 keeps the room lists up to date; its first number says how: 0 a new room, 1 a
        // room gone, 3 a changed entry, -1 a join refused.
        Broadcast(Reply(24, 0, e.room, Enc(e, WriteRoomEntry)));
        return true;
      }
      case 9: {
        WireWriter w;
        for (int i = 0; i < ROOM_ENTRIES; ++i) {
          RoomEntry e;
          // The list always has ROOM_ENTRIES rows. Filling an entry with 0xFF bytes makes its
          // signed numbers -1, and a room number of -1 marks the row as empty.
          std::memset(&e, 0xFF, sizeof e);
          if (i < static_cast<int>(rooms_.size())) e = rooms_[i].entry;
          WriteRoomEntry(w, e);
        }
        SendLobby(socket, Reply(9, 0, 0, w.data()));
        return true;
      }
      case 19: {
        // 0 closes the room the user hosts, 1 gives up his place in a room he joined. Reply 19 is
        // sent whether or not a room was found.
        const uint8_t flag = r.u8();
        for (size_t i = 0; i < rooms_.size(); ++i) {
          RoomEntry& e = rooms_[i].entry;
          if (flag == 0 && SameNickname(e.host, me.record.nickname)) {
            // Copied before the erase, as e refers into the element that is being removed.
            const int16_t number = e.room;
            rooms_.erase(rooms_.begin() + static_cast<long>(i));
            Log("lobby: room %d closed\n", number);
            Broadcast(Reply(24, 1, number));
            break;
          }
          if (flag == 1 && LeaveRoom(e, me.userId)) {
            Log("lobby: user %d left room %d\n", me.userId, e.room);
            Broadcast(Reply(24, 3, e.room, Enc(e, WriteRoomEntry)));
            break;
          }
        }
        SendLobby(socket, Reply(19, 1, 0));
        return true;
      }
      case 2080: {
        const int16_t number = r.i16();
        uint8_t marks[MARK_TABLE_SIZE];
        r.bytes(marks, sizeof marks);
        RoomEntry* e = RoomOf(number);
        int free = -1;
        // A room has one member place fewer than players, since the host takes none: with players
        // 3 places 0 and 1 are tried. The test of e comes first so that an unknown room skips the
        // loop.
        for (int j = 0; e && j + 1 < e->players && free < 0; ++j)
          if (e->memberIds[j] == -1) free = j;
        if (!r.ok() || !e || free < 0) {
          // The second number gives the reason: -3 for no such room, -2 when the room exists but
          // the user cannot be seated.
          SendLobby(socket, Reply(24, -1, e ? -2 : -3));
          return true;
        }
        e->memberIds[free] = me.userId;
        std::memset(e->memberNames[free], 0, 10);
        std::memcpy(e->memberNames[free], me.record.nickname, 10);
        e->memberExperience[free] = me.record.experience;
        int marked = 0;
        // Counts marks that stand on a general the account really has. The number is for the log
        // alone; too few do not stop the join here.
        for (int i = 0; i < 24; ++i) marked += marks[i] && me.record.generals[i].portrait != -1;
        Log("lobby: user %d joined room %d with %d generals marked\n", me.userId, number, marked);
        Broadcast(Reply(24, 3, number, Enc(*e, WriteRoomEntry)));
        // Rooms already waiting to start count against the limit. With games = 1 and one room in
        // its half second, 0 + 1 < 1 fails, so a second full room only waits.
        if (RoomFull(*e) && seen_.gamesStarted + static_cast<int32_t>(starting_.size()) < options_.games) {
          starting_.push_back({number, std::chrono::steady_clock::now() + std::chrono::milliseconds(500)});
          wake_.notify_all();
        }
        return true;
      }
      default:
        return false;
    }
  }
  // Looks at the member places that exist for this size of room: for two players memberIds[0]
  // decides, and the unused places may stay -1.
  static bool RoomFull(const RoomEntry& e) {
    for (int j = 0; j + 1 < e.players && j < 4; ++j)
      if (e.memberIds[j] == -1) return false;
    return true;
  }
  // A user gone from the lobby: his own room closes, his place in another one is freed.
  void LeaveRooms(int32_t userId) {
    // The index moves on only when nothing was erased, because after an erase the next room stands
    // at the same index.
    for (size_t i = 0; i < rooms_.size();) {
      RoomEntry& e = rooms_[i].entry;
      const int16_t number = e.room;
      if (rooms_[i].hostId == userId) {
        rooms_.erase(rooms_.begin() + static_cast<long>(i));
        Log("lobby: room %d closed, its host left\n", number);
        Broadcast(Reply(24, 1, number));
        continue;
      }
      if (LeaveRoom(e, userId)) {
        Log("lobby: user %d left room %d\n", userId, number);
        Broadcast(Reply(24, 3, number, Enc(e, WriteRoomEntry)));
      }
      ++i;
    }
  }
  // Clears the name and experience along with the id, so the entry broadcast afterwards shows no
  // trace of the user. False means he held no place.
  static bool LeaveRoom(RoomEntry& e, int32_t userId) {
    for (int j = 0; j < 4; ++j)
      if (e.memberIds[j] == userId) {
        e.memberIds[j] = -1;
        std::memset(e.memberNames[j], 0, 10);
        e.memberExperience[j] = 0;
        return true;
      }
    return false;
  }

  // ---- Shop -----------------------------------------------------------------------------------------
  // The shop sells the first 14 ids of each item kind (trap ids from 0, cards from the first group)
  // at ITEM_PRICE, and four generals at GENERAL_PRICE; it pays SALE_PRICE for any item id (its price
  // list) and GENERAL_PRICE for a general.
  void FillShop() {
    // Entries not filled below keep item id -1, which a purchase refuses.
    for (auto& kind : shop_)
      for (ShopEntry& e : kind) e = {-1, 0};
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < 14; ++i) shop_[k][i] = {static_cast<int16_t>(i), ITEM_PRICE};
    for (GeneralOnSale& g : onSale_) {
      std::memset(&g, 0, sizeof g);
      g.general.portrait = -1;
      g.general.weapon = -1;
    }
    for (int i = 0; i < 4; ++i) {
      GeneralRecord& g = onSale_[i].general;
      g.portrait = 20 + i;
      std::snprintf(g.name, sizeof g.name, "Sale%d", i + 1);
      g.level = 1;
      g.specialSkill = 2;
      g.maxHp = -70;
      g.force = -65;
      g.intelligence = -55;
      for (int32_t& t : g.troopSkill) t = -40;
      onSale_[i].price = GENERAL_PRICE;
    }
  }
  // Lengths are 10 for traps and 20 for the other lists. Null comes back for a kind outside 0 to
  // 3, and callers must test it before using the list or indexing shop_ by kind.
  static int16_t* ItemList(AccountRecord& a, int32_t kind, int* n) {
    *n = kind == 1 ? 10 : 20;
    return kind == 0 ? a.weapons : kind == 1 ? a.traps : kind == 2 ? a.methods : kind == 3 ? a.blueprints : nullptr;
  }
  bool ShopRequest(int32_t type, WireReader& r, Account& me, int32_t socket) {
    AccountRecord& a = me.record;
    switch (type) {
      case 2070: {
        const int32_t kind = r.i32();
        WireWriter w;
        // Kind 4 asks for generals and gets reply 10; the four item kinds get reply 11 with the
        // kind in it. Another kind is taken as handled but gets no reply.
        if (kind == 4) {
          for (const GeneralOnSale& g : onSale_) WriteGeneralOnSale(w, g);
          SendLobby(socket, Reply(10, 0, 0, w.data()));
        } else if (kind >= 0 && kind < 4) {
          for (const ShopEntry& e : shop_[kind]) WriteShopEntry(w, e);
          SendLobby(socket, Reply(11, kind, 0, w.data()));
        }
        return true;
      }
      case 20: {
        const int32_t kind = r.i32();
        if (kind < 0 || kind >= 4) return true;
        WireWriter w;
        for (int i = 0; i < 14; ++i) WriteShopEntry(w, {static_cast<int16_t>(i), SALE_PRICE});
        SendLobby(socket, Reply(20, 14, kind, w.data()));
        return true;
      }
      case 2071: {
        const int32_t kind = r.i32(), slot = r.i32();
        // The comma runs the purchase and then returns true, for the request is handled whether or
        // not the general was bought.
        if (kind == 4) return BuyGeneral(a, slot, socket), true;
        int n = 0;
        int16_t* list = ItemList(a, kind, &n);
        // list is tested first, so shop_ is indexed just for kinds 0 to 3. A bad kind, a bad slot
        // and an empty shop entry all end as item -1.
        const int16_t item = list && slot >= 0 && slot < SHOP_ENTRIES ? shop_[kind][slot].itemId : -1;
        int free = -1;
        // Methods are split by id: ids below 40 go into slots 0 to 9 and the rest into 10 to 19.
        // For the other kinds any free slot will do, the lowest first.
        for (int i = 0; list && item != -1 && i < n && free < 0; ++i)
          if (list[i] == -1 && (kind != 2 || (i < 10) == (item < 40))) free = i;
        if (item == -1 || free < 0) {
          // Reply 21 reports a trade: the slot and the change of money, with the kind and item id
          // behind them. Slot -1 means refused, and then the second number is 2000000000 for no
          // item or no room, 2000000001 for too little money.
          SendLobby(socket, Reply(21, -1, 2000000000, Enc(StallSlot{int16_t(kind), item}, WriteSlot)));
        } else if (a.money < ITEM_PRICE) {
          SendLobby(socket, Reply(21, -1, 2000000001, Enc(StallSlot{int16_t(kind), item}, WriteSlot)));
        } else {
          list[free] = item;
          a.money -= ITEM_PRICE;
          Log("shop: user %d bought item %d of kind %d into slot %d\n", me.userId, item, kind, free);
          SendLobby(socket, Reply(21, free, -static_cast<int32_t>(ITEM_PRICE), Enc(StallSlot{int16_t(kind), item}, WriteSlot)));
        }
        return true;
      }
      case 2072: {
        const int32_t kind = r.i32(), index = r.i32();
        if (kind == 4) return SellGeneral(a, index, socket), true;
        int n = 0;
        int16_t* list = ItemList(a, kind, &n);
        int16_t item = -1;
        // Kind 5 sells the weapon a general carries, with index as the general's number; the
        // general himself stays.
        if (kind == 5 && index >= 0 && index < 24) item = static_cast<int16_t>(a.generals[index].weapon);
        else if (list && index >= 0 && index < n) item = list[index];
        if (item == -1) {
          SendLobby(socket, Reply(21, -1, 2000000000, Enc(StallSlot{int16_t(kind), -1}, WriteSlot)));
          return true;
        }
        if (kind == 5) a.generals[index].weapon = -1;
        else list[index] = -1;
        // The price is the same for any item id, in agreement with the list sent for request 20.
        a.money += SALE_PRICE;
        Log("shop: user %d sold item %d of kind %d from slot %d\n", me.userId, item, kind, index);
        SendLobby(socket, Reply(21, index, static_cast<int32_t>(SALE_PRICE), Enc(StallSlot{int16_t(kind), item}, WriteSlot)));
        return true;
      }
      case 23: {
        StallSlot src{}, dst{};
        src.kind = r.i16();
        src.index = r.i16();
        dst.kind = r.i16();
        dst.index = r.i16();
        // Moves a weapon from list slot to general or back; the target must be empty, so nothing
        // is swapped. Source {0, 0} and target {5, 1} with weapon 7 in slot 0 give general 1
        // weapon 7, empty the slot, and are answered by 23, 1, 5 and the source.
        const bool on = src.kind == 0 && dst.kind == 5 && src.index >= 0 && src.index < 20 && dst.index >= 0 &&
                        dst.index < 24 && a.weapons[src.index] != -1 && a.generals[dst.index].weapon == -1;
        const bool off = src.kind == 5 && dst.kind == 0 && src.index >= 0 && src.index < 24 && dst.index >= 0 &&
                         dst.index < 20 && a.generals[src.index].weapon != -1 && a.weapons[dst.index] == -1;
        if (on) {
          a.generals[dst.index].weapon = a.weapons[src.index];
          a.weapons[src.index] = -1;
        } else if (off) {
          a.weapons[dst.index] = static_cast<int16_t>(a.generals[src.index].weapon);
          a.generals[src.index].weapon = -1;
        }
        Log("shop: user %d %s\n", me.userId, on ? "put a weapon on" : off ? "took a weapon off" : "equip refused");
        SendLobby(socket, Reply(23, on || off ? dst.index : -1, dst.kind, Enc(src, WriteSlot)));
        return true;
      }
      default:
        return false;
    }
  }
  // Like an item purchase, but a general on sale exists once: after the copy into the first free
  // slot the shop's entry is emptied, and the next buyer is refused.
  void BuyGeneral(AccountRecord& a, int32_t slot, int32_t socket) {
    int free = -1;
    for (int i = 0; i < 24 && free < 0; ++i)
      if (a.generals[i].portrait == -1) free = i;
    const bool there = slot >= 0 && slot < SHOP_ENTRIES && onSale_[slot].general.portrait != -1;
    const GeneralRecord g = there ? onSale_[slot].general : GeneralRecord{};
    if (!there || free < 0) {
      SendLobby(socket, Reply(22, -1, 2000000000, Enc(g, WriteGeneral)));
    } else if (a.money < onSale_[slot].price) {
      SendLobby(socket, Reply(22, -1, 2000000001, Enc(g, WriteGeneral)));
    } else {
      a.generals[free] = g;
      a.money -= onSale_[slot].price;
      onSale_[slot].general.portrait = -1;
      Log("shop: general %d bought into slot %d\n", g.portrait, free);
      SendLobby(socket, Reply(22, free, -static_cast<int32_t>(GENERAL_PRICE), Enc(g, WriteGeneral)));
    }
  }
  // Clearing the portrait frees the slot; the reply carries the copy made before that. The sold
  // general does not go back on sale.
  void SellGeneral(AccountRecord& a, int32_t index, int32_t socket) {
    if (index < 0 || index >= 24 || a.generals[index].portrait == -1) {
      SendLobby(socket, Reply(22, -1, 2000000000, Enc(GeneralRecord{}, WriteGeneral)));
      return;
    }
    const GeneralRecord g = a.generals[index];
    a.generals[index].portrait = -1;
    a.money += GENERAL_PRICE;
    SendLobby(socket, Reply(22, index, static_cast<int32_t>(GENERAL_PRICE), Enc(g, WriteGeneral)));
  }

  // ---- Hostile replies --------------------------------------------------------------------------------
  // Well-formed replies with values no honest service sends: unknown game modes, wager kinds and
  // weapon ids, portraits, skills and levels past every table, unterminated names, counts past
  // their lists, slots and kinds out of range.
  void SendHostileReplies(int32_t socket, int32_t userId) {
    Log("hostile: replies out of range to user %d\n", userId);
    RoomEntry bad;
    std::memset(&bad, 'A', sizeof bad);
    bad.room = 77;
    bad.players = 4;
    bad.mode = 200;
    bad.mostGenerals = 255;
    bad.hostLevel = -7;
    bad.wagerKind = 0;
    bad.wagerWeapon = 999;
    bad.memberIds[0] = 123456;
    bad.memberIds[1] = -1;
    bad.memberIds[2] = 424242;
    bad.lowestExperience = 0xFFFFFFFFu;
    bad.highestExperience = 0;
    WireWriter rooms;
    for (int i = 0; i < ROOM_ENTRIES; ++i) {
      RoomEntry e = bad;
      e.room = static_cast<int16_t>(70 + i);
      // Odd rows get kind 9; even rows run through the small kinds, so row 0 has 0, row 2 has 2
      // and row 4 has 1.
      e.wagerKind = static_cast<int16_t>(i % 2 ? 9 : i % 3);
      e.wagerNumber = INT32_MIN;
      e.mode = static_cast<uint8_t>(i * 40);
      WriteRoomEntry(rooms, e);
    }
    SendLobby(socket, Reply(9, 0, 0, rooms.data()));
    // Texts that fill their fields are no fault (taken, shown cut at a character boundary): a user
    // enters with a full nickname and an introduction ending in half a character.
    UserEntry full{};
    std::memcpy(full.nickname, "Fullnick10", 10);
    // Nineteen two-byte characters fill bytes 0 to 37. The single 'x' at 38 then leaves byte 39
    // for a lead byte whose second half does not fit.
    for (int i = 0; i + 1 < 38; i += 2) {
      full.intro[i] = '\xA4';
      full.intro[i + 1] = '\x40';
    }
    full.intro[38] = 'x';
    full.intro[39] = '\xA4';
    SendLobby(socket, Reply(14, 0, 0, Enc(full, WriteUserEntry)));
    // Room changes that disagree with themselves: number 99 in the head against 77 in the entry, a
    // change of kind 9, and last a payload of three bytes where an entry belongs.
    SendLobby(socket, Reply(24, 0, 99, Enc(bad, WriteRoomEntry)));
    SendLobby(socket, Reply(24, 3, 77, Enc(bad, WriteRoomEntry)));
    SendLobby(socket, Reply(24, 9, 77, Enc(bad, WriteRoomEntry)));
    SendLobby(socket, Reply(24, 3, 77, {1, 2, 3}));
    // Shop lists of a kind that does not exist, of ids past their table, too many entries.
    WireWriter items;
    for (int i = 0; i < SHOP_ENTRIES; ++i) WriteShopEntry(items, {static_cast<int16_t>(900 + i), 0xFFFFFFFFu});
    SendLobby(socket, Reply(11, 7, 0, items.data()));
    SendLobby(socket, Reply(11, 0, 0, items.data()));
    // The count of 1000 is far above the entries that follow, and the next reply has a fitting
    // count but kind 9.
    SendLobby(socket, Reply(20, 1000, 2, items.data()));
    SendLobby(socket, Reply(20, 3, 9, items.data()));
    // Generals on sale with portraits, skills, levels and attributes past every range.
    WireWriter generals;
    for (int i = 0; i < SHOP_ENTRIES; ++i) {
      GeneralOnSale g;
      std::memset(&g, 0, sizeof g);
      // Even entries get 174, odd ones go much further, such as 1174 for entry 1.
      g.general.portrait = i % 2 ? 174 + i * 1000 : 174;
      std::memset(g.general.name, 'B', 11);
      g.general.specialSkill = i % 3 ? 100000 : -1;
      g.general.level = 1000000;
      g.general.maxHp = INT32_MIN;
      g.general.force = 99999;
      g.general.weapon = -1;
      g.price = 0xFFFFFFFFu;
      WriteGeneralOnSale(generals, g);
    }
    SendLobby(socket, Reply(10, 0, 0, generals.data()));
    // Trades and equipment of slots and kinds out of range.
    SendLobby(socket, Reply(21, 99, -5, Enc(StallSlot{0, 3}, WriteSlot)));
    SendLobby(socket, Reply(21, 3, -5, Enc(StallSlot{9, 3}, WriteSlot)));
    SendLobby(socket, Reply(21, 3, -5, Enc(StallSlot{0, 500}, WriteSlot)));
    SendLobby(socket, Reply(22, 40, -5, Enc(onSale_[0].general, WriteGeneral)));
    SendLobby(socket, Reply(23, 30, 5, Enc(StallSlot{0, 25}, WriteSlot)));
    SendLobby(socket, Reply(23, 3, 7, Enc(StallSlot{0, 2}, WriteSlot)));
    SendLobby(socket, Reply(40, 0, 0));
    // Chat lines of kinds nobody sends, an unterminated sender and text, a status past the three.
    ChatEntry e;
    std::memset(&e, 'C', sizeof e);
    for (uint8_t kind : {uint8_t(9), uint8_t(200), uint8_t(7), uint8_t(2), uint8_t(3)}) {
      e.kind = kind;
      // These go into the shared log and not to one socket, so they come with the next chat polls,
      // also to users who enter later. Each hostile entry to the lobby adds six lines.
      chatLog_.push_back({e, ""});
    }
    e.kind = 4;
    e.text[0] = 77;
    chatLog_.push_back({e, ""});
  }

  static void WriteSlot(WireWriter& w, const StallSlot& s) {
    w.i16(s.kind);
    w.i16(s.index);
  }

  // ---- The account and top panels' requests: profiles, the own profile and stall, buying from a
  // stall, friends and ignored users, the ranking; and replies with values out of every range ------

 public:
  // From now on the account, user list, ranking and profile replies carry out-of-range ids, kinds,
  // levels and counts (each one a reply of its own, so a checked handler drops only that one).
  void SetHostile(bool on) {
    // Takes effect from the next request and can be switched while clients are connected.
    std::lock_guard<std::mutex> g(lock_);
    hostile_ = on;
  }

 private:
  // Apart from Options::hostile, which adds replies once on entering the lobby: this flag changes
  // how the panel requests are answered each time.
  bool hostile_ = false;

  // -1 means the user is not in the lobby; he can still own a stall that others buy from, but
  // there is nobody to tell.
  int32_t SocketOf(int32_t userId) {
    for (auto& [socket, id] : sessions_)
      if (id == userId) return socket;
    return -1;
  }
  static int16_t* ListOf(AccountRecord& r, int32_t kind) {
    return kind == 0 ? r.weapons : kind == 1 ? r.traps : kind == 2 ? r.methods : kind == 3 ? r.blueprints : nullptr;
  }
  static int32_t ListLength(int32_t kind) { return kind == 1 ? 10 : 20; }
  // Turns stall slots, which are references into the account's lists, into the things themselves.
  // It indexes without a check and relies on the slots being either -1 or within their lists, as
  // request 2020 stores them.
  static ProfileRecord ProfileOf(Account& a) {
    ProfileRecord p{};
    std::memcpy(p.nickname, a.record.nickname, 10);
    p.experience = a.record.experience;
    p.money = a.record.money;
    p.gamesPlayed = a.record.gamesPlayed;
    p.gamesWon = a.record.gamesWon;
    std::memcpy(p.intro, a.record.intro, 40);
    p.intro[39] = 0;
    for (int i = 0; i < 4; ++i) {
      StallEntry& e = p.stall[i];
      std::memset(&e.general, 0, sizeof e.general);
      e.general.portrait = -1;
      e.general.weapon = -1;
      const StallSlot s = a.record.stall[i];
      e.kind = s.kind;
      e.index = s.index;
      e.itemId = -1;
      // Kinds 0 to 3 are item lists and send an item id; kinds 4 and 5 are a general and a
      // general's weapon, and both send the general's record.
      if (s.kind >= 0 && s.kind <= 3) e.itemId = ListOf(a.record, s.kind)[s.index];
      if (s.kind == 4 || s.kind == 5) e.general = a.record.generals[s.index];
      p.stallPrices[i] = a.record.stallPrices[i];
    }
    return p;
  }
  void SendHostileAccount(int32_t socket, const Account& me) {
    // A copy, so the account the service keeps stays unharmed and later honest replies are right.
    AccountRecord bad = me.record;
    bad.generals[0].portrait = 999;  // no such portrait
    bad.generals[1].specialSkill = 500;
    bad.generals[1].level = -77;
    bad.generals[2] = bad.generals[1];
    bad.generals[2].portrait = 174;
    bad.generals[2].specialSkill = -3;
    bad.generals[2].experience = INT32_MIN;
    SendLobby(socket, Reply(0, 0, 0, Enc(bad, WriteAccountRecord)));
    bad.weapons[3] = 900;  // a weapon id out of range: the whole record is refused
    SendLobby(socket, Reply(0, 0, 0, Enc(bad, WriteAccountRecord)));
  }
  void SendHostileLists(int32_t socket) {
    WireWriter users;
    users.i32(2);
    users.i32(0);
    users.i16(3);
    users.i16(-7);  // users online, out of range: refused
    // The three blank entries match the count of 3, which leaves the users-online number as the
    // one thing wrong in this reply.
    for (int i = 0; i < 3; ++i) WriteUserEntry(users, UserEntry{});
    SendLobby(socket, users.data());
    WireWriter more;
    more.i32(2);
    more.i32(0);
    more.i16(5000);  // more users than the list holds: refused
    more.i16(5);
    SendLobby(socket, more.data());
    WireWriter odd;
    odd.i32(2);
    odd.i32(0);
    odd.i16(2);
    odd.i16(2);
    UserEntry u{};
    std::memcpy(u.nickname, "ZZZZZZZZZZ", 10);  // ten bytes, no terminator
    u.status = 250;
    u.number = 255;
    u.experience = 0xFFFFFFFFu;
    WriteUserEntry(odd, u);
    u.status = 3;
    WriteUserEntry(odd, u);
    SendLobby(socket, odd.data());
    WireWriter rank;
    for (int i = 0; i < RANKING_ROWS; ++i) {
      RankingRow row{};
      std::memcpy(row.nickname, "RRRRRRRRRR", 10);
      // Row 0 has 0 games and row 5 has -5, with 30000 wins beside them in each row.
      row.games = static_cast<int16_t>(-i);
      row.wins = 30000;
      row.further = -5;
      row.experience = 0xFFFFFFFFu;
      WriteRankingRow(rank, row);
    }
    SendLobby(socket, Reply(6, 0, 0, rank.data()));
    SendLobby(socket, Reply(6, 0, 0, std::vector<uint8_t>(100, 0xFF)));  // short: refused
  }
  // Starts from the honest profile and spoils single fields, so the name and the untouched values
  // still fit the user who was asked for.
  ProfileRecord HostileProfile(const ProfileRecord& honest) {
    ProfileRecord p = honest;
    p.stall[0].kind = 0;
    p.stall[0].itemId = 999;
    p.stall[1].kind = 4;
    std::memset(&p.stall[1].general, 0, sizeof p.stall[1].general);
    p.stall[1].general.portrait = 5000;
    p.stall[1].general.weapon = -1;
    p.stall[1].general.specialSkill = -3;
    p.stall[2].kind = 2;
    p.stall[2].itemId = -30000;
    p.stall[3].kind = 5;
    p.stall[3].general = p.stall[1].general;
    p.stallPrices[0] = 0xFFFFFFFFu;
    p.value22 = -32768;
    p.gamesPlayed = -1;
    return p;
  }

  // True when the request was one of these.
  bool OnPanelRequest(int32_t socket, int32_t type, WireReader& r, Account& me) {
    switch (type) {
      case 0:
        if (!hostile_) return false;
        SendHostileAccount(socket, me);
        return true;
      case 3:  // asked for on entering the lobby: a hostile service sends its account records first
        if (hostile_) SendHostileAccount(socket, me);
        return false;
      case 1: {
        char nick[10];
        r.bytes(nick, 10);
        Account* other = ByNickname(nick);
        if (!other && hostile_) other = &me;  // a hostile service answers for any name
        // An unknown nickname gets no reply at all, so the client sees silence and not an error.
        if (!other) return true;
        const ProfileRecord p = ProfileOf(*other);
        Log("lobby: profile of %.10s to %d\n", other->record.nickname, me.userId);
        if (hostile_) SendLobby(socket, Reply(1, 0, 0, Enc(HostileProfile(p), WriteProfileRecord)));
        else SendLobby(socket, Reply(1, 0, 0, Enc(p, WriteProfileRecord)));
        return true;
      }
      case 2:
        if (!hostile_) return false;
        SendHostileLists(socket);
        return true;
      case 6: {
        if (hostile_) {
          SendHostileLists(socket);
          return true;
        }
        std::vector<Account*> all;
        for (auto& [k, a] : accounts_) all.push_back(&a);
        // Ranks the accounts the service has, whether in the lobby or not, highest experience
        // first; equal ones come in no promised order. Rows past the last account are sent blank,
        // as the reply has a fixed number of rows.
        std::sort(all.begin(), all.end(), [](Account* x, Account* y) { return x->record.experience > y->record.experience; });
        WireWriter w;
        for (int i = 0; i < RANKING_ROWS; ++i) {
          RankingRow row{};
          if (i < static_cast<int>(all.size())) {
            std::memcpy(row.nickname, all[i]->record.nickname, 10);
            row.experience = all[i]->record.experience;
            row.money = all[i]->record.money;
            row.games = all[i]->record.gamesPlayed;
            row.wins = all[i]->record.gamesWon;
          }
          WriteRankingRow(w, row);
        }
        SendLobby(socket, Reply(6, 0, 0, w.data()));
        return true;
      }
      case 15: {
        WireWriter w;
        for (const std::string& n : me.ignored) {
          char nick[10] = {};
          std::memcpy(nick, n.data(), std::min<size_t>(n.size(), 10));
          w.bytes(nick, 10);
        }
        SendLobby(socket, Reply(15, static_cast<int32_t>(me.ignored.size()), 0, w.data()));
        return true;
      }
      case 2001: {
        char nick[10];
        r.bytes(nick, 10);
        Account* f = ByNickname(nick);
        if (!f) return true;
        std::erase(me.friends, f->nickname);
        Log("lobby: user %d dropped friend %s\n", me.userId, f->nickname.c_str());
        SendLobby(socket, Reply(16, 2, 0, Enc(EntryOf(*f), WriteUserEntry)));
        return true;
      }
      case 2005: {
        const int32_t on = r.i32();
        char nick[10];
        r.bytes(nick, 10);
        Account* other = ByNickname(nick);
        if (!other) return true;
        // Removing the name before adding it keeps it in the list once, however often the user is
        // set to ignored.
        std::erase(me.ignored, other->nickname);
        if (on) me.ignored.push_back(other->nickname);
        Log("lobby: user %d %s %s\n", me.userId, on ? "ignores" : "no longer ignores", other->nickname.c_str());
        // Sends back the nickname bytes as the client wrote them, with 1 for ignored and 2 for no
        // longer ignored.
        SendLobby(socket, Reply(17, on ? 1 : 2, 0, std::vector<uint8_t>(nick, nick + 10)));
        return true;
      }
      case 2020: {
        r.bytes(me.record.intro, 40);
        me.record.chatClass = r.u8();
        StallSlot slots[4];
        uint32_t prices[4];
        for (StallSlot& s : slots) {
          s.kind = r.i16();
          s.index = r.i16();
        }
        for (uint32_t& p : prices) p = r.u32();
        if (!r.ok()) return true;
        for (int i = 0; i < 4; ++i) {
          // Checks that a slot points inside its list, not that something lies there; BuyFromStall
          // looks at that when someone buys. {2, 19} is accepted, while {1, 10} is stored as {-1,
          // -1} because traps have ten slots.
          const StallSlot s = slots[i];
          const bool empty = s.kind == -1 && s.index == -1;
          const bool listed = s.kind >= 0 && s.kind <= 3 && s.index >= 0 && s.index < ListLength(s.kind);
          const bool general = (s.kind == 4 || s.kind == 5) && s.index >= 0 && s.index < 24;
          me.record.stall[i] = empty || listed || general ? s : StallSlot{-1, -1};
          me.record.stallPrices[i] = prices[i];
        }
        Log("lobby: user %d stall %d:%d@%u %d:%d@%u %d:%d@%u %d:%d@%u\n", me.userId, slots[0].kind, slots[0].index,
            prices[0], slots[1].kind, slots[1].index, prices[1], slots[2].kind, slots[2].index, prices[2],
            slots[3].kind, slots[3].index, prices[3]);
        return true;
      }
      case 2073: {
        const int32_t slot = r.i32();
        char nick[10];
        r.bytes(nick, 10);
        BuyFromStall(socket, me, ByNickname(nick), slot);
        return true;
      }
      default:
        return false;
    }
  }

  // A purchase from another user's stall: the thing moves, the money moves, both sides are told.
  void BuyFromStall(int32_t socket, Account& buyer, Account* seller, int32_t i) {
    const auto refuse = [&](const char* why) {
      Log("lobby: stall purchase by %d refused: %s\n", buyer.userId, why);
      SendLobby(socket, Reply(21, -1, 2000000000, Enc(StallSlot{0, -1}, WriteSlot)));
    };
    // Comparing addresses is enough to keep a user from buying at his own stall, as both refer to
    // accounts in the same map.
    if (!seller || seller == &buyer || i < 0 || i >= 4) return refuse("no such stall slot");
    const StallSlot s = seller->record.stall[i];
    const uint32_t price = seller->record.stallPrices[i];
    if (s.kind < 0 || s.kind > 5 || s.index < 0) return refuse("empty");
    if (buyer.record.money < price) return refuse("money");
    const int32_t sellerSocket = SocketOf(seller->userId);
    if (s.kind == 4) {
      int slot = -1;
      for (int k = 0; k < 24 && slot < 0; ++k)
        if (buyer.record.generals[k].portrait == -1) slot = k;
      // The seller may have sold the general since he put him on the stall, so the slot is looked
      // at again here.
      if (slot < 0 || seller->record.generals[s.index].portrait == -1) return refuse("no general slot");
      GeneralRecord g = seller->record.generals[s.index];
      buyer.record.generals[slot] = g;
      seller->record.generals[s.index].portrait = -1;
      SendLobby(socket, Reply(22, slot, -static_cast<int32_t>(price), Enc(g, WriteGeneral)));
      if (sellerSocket >= 0) SendLobby(sellerSocket, Reply(22, s.index, static_cast<int32_t>(std::max<uint32_t>(price, 1)), Enc(g, WriteGeneral)));
    } else {
      // A weapon carried by a general (kind 5) lands in the buyer's weapon list, kind 0. The
      // seller is still told kind 5, so that his client clears the general and not a list slot.
      const int32_t kind = s.kind == 5 ? 0 : s.kind;
      int16_t* from = s.kind == 5 ? nullptr : ListOf(seller->record, s.kind);
      const int32_t item = s.kind == 5 ? seller->record.generals[s.index].weapon : from[s.index];
      int16_t* to = ListOf(buyer.record, kind);
      int slot = -1;
      // Keeps the split of the method list: item 41 searches slots 10 to 19, item 7 slots 0 to 9.
      // Other kinds search their whole list.
      const int first = kind == 2 && item >= 40 ? 10 : 0, last = kind == 2 ? first + 10 : ListLength(kind);
      for (int k = first; k < last && slot < 0; ++k)
        if (to[k] == -1) slot = k;
      if (item < 0 || slot < 0) return refuse("no item slot");
      to[slot] = static_cast<int16_t>(item);
      if (from) from[s.index] = -1;
      else seller->record.generals[s.index].weapon = -1;
      SendLobby(socket, Reply(21, slot, -static_cast<int32_t>(price), Enc(StallSlot{int16_t(kind), int16_t(item)}, WriteSlot)));
      if (sellerSocket >= 0)
        SendLobby(sellerSocket, Reply(21, s.index, static_cast<int32_t>(price), Enc(StallSlot{s.kind, int16_t(item)}, WriteSlot)));
    }
    // Cannot go below zero: the price was compared with the buyer's money above and neither has
    // changed since.
    buyer.record.money -= price;
    seller->record.money += price;
    // Emptying the slot and its price keeps the same offer from being bought twice.
    seller->record.stall[i] = {-1, -1};
    seller->record.stallPrices[i] = 0;
    Log("lobby: user %d bought stall slot %d of %d for %u\n", buyer.userId, i, seller->userId, price);
  }

  // ---- Chat server ----------------------------------------------------------------------------------------
  static void ChatProc(A_PACKET_TCP_SERVER*, A_TCP_CLIENT_ENTRY* client, int32_t size, char* data) {
    if (client) Self()->OnChat(*client, size, data);
  }
  void OnChat(A_TCP_CLIENT_ENTRY& client, int32_t size, char* data) {
    if (size < 8) return;
    std::lock_guard<std::mutex> g(lock_);
    WireReader r(data, static_cast<size_t>(size));
    const int32_t type = r.i32();
    r.i32();
    // Posts get no direct answer; they are appended to the log, and other users find them with
    // their next poll.
    if (type == 1000 && size == 8 + CHAT_POST_SIZE) {
      ChatPost p{};
      ReadChatPost(r, p);
      ChatEntry e{};
      std::memcpy(e.sender, p.sender, 10);
      std::memcpy(e.text, p.text, 40);
      e.kind = p.kind;
      // Private lines and lines to friends (one post per friend) reach their addressee only.
      const bool addressed = p.kind == 3 || p.kind == 1;
      chatLog_.push_back({e, addressed ? std::string(p.addressee, strnlen(p.addressee, 10)) : ""});
      ++seen_.chatPosts;
      Log("chat: post of kind %d from %.10s\n", p.kind, p.sender);
    } else if (type == 1001 && size == 8 + CHAT_STATUS_SIZE) {
      ChatStatus st{};
      ReadChatStatus(r, st);
      ++seen_.chatPolls;
      // Lines after the one the poller has, not its own, private lines only to their addressee.
      std::vector<ChatEntry> out;
      const int32_t first = st.sequence + 1;
      for (int32_t i = first < 0 ? 0 : first; i < static_cast<int32_t>(chatLog_.size()) && out.size() < 50; ++i) {
        const ChatLine& l = chatLog_[i];
        // Own lines are skipped here, since the client has its own posts already and would
        // otherwise show them twice.
        if (SameNickname(l.entry.sender, st.nickname)) continue;
        if (!l.addressee.empty() && !SameNicknameText(l.addressee, st.nickname)) continue;
        out.push_back(l.entry);
        Log("chat: line from %.10s (kind %d) to %.10s\n", l.entry.sender, l.entry.kind, st.nickname);
      }
      seen_.chatEntriesSent += static_cast<int32_t>(out.size());
      WireWriter w;
      w.i32(1002);
      w.i32(0);
      w.i16(static_cast<int16_t>(out.size()));
      // The number of the last line in the log, counted over the lines skipped for this poller
      // too, so they are not looked at again; -1 for an empty log. The client sends it back with
      // its next poll.
      w.i16(static_cast<int16_t>(chatLog_.size() - 1));
      for (const ChatEntry& e : out) WriteChatEntry(w, e);
      w.i32(static_cast<int32_t>(sessions_.size()));
      w.i32(static_cast<int32_t>(rooms_.size()));
      // The server name fits its 10-byte field whole (Big5 "本機測試").
      char name[16] = "\xA5\xBB\xBE\xF7\xB4\xFA\xB8\xD5";
      w.bytes(name, 16);
      chat_->send(client.socket, w.data().data(), static_cast<int32_t>(w.size()), 1);
    }
  }

  // ---- Games of the rooms the service opens (under the lock) ------------------------------------------------
  MemberEntry MemberOf(const Account& a, int32_t k, uint8_t role, int16_t master) const {
    MemberEntry m{};
    // Address 0 stands for no direct address, as Options::bridgeRoom asks; otherwise the players
    // are reached on loopback.
    m.address = options_.bridgeRoom ? 0 : static_cast<int32_t>(a_inet_addr("127.0.0.1"));
    m.role = role;
    m.master = master;
    m.experience = a.record.experience;
    m.money = a.record.money;
    m.games = a.record.gamesPlayed;
    m.wins = a.record.gamesWon;
    (void)k;
    return m;
  }
  // The game of a full room: the host's machine runs its server, the members follow in the order
  // they joined; the room leaves the list. A player no longer in the lobby leaves the room waiting.
  void StartRoomGame(int16_t number) {
    auto room = std::find_if(rooms_.begin(), rooms_.end(), [&](const Room& r) { return r.entry.room == number; });
    if (room == rooms_.end() || !RoomFull(room->entry)) return;
    const RoomEntry terms = room->entry;
    // The host comes first, and a player's position in this list becomes his member number in the
    // game.
    std::vector<int32_t> ids{room->hostId}, sockets;
    for (int j = 0; j + 1 < terms.players && j < 4; ++j) ids.push_back(terms.memberIds[j]);
    std::vector<Account*> players;
    // The players are checked before the room is removed, so an early return leaves it in the list
    // unchanged.
    for (int32_t id : ids) {
      Account* a = ById(id);
      const int32_t socket = SocketOf(id);
      if (!a || socket < 0) {
        Log("lobby: a player of room %d left before its game started\n", number);
        return;
      }
      players.push_back(a);
      sockets.push_back(socket);
    }
    rooms_.erase(room);
    Broadcast(Reply(24, 1, number));
    // Read before gamesStarted goes up, so the first game takes the first kind; with "hosted" and
    // "joined" the third game is hosted again. gameKinds must not be empty, and any text other
    // than "joined" gives a hosted game.
    const std::string kind = options_.gameKinds[static_cast<size_t>(seen_.gamesStarted) % options_.gameKinds.size()];
    const int32_t n = static_cast<int32_t>(players.size());
    ++seen_.gamesStarted;
    Log("lobby: room %d starts a %s game of %d players\n", number, kind.c_str(), n);
    if (kind == "joined") {
      auto j = std::make_unique<JoinedGame>();
      std::memset(j.get(), 0, sizeof *j);
      j->room = number;
      j->lowestExperience = terms.lowestExperience;
      j->highestExperience = terms.highestExperience;
      j->mode = terms.mode;
      j->mostGenerals = terms.mostGenerals;
      j->wagerKind = terms.wagerKind;
      j->wagerWeapon = terms.wagerWeapon;
      j->wagerMoney = terms.wagerMoney;
      std::memcpy(j->host, players[0]->record.nickname, sizeof j->host);
      // The record counts the players plus one; the players fill the first entries and, while a
      // place is left, the computer's side is the last entry (its state byte 2), whatever the
      // number of players.
      const bool computer = n < 4;
      j->memberCount = static_cast<uint8_t>(n + 1);
      for (int32_t k = 0; k < n; ++k) {
        // Masters count from 0 in a joined game, while the hosted game below counts them from 1.
        // Role 0 is the host and 1 a player who joined.
        j->members[k] = MemberOf(*players[k], k, k == 0 ? 0 : 1, static_cast<int16_t>(k));
        AccountBlock& b = j->accounts[k];
        const AccountRecord& rec = players[k]->record;
        std::memcpy(b.generals, rec.generals, sizeof b.generals);
        std::memcpy(b.weapons, rec.weapons, sizeof b.weapons);
        std::memcpy(b.methods, rec.methods, sizeof b.methods);
        std::memcpy(b.traps, rec.traps, sizeof b.traps);
        std::memcpy(b.blueprints, rec.blueprints, sizeof b.blueprints);
      }
      for (int32_t k = n; k < 4; ++k) {
        // Unused accounts need -1 in their lists, as the zeros of the memset would read as general
        // and item number 0, which are real ids.
        for (GeneralRecord& g : j->accounts[k].generals) g.portrait = -1;
        for (int16_t& v : j->accounts[k].weapons) v = -1;
        for (int16_t& v : j->accounts[k].methods) v = -1;
        for (int16_t& v : j->accounts[k].traps) v = -1;
        for (int16_t& v : j->accounts[k].blueprints) v = -1;
      }
      if (computer) {  // a master of its own and enough generals for its cities
        MemberEntry& cpu = j->members[3];
        cpu.address = 0;
        cpu.role = 2;
        // The first master number no player has: with two players, 0 and 1, the computer is master
        // 2 although its entry is number 3.
        cpu.master = static_cast<int16_t>(n);
        for (int32_t k = 0; k < 16; ++k) {
          GeneralRecord& g = j->accounts[3].generals[k];
          g = GeneralRecord{};
          // Sixteen generals with portraits 40 to 55, named cpu0 to cpu15.
          g.portrait = static_cast<int16_t>(40 + k);
          g.weapon = -1;
          std::snprintf(g.name, sizeof g.name, "cpu%d", k);
        }
      }
      j->map = static_cast<int16_t>(options_.map);
      // The stage follows from the map by a fixed distance: the default map 2 gives stage 41.
      j->stage = static_cast<int16_t>(options_.map + 39);
      for (int32_t k = 0; k < n; ++k) {
        // The players get the same record except for this number, which tells each client which
        // member it is.
        j->ownMember = static_cast<uint8_t>(k);
        SendLobby(sockets[k], Reply(8, 0, 0, Enc(*j, WriteJoinedGame)));
      }
      return;
    }
    HostedGame h{};
    h.room = number;
    h.mode = terms.mode;
    h.memberCount = static_cast<uint8_t>(n - 1);  // the wire counts one short, masters from 1
    for (int32_t k = 0; k < n; ++k) h.members[k] = MemberOf(*players[k], k, k == 0 ? 0 : 1, static_cast<int16_t>(k + 1));
    for (int32_t k = 0; k < n; ++k) {
      h.ownMember = static_cast<uint8_t>(k);
      SendLobby(sockets[k], Reply(7, 0, 0, Enc(h, WriteHostedGame)));
    }
  }

  // ---- Delayed replies ------------------------------------------------------------------------------------
  void Later(int32_t ms, int32_t socket, std::vector<uint8_t> bytes) {
    // lock_ must be held, since the worker goes through delayed_ as well. The time counts from
    // now, when the request was handled.
    delayed_.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), socket, std::move(bytes)});
    wake_.notify_all();
  }
  // Holds lock_ while it works and gives it up only inside wait_for, so sends and room starts here
  // never overlap a handler. Waking at least about every 10 ms, it sends what is due without
  // working out the next deadline.
  void Work() {
    std::unique_lock<std::mutex> g(lock_);
    while (running_.load()) {
      const auto now = std::chrono::steady_clock::now();
      for (size_t i = 0; i < delayed_.size();) {
        // The index stays put after an erase, which moves the next entry to the same place. now is
        // taken once a pass, so an entry falling due meanwhile waits for the next.
        if (delayed_[i].at > now) {
          ++i;
          continue;
        }
        ++seen_.lateReplies;
        Log("login: a reply sent late\n");
        SendLogin(delayed_[i].socket, delayed_[i].bytes);
        delayed_.erase(delayed_.begin() + static_cast<long>(i));
      }
      for (size_t i = 0; i < starting_.size();) {
        if (starting_[i].second > now) {
          ++i;
          continue;
        }
        const int16_t number = starting_[i].first;
        // Removed before the start is tried, so a room whose player has left is not tried again on
        // each pass.
        starting_.erase(starting_.begin() + static_cast<long>(i));
        StartRoomGame(number);
      }
      wake_.wait_for(g, std::chrono::milliseconds(10));
    }
  }

  Options options_;
  FILE* log_ = nullptr;
  std::unique_ptr<A_EXT_TCP> login_, lobby_;
  std::unique_ptr<A_PACKET_TCP_SERVER> chat_;
  int udp_ = -1;
  // Not recursive: the handlers hold it for a whole message, and the private helpers expect it
  // held and do not take it. Calling Totals, AccountOf, Post or another public method that locks
  // from inside a handler would block for good.
  std::mutex lock_;
  std::condition_variable wake_;
  std::atomic<bool> running_{false};
  std::thread worker_;
  std::map<std::string, Account> accounts_;
  std::map<int32_t, int32_t> sessions_;  // lobby socket -> user id
  std::vector<Room> rooms_;
  // Goes up with each room opened and is not set back by Start, so numbers of closed rooms are not
  // used again soon.
  int16_t nextRoom_ = 1;
  // The first index is the item kind, 0 to 3, in the order weapons, traps, methods, blueprints
  // that ItemList uses; generals have their own list in onSale_.
  ShopEntry shop_[4][SHOP_ENTRIES];
  GeneralOnSale onSale_[SHOP_ENTRIES];
  std::vector<ChatLine> chatLog_;
  std::vector<Delayed> delayed_;
  // Full rooms whose game starts at that time.
  std::vector<std::pair<int16_t, std::chrono::steady_clock::time_point>> starting_;
  Seen seen_;
};
