lr_test(a_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp LIBS a_lib lr_platform TIMEOUT 60)
