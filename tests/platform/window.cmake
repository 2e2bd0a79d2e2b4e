lr_test(platform_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp ${CMAKE_CURRENT_LIST_DIR}/input_test.cpp
  LIBS lr_platform TIMEOUT 60)
