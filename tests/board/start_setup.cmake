# The prepared start of a headless run (LR_START_SETUP).
lr_existing_targets(lr_start_setup_libs board foundation A_NET a_lib lr_platform)
lr_test(start_setup_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/start_setup_test.cpp LIBS ${lr_start_setup_libs} TIMEOUT 30)
