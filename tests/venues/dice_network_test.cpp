// The dice gamble in network games on loopback: each machine is its own process with the real
// session, message layer, gathering and gamble. Three machines see the same seats and the same dice
// in every game (players who join, players short of the fee, computers alone resolved without a
// screen); two machines end every game with the same checksums, although no checksum exchange runs.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace {

uint16_t FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

std::string NodeProgram() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  self[n > 0 ? n : 0] = 0;
  const std::string path(self);
  return path.substr(0, path.rfind('/')) + "/dice_node";
}

std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// Runs the machines to the end and returns their reports.
std::vector<std::string> RunGame(const std::string& name, int machines, int turns) {
  const std::string dir = lrtest::scratch_dir(name);
  const uint16_t port = FreePort();
  std::vector<pid_t> pids;
  for (int m = 0; m < machines; ++m) {
    const std::string nodeDir = dir + "/node" + std::to_string(m);
    lrtest::write_file(nodeDir + "/keep", "");
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("LR_NET_MEMBER", std::to_string(m).c_str(), 1);
      setenv("LR_NET_PLAYERS", std::to_string(machines).c_str(), 1);
      setenv("LR_NET_PORT", std::to_string(port).c_str(), 1);
      setenv("LR_NET_MASTERS", "1,3,5,0", 1);
      setenv("LR_NET_WAIT_LIMIT", "60000", 1);
      setenv("LR_DATA_DIR", lrtest::game_dir().c_str(), 1);
      setenv("LR_WRITE_DIR", nodeDir.c_str(), 1);
      setenv("NODE_OUT", (nodeDir + "/report.txt").c_str(), 1);
      setenv("NODE_TURNS", std::to_string(turns).c_str(), 1);
      execl(NodeProgram().c_str(), "dice_node", static_cast<char*>(nullptr));
      _exit(127);
    }
    pids.push_back(pid);
  }
  // Every machine must finish on its own within the limit; a hung machine fails the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(200);
  std::vector<int> status(machines, -1);
  for (int running = machines; running > 0;) {
    for (int m = 0; m < machines; ++m) {
      int st = 0;
      if (status[m] == -1 && waitpid(pids[m], &st, WNOHANG) == pids[m]) {
        status[m] = st;
        --running;
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      for (int m = 0; m < machines; ++m)
        if (status[m] == -1) {
          kill(pids[m], SIGKILL);
          waitpid(pids[m], &status[m], 0);
        }
      ADD_FAILURE() << "the machines did not finish";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::vector<std::string> reports;
  for (int m = 0; m < machines; ++m) {
    EXPECT_TRUE(WIFEXITED(status[m]) && WEXITSTATUS(status[m]) == 0) << "machine " << m << " status " << status[m];
    reports.push_back(lrtest::read_file(dir + "/node" + std::to_string(m) + "/report.txt"));
  }
  return reports;
}

class DiceNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!lrtest::file_exists(lrtest::game_dir() + "/dicegame/background.pic1")) GTEST_SKIP() << "no game folder";
  }
};

TEST_F(DiceNetworkTest, ThreeMachinesSeeTheSameSeatsAndDiceInEveryGame) {
  constexpr int kTurns = 6;
  const std::vector<std::string> r = RunGame("DiceThreeMachines", 3, kTurns);
  const std::vector<std::string> turns0 = Lines(r[0], "turn ");
  ASSERT_EQ(turns0.size(), static_cast<size_t>(kTurns)) << r[0];
  for (int m = 1; m < 3; ++m) EXPECT_EQ(Lines(r[m], "turn "), turns0) << r[0] << "\n---\n" << r[m];
  for (int m = 0; m < 3; ++m) EXPECT_NE(Lines(r[m], "end ")[0].find("dropped 0"), std::string::npos) << r[m];
  // The games were played, on screen (a player joined) and silently (computers alone).
  int shown = 0, silent = 0;
  for (const std::string& l : turns0) {
    shown += l.find("played 1 shown 1") != std::string::npos;
    silent += l.find("played 1 shown 0") != std::string::npos;
  }
  EXPECT_GT(shown, 0) << r[0];
  EXPECT_GT(silent, 0) << r[0];
}

TEST_F(DiceNetworkTest, TwoMachinesHaveEqualChecksumsAfterEachGame) {
  constexpr int kTurns = 4;
  const std::vector<std::string> r = RunGame("DiceTwoMachines", 2, kTurns);
  const std::vector<std::string> turns0 = Lines(r[0], "turn "), turns1 = Lines(r[1], "turn ");
  ASSERT_EQ(turns0.size(), static_cast<size_t>(kTurns)) << r[0];
  EXPECT_EQ(turns0, turns1) << r[0] << "\n---\n" << r[1];
  // The cash moved: the checksums of the first and last turn differ.
  EXPECT_NE(turns0.front().substr(turns0.front().find("sums")), turns0.back().substr(turns0.back().find("sums")));
}

}  // namespace
