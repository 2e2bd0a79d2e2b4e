# The lobby's middle and chat panels: rooms, shop, trade dialog and chat against the client's send
# hook; and two copies of the real program in the test service's lobby.
lr_existing_targets(lr_lobby_rooms_libs netplay board foundation A_NET a_lib lr_platform)
if(TARGET lr_picset_writer)
  lr_test(lobby_rooms_chat_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/lobby_rooms_chat_test.cpp LIBS lr_picset_writer ${lr_lobby_rooms_libs}
          TIMEOUT 60 LABELS tsan)
endif()
# Two copies of the real program in the lobby of the test service: a room opened and joined, chat
# lines each way, a purchase; and the same against a service that also sends replies out of range.
if(LR_CONTENT AND TARGET lanternroad)
  add_test(NAME lanternroad_lobby_rooms
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/lobby_rooms_copies.sh ${LR_GAME_DIR} $<TARGET_FILE:netplay_game_service>
            ${CMAKE_BINARY_DIR}/testtmp/lanternroad_lobby_rooms)
  add_test(NAME lanternroad_lobby_rooms_hostile
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/lobby_rooms_copies.sh ${LR_GAME_DIR} $<TARGET_FILE:netplay_game_service>
            ${CMAKE_BINARY_DIR}/testtmp/lanternroad_lobby_rooms_hostile hostile)
  set_tests_properties(lanternroad_lobby_rooms lanternroad_lobby_rooms_hostile PROPERTIES TIMEOUT 240 LABELS "content;nosan")
endif()
