// The board of the battles' front-end tests: an attacker (master 0) and the owner (master 1) of city
// 5, both played by the computer. The attacker's party: his lord 10 and 11; the owner's: his lord
// 20; the city's garrison 21 and 22; all at level 5 (50 to the next). The attacker has 100,000, the
// owner 1,000; both have fame 100 and the owner's relation toward the attacker is 50.
#pragma once

#include "board/rules_fixture.h"

namespace battletest {

class BattleFrontTest : public rulestest::BoardRulesTest {
 protected:
  static constexpr int kAttacker = 0, kOwner = 1, kCity = 5;
  void Rivals() {
    ClearTables();
    Seat(0, kAttacker, CONTROL_COMPUTER);
    Seat(1, kOwner, CONTROL_COMPUTER);
    City(kCity, kOwner);
    Cities.SetDevelopment(kCity, 50000);
    CityRecords[kCity].garrisonCap = 10000;
    InParty(kAttacker, 0, 10);
    GeneralRecords[10].lord = 1;
    InParty(kAttacker, 1, 11);
    InParty(kOwner, 0, 20);
    GeneralRecords[20].lord = 1;
    General(21, kOwner, kCity);
    General(22, kOwner, kCity);
    for (int c = 0; c < GARRISON_SLOTS; ++c) CityRecords[kCity].garrison[c] = -1;
    CityRecords[kCity].garrison[0] = 21;
    CityRecords[kCity].garrison[1] = 22;
    for (int g : {10, 11, 20, 21, 22}) GeneralRecords[g].level = 5;
    Masters.SetCash(kAttacker, 100000);
    Masters.SetCash(kOwner, 1000);
    Masters.SetFame(kAttacker, 100);
    Masters.SetFame(kOwner, 100);
    MasterRecords[kOwner].relations[kAttacker] = 50;
  }
};

}  // namespace battletest
