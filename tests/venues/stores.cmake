# The item stores: their rules without a screen, their messages through the network layer's table,
# and their screens driven by scripted input.
lr_existing_targets(lr_venue_libs venues board netplay foundation A_NET a_lib lr_platform)
lr_test(weapon_store_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/stores/weapon_store_test.cpp LIBS ${lr_venue_libs} TIMEOUT 60)
lr_test(store_screens_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/stores/store_screens_content_test.cpp
        LIBS ${lr_venue_libs} TIMEOUT 120 LABELS content)
lr_test(item_stores_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/stores/item_stores_test.cpp LIBS ${lr_venue_libs} TIMEOUT 60)
lr_test(store_messages_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/stores/store_messages_test.cpp LIBS ${lr_venue_libs} TIMEOUT 60)

# One machine of a network game with the real stores, started twice by the two-machine test.
add_executable(store_node ${CMAKE_CURRENT_LIST_DIR}/stores/store_node.cpp)
target_include_directories(store_node PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(store_node PRIVATE lr_net_node_support ${lr_venue_libs} Threads::Threads)
lr_test(store_network_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/stores/store_network_test.cpp LIBS ${lr_venue_libs}
        TIMEOUT 200 LABELS tsan)
add_dependencies(store_network_test store_node)

# The bookstore and the skill store: tables, rules, reels and the result message; their screens and
# the reels with the built game's content.
lr_test(study_store_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/studies/study_store_test.cpp LIBS ${lr_venue_libs} TIMEOUT 60)
lr_test(study_screens_content_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/studies/study_screens_content_test.cpp
        LIBS ${lr_venue_libs} TIMEOUT 120 LABELS content)

# One machine of a network game with the real study stores, started twice by the two-machine test.
add_executable(study_node ${CMAKE_CURRENT_LIST_DIR}/studies/study_node.cpp)
target_include_directories(study_node PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(study_node PRIVATE lr_net_node_support ${lr_venue_libs} Threads::Threads)
lr_test(study_network_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/studies/study_network_test.cpp LIBS ${lr_venue_libs}
        TIMEOUT 200 LABELS tsan)
add_dependencies(study_network_test study_node)
lr_test(hp_limit_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/stores/hp_limit_test.cpp LIBS ${lr_venue_libs} TIMEOUT 60)
