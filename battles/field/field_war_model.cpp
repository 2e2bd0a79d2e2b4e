// The field war model: see field_war_model.h.
#include "battles/field/field_war_model.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace {

// Plays a field war as a fixed-step battle on a grid of cells, kept apart from drawing and
// networking through an optional view and link. Setup fills the two positions from the sides'
// input, Deploy stands the units on the cells and lays mines, and Step then runs strikes,
// movement, explosions, line forming or clashes, and pending tactics until the state is over;
// Finish compares the survivors. A unit's place is stored twice, in its own cell field and in the
// cell's occupant list, and soldiers are also summed per kind, so changes go through the helpers
// that keep these copies equal.
constexpr int kEndColumn[2] = {18, 7};  // side 0 is through once its survivors stand here or beyond
constexpr int kLineFront[2] = {8, 17};  // the line's front column of each position
constexpr int kEngageAhead = 4;         // side 1 holds this many columns in front of its line place

int Column(int cell) { return cell % FIELD_COLUMNS; }
int Row(int cell) { return cell / FIELD_COLUMNS; }

// Slots run row by row through a block two columns wide, at the left edge for position 0 and the
// right edge for position 1. Slot 5 is the second column (5 % 2 = 1) of row 2 (5 / 2).
int SlotCell(int position, int slot) {
  const int column = (position == 0 ? 0 : FIELD_COLUMNS - 2) + slot % 2;
  return column + FIELD_COLUMNS * (slot / 2);
}

// True when v holds 0 to n - 1 once each: n entries in range without a repeat leave no number out.
// Callers use the entries as array indices, so this check has to come before a list from outside
// is used.
bool IsPermutation(const int32_t* v, int n) {
  std::vector<int> seen(n, 0);
  for (int i = 0; i < n; ++i) {
    if (v[i] < 0 || v[i] >= n || seen[v[i]]) return false;
    seen[v[i]] = 1;
  }
  return true;
}

// The fourth and later steps of "fieldwar.txt": written only when asked for (LR_FIELDWAR_TXT set).
void DumpPermutations(const int32_t perm[2][FIELD_SLOTS]) {
  // Opening for writing drops the previous content, so the file holds the latest dump and not a
  // log. A failed open is ignored and the battle goes on.
  std::FILE* f = std::fopen("fieldwar.txt", "wb");
  if (!f) return;
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < FIELD_SLOTS; ++i) std::fprintf(f, "[%d][%.2d][%.3d]\n", p, i, perm[p][i]);
  std::fclose(f);
}

}  // namespace

// A troop's figure count, one man per ten soldiers but held to 1 to 9: 100 soldiers show 9 men, 45
// show 4, and 3 still show 1. Zero men therefore means exactly zero soldiers, which is why the
// rest of the model can test men to see whether a troop stands.
int FieldWarModel::MenFor(int32_t soldiers) {
  if (soldiers <= 0) return 0;
  return std::clamp(soldiers / 10, 1, 9);
}

// With intelligence 90 the base is 6. A network game makes that 7, or 10 with the skill matching
// the terrain, and consumes no draw; otherwise the draws give 6 to 8, or 7 to 11 when skilled,
// before the clamp. The upper clamp matters because LayMines uses the count to walk a list of
// FIELD_SLOTS entries.
int32_t FieldMineCount(const FieldGeneral& g, int32_t terrain, int network, const FieldDraw& draw) {
  const bool skilled = g.specialSkill == 20 + terrain;
  int32_t n = g.intelligence / 15;
  if (network) {
    n += 1 + (skilled ? 3 : 0);
  } else {
    n += draw(3);
    if (skilled) n += draw(3) + 1;
  }
  return std::clamp(n, 1, FIELD_SLOTS);
}

// Splits a side into troops of at most 100 soldiers of one kind. Entries not filled stay at the
// default troop, and the men are derived at the very end, once the soldier counts are final.
void FieldTroopsFor(int32_t soldiers, const int32_t blocks[3], int citySide, FieldTroop out[FIELD_TROOPS]) {
  for (int t = 0; t < FIELD_TROOPS; ++t) out[t] = FieldTroop{};
  soldiers = std::max(0, soldiers);
  int t = 0;
  // Here the blocks alone decide: one block is one full troop of 100, and the soldiers argument
  // does not enter the result. Blocks beyond FIELD_TROOPS are cut off.
  if (!citySide || soldiers >= 1000) {
    for (int k = 0; k < 3; ++k)
      for (int b = 0; b < blocks[k] && t < FIELD_TROOPS; ++b, ++t) {
        out[t].soldiers = 100;
        out[t].kind = k;
      }
  } else {
    // A block stands for a tenth of the soldiers, and kind 2 takes the rounding remainder so that
    // the shares add up. For 437 soldiers and blocks 5, 3, 2 the shares are 215, 129 and 93, which
    // become troops of 100, 100, 15, 100, 29 and 93.
    int32_t share[3] = {blocks[0] * (soldiers / 10), blocks[1] * (soldiers / 10), 0};
    share[2] = soldiers - share[0] - share[1];
    for (int k = 0; k < 3; ++k)
      while (share[k] > 0 && t < FIELD_TROOPS) {
        const int32_t n = std::min(100, share[k]);
        out[t].soldiers = n;
        out[t].kind = k;
        share[k] -= n;
        ++t;
      }
    // Ten troops hold 1,000, so what is left (kind 2's odd soldiers when it has no block) tops up
    // the troops in order.
    int32_t rest = share[0] + share[1] + share[2];
    // For 999 soldiers and blocks 4, 3, 3 the shares are 396, 297 and 306. They fill ten troops
    // and leave 6 over: the fourth troop rises from 96 to 100 and the seventh from 97 to 99, so no
    // soldier is lost.
    for (int i = 0; i < FIELD_TROOPS && rest > 0; ++i) {
      const int32_t n = std::min(rest, 100 - out[i].soldiers);
      out[i].soldiers += n;
      rest -= n;
    }
  }
  for (int i = 0; i < FIELD_TROOPS; ++i) out[i].men = FieldWarModel::MenFor(out[i].soldiers);
}

