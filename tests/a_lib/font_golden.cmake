# Golden image of text drawn with the built fonts (reads build/game).
lr_test(a_font_golden_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_golden_test.cpp
  LIBS a_lib lr_platform
  TIMEOUT 60
  LABELS content)
