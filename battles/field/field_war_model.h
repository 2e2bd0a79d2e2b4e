// The field war as a model: two armies of up to ten troops and one general each on a field of 26
// columns and 10 rows, fought in steps. Nothing here draws, plays or waits: the screen watches the
// model through FieldWarView, a lock-step game exchanges orders and shared numbers through
// FieldWarLink, and every random number comes from the draw it is given (the game's seeded one in
// a game), so one input and one draw sequence always give the same battle.
//
// The model's arrays are held per position. Position 0 starts in columns 0-1 and marches right,
// position 1 starts in columns 24-25 and marches left. The roles go by side, wherever a side
// stands: side 1 (the city) stops four columns in front of its lines and holds (engaged), side 0
// (the attacker) marches on through it, and the battle is over when side 0's survivors have
// crossed to the far side (column 18 marching right, column 7 marching left). Every machine holds
// the sides at the same positions (the attacker at position 1); the screen turns the field round
// so that this machine's side stands on the right.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr int FIELD_COLUMNS = 26;
constexpr int FIELD_ROWS = 10;
constexpr int FIELD_CELLS = FIELD_COLUMNS * FIELD_ROWS;
constexpr int FIELD_CELL_UNITS = 3;  // occupants a cell holds; a fourth stays where it was
constexpr int FIELD_TROOPS = 10;
constexpr int FIELD_SLOTS = 20;       // start slots (two columns by ten rows) and mine slots
constexpr int FIELD_CARDS = 10;
constexpr int FIELD_POOL = 7;
// A battle still running after this many steps is over, result by soldiers left. An honest battle
// ends in well under 100 steps; only a walled-in march (a cell ahead full of units that hold and
// mines that never go off once the fighting began) would otherwise run for ever, and the bound
// ends it at the same step on both machines of a lock-step battle.
constexpr int FIELD_STEP_LIMIT = 1000;

// Battle states.
constexpr int FIELD_MARCHING = 0, FIELD_MINES = 1, FIELD_FIGHTING = 3, FIELD_CLASH = 4, FIELD_OVER = 5;
// Occupant types.
constexpr int FIELD_EMPTY = -1, FIELD_TROOP = 0, FIELD_GENERAL = 1, FIELD_MINE = 2;
// Talk keys (the screen's key words) and the attack line.
enum FieldTalkKey { TALK_ATTACK = 0, TALK_HOLD, TALK_SET_TRAP, TALK_IN_TRAP, TALK_NO_HP, TALK_WIN, TALK_LOSE,
                    TALK_DRAW, TALK_ANGER = 10 };

struct FieldOccupant {
  int32_t position = -1;
  int32_t type = FIELD_EMPTY;
  int32_t index = -1;  // troop number; -1 for a general or a mine
};

// A troop or a general on the field: what marching and fighting read.
struct FieldUnit {
  int32_t cell = -1;
  int32_t lineState = -1;  // number from the front within its pair of rows
  int32_t pairRow = 0;     // 0 upper row of its pair, 1 lower
  int32_t moveState = -1;  // -1 set-up, 0 marching, 1 at its line place, 2 in line
  int32_t fightState = 0;  // 0 set-up, 3 fighting, 4 engaged (holds its cell)
};

struct FieldTroop : FieldUnit {
  int32_t soldiers = 0;  // 0-100
  int32_t men = 0;       // figures: soldiers / 10, at least 1 while any soldier is left, at most 9
  int32_t kind = 0;      // 0, 1, 2
};

struct FieldGeneral : FieldUnit {
  int32_t general = -1;
  int32_t onField = 0;  // 0: stays behind and lays mines
  int32_t counter = 0, increment = 1;
  int32_t hp = 0, maxHp = 0, force = 0, intelligence = 0, personality = 0, specialSkill = -1;
  int32_t charge[3] = {1, 1, 1};  // attack thresholds by terrain
  int32_t mark = 0;               // 3 when his special skill suits the terrain
};

struct FieldMine {
  int32_t inUse = 0;
  int32_t cell = -1;
};

