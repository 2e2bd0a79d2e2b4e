# The field war: the model (rules, tactics, the computer's orders) without pictures.
if(TARGET battles)
  lr_test(field_war_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/field_war_test.cpp LIBS ${lr_battle_libs} TIMEOUT 60)
endif()
