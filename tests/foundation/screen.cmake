lr_test(foundation_screen_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/presenter_test.cpp ${CMAKE_CURRENT_LIST_DIR}/input_poll_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui_utility_test.cpp ${CMAKE_CURRENT_LIST_DIR}/picture_helpers_test.cpp
  LIBS foundation lr_picset_writer a_lib lr_platform TIMEOUT 60)
