// The city screen: one city's figures, sliders, building slots with the area each building
// influences, the stationed generals and the visitor's blueprints. An arrival visit may change
// them (city_visit.h holds the rules); a viewing visit only shows the city.
#pragma once

#include <cstdint>

#include "a_lib/a_graph.h"

// arrival 1: the visiting master stopped at his own city or a city without owner; 0: view only.
void RunCityScreen(int city, int arrival);

// The screen composed and shown for one frame, view only: a computer's visit in self-play, so the
// screen is drawn for every city the computers visit.
void ShowCityScreenOnce(int city);

// The composed 800 x 457 screen surface (valid while the screen runs).
extern A_SURFACE CityScreenSurface;
void DrawCityScreen();
void RedrawCityScreenForPopup();
// The strip of stationed generals, bright over the darkened screen (the garrison screen).
void RedrawCityGarrisonStrip();

// The garrison screen, modal inside an arrival visit.
void RunCityGeneralList();
