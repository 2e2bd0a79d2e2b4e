/*
 * Runs a network game as separate processes on loopback and collects what they report.
 * run_loopback_game picks one port for all nodes, builds an environment for each, lets
 * run_processes start and watch them, then reads back their report files. Node m lives in the
 * folder node<m> under the test's directory, both in the settings and in write_node_messages, so
 * the message files must be written before the game is started.
 */
#include "support/node_runner.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <thread>

#include "support/test_support.h"

namespace lrtest {

namespace {

// Binds a loopback TCP socket to `port` (0: any) and returns the port it got, 0 when it failed.
uint16_t bind_loopback(uint16_t port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  uint16_t got = 0;
  socklen_t n = sizeof a;
  // With port 0 the system chooses, so the real number has to be read back with getsockname. If
  // either call fails, got stays 0, and the socket is closed in both cases.
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    got = ntohs(a.sin_port);
  close(s);
  return got;
}

}  // namespace

// Below the range the system hands out to outgoing connections: a port from that range, free when
// picked, can be taken by another test's connection before the nodes bind it.
uint16_t free_loopback_port() {
  // This is the usual Linux lower bound, kept when the file cannot be opened or parsed.
  int low = 32768;
  if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
    if (std::fscanf(f, "%d", &low) != 1) low = 32768;
    std::fclose(f);
  }
  // With low at 32768 the candidates are 16384 to 32767. The floor of 1024 keeps out of the
  // privileged ports; if low is 1024 or less no candidates remain and the system picks the port.
  const int first = std::max(1024, low - 16384);
  if (low > first) {
    // Random picks make it unlikely that test programs running side by side try the same ports in
    // the same order.
    std::mt19937 pick(std::random_device{}());
    for (int i = 0; i < 200; ++i) {
      const uint16_t port = bind_loopback(static_cast<uint16_t>(first + static_cast<int>(pick() % static_cast<unsigned>(low - first))));
      if (port != 0) return port;
    }
  }
  return bind_loopback(0);
}

std::string sibling_program(const std::string& name) {
  char self[4096];
  // readlink adds no terminator, so one byte is held back and the end is set from the returned
  // length; a failure gives an empty path.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  self[n > 0 ? n : 0] = 0;
  const std::string path(self);
  return path.substr(0, path.rfind('/')) + "/" + name;
}

// Results come back in the order of envs, whatever order the processes finish in, and hold raw
// wait statuses to be read with the WIFEXITED family.
std::vector<NodeExit> run_processes(const std::string& program,
                                    const std::vector<std::map<std::string, std::string>>& envs, int limitSeconds) {
  const size_t count = envs.size();
  std::vector<pid_t> pids(count, -1);
  std::vector<NodeExit> exits(count);
  for (size_t i = 0; i < count; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      // The variables are set in the child, so the nodes do not see each other's settings and the
      // test's own environment stays as it was.
      for (const auto& [k, v] : envs[i]) setenv(k.c_str(), v.c_str(), 1);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit skips the exit handlers and buffered output copied
      // from the test process.
      _exit(127);
    }
    pids[i] = pid;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  std::vector<bool> done(count, false);
  for (size_t running = count; running > 0;) {
    for (size_t i = 0; i < count; ++i) {
      int st = 0;
      // A failed fork counts as finished at once; passing its -1 to waitpid would reap any child.
      // WNOHANG returns 0 for a process still running, and done keeps a reaped pid from being
      // waited for again.
      if (!done[i] && (pids[i] < 0 || waitpid(pids[i], &st, WNOHANG) == pids[i])) {
        exits[i].status = pids[i] < 0 ? -1 : st;
        done[i] = true;
        --running;
      }
    }
    // One deadline covers the whole group. It is checked after a round of reaping, so nodes found
    // finished in that round are not marked as timed out.
    if (running > 0 && std::chrono::steady_clock::now() > deadline) {
      for (size_t i = 0; i < count; ++i)
        if (!done[i]) {
          kill(pids[i], SIGKILL);
          // This wait blocks, which is fine after SIGKILL, and it collects the process so that no
          // zombie remains.
          waitpid(pids[i], &exits[i].status, 0);
          exits[i].timedOut = true;
        }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return exits;
}

// The -1 of a failed fork does not pass either, since its low bits do not read as a normal exit.
bool exited_cleanly(const NodeExit& e) { return !e.timedOut && WIFEXITED(e.status) && WEXITSTATUS(e.status) == 0; }

std::map<std::string, std::string> node_settings(const std::string& dir, int member, int players, uint16_t port) {
  const std::string nodeDir = dir + "/node" + std::to_string(member);
  return {{"LR_NET_MEMBER", std::to_string(member)},
          {"LR_NET_PLAYERS", std::to_string(players)},
          {"LR_NET_PORT", std::to_string(port)},
          {"LR_NET_BIND", "127.0.0.1"},  // the game server listens on loopback only
          {"LR_LOG_TIME", "1"},          // log lines carry their time, to follow the machines side by side
          {"LR_NET_MASTERS", "4,9,2,13"},
          {"LR_DATA_DIR", nodeDir},
          {"LR_WRITE_DIR", nodeDir},
          {"NODE_OUT", nodeDir + "/report.txt"}};
}

void write_node_messages(const std::string& dir, int players) {
  std::string ai;
  for (int i = 0; i < 16; ++i) ai += "[line " + std::to_string(i) + " %s %s %s]\n";
  for (int m = 0; m < players; ++m) {
    const std::string nodeDir = dir + "/node" + std::to_string(m);
    write_file(nodeDir + "/msg/net.msg", "[wait]\n[%s is at %s]\n");
    write_file(nodeDir + "/msg/ai.msg", ai);
  }
}

std::vector<std::string> run_loopback_game(const std::string& program, const std::string& dir, int players,
                                           const std::map<std::string, std::string>& extra, int limitSeconds) {
  const uint16_t port = free_loopback_port();
  std::vector<std::map<std::string, std::string>> envs;
  for (int m = 0; m < players; ++m) {
    envs.push_back(node_settings(dir, m, players, port));
    // Extra settings are applied last and replace the defaults of the same name on every node.
    for (const auto& [k, v] : extra) envs.back()[k] = v;
  }
  const std::vector<NodeExit> exits = run_processes(program, envs, limitSeconds);
  std::vector<std::string> reports(players);
  for (int m = 0; m < players; ++m) {
    // These are EXPECT checks so that one bad node does not hide the others: the loop goes on, and
    // a node without a report file leaves an empty string at its index.
    EXPECT_FALSE(exits[m].timedOut) << "node " << m << " did not finish in time";
    EXPECT_TRUE(exited_cleanly(exits[m])) << "node " << m << " status " << exits[m].status;
    const std::string path = envs[m].at("NODE_OUT");
    if (file_exists(path)) reports[m] = read_file(path);
  }
  return reports;
}

std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

}  // namespace lrtest
