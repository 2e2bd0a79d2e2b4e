// A small bridge server for the tests, written from the bridge packet format: servers register
// their connection number, clients join a server's number, data and off-line packets go to the
// connection their target field names. It records every data packet it passes on.
#pragma once

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "A_NET/a_net.h"
#include "netplay/b_net.h"

class TestBridge {
 public:
  struct Passed {
    int32_t size;
    int32_t compressed;
  };

  // Listens on the port (0: any free one); 1 on success.
  int Start(uint16_t port) {
    Self() = this;
    return tcp_.start_server(0, port, Proc, 1000000, 1024000);
  }
  uint16_t Port() { return tcp_.server().port(); }
  void Stop() {
    tcp_.close();
    tcp_.wait_thread_end();
  }
  std::vector<Passed> PassedPackets() {
    std::lock_guard<std::mutex> g(lock_);
    return passed_;
  }
  int32_t JoinCount() {
    std::lock_guard<std::mutex> g(lock_);
    return joins_;
  }

 private:
  static TestBridge*& Self() {
    static TestBridge* self = nullptr;
    return self;
  }
  static void Proc(A_EXT_TCP_SERVER*, A_TCP_CLIENT_ENTRY* client, int32_t size, char* data) {
    Self()->OnPacket(client, size, data);
  }
  void Send(int32_t socket, int32_t type, int32_t sender, int32_t target, const std::string& payload) {
    std::vector<char> p(16 + payload.size());
    const BridgeHeader h{type, sender, target, 0};
    std::memcpy(p.data(), &h, 16);
    std::memcpy(p.data() + 16, payload.data(), payload.size());
    tcp_.send(socket, p.data(), static_cast<int32_t>(p.size()), 0);
  }
  void OnPacket(A_TCP_CLIENT_ENTRY* client, int32_t size, char* data) {
    if (!client || size < 16) return;
    BridgeHeader h;
    std::memcpy(&h, data, 16);
    std::lock_guard<std::mutex> g(lock_);
    if (h.type == BRIDGE_REGISTER && h.sender == h.target) {
      servers_[h.sender] = client->socket;
    } else if (h.type == BRIDGE_REGISTER) {
      ++joins_;
      sockets_[h.sender] = client->socket;
      auto it = servers_.find(h.target);
      if (it == servers_.end()) return;  // no such server yet: the client asks again
      Send(client->socket, BRIDGE_SERVER_EXISTS, h.target, h.sender, "");
      Send(it->second, BRIDGE_NEW_CLIENT, h.sender, h.target, std::to_string(h.sender) + std::string(1, '\0'));
    } else if (h.type == BRIDGE_DATA || h.type == BRIDGE_OFFLINE) {
      int32_t target = -1;
      if (auto it = servers_.find(h.target); it != servers_.end()) target = it->second;
      if (auto it = sockets_.find(h.target); it != sockets_.end()) target = it->second;
      if (target < 0) return;
      if (h.type == BRIDGE_DATA) passed_.push_back({size, h.compressed});
      tcp_.send(target, data, size, 0);
    }
  }

  A_EXT_TCP tcp_;
  std::mutex lock_;
  std::map<int32_t, int32_t> servers_;  // connection number -> socket
  std::map<int32_t, int32_t> sockets_;
  std::vector<Passed> passed_;
  int32_t joins_ = 0;
};
