lr_test(foundation_records_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/records_test.cpp LIBS foundation a_lib lr_platform)
lr_test(foundation_textfile_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/textfile_test.cpp LIBS foundation a_lib lr_platform)
lr_test(foundation_tables_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tables_test.cpp LIBS foundation a_lib lr_platform)
