# The field war's pictures, drawn by content/art/field_art.cpp in two parts that run side by side
# (its generals are the siege's "warman\man%.3d").
include(${CMAKE_CURRENT_LIST_DIR}/cmake/battle_parts.cmake)
lr_battle_art_generator(lr_content_field_art_gen ${CMAKE_CURRENT_LIST_DIR}/art/field_art.cpp)
set(_lr_field_field fieldwar/ground fieldwar/fieldwareffect0 fieldwar/fieldwareffect1 fieldwar/fieldwareffect2)
set(_lr_field_pieces fieldwar/fieldwar fieldwar/fieldmaster warman/soldier0 warman/soldier1 warman/soldier2)
lr_battle_art_parts(lr_content_field_art_gen field field pieces)
