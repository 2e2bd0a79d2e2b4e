lr_test(textwriter_layout_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/textwriter_layout_test.cpp LIBS foundation a_lib TIMEOUT 30)
