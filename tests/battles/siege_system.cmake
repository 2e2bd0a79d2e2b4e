# The real program, headless: a scripted player's master walks by a rival's city, besieges it and
# takes it (set-up screen, a war card in the shown siege, the result, level-ups and the city screen);
# and copies on loopback, a scripted player on each, fight that siege in lock step: two players, two
# players and a watcher, and the same with the owner's copy killed in the third round.
if(LR_CONTENT AND TARGET lanternroad)
  add_test(NAME lanternroad_siege_walkby
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/siege_walkby.sh ${LR_GAME_DIR} ${CMAKE_BINARY_DIR}/testtmp/lanternroad_siege_walkby)
  set_tests_properties(lanternroad_siege_walkby PROPERTIES TIMEOUT 120 LABELS "content;nosan")
  foreach(game "2" "3" "3;kill")
    string(REPLACE ";" "_" name "${game}")
    add_test(NAME lanternroad_siege_walkby_net_${name}
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/siege_walkby_net.sh ${LR_GAME_DIR}
              ${CMAKE_BINARY_DIR}/testtmp/lanternroad_siege_walkby_net_${name} ${game})
    set_tests_properties(lanternroad_siege_walkby_net_${name} PROPERTIES TIMEOUT 120 LABELS "content;nosan")
  endforeach()
endif()
