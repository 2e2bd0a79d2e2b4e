# The item stores' pictures (rooms, rows, highlights, scroll parts, bubble) and the weapon, card and
# blueprint icons, drawn by content/art/store_art.cpp.
if(NOT TARGET PkgConfig::FREETYPE)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()
set(_lr_store_sets interface/weaponstore interface/weapon interface/trapstore interface/methodstore
    interface/buildingstore interface/blueprint)
set(_lr_store_outputs "")
foreach(s ${_lr_store_sets})
  list(APPEND _lr_store_outputs ${s}.idx1 ${s}.pic1)
endforeach()
lr_content_generator(lr_content_store_art
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/art/store_art.cpp ${CMAKE_CURRENT_LIST_DIR}/art/item_icons.cpp
          ${CMAKE_CURRENT_LIST_DIR}/art/card_faces.cpp
          ${CMAKE_CURRENT_LIST_DIR}/art/canvas.cpp
  LIBS PkgConfig::FREETYPE
  OUTPUTS ${_lr_store_outputs})
