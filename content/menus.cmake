# The save and load menus, the system menu and the stage intro and ending pictures, drawn by
# content/art/menus_art.cpp.
if(NOT TARGET PkgConfig::FREETYPE)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()
set(_lr_menu_sets interface/loadmenu interface/savemenu interface/systemmenu)
foreach(n RANGE 0 5)
  list(APPEND _lr_menu_sets stagepic/winpic0${n})
endforeach()
set(_lr_menu_outputs "")
foreach(s ${_lr_menu_sets})
  list(APPEND _lr_menu_outputs ${s}.idx1 ${s}.pic1)
endforeach()
lr_content_generator(lr_content_menus
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/art/menus_art.cpp ${CMAKE_CURRENT_LIST_DIR}/art/canvas.cpp
  LIBS PkgConfig::FREETYPE
  OUTPUTS ${_lr_menu_outputs})
