// The test bridge server as a program of its own, for copies of the real program that play a
// network game through it (tests/netplay/system/net_copies.sh with NET_BRIDGE).
// Usage: netplay_bridge_server [--port BASE] [--ready FILE] [--seconds LIMIT]
//   Listens on the four bridge ports BASE..BASE+3 (BASE 0: any four free ones), writes BASE to FILE
//   once it listens, prints each registration, join and off-line notice, and on SIGTERM, SIGINT or
//   after LIMIT seconds (default 600) prints its totals and ends.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "test_bridge.h"

namespace {

volatile std::sig_atomic_t Stopping = 0;
void OnSignal(int) { Stopping = 1; }

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  int seconds = 600;
  std::string ready;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--port") == 0) {
      port = std::atoi(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--ready") == 0) {
      ready = argv[i + 1];
    } else if (std::strcmp(argv[i], "--seconds") == 0) {
      seconds = std::atoi(argv[i + 1]);
    } else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (port < 0 || port > 65532) {
    std::fprintf(stderr, "bad port %d\n", port);
    return 2;
  }
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  a_net_set_quiet(std::getenv("LR_NET_VERBOSE") == nullptr);

  TestBridge bridge;
  bridge.SetLog(stdout);
  if (!bridge.Start(static_cast<uint16_t>(port), 4)) {
    std::fprintf(stderr, "the bridge ports could not be opened\n");
    return 1;
  }
  std::printf("bridge listening on ports %d-%d\n", bridge.Port(), bridge.Port() + 3);
  std::fflush(stdout);
  if (!ready.empty()) {
    // Written whole and renamed, so a reader never sees half a number.
    const std::string part = ready + ".part";
    FILE* f = std::fopen(part.c_str(), "w");
    if (!f) return 1;
    std::fprintf(f, "%d\n", bridge.Port());
    std::fclose(f);
    if (std::rename(part.c_str(), ready.c_str()) != 0) return 1;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!Stopping && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  bridge.Stop();
  const TestBridge::Counts c = bridge.Totals();
  std::printf("bridge totals: registers %d joins %d data %d compressed %d offline %d refused %d\n", c.registers,
              c.joins, c.data, c.compressed, c.offline, c.refused);
  return 0;
}
