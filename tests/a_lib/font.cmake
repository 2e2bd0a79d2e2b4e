# Bitmap fonts on small hand-made glyph sets.
lr_test(a_font_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_test.cpp
  LIBS lr_picset_writer a_lib lr_platform
  TIMEOUT 60
  LABELS tsan)
