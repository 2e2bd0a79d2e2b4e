// The stores' rule tests: the rules fixture's empty tables with a visitor and rivals seated, item
// tables with known prices and stocks, message and talk files whose lines name themselves, and the
// network seam that records every barrier, wait and message instead of meeting other machines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/rules_fixture.h"
#include "netplay/net_game.h"
#include "venues/stores/store_visit.h"

namespace storetest {

// Every network service the stores call, in order ("SendNetMessage3 3103 744").
inline std::vector<std::string> NetCalls;

class StoreTest : public rulestest::BoardRulesTest {
 protected:
  void SetUp() override {
    BoardRulesTest::SetUp();
    NetCalls.clear();
    NetRecorder = [](const char* service, int32_t a, int32_t b) -> int32_t {
      std::string s = service;
      if (a != -1 || b != -1) s += " " + std::to_string(a);
      if (b != -1) s += " " + std::to_string(b);
      NetCalls.push_back(s);
      return 0;
    };
    std::string ai;
    for (int i = 0; i < 12; ++i) ai += "[A" + std::to_string(i) + " %s %s]\n";
    lrtest::write_file(dir_ + "/msg/ai.msg", ai);
    lrtest::write_file(dir_ + "/msg/net.msg", "[N0]\n[N1 %s %s]\n");
    for (const char* f : {"wstoretalk", "tstoretalk", "mstoretalk", "bstoretalk"}) {
      std::string talk;
      for (const char* k : {"welcome", "buy", "sell", "go", "nomoney", "enough", "other", "full"})
        talk += std::string("[") + k + "][" + k + " %s %s]\n";
      lrtest::write_file(dir_ + "/talk/" + f + ".txt", talk);
    }
    PopupDelay = 1;
    Seat(0, kVisitor, CONTROL_LOCAL);
    Seat(1, kRival, CONTROL_COMPUTER);
    CurrentMaster = LocalMaster = kVisitor;
  }
  void TearDown() override {
    NetRecorder = nullptr;
    NetGameFlag = 0;
    BoardRulesTest::TearDown();
  }
  static void SetCash(int m, int32_t cash) { Masters.SetCash(m, cash); }
  // The calls that sent a message.
  static std::vector<std::string> Sent() {
    std::vector<std::string> out;
    for (const std::string& s : NetCalls)
      if (s.rfind("SendNetMessage", 0) == 0) out.push_back(s);
    return out;
  }
  static constexpr int kVisitor = 2;
  static constexpr int kRival = 5;
};

}  // namespace storetest
