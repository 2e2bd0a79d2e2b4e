# Copies of the real program fight a network duel on loopback, each with a scripted human player
# (duel_copies.sh): two copies playing it to the end, three (the third watching and sending forged
# battle messages, which the fighters drop), and three where a
# fighter's copy is killed in the fight (the defender's; the attacker's, which is the server) and the
# other finishes it alone while the third watches; and a duel against the computer (a player's copy
# gone before the walk-by) whose fighting copy is killed: the server fights it again, the other
# watcher takes its result.
if(LR_CONTENT AND TARGET lanternroad)
  add_test(NAME lanternroad_network_duel
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/duel_copies.sh ${LR_GAME_DIR}
            ${CMAKE_BINARY_DIR}/testtmp/lanternroad_network_duel 2 3:forge 3:1 3:0 4:0:comp)
  set_tests_properties(lanternroad_network_duel PROPERTIES TIMEOUT 300 LABELS "content;nosan")
endif()