// Fills the map from position (left 0, right 1) to side (attacker 0, city 1). A nonzero attackerAt
// puts the attacker on the right. The map is its own inverse, since it either keeps both numbers
// or swaps them.
void FieldWarModel::PositionsFor(const FieldWarInput& in, int32_t out[2]) {
  const int a = in.attackerAt == 0 ? 0 : 1;
  out[a] = 0;
  out[1 - a] = 1;
}

void FieldWarModel::DrawPermutations(const FieldDraw& draw, int32_t troop[2][FIELD_SLOTS],
                                     int32_t mine[2][FIELD_SLOTS]) {
  int32_t* lists[4] = {troop[0], troop[1], mine[0], mine[1]};
  for (int32_t* l : lists) {
    for (int i = 0; i < FIELD_SLOTS; ++i) l[i] = i;
    for (int i = 0; i < FIELD_SLOTS; ++i) std::swap(l[i], l[draw(FIELD_SLOTS)]);
  }
}

// Resets the model for a new battle. Most arrays are indexed by position, but the permutations are
// indexed by side, so a side keeps its layout lists whichever end of the field it starts from.
void FieldWarModel::Setup(const FieldWarInput& in, FieldDraw draw, const int32_t (*tp)[FIELD_SLOTS],
                          const int32_t (*mp)[FIELD_SLOTS]) {
  draw_ = std::move(draw);
  PositionsFor(in, sideAt);
  terrain = std::clamp(in.terrain, 0, 2);
  network = in.network;
  battleState = FIELD_MARCHING;
  stepCount = 0;
  stopped = 0;
  deployed_ = 0;
  dump_ = std::getenv("LR_FIELDWAR_TXT") != nullptr;
  for (auto& cell : cells)
    for (auto& o : cell) o = FieldOccupant{};
  for (int p = 0; p < 2; ++p) {
    const FieldWarSideIn& s = in.sides[sideAt[p]];
    controller[p] = s.controller;
    std::copy(std::begin(s.cards), std::end(s.cards), cards[p]);
    std::copy(std::begin(s.pool), std::end(s.pool), pool[p]);
    generals[p] = s.leader;
    FieldGeneral& g = generals[p];
    // Clears just the unit part of the copied leader (cell and movement states); the skills, HP
    // and force that came with the input stay.
    static_cast<FieldUnit&>(g) = FieldUnit{};
    g.counter = 0;
    g.increment = 1;
    g.mark = g.specialSkill == 23 + terrain ? 3 : 0;
    if (g.general < 0) g.onField = 0;
    FieldTroopsFor(s.soldiers, s.blocks, sideAt[p] == 1, troops[p]);
    for (int k = 0; k < 3; ++k) kindTotals[p][k] = 0;
    // The totals must match the troops from the start, because later changes adjust them by
    // differences instead of summing again. CheckInvariants compares the two.
    for (const FieldTroop& t : troops[p]) kindTotals[p][t.kind] += t.soldiers;
    for (auto& m : mines[p]) m = FieldMine{};
    minesLaid[p] = 0;
    orderCard[p] = orderUser[p] = -1;
  }
  // Given lists are taken only when all four are valid; one bad list discards the whole set and
  // fresh ones are drawn. Taking given lists uses up no draws.
  if (tp && mp && IsPermutation(tp[0], FIELD_SLOTS) && IsPermutation(tp[1], FIELD_SLOTS) &&
      IsPermutation(mp[0], FIELD_SLOTS) && IsPermutation(mp[1], FIELD_SLOTS)) {
    for (int s = 0; s < 2; ++s) {
      std::copy(tp[s], tp[s] + FIELD_SLOTS, troopPerm[s]);
      std::copy(mp[s], mp[s] + FIELD_SLOTS, minePerm[s]);
    }
  } else {
    DrawPermutations(draw_, troopPerm, minePerm);
  }
}

// ---- Cells ---------------------------------------------------------------------------------------

bool FieldWarModel::AddOccupant(int cell, int position, int type, int index) {
  // Takes the first empty entry of the cell and returns false when the cell is full or off the
  // field. Callers must look at the result before they store the cell in a unit.
  if (cell < 0 || cell >= FIELD_CELLS) return false;
  for (FieldOccupant& o : cells[cell])
    if (o.type == FIELD_EMPTY) {
      o = FieldOccupant{position, type, index};
      return true;
    }
  return false;
}

void FieldWarModel::RemoveOccupant(int cell, int position, int type, int index) {
  if (cell < 0 || cell >= FIELD_CELLS) return;
  FieldOccupant* list = cells[cell];
  for (int k = 0; k < FIELD_CELL_UNITS; ++k)
    if (list[k].position == position && list[k].type == type && list[k].index == index) {
      // The later entries move up so that the list stays packed, with empty entries at its end;
      // CheckInvariants reports a gap. The order matters too, since FirstUnitOf picks by it.
      for (int j = k; j + 1 < FIELD_CELL_UNITS; ++j) list[j] = list[j + 1];
      list[FIELD_CELL_UNITS - 1] = FieldOccupant{};
      return;
    }
}

bool FieldWarModel::MoveUnit(int position, int type, int index, FieldUnit* u, int to) {
  // The new cell is entered before the old one is left, so a full target makes the move fail with
  // the unit still listed where it was.
  if (to < 0 || to >= FIELD_CELLS || !AddOccupant(to, position, type, index)) return false;
  RemoveOccupant(u->cell, position, type, index);
  u->cell = to;
  return true;
}

FieldUnit* FieldWarModel::Unit(int position, int type, int index) {
  if (type == FIELD_GENERAL) return &generals[position];
  if (type == FIELD_TROOP && index >= 0 && index < FIELD_TROOPS) return &troops[position][index];
  return nullptr;
}

// Finds the first troop or general of a position in list order, passing over mines. The cell is
// not range-checked here, so callers have to rule out a unit whose cell is -1 first.
int FieldWarModel::FirstUnitOf(int cell, int position, int* type, int* index) const {
  for (const FieldOccupant& o : cells[cell])
    if (o.position == position && (o.type == FIELD_TROOP || o.type == FIELD_GENERAL)) {
      *type = o.type;
      *index = o.index;
      return 1;
    }
  return 0;
}

