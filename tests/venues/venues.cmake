# Venues: the city visit's rules, the garrison and party drag rules, and the screens with the built
# game's pictures.
lr_existing_targets(lr_venue_libs venues board netplay foundation newlib A_NET a_lib lr_platform)
if(TARGET venues)
  lr_test(city_visit_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/city_visit_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/board/map_fixture.cpp ${CMAKE_SOURCE_DIR}/tests/board/view_fixture.cpp
          LIBS ${lr_venue_libs} lr_picset_writer TIMEOUT 60)
  lr_test(general_drag_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/general_drag_test.cpp LIBS ${lr_venue_libs} TIMEOUT 30)
endif()
if(TARGET venues AND LR_CONTENT)
  lr_test(city_screen_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/city_screen_content_test.cpp
          LIBS ${lr_venue_libs} TIMEOUT 120 LABELS content)
endif()
if(TARGET venues)
  lr_test(venue_rules_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/venue_rules_test.cpp LIBS ${lr_venue_libs} TIMEOUT 60)
  lr_test(horse_race_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/horse_race_test.cpp LIBS ${lr_venue_libs} TIMEOUT 60)
endif()
