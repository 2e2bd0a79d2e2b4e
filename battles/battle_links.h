// Hands the battles to the board at start-up: the board reaches them through its table
// (board/turn/battle_entries.h), never by including them.
#pragma once

// Puts the battles' screens in the board's table. The battle messages are in the message layer's
// table from its own start (battles/battle_records.h).
void InstallBattles();
