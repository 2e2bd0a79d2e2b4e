// The internet lobby: connect to the game service, log in (the login screens on a first visit, a
// silent re-login that reports the last online game's result on later ones), run the frame loop
// over the four panels until the player leaves or a room's game starts, and log out.
#pragma once

#include <cstdint>

// The records the lobby leaves its caller: the login is kept while the user stays logged in for
// the next visit; a game result is kept from the online game until the next visit reports it.
extern int32_t LoginKept;
extern int32_t GameResultKept;

// How the lobby logs in on a first visit: the login screens; 1 logged in, 0 left. Tests set their
// own; null restores the screens.
using LoginScreensProc = int (*)();
void SetLoginScreens(LoginScreensProc proc);
int RunLobbyLogin();

// -1 when the service client cannot start, else 0. A hosted or joined game record present on return
// means a room's game is to be played, after which the caller enters the lobby again.
int RunLobby();

// The four panels drawn (and, with input, given the frame's input) and copied to the screen.
void DrawLobbyPanels(int withInput);

// The longest the re-login after a game may take in all, and the tries it makes.
constexpr uint32_t kReloginBudgetMs = 20000;
constexpr int32_t kReloginTries = 10;
// Reply ticks (300 ms each) a request may wait before the link counts as lost.
constexpr int32_t kReplyWaitTicks = 30;
