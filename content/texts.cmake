# The game's texts and tables: UTF-8 sources under content/text/ (game paths, backslashes as
# folders), converted to Big5 into the game folder.
lr_convert_text_tree(TARGET lr_content_texts SOURCE ${CMAKE_CURRENT_LIST_DIR}/text)

# The game caches its tables as raw ".dat" images beside the sources and reads a cache in place of
# its text while the cache exists; rebuilt tables must not be hidden behind caches of older ones.
file(GLOB_RECURSE _lr_table_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/text/data/*.txt ${CMAKE_CURRENT_LIST_DIR}/text/stagetxt/*.txt
  ${CMAKE_CURRENT_LIST_DIR}/text/horseData/*.txt ${CMAKE_CURRENT_LIST_DIR}/text/fight/*.txt
  ${CMAKE_CURRENT_LIST_DIR}/text/csnet/*.ini)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/table_caches.stamp
  COMMAND ${CMAKE_COMMAND} -DGAME_DIR=${LR_GAME_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/cmake/drop_caches.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/table_caches.stamp
  DEPENDS ${_lr_table_sources} ${CMAKE_CURRENT_LIST_DIR}/cmake/drop_caches.cmake
  VERBATIM)
add_custom_target(lr_content_table_caches ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/table_caches.stamp)
