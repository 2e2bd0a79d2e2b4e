// A test setting that makes this machine a lying seat: with LR_NET_FORGE=1, while it watches a battle
// other machines fight, it sends every 0.3 s each battle message well formed but not its to send
// (results that say the attacker won at once or kill every general, set-up records with every
// soldier there is, round values, steps, ready words and counts for sides it does not play). The
// honest machines must drop each one with its reason and fight on as without it. Without the
// setting nothing is sent.
#pragma once

// Called from the watch wait at every pass.
void ForgeBattleMessages();
