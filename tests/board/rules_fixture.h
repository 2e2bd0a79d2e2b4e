// A headless board for the rule, toll, victory and day-step tests: empty record tables, four
// seats to fill, a window and back buffer so that popups and screens can run, short popups and a
// scratch folder for the files the rules write.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board_globals.h"
#include "board/board_links.h"
#include "board/clear_records.h"
#include "board/game_state.h"
#include "foundation/input_poll.h"
#include "foundation/picture_helpers.h"
#include "foundation/presenter.h"
#include "foundation/record_tables.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "support/test_support.h"

namespace rulestest {

class BoardRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lrtest::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plat::set_data_dir(dir_);
    plat::set_write_dir(dir_);
    plat::set_backend(plat::Backend::Headless);
    plat::reset_input_state();
    window_ = plat::create_window("test", SCREEN_WIDTH, SCREEN_HEIGHT, nullptr);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(BackSurface.create(SCREEN_WIDTH, SCREEN_HEIGHT, 16), 1);
    ASSERT_EQ(ScreenCopy.create(SCREEN_WIDTH, SCREEN_HEIGHT, 16), 1);
    InstallBoardLinks();
    ClearTables();
    PopupDelay = 20;
    SeedRandom(7);
  }
  void TearDown() override {
    BackSurface.free();
    ScreenCopy.free();
    CursorBackup.free();
    plat::destroy_window(window_);
    plat::reset_input_state();
    plat::clear_message_boxes();
    NetGameFlag = 0;
  }

  static void ClearTables() { ClearRecordTables(); }

  // A defined master in play in the seat, played by the given controller.
  static MasterRecord& Seat(int seat, int master, int controller = CONTROL_LOCAL) {
    if (seat >= 0) SeatTable[seat] = master;
    MasterRecord& m = MasterRecords[master];
    m.defined = 1;
    m.inPlay = 1;
    m.controller = controller;
    std::snprintf(m.name, sizeof m.name, "M%d", master);
    return m;
  }
  // An active general of the owner at a place (party slots are not touched), with HP of 100.
  static GeneralRecord& General(int g, int owner, int place = PLACE_RESERVE) {
    GeneralRecord& r = GeneralRecords[g];
    r.owner = owner;
    r.place = place;
    std::snprintf(r.name, sizeof r.name, "G%d", g);
    NegatedSet(r.maxHp, 100, STAT_MAX);
    NegatedSet(r.hp, 100, 100);
    return r;
  }
  static void InParty(int master, int slot, int g) {
    General(g, master, PLACE_PARTY);
    MasterRecords[master].party[slot] = g;
  }
  static CityRecord& City(int c, int owner) {
    CityRecord& r = CityRecords[c];
    r.exists = 1;
    r.owner = owner;
    std::snprintf(r.name, sizeof r.name, "C%d", c);
    CitySiteRecords[c].slotCount = 3;
    return r;
  }

  std::string dir_;
  plat::Window* window_ = nullptr;
};

}  // namespace rulestest
