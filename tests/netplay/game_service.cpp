// The test game service as a program of its own, for copies of the real program that log in to it.
// Usage: netplay_game_service [--login-port P] [--lobby-port P] [--chat-port P] [--checkip-port P]
//                             [--accounts FILE] [--version N] [--seconds LIMIT] [--ready FILE]
//                             [--hostile 1] [--games N] [--game-kinds hosted,joined]
//                             [--bridge-room 1] [--map M] [--lobby-idle-drop MS]
//   Listens on loopback only; a port of 0 (the default) is any free port; the ports are printed on
//   start and written to FILE ("login lobby chat") once it listens. Ends on SIGTERM, SIGINT or after
//   LIMIT seconds (default 600). Its log (stdout) holds no password. With --hostile 1 every lobby
//   entered also gets replies out of range (TestGameService::Options::hostile). With --games N the
//   first N rooms users open and fill start their game (the kinds of the games in turn; --map: the
//   map of a joined game; --bridge-room 1: no direct addresses); without it a full room waits. On
//   its end it prints every account as it holds it then, with its games played and won. A user
//   keeps his lobby link as long as it is up; --lobby-idle-drop MS drops one silent that long (a
//   stricter service, for the client's keep-alive).
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "test_game_service.h"

namespace {

volatile std::sig_atomic_t Stopping = 0;
void OnSignal(int) { Stopping = 1; }

bool Port(const char* text, uint16_t* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end || v < 0 || v > 65535) return false;
  *out = static_cast<uint16_t>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TestGameService::Options o;
  std::string accounts, ready;
  int seconds = 600;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i];
    bool ok = true;
    if (k == "--login-port") ok = Port(argv[i + 1], &o.loginPort);
    else if (k == "--lobby-port") ok = Port(argv[i + 1], &o.lobbyPort);
    else if (k == "--chat-port") ok = Port(argv[i + 1], &o.chatPort);
    else if (k == "--checkip-port") ok = Port(argv[i + 1], &o.checkIpPort);
    else if (k == "--accounts") accounts = argv[i + 1];
    else if (k == "--version") o.version = std::atoi(argv[i + 1]);
    else if (k == "--seconds") seconds = std::atoi(argv[i + 1]);
    else if (k == "--ready") ready = argv[i + 1];
    else if (k == "--games") o.games = std::atoi(argv[i + 1]);
    else if (k == "--bridge-room") o.bridgeRoom = std::atoi(argv[i + 1]) != 0;
    else if (k == "--map") o.map = std::atoi(argv[i + 1]);
    else if (k == "--lobby-idle-drop") o.lobbyIdleDropMs = std::max(0, std::atoi(argv[i + 1]));
    else if (k == "--game-kinds") {
      o.gameKinds.clear();
      std::string list = argv[i + 1];
      for (size_t at = 0; at <= list.size();) {
        const size_t comma = std::min(list.find(',', at), list.size());
        const std::string kind = list.substr(at, comma - at);
        ok = ok && (kind == "hosted" || kind == "joined");
        o.gameKinds.push_back(kind);
        at = comma + 1;
      }
    }
    else if (k == "--hostile") o.hostile = std::atoi(argv[i + 1]) != 0;
    else ok = false;
    if (!ok) {
      std::fprintf(stderr, "bad option %s %s\n", argv[i], argv[i + 1]);
      return 2;
    }
  }
  if (seconds < 1 || seconds > 86400) seconds = 600;
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  a_net_set_quiet(std::getenv("LR_NET_VERBOSE") == nullptr);
  if (!a_net_startup()) return 1;

  TestGameService service;
  service.SetLog(stdout);
  if (!accounts.empty() && !service.LoadAccounts(accounts)) {
    std::fprintf(stderr, "the accounts file %s could not be read whole\n", accounts.c_str());
    return 1;
  }
  if (!service.Start(o)) {
    std::fprintf(stderr, "the service's ports could not be opened\n");
    return 1;
  }
  if (!ready.empty()) {
    const std::string part = ready + ".part";
    FILE* f = std::fopen(part.c_str(), "w");
    if (!f) return 1;
    std::fprintf(f, "%d %d %d\n", service.LoginPort(), service.LobbyPort(), service.ChatPort());
    std::fclose(f);
    if (std::rename(part.c_str(), ready.c_str()) != 0) return 1;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!Stopping && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  service.Stop();
  const TestGameService::Seen s = service.Totals();
  std::printf("game service totals: logins %d refused %d chat posts %d polls %d logouts %d\n", s.loginsOk,
              s.loginsRefused, s.chatPosts, s.chatPolls, s.logouts);
  std::printf("lobby requests:");
  for (int32_t type : s.lobbyTypes) std::printf(" %d", int(type));
  std::printf("\n");
  for (const std::string& line : service.AccountLines()) std::printf("%s\n", line.c_str());
  a_net_cleanup();
  return 0;
}
