// Test-side helpers for tests that start several node programs (one machine each) on loopback: a
// free port, the node program built next to the test, running the nodes with a time limit, and
// reading their report lines.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lrtest {

// A loopback TCP port free at this moment, outside the range outgoing connections are given.
uint16_t free_loopback_port();

// A program built in the same folder as the running test program.
std::string sibling_program(const std::string& name);

struct NodeExit {
  int status = -1;  // as waitpid gives it
  bool timedOut = false;
};

// Starts `program` once per entry of `envs` (each entry's variables set in that process) and waits
// for all of them. A process still running after limitSeconds is killed and marked timedOut, so a
// hung machine can never hang the test.
std::vector<NodeExit> run_processes(const std::string& program,
                                    const std::vector<std::map<std::string, std::string>>& envs, int limitSeconds);

// True when the process ran to its end and returned 0.
bool exited_cleanly(const NodeExit& e);

// The settings of machine `member` of a `players`-machine game on loopback `port`: its own folder
// dir/node<member> for data, writes and its report (report.txt there), seats for masters 4, 9, 2, 13.
std::map<std::string, std::string> node_settings(const std::string& dir, int member, int players, uint16_t port);

// Stand-in message files for each machine's data folder (dir/node<m>/msg): the waiting line of
// "net.msg" and sixteen announcement lines of "ai.msg" with three %s each.
void write_node_messages(const std::string& dir, int players);

// Runs `program` as every machine of one game on loopback (node_settings plus `extra`) and returns
// each machine's report. A machine that hangs past limitSeconds or does not end cleanly fails the
// calling test.
std::vector<std::string> run_loopback_game(const std::string& program, const std::string& dir, int players,
                                           const std::map<std::string, std::string>& extra, int limitSeconds);

// The lines of `text` that start with `prefix`, in order.
std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix);

}  // namespace lrtest
