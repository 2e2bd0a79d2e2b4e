// Store visits in a two-machine network game on loopback: each machine is its own process with the
// real session, message layer and store code. Visits by either side's human and by a computer master
// (decided on the server) leave both machines with the same checksums after every turn, although no
// checksum exchange runs to repair a difference.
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
  return path.substr(0, path.rfind('/')) + "/store_node";
}

std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

TEST(StoreNetworkTest, VisitsByEitherSideLeaveBothMachinesEqual) {
  const std::string dir = lrtest::scratch_dir("StoreNetworkTest");
  const uint16_t port = FreePort();
  constexpr int kTurns = 12;
  std::vector<pid_t> pids;
  for (int m = 0; m < 2; ++m) {
    const std::string nodeDir = dir + "/node" + std::to_string(m);
    lrtest::write_file(nodeDir + "/msg/net.msg", "[wait]\n[%s is at %s]\n");
    std::string ai;
    for (int i = 0; i < 10; ++i) ai += "[line " + std::to_string(i) + " %s %s]\n";
    lrtest::write_file(nodeDir + "/msg/ai.msg", ai);
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("LR_NET_MEMBER", std::to_string(m).c_str(), 1);
      setenv("LR_NET_PLAYERS", "2", 1);
      setenv("LR_NET_PORT", std::to_string(port).c_str(), 1);
      setenv("LR_NET_MASTERS", "4,9,2,13", 1);
      setenv("LR_DATA_DIR", nodeDir.c_str(), 1);
      setenv("LR_WRITE_DIR", nodeDir.c_str(), 1);
      setenv("NODE_OUT", (nodeDir + "/report.txt").c_str(), 1);
      setenv("NODE_TURNS", std::to_string(kTurns).c_str(), 1);
      execl(NodeProgram().c_str(), "store_node", static_cast<char*>(nullptr));
      _exit(127);
    }
    pids.push_back(pid);
  }
  // Both must finish on their own within the limit; a hung machine fails the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  int status[2] = {-1, -1};
  for (int running = 2; running > 0;) {
    for (int m = 0; m < 2; ++m) {
      int st = 0;
      if (status[m] == -1 && waitpid(pids[m], &st, WNOHANG) == pids[m]) {
        status[m] = st;
        --running;
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      for (int m = 0; m < 2; ++m)
        if (status[m] == -1) {
          kill(pids[m], SIGKILL);
          waitpid(pids[m], &status[m], 0);
        }
      FAIL() << "the nodes did not finish";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::string report[2];
  for (int m = 0; m < 2; ++m) {
    EXPECT_TRUE(WIFEXITED(status[m]) && WEXITSTATUS(status[m]) == 0) << "node " << m << " status " << status[m];
    report[m] = lrtest::read_file(dir + "/node" + std::to_string(m) + "/report.txt");
  }
  const std::vector<std::string> turns0 = Lines(report[0], "turn "), turns1 = Lines(report[1], "turn ");
  ASSERT_EQ(turns0.size(), static_cast<size_t>(kTurns)) << report[0];
  EXPECT_EQ(turns0, turns1) << report[0] << "\n---\n" << report[1];
  const std::vector<std::string> end0 = Lines(report[0], "end "), end1 = Lines(report[1], "end ");
  ASSERT_EQ(end0.size(), 1u);
  EXPECT_EQ(end0, end1);
  EXPECT_NE(end0[0].find("dropped 0"), std::string::npos) << end0[0];
  // Every store was visited by both kinds of visitor, and the records did change.
  EXPECT_NE(turns0.front().substr(turns0.front().find("sums")), turns0.back().substr(turns0.back().find("sums")));
}

}  // namespace
