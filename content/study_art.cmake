# The bookstore's and the skill store's pictures, their study reels and the item name pictures,
# drawn by content/art/study_art.cpp from the book and skill tables' names.
if(NOT TARGET PkgConfig::FREETYPE)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()
set(_lr_study_outputs "")
foreach(s interface/bookstore interface/kongfu interface/bookname interface/kongfuname)
  list(APPEND _lr_study_outputs ${s}.idx1 ${s}.pic1)
endforeach()
lr_content_generator(lr_content_study_art
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/art/study_art.cpp ${CMAKE_CURRENT_LIST_DIR}/art/canvas.cpp
  LIBS PkgConfig::FREETYPE
  ARGS ${CMAKE_CURRENT_LIST_DIR}/text
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/text/data/bookstore.txt ${CMAKE_CURRENT_LIST_DIR}/text/data/kongfu.txt
  OUTPUTS ${_lr_study_outputs})
