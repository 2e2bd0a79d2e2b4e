# The lobby's account and top panels: their rules over the records, and the panels in the real lobby
# loop with the built game's pictures against the test game service (honest and hostile replies).
lr_existing_targets(lr_lobby_panel_libs netplay board foundation A_NET a_lib lr_platform)
lr_test(lobby_panels_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/lobby_panels_test.cpp LIBS ${lr_lobby_panel_libs} TIMEOUT 60)
lr_test(lobby_panels_run_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/lobby_panels_run_test.cpp
        LIBS ${lr_lobby_panel_libs} TIMEOUT 180 LABELS content)