// One side as the battle starts (record side 0 the attacker, side 1 the city).
struct FieldWarSideIn {
  int32_t controller = 2;  // 0 this machine's player, 1 another machine's, 2 the computer, 3 automatic
  int32_t soldiers = 1000;
  int32_t blocks[3] = {4, 3, 3};  // ten troop blocks by kind
  int32_t cards[FIELD_CARDS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t pool[FIELD_POOL] = {-1, -1, -1, -1, -1, -1, -1};
  FieldGeneral leader;  // general, onField, hp, maxHp, force, intelligence, personality, skill, charge
};

struct FieldWarInput {
  FieldWarSideIn sides[2];
  int32_t terrain = 0;  // the city's type
  int network = 0;      // 1: the fixed formulas (no draws for mines and clashes)
  int attackerAt = 1;   // the position side 0 takes (the game: 1 on every machine)
};

// What the screen is told. Every call comes while the model is consistent; a call may keep
// drawing (and waiting) before it returns. Nothing it does changes the battle.
class FieldWarView {
 public:
  virtual ~FieldWarView() = default;
  virtual void Placed(int /*position*/, int /*type*/, int /*index*/) {}
  virtual void MineLaid(int /*position*/, int /*cell*/) {}
  virtual void Talk(int /*position*/, int32_t /*general*/, int /*key*/) {}
  virtual void Exploding(const std::vector<int>& /*cells*/) {}
  virtual void Stepped() {}
  virtual void Clash(int /*cell*/) {}
  virtual void Strike(int /*position*/, int /*targetTroop*/, int32_t /*damage*/) {}
  virtual void Fallen(int /*position*/, int /*troop*/, int /*cell*/, int /*firstMan*/, int /*count*/) {}
  virtual void Tactic(int /*position*/, int32_t /*card*/, int32_t /*user*/) {}
  virtual void TerrainChanged(int /*terrain*/) {}
};

class FieldWarModel;

// The lock-step exchange of a battle on two machines (nothing on one machine).
class FieldWarLink {
 public:
  virtual ~FieldWarLink() = default;
  // At the start of a step's work: both sides' orders for the step are in the model on return.
  // false: the game ended (the battle stops).
  virtual bool StepSync(FieldWarModel&) { return true; }
  // The points where both machines meet without a step (mode 0 keeps drawing, -1 does not).
  virtual bool SyncDrawing(FieldWarModel&, int /*mode*/) { return true; }
  // Shared numbers: the machine of the acting position's side runs `draw` and sends `values`; the
  // other receives them. false: the game ended (values untouched).
  virtual bool Share(FieldWarModel&, int /*actingPosition*/, int /*type*/, std::vector<int32_t>& values,
                     const std::function<void(std::vector<int32_t>&)>& draw) {
    draw(values);
    return true;
  }
};

using FieldDraw = std::function<int32_t(uint32_t)>;

class FieldWarModel {
 public:
  // The positions' sides: side 0 at `attackerAt`, side 1 at the other. The controllers play no
  // part, so every machine and every kind of player fight the same battle.
  static void PositionsFor(const FieldWarInput& in, int32_t out[2]);

  // Sets the battle up: positions, generals, troops, permutations (shuffled here unless given).
  void Setup(const FieldWarInput& in, FieldDraw draw, const int32_t (*troopPerm)[FIELD_SLOTS] = nullptr,
             const int32_t (*minePerm)[FIELD_SLOTS] = nullptr);
  void SetView(FieldWarView* view) { view_ = view; }
  void SetLink(FieldWarLink* link) { link_ = link; }
  FieldWarLink* Link() const { return link_; }
  // Permutations drawn the local way (each element swapped with a random one), side 0 then 1.
  static void DrawPermutations(const FieldDraw& draw, int32_t troop[2][FIELD_SLOTS], int32_t mine[2][FIELD_SLOTS]);

  // Deployment, opening talk and mine laying.
  void Deploy();
  // One step (movement, mines, attacks, clashes or lines, tactics). Does nothing once over.
  void Step();
  // The computer's order for a position without one (drawn once per step).
  void ComputerOrders(int position);
  bool ComputerWantsTactic(int position, int32_t card);
  // Applies a tactic card of the position (its user plays it).
  void ApplyTactic(int position, int32_t card, int32_t user);
  // Gives a position's order: the card leaves its list. false when the card is not in the list.
  bool GiveOrder(int position, int32_t card, int32_t user);
  // Runs the whole battle without a screen: Deploy, then steps until over.
  int RunQuick();
  // The result talk and the result: 0 side 0 has more soldiers left, 1 side 1, 2 equal.
  int Finish();