bool FieldWarModel::HasUnitOf(int cell, int position) const {
  int type = 0, index = 0;
  return FirstUnitOf(cell, position, &type, &index) != 0;
}

// ---- Set-up --------------------------------------------------------------------------------------

void FieldWarModel::Deploy() {
  // Places troop t on slot perm[t] and the leader on the entry after the last troop's, so the
  // permutation keeps two units of a side off the same slot. Troops without men are left out and
  // take no cell.
  for (int p = 0; p < 2; ++p) {
    const int32_t* perm = troopPerm[sideAt[p]];
    for (int t = 0; t < FIELD_TROOPS; ++t) {
      FieldTroop& tr = troops[p][t];
      if (tr.men <= 0) continue;
      const int cell = SlotCell(p, perm[t]);
      if (AddOccupant(cell, p, FIELD_TROOP, t)) tr.cell = cell;
      if (view_) view_->Placed(p, FIELD_TROOP, t);
    }
    FieldGeneral& g = generals[p];
    if (g.onField && g.general >= 0) {
      const int cell = SlotCell(p, perm[FIELD_TROOPS]);
      if (AddOccupant(cell, p, FIELD_GENERAL, -1)) g.cell = cell;
      if (view_) view_->Placed(p, FIELD_GENERAL, -1);
    }
  }
  deployed_ = 1;
  if (link_ && !link_->SyncDrawing(*this, 0)) return Stop();
  if (view_) {
    if (generals[0].general >= 0) view_->Talk(0, generals[0].general, TALK_ATTACK);
    if (generals[1].general >= 0) view_->Talk(1, generals[1].general, TALK_HOLD);
  }
  // A leader who is not on the field lays mines instead. This follows the placing of both sides'
  // units, and both positions may do it.
  for (int p = 0; p < 2; ++p) {
    if (generals[p].onField || generals[p].general < 0) continue;
    if (view_) view_->Talk(p, generals[p].general, TALK_SET_TRAP);
    LayMines(p);
  }
  if (link_ && !link_->SyncDrawing(*this, -1)) return Stop();
}

void FieldWarModel::LayMines(int position) {
  const int32_t count = FieldMineCount(generals[position], terrain, network, draw_);
  const int32_t* perm = minePerm[sideAt[position]];
  for (int i = 0; i < count; ++i) {
    const int d = perm[i];
    // Mines use the same two-column slots as the troops, but shifted to the enemy's half: columns
    // 21 and 22 for position 0, 3 and 4 for position 1. For d = 5 that is row 2, column 22 or
    // column 4.
    const int cell = d % 2 + d / 2 * FIELD_COLUMNS + 21 - 18 * position;
    // A full cell costs the mine: it is neither recorded nor counted, and no other cell is tried.
    if (!AddOccupant(cell, position, FIELD_MINE, -1)) continue;
    mines[position][i] = FieldMine{1, cell};
    ++minesLaid[position];
    if (view_) view_->MineLaid(position, cell);
  }
}

// Ends the battle early when the link reports failure. Callers return straight after it, and
// Finish reads the stopped flag to leave out the closing talk and synchronisation.
void FieldWarModel::Stop() {
  stopped = 1;
  battleState = FIELD_OVER;
}

// ---- A step --------------------------------------------------------------------------------------

void FieldWarModel::Step() {
  if (battleState == FIELD_OVER) return;
  for (int p = 0; p < 2; ++p)
    if (controller[p] >= 2 && orderCard[p] < 0) ComputerOrders(p);
  if (link_ && !link_->StepSync(*this)) return Stop();
  ++stepCount;
  // From the 51st step on, each step writes the file again with the current troop lists.
  if (dump_ && stepCount >= 51) DumpPermutations(troopPerm);
  int struck = 0;
  for (int p = 0; p < 2 && battleState != FIELD_OVER; ++p) {
    FieldGeneral& g = generals[p];
    // The counter is tested before MoveAll raises it. With a charge of 5 and an increment of 1 the
    // first strike falls in step 6, then in 11 and 16. The floor of 1 keeps a charge of zero from
    // striking in the first step, before the counter has moved at all. The charge is looked up by
    // terrain, so a terrain change can bring a strike nearer or push it back.
    if (!g.onField || g.cell < 0 || g.counter < std::max(1, g.charge[terrain])) continue;
    GeneralStrike(p);
    g.counter = 0;
    struck = 1;
  }
  if (battleState == FIELD_OVER) return;
  std::vector<int> exploded;
  MoveAll(&exploded);
  if (!exploded.empty()) ExplodeMines(exploded);
  if ((struck || !exploded.empty()) && link_ && !link_->SyncDrawing(*this, -1)) return Stop();
  if (view_) view_->Stepped();
  if (battleState == FIELD_FIGHTING || battleState == FIELD_CLASH) {
    Clashes();
    EndTest();
  } else {
    FormLines();
  }
  PlayPendingTactics();
  // The step limit is tested last, so the final step is still played in full, its tactics
  // included.
  if (battleState != FIELD_OVER && stepCount >= FIELD_STEP_LIMIT) battleState = FIELD_OVER;
}

