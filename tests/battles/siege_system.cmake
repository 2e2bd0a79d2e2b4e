# The real program, headless: a scripted player's master walks by a rival's city, besieges it and
# takes it (set-up screen, a war card in the shown siege, the result, level-ups and the city screen).
if(LR_CONTENT AND TARGET lanternroad)
  add_test(NAME lanternroad_siege_walkby
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/system/siege_walkby.sh ${LR_GAME_DIR} ${CMAKE_BINARY_DIR}/testtmp/lanternroad_siege_walkby)
  set_tests_properties(lanternroad_siege_walkby PROPERTIES TIMEOUT 120 LABELS "content;nosan")
endif()
