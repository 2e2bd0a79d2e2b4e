# Picture frames, picture sets and the frame cache.
lr_test(a_pic_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pic_test.cpp ${CMAKE_CURRENT_LIST_DIR}/pic_cache_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/pic_runs_test.cpp
  LIBS lr_picset_writer a_lib lr_platform
  TIMEOUT 60)