void FieldWarModel::MoveAll(std::vector<int>* exploded) {
  const int holder = Holder();
  // The holding side stops four columns in front of its line place once the fighting began.
  const auto holds = [&](int p, const FieldUnit* u, int column) {
    // A leftward holder first in line halts at column 13 (0 + 17 - 4) and the third at 15; a
    // rightward one halts at 12 and 10. Fight state 3 means advancing to battle, and 4 means
    // halted and engaged.
    if (p != holder || u->fightState != 3) return false;
    return Direction(p) < 0 ? column <= u->lineState + kLineFront[1] - kEngageAhead
                            : column >= kLineFront[0] - u->lineState + kEngageAhead;
  };
  const auto moveOne = [&](int p, int type, int index, FieldUnit* u) {
    if (u->cell < 0 || u->fightState == 4) return;
    const int dir = Direction(p);
    const int column = Column(u->cell);
    if (holds(p, u, column)) {
      u->fightState = 4;
      return;
    }
    // A target of -1 means no move this step. Units go one column ahead while marching or
    // advancing to fight, stay at the field's edge, and otherwise leave their row only to close up
    // to the upper row of their pair.
    int to = -1;
    if (u->moveState == -1 || u->moveState == 0 || u->fightState == 3) {
      if (column + dir >= 0 && column + dir < FIELD_COLUMNS) to = u->cell + dir;
    } else if (u->moveState == 1 && u->pairRow == 1 && Row(u->cell) % 2 == 1) {
      to = u->cell - FIELD_COLUMNS;
    }
    // A full cell ahead blocks the unit without changing its state, so it tries again in the next
    // step.
    if (to < 0 || !MoveUnit(p, type, index, u, to)) return;
    if (u->moveState == 1 && to == u->cell && Row(to) % 2 == 0) u->pairRow = 0;
    // Tested again after the move, so a holder that reaches its stop is engaged for this very
    // step's clashes instead of the next one's.
    if (holds(p, u, Column(to))) u->fightState = 4;
    // Mines go off only before the fighting starts, and whoever laid them. The cell is merely
    // noted, and once, so that units arriving later in the same step are caught by the same
    // explosion.
    if (battleState < FIELD_FIGHTING) {
      bool mine = false;
      for (const FieldOccupant& o : cells[to]) mine = mine || o.type == FIELD_MINE;
      if (mine) {
        if (std::find(exploded->begin(), exploded->end(), to) == exploded->end()) exploded->push_back(to);
        if (type == FIELD_GENERAL && view_) view_->Talk(p, generals[p].general, TALK_IN_TRAP);
      }
    }
  };
  for (int p = 0; p < 2; ++p) {
    for (int t = 0; t < FIELD_TROOPS; ++t)
      if (troops[p][t].men > 0) moveOne(p, FIELD_TROOP, t, &troops[p][t]);
    FieldGeneral& g = generals[p];
    if (g.cell >= 0) {
      moveOne(p, FIELD_GENERAL, -1, &g);
      // The counter grows while the leader stands on the field, whether or not he moved.
      g.counter += g.increment;
    }
  }
}

void FieldWarModel::ExplodeMines(const std::vector<int>& hit) {
  // Sorting fixes the order of the damage draws by cell number, whatever order the units stepped
  // in.
  std::vector<int> sorted = hit;
  std::sort(sorted.begin(), sorted.end());
  if (view_) view_->Exploding(sorted);
  for (int cell : sorted) {
    // Works on a copy because the damage calls and the mine's removal shift the live list, which
    // would make the loop skip occupants.
    FieldOccupant list[FIELD_CELL_UNITS];
    std::copy(cells[cell], cells[cell] + FIELD_CELL_UNITS, list);
    for (const FieldOccupant& o : list) {
      if (o.type == FIELD_TROOP) {
        const FieldTroop& t = troops[o.position][o.index];
        // A troop loses three tenths, so 100 soldiers lose 30, plus a draw of 0 to 3 outside
        // network games. For the leader below, intelligence 90 gives 35 - 15 = 20 HP lost, with a
        // floor of 1.
        DamageTroop(o.position, o.index, t.soldiers * 3 / 10 + (network ? 0 : Draw(4)));
      } else if (o.type == FIELD_GENERAL) {
        DamageGeneral(o.position, std::max(1, 35 - generals[o.position].intelligence / 6));
      } else if (o.type == FIELD_MINE) {
        for (FieldMine& m : mines[o.position])
          if (m.inUse && m.cell == cell) m = FieldMine{};
        RemoveOccupant(cell, o.position, FIELD_MINE, -1);
      }
    }
  }
}

// The common path for soldier losses. The amount is clamped to what the troop has, so neither the
// troop nor its kind total can go below zero. An emptied troop leaves its cell, but the view is
// told of the fallen first, while the cell is still known.
void FieldWarModel::DamageTroop(int position, int troop, int32_t amount) {
  FieldTroop& t = troops[position][troop];
  amount = std::clamp(amount, 0, t.soldiers);
  kindTotals[position][t.kind] -= amount;
  t.soldiers -= amount;
  const int before = t.men;
  t.men = MenFor(t.soldiers);
  if (t.men < before && view_ && t.cell >= 0) view_->Fallen(position, troop, t.cell, t.men, before - t.men);
  if (t.men == 0 && t.cell >= 0) {
    RemoveOccupant(t.cell, position, FIELD_TROOP, troop);
    t.cell = -1;
  }
}

void FieldWarModel::DamageGeneral(int position, int32_t amount) {
  FieldGeneral& g = generals[position];
  amount = std::max(0, amount);
  // A loss equal to the remaining HP also takes the general off the field. Leaving it does not end
  // the battle; his troops fight on.
  if (g.hp > amount) {
    g.hp -= amount;
    return;
  }
  g.hp = 0;
  if (g.cell < 0) return;
  if (view_) view_->Talk(position, g.general, TALK_NO_HP);
  RemoveOccupant(g.cell, position, FIELD_GENERAL, -1);
  g.cell = -1;
}

// Strikes one randomly chosen enemy troop that still has soldiers, wherever it stands. The choice
// goes through Share, so with a link the values may come from elsewhere and the index is checked
// before it is used.
void FieldWarModel::GeneralStrike(int position) {
  const int enemy = 1 - position;
  std::vector<int> targets;
  for (int t = 0; t < FIELD_TROOPS; ++t)
    if (troops[enemy][t].soldiers > 0) targets.push_back(t);
  if (targets.empty()) return;  // nobody to strike
  const int32_t force = generals[position].force;
  std::vector<int32_t> v(2, 0);
  if (!Share(position, 511, v, [&](std::vector<int32_t>& out) {
        const int t = targets[Draw(static_cast<uint32_t>(targets.size()))];
        const int32_t s = troops[enemy][t].soldiers;
        out[0] = t;
        out[1] = s < Draw(11) + force / 4 + 5 ? s : force / 4 + Draw(11) + 5;
      }))
    return Stop();
  if (v[0] < 0 || v[0] >= FIELD_TROOPS || troops[enemy][v[0]].soldiers <= 0) return;  // refused
  // The blow is the troop's soldiers or a quarter of the force and 5 plus a draw below 11, whichever
  // is smaller: a damage outside that comes from no honest machine (refused).
  const int32_t s = troops[enemy][v[0]].soldiers;
  if (v[1] < std::min(s, force / 4 + 5) || v[1] > std::min(s, force / 4 + 15)) return;
  if (view_) view_->Strike(position, v[0], v[1]);
  DamageTroop(enemy, v[0], v[1]);
}

