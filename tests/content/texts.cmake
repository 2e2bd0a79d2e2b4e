# The built game folder's tables and texts.
lr_test(content_texts_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/texts_content_test.cpp TIMEOUT 120 LABELS content)
lr_test(content_tables_load_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tables_load_test.cpp
  LIBS foundation a_lib lr_platform TIMEOUT 120 LABELS content)
