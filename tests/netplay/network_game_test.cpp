// Network games between separate processes on loopback: two to four node programs (each one
// machine with the real layer) play turns, directly or through a bridge server written here from
// the bridge format; the checksums agree at every turn start, chat reaches every machine, a damaged
// record is repaired, a killed client or server leaves the others playing, and the final game
// states are identical.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/node_runner.h"
#include "support/test_support.h"
#include "test_bridge.h"

namespace {

struct NodeResult {
  std::vector<std::string> turns;  // "turn t master m sums a b c"
  std::string end, seats, start;
  std::vector<std::string> lines;
  std::string log;
  int status = -1;
  bool Has(const std::string& prefix) const {
    for (const std::string& l : lines)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
  std::string Field(const std::string& line, const std::string& key) const {
    std::istringstream in(line);
    std::string w;
    while (in >> w)
      if (w == key && in >> w) return w;
    return "";
  }
  std::string Fingerprint() const { return Field(end, "fingerprint"); }
  std::string TurnLine(int t) const {
    for (const std::string& l : turns)
      if (Field(l, "turn") == std::to_string(t)) return l;
    return "";
  }
};

class NetworkGame {
 public:
  NetworkGame(const std::string& name, int players) : players_(players) {
    dir_ = lrtest::scratch_dir(name);
    port_ = lrtest::free_loopback_port();
  }
  void Set(int member, const std::string& key, const std::string& value) { extra_[member][key] = value; }
  void SetAll(const std::string& key, const std::string& value) {
    for (int m = 0; m < players_; ++m) Set(m, key, value);
  }
  // Starts every node, waits for all (bounded) and reads their reports. The limit only catches a
  // hang: a loaded machine may take several times a quiet one's time, so it is given three times
  // what each game names (a 100-turn game takes some 20 s on a quiet machine).
  std::vector<NodeResult> Run(int limitSeconds) {
    limitSeconds *= 3;
    std::vector<std::map<std::string, std::string>> envs;
    for (int m = 0; m < players_; ++m) {
      lrtest::write_file(dir_ + "/node" + std::to_string(m) + "/.keep", "");
      envs.push_back(lrtest::node_settings(dir_, m, players_, port_));
      for (auto& [k, v] : extra_[m]) envs.back()[k] = v;
    }
    const std::vector<lrtest::NodeExit> exits =
        lrtest::run_processes(lrtest::sibling_program("netplay_node"), envs, limitSeconds);
    std::vector<NodeResult> results(players_);
    for (int m = 0; m < players_; ++m) {
      if (exits[m].timedOut) ADD_FAILURE() << "node " << m << " did not finish in time";
      const std::string nodeDir = dir_ + "/node" + std::to_string(m);
      NodeResult& r = results[m];
      r.status = exits[m].status;
      std::istringstream in(lrtest::file_exists(nodeDir + "/report.txt") ? lrtest::read_file(nodeDir + "/report.txt") : "");
      for (std::string line; std::getline(in, line);) {
        r.lines.push_back(line);
        if (line.rfind("turn ", 0) == 0) r.turns.push_back(line);
        if (line.rfind("end ", 0) == 0) r.end = line;
        if (line.rfind("seats ", 0) == 0) r.seats = line;
        if (line.rfind("start ", 0) == 0) r.start = line;
      }
      if (lrtest::file_exists(nodeDir + "/log.txt")) r.log = lrtest::read_file(nodeDir + "/log.txt");
    }
    return results;
  }
  uint16_t port_;