// Looked for among the holding side's units: each engaged one whose cell also holds a marcher.
void FieldWarModel::Clashes() {
  const int h = Holder(), mp = Marcher();
  const auto clash = [&](int type, int index, FieldUnit* u) {
    if (u->cell < 0 || u->fightState != 4) return;
    int type0 = 0, index0 = 0;
    // Only the first marcher in the cell's list is fought. The lookup is repeated for each holder,
    // so two holders in one cell may both hit the same marcher, or the second meets the next one
    // if the first fell.
    if (!FirstUnitOf(u->cell, mp, &type0, &index0)) return;
    battleState = FIELD_CLASH;
    const auto dealt = [&](int p, int ty, int ix) -> int32_t {
      // Without draws, a general with 80 HP and force 90 deals 72, and a troop of 100 deals 25, or
      // 50 when its kind matches the terrain. Generals take a quarter of what they are dealt, so
      // those 50 cost one 12 HP.
      if (ty == FIELD_GENERAL) return generals[p].hp * generals[p].force / 100 + (network ? 0 : Draw(10));
      const FieldTroop& t = troops[p][ix];
      return (t.kind == terrain ? 2 : 1) * t.soldiers / 4 + (network ? 0 : Draw(10));
    };
    // Both blows are worked out before either is applied, so the holder's blow does not weaken the
    // marcher's answer.
    const int32_t byHolder = dealt(h, type, index);
    const int32_t byMarcher = dealt(mp, type0, index0);
    if (view_) view_->Clash(u->cell);
    if (type0 == FIELD_GENERAL) DamageGeneral(mp, byHolder / 4);
    else DamageTroop(mp, index0, byHolder);
    if (type == FIELD_GENERAL) DamageGeneral(h, byMarcher / 4);
    else DamageTroop(h, index, byMarcher);
  };
  clash(FIELD_GENERAL, -1, &generals[h]);
  for (int t = 0; t < FIELD_TROOPS; ++t)
    if (troops[h][t].men > 0) clash(FIELD_TROOP, t, &troops[h][t]);
  battleState = FIELD_FIGHTING;
}

// Over once every marcher still standing has crossed to the far side.
void FieldWarModel::EndTest() {
  // Fallen units are passed over, so a marching side with nobody left also ends the battle. The
  // holders' losses do not matter here: even with no holder standing, the marchers must still walk
  // across.
  const int mp = Marcher();
  const auto across = [&](int cell) {
    return Direction(mp) > 0 ? Column(cell) >= kEndColumn[0] : Column(cell) <= kEndColumn[1];
  };
  for (const FieldTroop& t : troops[mp])
    if (t.soldiers > 0 && t.cell >= 0 && !across(t.cell)) return;
  if (generals[mp].cell >= 0 && !across(generals[mp].cell)) return;
  battleState = FIELD_OVER;
}

// Forms one line for each pair of rows and starts the fight when both sides stand ready. Move
// state 0 is marching, 1 is just arrived, and 2 is settled.
void FieldWarModel::FormLines() {
  struct Entry {
    int type, index;
    FieldUnit* u;
  };
  for (int p = 0; p < 2; ++p) {
    for (int pair = 0; pair < FIELD_ROWS / 2; ++pair) {
      std::vector<Entry> units;
      for (int t = 0; t < FIELD_TROOPS; ++t) {
        FieldTroop& tr = troops[p][t];
        if (tr.men > 0 && tr.cell >= 0 && Row(tr.cell) / 2 == pair) units.push_back({FIELD_TROOP, t, &tr});
      }
      if (generals[p].cell >= 0 && Row(generals[p].cell) / 2 == pair)
        units.push_back({FIELD_GENERAL, -1, &generals[p]});
      // From the front: the column nearest the enemy first, the upper row before the lower.
      std::stable_sort(units.begin(), units.end(), [&](const Entry& a, const Entry& b) {
        const int ca = Column(a.u->cell), cb = Column(b.u->cell);
        if (ca != cb) return p == 0 ? ca > cb : ca < cb;
        return Row(a.u->cell) < Row(b.u->cell);
      });
      for (size_t n = 0; n < units.size(); ++n) {
        FieldUnit* u = units[n].u;
        // The rank is worked out afresh in each step, so units behind a loss move up a place. It
        // is kept for later: it sets where a holder halts and which troops count as the front for
        // card 19.
        u->lineState = static_cast<int32_t>(n);
        // Rank 0 lines up on column 8 at the left or 17 at the right, and each further rank one
        // column behind: rank 2 stands on 6 or 19.
        const int place = p == 0 ? kLineFront[0] - static_cast<int>(n) : kLineFront[1] + static_cast<int>(n);
        const int column = Column(u->cell);
        // At its place or past it (a unit that came level with an earlier one stops beside it).
        const bool inPlace = p == 0 ? column >= place : column <= place;
        if (inPlace) {
          // Arrival takes two steps. State 1 gives a unit in the lower row one MoveAll to step
          // into the upper row; the next call settles it at 2, even if the cell above was full.
          if (u->moveState <= 0) {
            u->moveState = 1;
            u->pairRow = Row(u->cell) % 2;
          } else {
            u->moveState = 2;
          }
        } else {
          // A settled unit whose place has moved forward goes back to marching, which also delays
          // the start of the fight.
          u->moveState = u->moveState == 1 ? 2 : 0;
        }
      }
    }
  }
  // One standing unit that is not settled, on either side, keeps the battle in its forming phase.
  // Emptied troops and a leader off the field are not waited for.
  for (int p = 0; p < 2; ++p) {
    for (const FieldTroop& t : troops[p])
      if (t.men > 0 && t.cell >= 0 && t.moveState != 2) return;
    if (generals[p].cell >= 0 && generals[p].moveState != 2) return;
  }
  battleState = FIELD_FIGHTING;
  for (int p = 0; p < 2; ++p) {
    for (FieldTroop& t : troops[p])
      if (t.men > 0 && t.cell >= 0) t.fightState = 3;
    if (generals[p].cell >= 0) generals[p].fightState = 3;
  }
}

