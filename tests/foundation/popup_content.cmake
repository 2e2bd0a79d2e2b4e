# The popup and hover-card pictures built into the game folder.
lr_test(popup_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/popup_content_test.cpp LIBS foundation a_lib lr_platform
        TIMEOUT 60 LABELS content)
