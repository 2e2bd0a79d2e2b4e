// The bank: one slider between the visitor's cash and his deposit (the total stays constant), the
// clerk's line chosen by how the deposit changed, the computer's rule and result message 3002.
#pragma once

#include <cstdint>

constexpr int32_t kBankGroup = 30;
constexpr int32_t kBankResult = 3002;

struct BankVisit {
  int32_t visitor = -1;
  int32_t entryCash = 0;
  int32_t entryDeposit = 0;
  int32_t total = 0;  // cash + deposit at the start; constant
  int32_t cash = 0;
  int32_t deposit = 0;
  int32_t leave = 0;  // the group's leave flag
};
extern BankVisit Bank;

void BeginBankVisit(BankVisit& b, int32_t master);
// The slider, from a deposit already scaled to BankSliderMax: the deposit stays within what the
// record can hold and leaves the cash no more than it can hold.
int32_t BankSliderMax(const BankVisit& b);
void SetBankDeposit(BankVisit& b, int32_t deposit);
// The clerk's key after OK: 1 "leave", 2 "deposit" (money taken out), 3 "withdraw" (money put in),
// 4 "takeall".
int BankTalkKey(int32_t entryDeposit, int32_t deposit);
// The computer's rule: the amount he puts into his deposit (negative: takes out).
int32_t BankAiDelta(int32_t master);
// The computer's move as the records can hold it: the rule's amount, a withdrawal held to the room
// below the cash cap and a deposit to the room below the deposit cap (what cannot move stays).
int32_t BankAiMove(int32_t master);
// Writes the visit's values into the visitor's record.
void CommitBankVisit(const BankVisit& b);

// The whole visit on this machine (screen, computer rule or waiting view).
void RunBank(int master);
// The same visit with the visitor's own part given (the screen in the game, a scripted player in
// the network tests): it leaves its choice in the visit, which is then committed and sent.
void RunBankVisit(int master, void (*ownPart)(BankVisit&));
// Group 30 in the network layer's table.
void RegisterBankMessages();