// ---- Orders and tactics --------------------------------------------------------------------------

bool FieldWarModel::GiveOrder(int position, int32_t card, int32_t user) {
  int32_t* list = cards[position];
  int at = -1;
  for (int i = 0; i < FIELD_CARDS && at < 0; ++i)
    if (list[i] == card && card >= 0) at = i;
  if (at < 0) return false;
  for (int i = at; i + 1 < FIELD_CARDS; ++i) list[i] = list[i + 1];
  list[FIELD_CARDS - 1] = -1;
  orderCard[position] = card;
  orderUser[position] = user;
  return true;
}

void FieldWarModel::ComputerOrders(int position) {
  std::vector<int32_t> list;
  for (int32_t c : cards[position])
    if (c >= 0) list.push_back(c);
  if (list.empty()) return;
  // One card is drawn and judged per step. If it is not wanted, or nobody can use it, the hand
  // stays as it was and another draw follows in the next step. The leader himself is left out of
  // the possible users.
  const int32_t card = list[Draw(static_cast<uint32_t>(list.size()))];
  if (!ComputerWantsTactic(position, card)) return;
  std::vector<int32_t> users;
  for (int32_t g : pool[position])
    if (g >= 0 && g != generals[position].general && (!CanUse || CanUse(g, card))) users.push_back(g);
  if (users.empty()) return;
  GiveOrder(position, card, users[Draw(static_cast<uint32_t>(users.size()))]);
}

int32_t FieldWarModel::PositionSoldiers(int position) const {
  return kindTotals[position][0] + kindTotals[position][1] + kindTotals[position][2];
}

int32_t FieldWarModel::SideSoldiers(int side) const { return PositionSoldiers(PositionOf(side)); }

bool FieldWarModel::ComputerWantsTactic(int position, int32_t card) {
  const int own = position, en = 1 - position;
  const bool fighting = battleState == FIELD_FIGHTING || battleState == FIELD_CLASH;
  const int32_t* mine = kindTotals[own];
  const int32_t* theirs = kindTotals[en];
  switch (card) {
    case 16:
    case 17:
    case 18: {
      const int k = card == 16 ? 1 : (card == 17 ? 0 : 2);
      // These cards turn all own troops into kind k, so they are wanted only when k suits the
      // terrain and the enemy has over 100 more soldiers of it.
      return terrain == k && mine[k] + 100 < theirs[k];
    }
    case 19: {
      if (!fighting) return false;
      for (int k = 0; k < 3; ++k)
        if (mine[k] > 600 || theirs[k] > 600) return false;
      int32_t front[2] = {0, 0};
      for (int p = 0; p < 2; ++p)
        for (const FieldTroop& t : troops[p])
          if (t.men > 0 && t.lineState == 0 && t.kind == terrain) front[p] += t.soldiers;
      return front[en] > front[own];
    }
    case 20: {
      if (battleState != FIELD_MARCHING) return false;
      int32_t laid = 0;
      for (const FieldMine& m : mines[en]) laid += m.inUse;
      // With a draw of 0 to 3, a single laid mine is never enough, two need a draw of 3, and five
      // or more are always worth the card.
      return laid > 0 && Draw(4) + laid > 4;
    }
    case 21: {
      const FieldGeneral& g = generals[own];
      // Asks for more than 50 missing HP, so none of the healing is lost to the cap in
      // ApplyTactic.
      return fighting && g.cell >= 0 && g.hp + 50 < g.maxHp && PositionSoldiers(own) < PositionSoldiers(en);
    }
    case 22:
    case 23:
    case 24: {
      const int k = card == 22 ? 1 : (card == 23 ? 0 : 2);
      int32_t withMen = 0;
      for (const FieldTroop& t : troops[own]) withMen += t.men > 0 && t.kind == k;
      // Refilling brings each standing troop of kind k to 100, so the card is wanted when that
      // would overtake the enemy. Three own troops with 120 soldiers against 200 qualify, since
      // 200 is below 300.
      return fighting && terrain == k && mine[k] < theirs[k] && theirs[k] < 100 * withMen;
    }
    case 25:
    case 26:
    case 27: {
      const int k = card == 26 ? 0 : (card == 25 ? 1 : 2);
      // Wanted when the enemy leads in the terrain's kind by less than 400, a gap the damage could
      // close or at least narrow.
      return fighting && terrain == k && theirs[k] > mine[k] && theirs[k] < mine[k] + 400;
    }
    case 28:
    case 29:
    case 30: {
      const int target = card == 28 ? 1 : (card == 29 ? 2 : 0);
      // Changes the terrain when the enemy is stronger in the kind it now favours and the own side
      // is stronger in the kind the new one would favour.
      return fighting && terrain != target && mine[terrain] < theirs[terrain] && theirs[target] < mine[target];
    }
    default:
      return false;
  }
}

// The one gate for random results that must be agreed. Without a link fn fills the values here;
// with one the link decides how they are filled, and false means the battle must stop. Callers
// size the list beforehand and check what comes back.
bool FieldWarModel::Share(int position, int type, std::vector<int32_t>& values,
                          const std::function<void(std::vector<int32_t>&)>& fn) {
  if (link_) return link_->Share(*this, position, type, values, fn);
  fn(values);
  return true;
}

void FieldWarModel::SetKind(int position, int troop, int kind) {
  FieldTroop& t = troops[position][troop];
  kindTotals[position][t.kind] -= t.soldiers;
  t.kind = kind;
  kindTotals[position][kind] += t.soldiers;
}

// Raises the standing troops of one kind to 100 and adds the difference to the total before the
// old count is overwritten. Troops without men are not brought back.
void FieldWarModel::RefillKind(int position, int kind) {
  for (FieldTroop& t : troops[position]) {
    if (t.men <= 0 || t.kind != kind) continue;
    kindTotals[position][kind] += 100 - t.soldiers;
    t.soldiers = 100;
    t.men = MenFor(100);
  }
}

