# The network game layer: the message table in process, the bridge transport over loopback, and
# small node programs that play a network game between processes.
lr_existing_targets(lr_netplay_libs netplay board foundation A_NET a_lib lr_platform)
lr_test(netplay_messages_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/messages_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/../board/map_fixture.cpp LIBS ${lr_netplay_libs}
        TIMEOUT 60 LABELS tsan)

# One machine of a network game, started several times by the multi-process tests (with the venues'
# message groups, which a hostile member sends results of).
lr_existing_targets(lr_netplay_node_libs venues board netplay foundation newlib A_NET a_lib lr_platform)
add_executable(netplay_node ${CMAKE_CURRENT_LIST_DIR}/net_node.cpp)
target_include_directories(netplay_node PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(netplay_node PRIVATE lr_net_node_support ${lr_netplay_node_libs} Threads::Threads)
lr_test(netplay_network_game_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/network_game_test.cpp LIBS ${lr_netplay_libs}
        TIMEOUT 900 LABELS tsan)
add_dependencies(netplay_network_game_test netplay_node)
# The test bridge server as a program, for copies of the real program that play through it.
add_executable(netplay_bridge_server ${CMAKE_CURRENT_LIST_DIR}/bridge_server.cpp)
target_include_directories(netplay_bridge_server PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(netplay_bridge_server PRIVATE ${lr_netplay_libs} Threads::Threads)
# A client that reads nothing holds neither the relays nor the other clients.
lr_test(netplay_send_lock_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/send_lock_test.cpp LIBS ${lr_netplay_libs}
        TIMEOUT 60 LABELS tsan)
lr_test(netplay_bridge_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/bridge_test.cpp LIBS ${lr_netplay_libs}
        TIMEOUT 60 LABELS tsan)

# Copies of the real program play network games on loopback: three machines, a client killed, the
# server killed (a new one is elected and the two left stay one game) and a two-player game that ends
# when one leaves. tests/netplay/system/net_copies_long.sh plays the long games (2, 3 and 4 machines,
# 100 turns).
if(LR_CONTENT AND TARGET lanternroad)
  add_test(NAME lanternroad_network_copies
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/net_copies.sh ${LR_GAME_DIR}
            ${CMAKE_BINARY_DIR}/testtmp/lanternroad_network_copies 3:30 3:24:2:6 3:14:0:5 2:12:1:4)
  set_tests_properties(lanternroad_network_copies PROPERTIES TIMEOUT 300 LABELS "content;nosan")
  # The server's copy starts 5 s after the others: they keep trying to join it until it is there.
  add_test(NAME lanternroad_network_late_server
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/net_copies.sh ${LR_GAME_DIR}
            ${CMAKE_BINARY_DIR}/testtmp/lanternroad_network_late_server 2:4)
  set_tests_properties(lanternroad_network_late_server PROPERTIES TIMEOUT 300 LABELS "content;nosan"
    ENVIRONMENT "NET_SERVER_LATE=5")
  # The same game through the test bridge server: three copies with equal sums at every turn start,
  # and three where a client is killed and the bridge tells the server.
  add_test(NAME lanternroad_network_bridge
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/net_copies.sh ${LR_GAME_DIR}
            ${CMAKE_BINARY_DIR}/testtmp/lanternroad_network_bridge 3:24 3:16:2:5)
  set_tests_properties(lanternroad_network_bridge PROPERTIES TIMEOUT 300 LABELS "content;nosan"
    ENVIRONMENT "NET_BRIDGE=$<TARGET_FILE:netplay_bridge_server>;NET_STRICT=1")
endif()

# The decision countdown drawn with the game's pictures (skipped without a game folder).
lr_test(decision_timer_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/decision_timer_content_test.cpp
        LIBS ${lr_netplay_libs} TIMEOUT 60 LABELS content)
# The joined-record game start on the real game folder, with a small joined record of the test's own.
lr_test(netplay_account_game_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/account_game_test.cpp LIBS ${lr_netplay_libs}
        TIMEOUT 60 LABELS content)
