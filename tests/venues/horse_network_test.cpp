// Horse races in a two-machine network game on loopback, each machine its own process (horse_node)
// with the real session, message layer and race. The machines draw from differently seeded random
// sources and start from different horse tables; after every race both report the same finish
// order, stakes, ratings and checksums.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "venues/horse_race.h"

namespace {

// Binding with port 0 lets the kernel pick an unused loopback port, and getsockname reads back
// which one it chose. The socket is closed before returning so that a node can bind the same
// number.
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

// Builds the path from the running test's own executable, so the node is found beside it whatever
// the working directory. readlink adds no terminator, hence the byte kept free for it. If it
// fails, the path is empty, rfind gives npos, npos + 1 wraps to 0, and the bare name is returned.
std::string SiblingProgram(const char* name) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  self[n > 0 ? n : 0] = 0;
  const std::string path(self);
  return path.substr(0, path.rfind('/') + 1) + name;
}

// rfind with position 0 can match only at the start of a line, so text containing the prefix
// further on is not taken.
std::vector<std::string> LinesOf(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// Each machine's own horse table (the server's decides) and the same item prices.
void WriteHorseFiles(const std::string& dir, int member) {
  HorseRecord horses[HORSE_COUNT] = {};
  for (int h = 0; h < HORSE_COUNT; ++h) {
    // The two tables must differ, or equal files at the end would prove nothing. Horse 0 starts
    // with places 1, 4, 3 on machine 0 and 4, 2, 3 on machine 1.
    horses[h].places[0] = member == 0 ? h + 1 : 4 - h;
    horses[h].places[1] = member == 0 ? 4 - h : 2;
    horses[h].places[2] = 3;
    // Derived from the three places, so they must be filled in first.
    horses[h].rating = RatingFromPlaces(horses[h].places);
    horses[h].betsAllowed = 1;
  }
  lrtest::write_file(dir + "/horseData/horseData.dat",
                     std::string(reinterpret_cast<const char*>(horses), sizeof horses));
  HorseItemRecord items[HORSE_ITEM_COUNT] = {};
  for (int c = 0; c < HORSE_ITEM_COUNT; ++c) {
    std::snprintf(items[c].name, sizeof items[c].name, "card %d", c);
    items[c].price = IsRaceChip(c) ? RaceChipValue(c) : 50 + 10 * c;
  }
  lrtest::write_file(dir + "/horseData/horseItem.dat", std::string(reinterpret_cast<const char*>(items), sizeof items));
}

TEST(HorseNetworkTest, BothMachinesSeeTheSameRaces) {
  const std::string dir = lrtest::scratch_dir("HorseNetworkTest");
  const uint16_t port = FreePort();
  constexpr int kRaces = 4;
  std::vector<pid_t> pids;
  for (int m = 0; m < 2; ++m) {
    const std::string nodeDir = dir + "/node" + std::to_string(m);
    lrtest::write_file(nodeDir + "/msg/net.msg", "[wait]\n[%s is at %s]\n");
    // Written before the fork, so the files are in place when the node starts.
    WriteHorseFiles(nodeDir, m);
    const pid_t pid = fork();
    if (pid == 0) {
      // Set in the child only: the test's own environment stays unchanged, and each node gets its
      // own member number and folders.
      setenv("LR_NET_MEMBER", std::to_string(m).c_str(), 1);
      setenv("LR_NET_PLAYERS", "2", 1);
      setenv("LR_NET_PORT", std::to_string(port).c_str(), 1);
      setenv("LR_NET_MASTERS", "1,4,2,5", 1);
      setenv("LR_DATA_DIR", nodeDir.c_str(), 1);
      setenv("LR_WRITE_DIR", nodeDir.c_str(), 1);
      setenv("NODE_OUT", (nodeDir + "/report.txt").c_str(), 1);
      setenv("NODE_RACES", std::to_string(kRaces).c_str(), 1);
      execl(SiblingProgram("horse_node").c_str(), "horse_node", static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit ends the child without running the test program's
      // exit handlers, and 127 fails the exit check below.
      _exit(127);
    }
    pids.push_back(pid);
  }
  // Both must finish on their own within the limit; a hung machine fails the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  // -1 marks a machine not yet reaped.
  int status[2] = {-1, -1};
  for (int running = 2; running > 0;) {
    for (int m = 0; m < 2; ++m) {
      int st = 0;
      // WNOHANG keeps one hung machine from blocking the loop, so the deadline is still checked. A
      // pid already reaped is not waited for again.
      if (status[m] == -1 && waitpid(pids[m], &st, WNOHANG) == pids[m]) {
        status[m] = st;
        --running;
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      for (int m = 0; m < 2; ++m)
        if (status[m] == -1) {
          kill(pids[m], SIGKILL);
          // Reaps the killed node, so no zombie is left when FAIL leaves the test.
          waitpid(pids[m], &status[m], 0);
        }
      FAIL() << "the nodes did not finish";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::string report[2];
  for (int m = 0; m < 2; ++m) {
    EXPECT_TRUE(WIFEXITED(status[m]) && WEXITSTATUS(status[m]) == 0) << "node " << m << " status " << status[m];
    report[m] = lrtest::read_file(dir + "/node" + std::to_string(m) + "/report.txt");
  }
  const std::vector<std::string> races0 = LinesOf(report[0], "race "), races1 = LinesOf(report[1], "race ");
  // Without this count, two reports with no races would compare as equal.
  ASSERT_EQ(races0.size(), static_cast<size_t>(kRaces)) << report[0];
  EXPECT_EQ(races0, races1) << report[0] << "\n---\n" << report[1];
  const std::vector<std::string> end0 = LinesOf(report[0], "end "), end1 = LinesOf(report[1], "end ");
  // Also guards the end0[0] below.
  ASSERT_EQ(end0.size(), 1u);
  EXPECT_EQ(end0, end1);
  EXPECT_NE(end0[0].find("dropped 0"), std::string::npos) << end0[0];
  // Both machines wrote the same horse file, the server's table carried on by the same places.
  const std::string file0 = lrtest::read_file(dir + "/node0/horseData/horseData.dat");
  const std::string file1 = lrtest::read_file(dir + "/node1/horseData/horseData.dat");
  // Both sizes are checked before the loop copies records out of the raw bytes, so no read passes
  // the end.
  ASSERT_EQ(file0.size(), sizeof(HorseRecord) * HORSE_COUNT);
  ASSERT_EQ(file1.size(), file0.size());
  for (int h = 0; h < HORSE_COUNT; ++h) {
    HorseRecord a, b;
    std::memcpy(&a, file0.data() + sizeof a * h, sizeof a);
    std::memcpy(&b, file1.data() + sizeof b * h, sizeof b);
    EXPECT_EQ(a.rating, b.rating) << h;
    EXPECT_EQ(std::vector<int32_t>(a.places, a.places + 3), std::vector<int32_t>(b.places, b.places + 3)) << h;
  }
}

}  // namespace
