lr_test(foundation_screen_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/presenter_test.cpp
  LIBS foundation a_lib lr_platform TIMEOUT 60)
