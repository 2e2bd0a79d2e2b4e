lr_test(a_lib_memory_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/memory_test.cpp LIBS a_lib LABELS tsan)
lr_test(a_lib_util_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/util_test.cpp LIBS a_lib)
lr_test(a_lib_file_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_test.cpp LIBS a_lib lr_pkgwriter)
