// Hands the board engine's values and services to the record accessors and loaders.
#pragma once

void InstallBoardLinks();
