# The pictures of the screens that close a month or a stage (ranking panel, talk bubbles, defeat
# and victory banners, story score, score board), drawn by content/art/end_art.cpp.
if(NOT TARGET PkgConfig::FREETYPE)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()
set(_lr_end_sets interface/month interface/talkbubble interface/masterdead interface/masterwin
    interface/storyscore interface/board)
set(_lr_end_outputs "")
foreach(s ${_lr_end_sets})
  list(APPEND _lr_end_outputs ${s}.idx1 ${s}.pic1)
endforeach()
lr_content_generator(lr_content_end_art
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/art/end_art.cpp ${CMAKE_CURRENT_LIST_DIR}/art/canvas.cpp
  LIBS PkgConfig::FREETYPE
  OUTPUTS ${_lr_end_outputs})
