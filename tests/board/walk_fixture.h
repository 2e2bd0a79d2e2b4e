// The board engine's state for the turn, dice, walk and arrival tests: a small map fixture loaded as
// the running board, masters seated on it, the records cleared and the random draw seeded.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/map_fixture.h"

namespace lrtest {

class BoardEngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Loads the map as the running board, sorts its objects and marks the city and venue areas.
  void Load(const MapFixture& m);
  // Seats master m at seat s on cell (x, y), facing d, with a piece object, cash and soldiers.
  void Seat(int s, int m, int x, int y, int facing);
  int32_t Cell(int x, int y) const;
  // Puts a city c (existing, with the given owner) on the board: its site and its CellKind on the cells.
  void City(int c, int owner, std::initializer_list<int32_t> cells);
  std::string dir_;
  int width_ = 0;
};

// Every object's cell word and piece agree with the object list.
void ExpectObjectListConsistent();

}  // namespace lrtest
