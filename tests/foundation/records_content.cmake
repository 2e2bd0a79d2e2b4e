lr_test(foundation_content_tables_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/content_tables_test.cpp
        LIBS foundation a_lib lr_platform LABELS content)
