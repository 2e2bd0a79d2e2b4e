// A small bridge server for the tests, written from the bridge packet format: servers register
// their connection number, clients join a server's number, data and off-line packets go to the
// connection their target field names. When a connection to the bridge breaks, the other side
// hears of it as an off-line notice (a client's server gets the client's number as sender, a
// server's clients get "the server closed"), as a machine whose link drops would see in direct
// mode. It listens on one port or on the four bridge ports of the room numbers, and records every
// data packet it passes on. The standalone program (bridge_server.cpp) runs one for copies of the
// real program.
#pragma once

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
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
  struct Counts {
    int32_t registers = 0;
    int32_t joins = 0;
    int32_t data = 0;
    int32_t compressed = 0;
    int32_t offline = 0;  // off-line notices passed on or made for a broken connection
    int32_t refused = 0;  // packets for a number nobody registered
  };

  ~TestBridge() { Stop(); }

  // Listens on `ports` consecutive ports from `port` (0: any free ones); 1 on success.
  int Start(uint16_t port, int ports = 1) {
    Self() = this;
    ports = ports < 1 ? 1 : ports > 4 ? 4 : ports;
    for (int attempt = 0; attempt < (port ? 1 : 40); ++attempt) {
      uint16_t base = port;
      int opened = 0;
      for (; opened < ports; ++opened) {
        listeners_[opened] = std::make_unique<A_EXT_TCP>();
        const uint16_t p = opened == 0 ? base : static_cast<uint16_t>(base + opened);
        // Counted before it starts, so its first packets find it.
        count_.store(opened + 1);
        if (!listeners_[opened]->start_server(0, p, Proc, 1000000, 1024000)) break;
        if (opened == 0) base = listeners_[0]->server().port();
      }
      if (opened == ports) {
        std::lock_guard<std::mutex> g(lock_);
        base_ = base;
        return 1;
      }
      Stop();  // a neighbouring port was taken: try another base
    }
    return 0;
  }
  uint16_t Port() const { return base_; }
  void Stop() {
    const int n = count_.load();
    for (int i = 0; i < n; ++i) listeners_[i]->close();
    for (int i = 0; i < n; ++i) listeners_[i]->wait_thread_end();
    count_.store(0);
    for (int i = 0; i < n; ++i) listeners_[i].reset();
  }
  // Registrations, joins and off-line notices are printed to `log` as they happen (null: none).
  void SetLog(FILE* log) { log_ = log; }
  std::vector<Passed> PassedPackets() {
    std::lock_guard<std::mutex> g(lock_);
    return passed_;
  }
  int32_t JoinCount() {
    std::lock_guard<std::mutex> g(lock_);
    return counts_.joins;
  }
  Counts Totals() {
    std::lock_guard<std::mutex> g(lock_);
    return counts_;
  }

 private:
  // One connection to the bridge: the listener it came in on and its socket there.
  struct Conn {
    int listener = -1;
    int32_t socket = -1;
    bool operator==(const Conn& o) const { return listener == o.listener && socket == o.socket; }
  };
  struct Client {
    Conn conn;
    int32_t server;  // the number it joined
  };

  static TestBridge*& Self() {
    static TestBridge* self = nullptr;
    return self;
  }
  static void Proc(A_EXT_TCP_SERVER* server, A_TCP_CLIENT_ENTRY* client, int32_t size, char* data) {
    TestBridge* self = Self();
    const int n = self->count_.load();
    for (int i = 0; i < n; ++i)
      if (&self->listeners_[i]->server() == server) self->OnPacket({i, client ? client->socket : -1}, size, data);
  }
  void Log(const char* format, int32_t a, int32_t b) {
    if (!log_) return;
    std::fprintf(log_, format, a, b);
    std::fflush(log_);
  }
  void Send(const Conn& to, int32_t type, int32_t sender, int32_t target, const std::string& payload) {
    const BridgeHeader h{type, sender, target, 0};
    std::string p(reinterpret_cast<const char*>(&h), 16);
    p += payload;
    listeners_[to.listener]->send(to.socket, p.data(), static_cast<int32_t>(p.size()), 0);
  }
  // A connection broke: whoever was on the other side of it hears that it went off line.
  void ConnectionLost(const Conn& conn) {
    for (auto it = servers_.begin(); it != servers_.end();) {
      if (!(it->second == conn)) {
        ++it;
        continue;
      }
      const int32_t number = it->first;
      it = servers_.erase(it);
      Log("server %d off line (%d)\n", number, 0);
      for (auto c = clients_.begin(); c != clients_.end();) {
        if (c->second.server != number) {
          ++c;
          continue;
        }
        Send(c->second.conn, BRIDGE_OFFLINE, number, c->first, "");
        ++counts_.offline;
        c = clients_.erase(c);
      }
    }
    for (auto c = clients_.begin(); c != clients_.end();) {
      if (!(c->second.conn == conn)) {
        ++c;
        continue;
      }
      Log("client %d off line, told server %d\n", c->first, c->second.server);
      if (auto s = servers_.find(c->second.server); s != servers_.end()) {
        Send(s->second, BRIDGE_OFFLINE, c->first, c->second.server, "");
        ++counts_.offline;
      }
      c = clients_.erase(c);
    }
  }
  void OnPacket(const Conn& from, int32_t size, char* data) {
    if (from.socket < 0) return;
    std::lock_guard<std::mutex> g(lock_);
    if (size == A_NET_OFFLINE) {
      ConnectionLost(from);
      return;
    }
    if (size < 16) return;
    BridgeHeader h;
    std::memcpy(&h, data, 16);
    if (h.type == BRIDGE_REGISTER && h.sender == h.target) {
      ++counts_.registers;
      Log("register %d on port %d\n", h.sender, base_ + from.listener);
      servers_[h.sender] = from;
      clients_.erase(h.sender);  // it was a client before a hand-over
      return;
    }
    if (h.type == BRIDGE_REGISTER) {
      ++counts_.joins;
      auto s = servers_.find(h.target);
      if (s == servers_.end()) {
        Send(from, BRIDGE_NO_SERVER, h.target, h.sender, "");  // the client asks again
        return;
      }
      Log("join %d to server %d\n", h.sender, h.target);
      clients_[h.sender] = {from, h.target};
      Send(from, BRIDGE_SERVER_EXISTS, h.target, h.sender, "");
      Send(s->second, BRIDGE_NEW_CLIENT, h.sender, h.target, std::to_string(h.sender) + std::string(1, '\0'));
      return;
    }
    if (h.type != BRIDGE_DATA && h.type != BRIDGE_OFFLINE) return;
    // To a server from anyone (the server checks who sent it); to a client only from the server it
    // joined, since a client takes whatever comes as its server's word.
    Conn target;
    bool toServer = false;
    if (auto t = servers_.find(h.target); t != servers_.end()) {
      target = t->second;
      toServer = true;
    } else if (auto c = clients_.find(h.target);
               c != clients_.end() && servers_.count(c->second.server) && servers_[c->second.server] == from) {
      target = c->second.conn;
    } else {
      ++counts_.refused;
      return;
    }
    if (h.type == BRIDGE_DATA) {
      passed_.push_back({size, h.compressed});
      ++counts_.data;
      counts_.compressed += h.compressed ? 1 : 0;
    } else {
      // A client leaving its server, or a server letting a client go: that client is gone.
      ++counts_.offline;
      Log("off-line notice from %d to %d\n", h.sender, h.target);
      const int32_t client = toServer ? h.sender : h.target;
      if (auto c = clients_.find(client); c != clients_.end() && (toServer ? c->second.conn == from : true))
        clients_.erase(c);
    }
    listeners_[target.listener]->send(target.socket, data, size, 0);
  }

  std::unique_ptr<A_EXT_TCP> listeners_[4];
  std::atomic<int> count_{0};
  uint16_t base_ = 0;
  FILE* log_ = nullptr;
  std::mutex lock_;
  std::map<int32_t, Conn> servers_;  // registered connection number -> its connection
  std::map<int32_t, Client> clients_;
  std::vector<Passed> passed_;
  Counts counts_;
};