void FieldWarModel::DamageKind(int position, int user, int kind) {
  const int en = 1 - position;
  const int32_t wits = IntelligenceOf ? IntelligenceOf(user) : generals[position].intelligence;
  std::vector<int32_t> v(1 + FIELD_TROOPS, 0);
  if (!Share(position, 525, v, [&](std::vector<int32_t>& out) {
        // Intelligence 90 gives 1 + (0 or 1) + 1, so 200 or 300 soldiers in all. The shuffled list
        // settles which troops are hit first.
        out[0] = (wits / 60 + Draw(2) + 1) * 100;
        for (int i = 0; i < FIELD_TROOPS; ++i) out[1 + i] = i;
        for (int i = 0; i < FIELD_TROOPS; ++i) std::swap(out[1 + i], out[1 + Draw(FIELD_TROOPS)]);
      }))
    return Stop();
  if (!IsPermutation(v.data() + 1, FIELD_TROOPS)) return;  // a damaged order: no effect
  int32_t amount = std::clamp(v[0], 0, 600);
  for (int i = 0; i < FIELD_TROOPS && amount > 0; ++i) {
    const int t = v[1 + i];
    FieldTroop& tr = troops[en][t];
    if (tr.men <= 0 || tr.kind != kind) continue;
    // The damage empties one troop after another instead of being spread: 200 against matching
    // troops of 80, 100 and 100 in list order takes 80, 100 and 20. Damage left when no such troop
    // remains is dropped.
    const int32_t d = std::min(amount, tr.soldiers);
    DamageTroop(en, t, d);
    amount -= d;
  }
}

void FieldWarModel::ApplyTactic(int position, int32_t card, int32_t user) {
  const int en = 1 - position;
  FieldTroop* own = troops[position];
  switch (card) {
    case 16:
    case 17:
    case 18: {
      const int k = card == 16 ? 1 : (card == 17 ? 0 : 2);
      for (int t = 0; t < FIELD_TROOPS; ++t)
        if (own[t].men > 0) SetKind(position, t, k);
      break;
    }
    case 19: {
      std::vector<int32_t> v(3 * FIELD_TROOPS, 0);
      if (!Share(position, 519, v, [&](std::vector<int32_t>& out) {
            // The shuffle works on a copy, so the real troops stay untouched until the shared
            // layout has been checked. Soldiers, men and kind trade places; cells and movement
            // states stay with the index.
            FieldTroop copy[FIELD_TROOPS];
            std::copy(own, own + FIELD_TROOPS, copy);
            for (int i = 0; i < FIELD_TROOPS; ++i) {
              if (copy[i].men <= 0) continue;
              for (int tries = 0; tries < 10; ++tries) {
                const int j = Draw(FIELD_TROOPS);
                if (j == i || copy[j].men <= 0) continue;
                std::swap(copy[i].soldiers, copy[j].soldiers);
                std::swap(copy[i].men, copy[j].men);
                std::swap(copy[i].kind, copy[j].kind);
                break;
              }
            }
            for (int i = 0; i < FIELD_TROOPS; ++i) {
              out[i] = copy[i].kind;
              out[FIELD_TROOPS + i] = copy[i].men;
              out[2 * FIELD_TROOPS + i] = copy[i].soldiers;
            }
          }))
        return Stop();
      // The new layout must be the old troops in another order, each still where a troop stands.
      std::vector<std::tuple<int32_t, int32_t, int32_t>> before, after;
      for (int i = 0; i < FIELD_TROOPS; ++i) {
        if (own[i].men > 0) before.emplace_back(own[i].kind, own[i].men, own[i].soldiers);
        const int32_t k = v[i], m = v[FIELD_TROOPS + i], s = v[2 * FIELD_TROOPS + i];
        if ((m > 0) != (own[i].men > 0)) return;
        if (m > 0) after.emplace_back(k, m, s);
      }
      std::sort(before.begin(), before.end());
      std::sort(after.begin(), after.end());
      // Equal sorted lists prove that no soldiers were gained, lost or changed in kind, and that
      // is also why the kind totals need no update after the swap.
      if (before != after) return;
      for (int i = 0; i < FIELD_TROOPS; ++i) {
        if (own[i].men <= 0) continue;
        own[i].kind = v[i];
        own[i].men = v[FIELD_TROOPS + i];
        own[i].soldiers = v[2 * FIELD_TROOPS + i];
      }
      break;
    }
    case 20: {
      const int32_t wits = IntelligenceOf ? IntelligenceOf(user) : generals[position].intelligence;
      std::vector<int32_t> v(1 + FIELD_SLOTS, 0);
      if (!Share(position, 520, v, [&](std::vector<int32_t>& out) {
            out[0] = wits / 30 + Draw(3) + 1;
            for (int i = 0; i < FIELD_SLOTS; ++i) out[1 + i] = i;
            for (int i = 0; i < FIELD_SLOTS; ++i) std::swap(out[1 + i], out[1 + Draw(FIELD_SLOTS)]);
          }))
        return Stop();
      if (!IsPermutation(v.data() + 1, FIELD_SLOTS)) return;
      // Intelligence 90 clears 4 to 6 mines. Unused entries met in the shuffled list do not count
      // against the number, so the card clears that many as long as enough are laid.
      int32_t n = std::clamp(v[0], 0, FIELD_SLOTS);
      for (int i = 0; i < FIELD_SLOTS && n > 0; ++i) {
        FieldMine& m = mines[en][v[1 + i]];
        if (!m.inUse) continue;
        RemoveOccupant(m.cell, en, FIELD_MINE, -1);
        m = FieldMine{};
        --n;
      }
      break;
    }
    case 21:
      // Changes HP alone; a leader already off the field is not put back on it.
      generals[position].hp = std::min(generals[position].hp + 50, generals[position].maxHp);
      break;
    case 22: RefillKind(position, 1); break;
    case 23: RefillKind(position, 0); break;
    case 24: RefillKind(position, 2); break;
    case 25: DamageKind(position, user, 1); break;
    case 26: DamageKind(position, user, 0); break;
    case 27: DamageKind(position, user, 2); break;
    case 28:
    case 29:
    case 30:
      terrain = card == 28 ? 1 : (card == 29 ? 2 : 0);
      // The mark depends on the terrain, so it is worked out again for both leaders by the same
      // rule as in Setup.
      for (int p = 0; p < 2; ++p) generals[p].mark = generals[p].specialSkill == 23 + terrain ? 3 : 0;
      if (view_) view_->TerrainChanged(terrain);
      break;
    default:
      break;
  }
  (void)en;
}

