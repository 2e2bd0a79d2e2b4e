# The lobby's account and top panels: their rules over the records, and the panels in the real lobby
# loop with the built game's pictures against the test game service (honest and hostile replies).
lr_existing_targets(lr_lobby_panel_libs netplay board foundation A_NET a_lib lr_platform)
lr_test(lobby_panels_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/lobby_panels_test.cpp LIBS ${lr_lobby_panel_libs} TIMEOUT 60)
lr_test(lobby_panels_run_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/lobby_panels_run_test.cpp
        LIBS ${lr_lobby_panel_libs} TIMEOUT 180 LABELS content)
# Two copies of the real program in the lobby: a general put on one's sale stall and bought by the
# other from the profile window, a friend added, both accounts checked afterwards.
if(LR_CONTENT AND TARGET lanternroad)
  add_test(NAME lanternroad_lobby_copies
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/lobby_copies.sh ${LR_GAME_DIR}
            ${CMAKE_BINARY_DIR}/testtmp/lanternroad_lobby_copies $<TARGET_FILE:netplay_game_service>)
  set_tests_properties(lanternroad_lobby_copies PROPERTIES TIMEOUT 240 LABELS "content;nosan")
endif()
