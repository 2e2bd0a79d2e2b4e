// What the lobby's tests against the test game service share: a free check-IP port, and the
// service started with a client's settings file pointing at it.
#pragma once

#include <cstdint>
#include <string>

#include "A_NET/a_net.h"
#include "support/test_support.h"
#include "test_game_service.h"

namespace lobbytest {

inline uint16_t FreeUdpPort() {
  A_UDP_LISTENER l;
  if (!l.start(0, [](A_UDP_LISTENER*, uint32_t, int32_t, int32_t, char*) {}, 0, a_inet_addr("127.0.0.1"))) return 0;
  const uint16_t port = l.port();
  l.wait_thread_end();
  return port;
}

// Starts the service and writes "client.ini" into dir for it; 1 when it runs.
inline int StartServiceFor(TestGameService& service, const std::string& dir, int32_t replyTimeoutMs = 3000) {
  TestGameService::Options o;
  o.checkIpPort = FreeUdpPort();
  if (service.Start(o) != 1) return 0;
  lrtest::write_file(dir + "/client.ini",
                     "login_server=127.0.0.1\nlogin_port=" + std::to_string(service.LoginPort()) +
                         "\nlobby_port=" + std::to_string(service.LobbyPort()) + "\nchat_port=" +
                         std::to_string(service.ChatPort()) + "\ncheckip_port=" + std::to_string(o.checkIpPort) +
                         "\ncheckip_wait_ms=100\nreply_timeout_ms=" + std::to_string(replyTimeoutMs) +
                         "\nchat_poll_ms=100\n");
  return 1;
}

}  // namespace lobbytest
