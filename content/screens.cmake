# The start-up screens' pictures (start menu, loading screen, story master choice, cursor) and
# the masters' pieces and heads, drawn by content/art/screens_art.cpp.
if(NOT TARGET PkgConfig::FREETYPE)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()
set(_lr_screen_sets interface/startmenu interface/loading interface/selectmaster interface/cursor)
foreach(g RANGE 0 11)
  if(g LESS 10)
    set(n 00${g})
  else()
    set(n 0${g})
  endif()
  list(APPEND _lr_screen_sets man/master${n} man/masterhead${n})
endforeach()
set(_lr_screen_outputs "")
foreach(s ${_lr_screen_sets})
  list(APPEND _lr_screen_outputs ${s}.idx1 ${s}.pic1)
endforeach()
lr_content_generator(lr_content_screens
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/art/screens_art.cpp ${CMAKE_CURRENT_LIST_DIR}/art/canvas.cpp
  LIBS PkgConfig::FREETYPE
  OUTPUTS ${_lr_screen_outputs})
