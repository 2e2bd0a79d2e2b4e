# The real program, headless: a scripted player's master walks by a rival's city, besieges it and
# takes it (set-up screen, a war card in the shown siege, the result, level-ups and the city screen);
# and copies on loopback, a scripted player on each, play the siege's paths (siege_walkby_net.sh):
# won in lock step by two players, by two players and a watcher, and the same with the owner's copy
# or the attacker's (the server's) killed in the third round, or with the watcher sending forged
# battle messages, which both players drop; and side by side the other paths,
# each across its copies: the city falls at once, the owner stops the siege with his card, gives
# the city up, or holds it. Against the computer (a player's copy gone before the walk-by): the
# copy that runs the siege is killed in the third round, the server (or, when the runner's copy was
# the server, the one elected after it) decides it again and the other watcher takes its result.
if(LR_CONTENT AND TARGET lanternroad)
  add_test(NAME lanternroad_siege_walkby
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/siege_walkby.sh ${LR_GAME_DIR} ${CMAKE_BINARY_DIR}/testtmp/lanternroad_siege_walkby)
  set_tests_properties(lanternroad_siege_walkby PROPERTIES TIMEOUT 240 LABELS "content;nosan")
  foreach(game "2" "3" "3:kill" "3:kill0" "3:forge")
    string(REPLACE ":" "_" name "${game}")
    add_test(NAME lanternroad_siege_walkby_net_${name}
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/siege_walkby_net.sh ${LR_GAME_DIR}
              ${CMAKE_BINARY_DIR}/testtmp/lanternroad_siege_walkby_net_${name} won:${game})
    set_tests_properties(lanternroad_siege_walkby_net_${name} PROPERTIES TIMEOUT 300 LABELS "content;nosan")
  endforeach()
  add_test(NAME lanternroad_siege_paths_net
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/siege_walkby_net.sh ${LR_GAME_DIR}
            ${CMAKE_BINARY_DIR}/testtmp/lanternroad_siege_paths_net fall:3 stop:2 giveup:2 held:3)
  set_tests_properties(lanternroad_siege_paths_net PROPERTIES TIMEOUT 300 LABELS "content;nosan")
  # The decision countdowns are off where a scripted player clicks; here they run out.
  add_test(NAME lanternroad_siege_lapse_net
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/siege_walkby_net.sh ${LR_GAME_DIR}
            ${CMAKE_BINARY_DIR}/testtmp/lanternroad_siege_lapse_net lapse:2)
  set_tests_properties(lanternroad_siege_lapse_net PROPERTIES TIMEOUT 300 LABELS "content;nosan")
  add_test(NAME lanternroad_siege_runner_drop_net
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/siege_walkby_net.sh ${LR_GAME_DIR}
            ${CMAKE_BINARY_DIR}/testtmp/lanternroad_siege_runner_drop_net comp:4:kill0 comp:4:kill0:host0)
  set_tests_properties(lanternroad_siege_runner_drop_net PROPERTIES TIMEOUT 300 LABELS "content;nosan")
endif()
