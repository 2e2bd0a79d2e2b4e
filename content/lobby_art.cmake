# The internet lobby's pictures: the login pages, the lobby's frame and boxes, and the sets its
# panels draw from, drawn by content/art/lobby_art.cpp.
if(NOT TARGET PkgConfig::FREETYPE)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()
set(_lr_lobby_outputs "")
foreach(s csnet/CLogin csnet/CServer csnet/CButton csnet/trap csnet/weap csnet/build csnet/meth)
  list(APPEND _lr_lobby_outputs ${s}.idx1 ${s}.pic1)
endforeach()
lr_content_generator(lr_content_lobby_art
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/art/lobby_art.cpp ${CMAKE_CURRENT_LIST_DIR}/art/item_icons.cpp
          ${CMAKE_CURRENT_LIST_DIR}/art/card_faces.cpp
          ${CMAKE_CURRENT_LIST_DIR}/art/canvas.cpp
  LIBS PkgConfig::FREETYPE
  OUTPUTS ${_lr_lobby_outputs})
