# The event windows and the event pictures (normal and personal events), drawn by
# content/art/event_art.cpp.
if(NOT TARGET PkgConfig::FREETYPE)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()
set(_lr_event_outputs "")
foreach(s event/event event/pevent event/eventpic)
  list(APPEND _lr_event_outputs ${s}.idx1 ${s}.pic1)
endforeach()
lr_content_generator(lr_content_event_art
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/art/event_art.cpp ${CMAKE_CURRENT_LIST_DIR}/art/canvas.cpp
  LIBS PkgConfig::FREETYPE
  OUTPUTS ${_lr_event_outputs})