void FieldWarModel::PlayPendingTactics() {
  // Position 0's tactic takes effect first, and position 1's acts on the field it leaves behind.
  // An order is cleared after it is applied, which lets the position give another.
  for (int p = 0; p < 2 && battleState != FIELD_OVER; ++p) {
    const int32_t card = orderCard[p], user = orderUser[p];
    if (card < 0) continue;
    if (view_) view_->Tactic(p, card, user);
    if (link_ && !link_->SyncDrawing(*this, -1)) return Stop();
    ApplyTactic(p, card, user);
    orderCard[p] = orderUser[p] = -1;
  }
}

// ---- Whole battles -------------------------------------------------------------------------------

int FieldWarModel::RunQuick() {
  Deploy();
  while (battleState != FIELD_OVER) Step();
  return Finish();
}

int FieldWarModel::Finish() {
  // The winner is the side with more soldiers left, not the one that crossed the field; the
  // leaders' HP plays no part. The counts go by side, so the result reads the same whichever end
  // the attacker had. A stopped battle gets a result in the same way, and the number alone does
  // not show that it was stopped.
  const int32_t a = SideSoldiers(0), b = SideSoldiers(1);
  if (view_ && !stopped) {
    for (int p = 0; p < 2; ++p) {
      const int32_t mine = SideSoldiers(sideAt[p]), theirs = SideSoldiers(1 - sideAt[p]);
      if (generals[p].general >= 0)
        view_->Talk(p, generals[p].general, mine > theirs ? TALK_WIN : (mine < theirs ? TALK_LOSE : TALK_DRAW));
    }
  }
  if (link_ && !stopped) link_->SyncDrawing(*this, -1);
  return a > b ? 0 : (b > a ? 1 : 2);
}

// ---- Checks --------------------------------------------------------------------------------------

std::string FieldWarModel::CheckInvariants() const {
  char text[160];
  for (int p = 0; p < 2; ++p) {
    int32_t sums[3] = {0, 0, 0};
    for (int t = 0; t < FIELD_TROOPS; ++t) {
      const FieldTroop& tr = troops[p][t];
      if (tr.kind < 0 || tr.kind > 2 || tr.soldiers < 0 || tr.soldiers > 100) {
        std::snprintf(text, sizeof text, "position %d troop %d: kind %d soldiers %d", p, t, tr.kind, tr.soldiers);
        return text;
      }
      sums[tr.kind] += tr.soldiers;
      if (tr.men != MenFor(tr.soldiers)) {
        std::snprintf(text, sizeof text, "position %d troop %d: %d men for %d soldiers", p, t, tr.men, tr.soldiers);
        return text;
      }
      // Skipped before Deploy, when troops already have men but no cell yet.
      if (deployed_ && (tr.cell >= 0) != (tr.men > 0)) {
        std::snprintf(text, sizeof text, "position %d troop %d: cell %d with %d men", p, t, tr.cell, tr.men);
        return text;
      }
    }
    for (int k = 0; k < 3; ++k)
      if (sums[k] != kindTotals[p][k]) {
        std::snprintf(text, sizeof text, "position %d kind %d: total %d, troops %d", p, k, kindTotals[p][k], sums[k]);
        return text;
      }
  }
  // Every occupant names a unit or mine standing there, and every unit and mine is listed once.
  int listed = 0;
  for (int c = 0; c < FIELD_CELLS; ++c) {
    bool gap = false;
    for (const FieldOccupant& o : cells[c]) {
      if (o.type == FIELD_EMPTY) {
        gap = true;
        continue;
      }
      ++listed;
      bool ok = !gap && (o.position == 0 || o.position == 1);
      if (ok && o.type == FIELD_TROOP) ok = o.index >= 0 && o.index < FIELD_TROOPS && troops[o.position][o.index].cell == c;
      else if (ok && o.type == FIELD_GENERAL) ok = generals[o.position].cell == c;
      else if (ok && o.type == FIELD_MINE) {
        ok = false;
        for (const FieldMine& m : mines[o.position]) ok = ok || (m.inUse && m.cell == c);
      } else if (ok) {
        ok = false;
      }
      if (!ok) {
        std::snprintf(text, sizeof text, "cell %d: occupant %d/%d/%d does not stand there", c, o.position, o.type, o.index);
        return text;
      }
    }
  }
  int units = 0;
  for (int p = 0; p < 2; ++p) {
    for (const FieldTroop& t : troops[p]) units += t.cell >= 0;
    units += generals[p].cell >= 0;
    for (const FieldMine& m : mines[p]) units += m.inUse;
  }
  // The loop above shows that each listed occupant stands where it is listed. Comparing the counts
  // covers the other direction: a unit or mine with a cell that no list names.
  if (units != listed) {
    std::snprintf(text, sizeof text, "%d units and mines stand on the field, the cells list %d", units, listed);
    return text;
  }
  return {};
}

uint32_t FieldWarModel::StateHash() const {
  // A 32-bit FNV-1a hash, fed from the low byte up by shifts so that the machine's byte order does
  // not matter. The order of the mix calls is part of the value. Men are left out because they
  // follow from the soldiers.
  uint32_t h = 2166136261u;
  const auto mix = [&](int32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= static_cast<uint32_t>(v >> (8 * i)) & 0xFFu;
      h *= 16777619u;
    }
  };
  mix(terrain);
  mix(battleState);
  mix(stepCount);
  for (int p = 0; p < 2; ++p) {
    for (const FieldTroop& t : troops[p]) {
      mix(t.soldiers);
      mix(t.kind);
      mix(t.cell);
      mix(t.moveState);
      mix(t.fightState);
      mix(t.lineState);
    }
    const FieldGeneral& g = generals[p];
    mix(g.cell);
    mix(g.hp);
    mix(g.counter);
    for (const FieldMine& m : mines[p]) mix(m.inUse ? m.cell : -1);
    for (int32_t c : cards[p]) mix(c);
    for (int k = 0; k < 3; ++k) mix(kindTotals[p][k]);
  }
  return h;
}