 private:
  int players_;
  std::string dir_;
  std::map<int, std::map<std::string, std::string>> extra_;
};

// Every machine's checksums agree at every turn start both reached, and the games end identical.
void ExpectSameGame(const std::vector<NodeResult>& r, const std::vector<int>& nodes, int turns) {
  for (int n : nodes) {
    ASSERT_FALSE(r[n].end.empty()) << "node " << n << " did not end its game";
    EXPECT_EQ(r[n].Field(r[n].end, "turns"), std::to_string(turns)) << "node " << n;
  }
  for (int t = 0; t < turns; ++t) {
    const std::string first = r[nodes[0]].TurnLine(t);
    for (int n : nodes) EXPECT_EQ(r[n].TurnLine(t), first) << "turn " << t << " node " << n;
  }
  for (int n : nodes) EXPECT_EQ(r[n].Fingerprint(), r[nodes[0]].Fingerprint()) << "node " << n;
}

// Every machine shows the chat lines the others sent.
void ExpectChatEverywhere(const std::vector<NodeResult>& r, const std::vector<int>& nodes) {
  for (int from : nodes)
    for (int n : nodes) {
      if (n == from) continue;
      const std::string line = "from " + std::to_string(from);
      EXPECT_NE(r[n].log.find(line), std::string::npos) << "node " << n << " lacks chat " << line;
    }
}

TEST(NetworkGame, TwoThreeAndFourMachinesPlayAHundredTurnsAndAgree) {
  for (int players : {2, 3, 4}) {
    SCOPED_TRACE(players);
    NetworkGame game("players" + std::to_string(players), players);
    game.SetAll("NODE_TURNS", "100");
    const std::vector<NodeResult> r = game.Run(90);
    std::vector<int> all;
    for (int m = 0; m < players; ++m) all.push_back(m);
    ExpectSameGame(r, all, 100);
    ExpectChatEverywhere(r, all);
    for (int m = 0; m < players; ++m) {
      EXPECT_EQ(r[m].Field(r[m].seats, "dropped"), "0") << "node " << m;
      // Own master last on the board: "board" ends with this machine's master.
      EXPECT_EQ(r[m].start.substr(r[m].start.rfind(' ') + 1), r[m].Field(r[m].start, "master"));
    }
  }
}

// A test may name the member that starts as the session's server: the others join it, and the
// game is the same on every machine.
TEST(NetworkGame, TheMemberTheSettingNamesStartsAsTheServer) {
  NetworkGame game("server_member", 3);
  game.SetAll("NODE_TURNS", "9");
  game.SetAll("LR_NET_SERVER_MEMBER", "2");
  const std::vector<NodeResult> r = game.Run(60);
  ExpectSameGame(r, {0, 1, 2}, 9);
  for (int m = 0; m < 3; ++m) EXPECT_EQ(r[m].Field(r[m].start, "server"), m == 2 ? "1" : "0") << "node " << m;
}

TEST(NetworkGame, ADamagedRecordIsFoundAndRepaired) {
  NetworkGame game("damage", 3);
  game.SetAll("NODE_TURNS", "12");
  game.Set(1, "NODE_DAMAGE_TURN", "6");  // turn 6 belongs to the server's master: the server sends the packs
  const std::vector<NodeResult> r = game.Run(60);
  ExpectSameGame(r, {0, 1, 2}, 12);
  EXPECT_TRUE(r[1].Has("damaged 6"));
  EXPECT_NE(r[0].log.find("seat 1 differs: masters 1 cities 1 generals 1"), std::string::npos) << r[0].log;
}

TEST(NetworkGame, AKilledClientPassesToTheComputerAndTheOthersGoOn) {
  NetworkGame game("client_killed", 3);
  game.SetAll("NODE_TURNS", "16");
  game.Set(2, "NODE_KILL_TURN", "4");  // dies when it should roll at turn 5
  const std::vector<NodeResult> r = game.Run(60);
  EXPECT_TRUE(r[2].Has("killed 5"));
  ExpectSameGame(r, {0, 1}, 16);
  // The server decides the turn for the computer (after its wait handed it over, or at once when the
  // drop came before its wait began); the other client takes the server's roll.
  EXPECT_TRUE(r[0].Has("computer decides 5 master 2"));
  for (int n : {0, 1}) EXPECT_EQ(r[n].seats.substr(0, 13), "seats 1 1 0 0") << "node " << n;
}

// A client dies right after its roll left it: the server passes the roll on to every client before
// it hears of the drop, and every machine takes the roll rather than handing that turn over.
TEST(NetworkGame, AClientKilledAfterItsRollKeepsTheOthersOneGame) {
  NetworkGame game("client_killed_after_roll", 3);
  game.SetAll("NODE_TURNS", "12");
  game.Set(2, "NODE_KILL_AFTER_ROLL", "5");
  const std::vector<NodeResult> r = game.Run(60);
  EXPECT_TRUE(r[2].Has("killed after roll 5"));
  ExpectSameGame(r, {0, 1}, 12);
  EXPECT_FALSE(r[0].Has("computer decides 5 ")) << "the server rolled turn 5 again";
}

TEST(NetworkGame, AKilledServerIsReplacedAndTheGameGoesOn) {
  NetworkGame game("server_killed", 3);
  game.SetAll("NODE_TURNS", "12");
  game.Set(0, "NODE_KILL_TURN", "3");  // the server dies when it should roll at turn 3
  const std::vector<NodeResult> r = game.Run(90);
  EXPECT_TRUE(r[0].Has("killed 3"));
  ExpectSameGame(r, {1, 2}, 12);
  EXPECT_TRUE(r[1].Has("takeover 3 master 4 server 1"));
  EXPECT_EQ(r[1].Field(r[1].seats, "server"), "1");
  EXPECT_EQ(r[2].Field(r[2].seats, "server"), "0");
  for (int n : {1, 2}) EXPECT_EQ(r[n].seats.substr(0, 13), "seats 0 1 1 0") << "node " << n;
}

// The server dies half-way through passing a roll on: the machines left settle what the old server
// passed on before they go on, so the roll reaches both or neither and they stay one game.
TEST(NetworkGame, AServerKilledHalfWayThroughPassingARollOnSplitsNothing) {
  struct Cut {
    const char* name;
    const char* turn;  // whose roll: turn 3 the server's own, turn 4 a client's
    const char* after;  // clients that got it before the server died
  };
  for (const Cut& cut : {Cut{"own_roll_to_one", "3", "1"}, Cut{"client_roll_to_none", "4", "0"}}) {
    SCOPED_TRACE(cut.name);
    NetworkGame game(std::string("cut_") + cut.name, 3);
    game.SetAll("NODE_TURNS", "12");
    game.Set(0, "NODE_CUT_TURN", cut.turn);
    game.Set(0, "NODE_CUT_AFTER", cut.after);
    const std::vector<NodeResult> r = game.Run(90);
    EXPECT_TRUE(r[0].Has(std::string("cut armed ") + cut.turn));
    EXPECT_TRUE(r[0].end.empty()) << "the server was to die in turn " << cut.turn;
    ExpectSameGame(r, {1, 2}, 12);
    for (int n : {1, 2}) EXPECT_EQ(r[n].seats.substr(0, 13), "seats 0 1 1 0") << "node " << n;
  }
}

// The drops of one seat in a machine's log, as "type: reason" with their counts.
std::map<std::string, int> DropsOf(const NodeResult& r, int seat) {
  std::map<std::string, int> rows;
  std::istringstream in(r.log);
  const std::string from = " seat " + std::to_string(seat) + " size ";
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    const size_t at = line.find("[net] dropped message type ");
    if (at == std::string::npos || line.find(from) == std::string::npos) continue;
    std::istringstream words(line.substr(at + 27));
    std::string type;
    words >> type;
    const size_t colon = line.find(": ", at);
    ++rows[type + ": " + (colon == std::string::npos ? "" : line.substr(colon + 2))];
  }
  return rows;
}

// A seated client sends, every turn, well-formed messages that are not its to send. The server
// drops each (the ones it would relay are dropped by the other client as well) with its reason; the
// honest machines play the same game as without it, and none of their waits runs out.
TEST(NetworkGame, AHostileSeatedMemberIsDroppedAndTheOthersPlayOn) {
  NetworkGame game("hostile", 3);
  game.SetAll("NODE_TURNS", "30");
  game.SetAll("NODE_TURN_MS", "40");  // a game's turn takes its animations' time at least
  game.Set(2, "NODE_HOSTILE", "1");
  const std::vector<NodeResult> r = game.Run(90);
  ExpectSameGame(r, {0, 1}, 30);
  // What the server drops before it relays (a stray remote action) never reaches the other client;
  // what only a machine's own state can judge is relayed and dropped there too.
  enum class Other { Drops, NeverSees, Either };
  struct Row {
    const char* drop;
    Other other;
  };
  const Row rows[] = {
      // Out of turn: before the server opened the turn it is relayed and dropped everywhere.
      {"102: not the seat that decides the moving master", Other::Either},
      {"102: a second roll in one turn", Other::NeverSees},
      {"105: an answer no wait took", Other::Drops},
      {"106: an answer no wait took", Other::Drops},
      {"3002: no visit of its venue is open", Other::NeverSees},
      {"3102: no visit of its venue is open", Other::NeverSees},
      {"3103: no visit of its venue is open", Other::NeverSees},
      {"3203: no visit of its venue is open", Other::NeverSees},
      {"3703: no visit of its venue is open", Other::NeverSees},
      {"3803: no visit of its venue is open", Other::NeverSees},
      {"3903: no visit of its venue is open", Other::NeverSees},
      {"201: its game is not running", Other::NeverSees},
      {"109: speaks for a master another seat decides", Other::NeverSees},
      {"112: no verdict asked for this table's packs", Other::Drops},
      {"111: only the server sends it", Other::NeverSees},
      {"301: no handler for the type", Other::NeverSees},
      {"302: no handler for the type", Other::NeverSees},
  };
  const std::map<std::string, int> server = DropsOf(r[0], 2), client = DropsOf(r[1], 2);
  for (const Row& row : rows) {
    EXPECT_GT(server.count(row.drop), 0u) << "the server did not drop " << row.drop;
    if (row.other == Other::Drops) {
      EXPECT_GT(client.count(row.drop), 0u) << "the other client did not drop " << row.drop;
    } else if (row.other == Other::NeverSees) {
      EXPECT_EQ(client.count(row.drop), 0u) << "the server relayed " << row.drop;
    }
  }
  for (const auto& [drop, n] : server)
    std::printf("hostile seat 2, server: %-60s %d\n", drop.c_str(), n);
  for (const auto& [drop, n] : client)
    std::printf("hostile seat 2, client: %-60s %d\n", drop.c_str(), n);
  // Each log line starts with its time in milliseconds.
  EXPECT_TRUE(!r[0].log.empty() && std::isdigit(static_cast<unsigned char>(r[0].log[0])));
  // The honest machines drop nothing of each other's.
  EXPECT_TRUE(DropsOf(r[0], 1).empty());
  EXPECT_TRUE(DropsOf(r[1], 0).empty());
  // The same game without the hostile member, for the pace: measured by hand the two differ by a
  // few percent; the bound here leaves room for a loaded test machine.
  NetworkGame plain("hostile_baseline", 3);
  plain.SetAll("NODE_TURNS", "30");
  plain.SetAll("NODE_TURN_MS", "40");
  const std::vector<NodeResult> p = plain.Run(90);
  ExpectSameGame(p, {0, 1, 2}, 30);
  auto figure = [](const NodeResult& n, const char* prefix, const char* key) {
    for (const std::string& line : n.lines)
      if (line.rfind(prefix, 0) == 0) return std::stod(n.Field(line, key));
    return 0.0;
  };
  std::printf("turns per second: %.2f with the hostile member, %.2f without; median turn %.2f ms and %.2f ms\n",
              figure(r[0], "rate ", "rate"), figure(p[0], "rate ", "rate"), figure(r[0], "pace ", "median"),
              figure(p[0], "pace ", "median"));
  // The pace is a figure only (two runs a minute apart on a loaded machine differ by more than
  // the hostile member costs). That he holds no honest machine up shows in their logs: no wait of
  // theirs ran out.
  EXPECT_GT(figure(p[0], "pace ", "median"), 0.0);
  for (int m : {0, 1})
    for (const char* ranOut : {"did not arrive", "never came", " s: its link counts as lost", " s: it leaves the game"})
      EXPECT_EQ(r[m].log.find(ranOut), std::string::npos) << "node " << m << ": " << ranOut;
}

TEST(NetworkGame, BelowTwoPlayersTheGameEnds) {
  NetworkGame game("two_players", 2);
  game.SetAll("NODE_TURNS", "20");
  game.Set(1, "NODE_KILL_TURN", "2");  // dies at turn 3
  const std::vector<NodeResult> r = game.Run(60);
  ASSERT_FALSE(r[0].end.empty());
  EXPECT_EQ(r[0].Field(r[0].end, "over"), "1");
  EXPECT_EQ(r[0].Field(r[0].end, "left"), "9");  // the master of the player who left
}

TEST(NetworkGame, TheSameGamePlaysThroughABridgeServer) {
  TestBridge bridge;
  ASSERT_EQ(bridge.Start(0), 1);
  NetworkGame game("bridge", 3);
  game.SetAll("NODE_TURNS", "30");
  game.SetAll("LR_NET_BRIDGE", "1");
  game.SetAll("LR_BRIDGE_IP", "127.0.0.1");
  game.SetAll("LR_BRIDGE_PORT", std::to_string(bridge.Port()));
  const std::vector<NodeResult> r = game.Run(90);
  ExpectSameGame(r, {0, 1, 2}, 30);
  ExpectChatEverywhere(r, {0, 1, 2});
  EXPECT_GT(bridge.PassedPackets().size(), 100u);
  bridge.Stop();
}

}  // namespace