  // Reading.
  int Over() const { return battleState == FIELD_OVER; }
  int32_t SideSoldiers(int side) const;
  int32_t PositionSoldiers(int position) const;
  int SideAt(int position) const { return sideAt[position]; }
  int PositionOf(int side) const { return sideAt[1] == side ? 1 : 0; }
  int Direction(int position) const { return position == 0 ? 1 : -1; }
  // The roles: side 1 holds, side 0 marches through.
  int Holder() const { return PositionOf(1); }
  int Marcher() const { return PositionOf(0); }
  const FieldOccupant* Cell(int cell) const { return cells[cell]; }
  // Consistency: kind totals equal their troops, the occupant lists match the units' cells, men
  // follow soldiers, counts within their ranges. An empty string when all hold.
  std::string CheckInvariants() const;
  // A hash of the battle's state (for comparing two machines step by step).
  uint32_t StateHash() const;
  // Cell anchors on the screen.
  static int AnchorX(int cell) { return 220 + 20 * (cell % FIELD_COLUMNS) - 20 * (cell / FIELD_COLUMNS); }
  static int AnchorY(int cell) { return 80 + 10 * (cell % FIELD_COLUMNS) + 10 * (cell / FIELD_COLUMNS); }
  static int MenFor(int32_t soldiers);

  // State (per position unless named per side).
  int32_t sideAt[2] = {1, 0};
  FieldTroop troops[2][FIELD_TROOPS];
  FieldGeneral generals[2];
  int32_t kindTotals[2][3] = {};
  int32_t controller[2] = {2, 2};
  int32_t cards[2][FIELD_CARDS] = {};
  int32_t pool[2][FIELD_POOL] = {};
  FieldMine mines[2][FIELD_SLOTS];
  int32_t minesLaid[2] = {};
  int32_t orderCard[2] = {-1, -1}, orderUser[2] = {-1, -1};
  int32_t troopPerm[2][FIELD_SLOTS] = {};  // per side
  int32_t minePerm[2][FIELD_SLOTS] = {};   // per side
  int32_t terrain = 0;
  int32_t battleState = FIELD_MARCHING;
  int32_t stepCount = 0;
  int network = 0;
  int stopped = 0;  // the link ended the game
  FieldOccupant cells[FIELD_CELLS][FIELD_CELL_UNITS];

  // Damage (public for the tactics' tests and the screen's numbers).
  void DamageTroop(int position, int troop, int32_t amount);
  void DamageGeneral(int position, int32_t amount);

  // What the model asks of the records (the game fills these; tests give their own): a pool
  // general's intelligence (tactics 20 and 25-27) and whether he may play a card.
  std::function<int32_t(int32_t)> IntelligenceOf;
  std::function<bool(int32_t, int32_t)> CanUse;

 private:
  int32_t Draw(uint32_t n) { return draw_ ? draw_(n) : 0; }
  bool AddOccupant(int cell, int position, int type, int index);
  void RemoveOccupant(int cell, int position, int type, int index);
  bool MoveUnit(int position, int type, int index, FieldUnit* u, int to);
  FieldUnit* Unit(int position, int type, int index);
  bool HasUnitOf(int cell, int position) const;
  int FirstUnitOf(int cell, int position, int* type, int* index) const;
  void LayMines(int position);
  void Stop();
  void MoveAll(std::vector<int>* exploded);
  void ExplodeMines(const std::vector<int>& cells);
  void GeneralStrike(int position);
  void Clashes();
  void ClashAt(int position1Type, int index1, FieldUnit* u);
  void EndTest();
  void FormLines();
  void PlayPendingTactics();
  bool Share(int position, int type, std::vector<int32_t>& values, const std::function<void(std::vector<int32_t>&)>& fn);
  void SetKind(int position, int troop, int kind);
  void RefillKind(int position, int kind);
  void DamageKind(int position, int user, int kind);

  FieldDraw draw_;
  int deployed_ = 0;
  int dump_ = 0;
  FieldWarView* view_ = nullptr;
  FieldWarLink* link_ = nullptr;
};

// Mines a general lays: intelligence / 15 plus a draw of 0-2 (network: plus 1), more with the
// terrain's mine skill; 1 to 20.
int32_t FieldMineCount(const FieldGeneral& g, int32_t terrain, int network, const FieldDraw& draw);
// The troops of a side: ten blocks of 100 by kind, or, for a city side of fewer than 1,000
// soldiers, its soldiers shared by the blocks and filled into troops of at most 100.
void FieldTroopsFor(int32_t soldiers, const int32_t blocks[3], int citySide, FieldTroop out[FIELD_TROOPS]);
