# The free-game set-up's files and rules, the mission screen's shares and card strip, and the
# information screens' rules.
lr_existing_targets(lr_free_setup_libs board foundation A_NET a_lib lr_platform)
lr_test(free_setup_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/screens/free_setup_test.cpp LIBS ${lr_free_setup_libs} TIMEOUT 30)
lr_test(mission_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/screens/mission_test.cpp LIBS ${lr_free_setup_libs} TIMEOUT 30)
lr_test(info_screens_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/screens/info_screens_test.cpp LIBS ${lr_free_setup_libs} TIMEOUT 30)
