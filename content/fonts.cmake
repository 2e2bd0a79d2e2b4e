# The game's nine fonts, built from the Debian CJK fonts into ${LR_GAME_DIR}/font/. Big5
# characters a face lacks come from AR PL UMing (the Taiwan face), which covers the Big5 grid.
set(LR_FONT_UMING /usr/share/fonts/truetype/arphic/uming.ttc:2)
set(LR_FONT_UKAI /usr/share/fonts/truetype/arphic/ukai.ttc:2)
set(LR_FONT_ZENHEI /usr/share/fonts/truetype/wqy/wqy-zenhei.ttc:0)
set(LR_FONT_ZENHEI_MONO /usr/share/fonts/truetype/wqy/wqy-zenhei.ttc:1)

# Every character of the game's texts must have a glyph in every font (the build fails otherwise);
# the grid's other gaps are listed in a log beside the content work files.
set(lr_font_texts ${CMAKE_CURRENT_LIST_DIR}/text)
file(GLOB_RECURSE lr_font_text_files CONFIGURE_DEPENDS ${lr_font_texts}/*)
set(lr_font_log ${CMAKE_BINARY_DIR}/content-work/fonts.log)

set(lr_font_outputs "")
# lr_font(name size face [builder options...])
function(lr_font name size face)
  # A name with a folder ("csnet/fter12_1") lies in that folder of the game, others in font/.
  if(name MATCHES "/")
    set(base ${LR_GAME_DIR}/${name})
  else()
    set(base ${LR_GAME_DIR}/font/${name})
  endif()
  string(REGEX REPLACE ":[0-9]+$" "" face_file ${face})
  add_custom_command(OUTPUT ${base}.idx1 ${base}.pic1 ${base}.fts
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/content-work
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LR_GAME_DIR}/csnet
    COMMAND lr_fontbuild ${base} --size ${size} --face ${face} --fallback ${LR_FONT_UMING} ${ARGN}
            --texts ${lr_font_texts} --log ${lr_font_log}
    DEPENDS lr_fontbuild ${face_file} ${lr_font_text_files}
    COMMENT "Font ${name}"
    VERBATIM)
  set(lr_font_outputs ${lr_font_outputs} ${base}.idx1 ${base}.pic1 ${base}.fts PARENT_SCOPE)
endfunction()

lr_font(fix16_1 16 ${LR_FONT_ZENHEI_MONO})
lr_font(ming12_1 12 ${LR_FONT_UMING} --contrast 130)
lr_font(ykai13_2 13 ${LR_FONT_UKAI} --contrast 120)
lr_font(pop12_2 12 ${LR_FONT_ZENHEI})
lr_font(pop14_2 14 ${LR_FONT_ZENHEI})
lr_font(pop16_2 16 ${LR_FONT_ZENHEI})
lr_font(midblack14_2 14 ${LR_FONT_ZENHEI} --bold 42)
lr_font(midblack16_2 16 ${LR_FONT_ZENHEI} --bold 48)
lr_font(wpop24_2 24 ${LR_FONT_ZENHEI} --bold 40)
# The internet lobby's own text font.
lr_font(csnet/fter12_1 12 ${LR_FONT_ZENHEI})
add_custom_target(fonts ALL DEPENDS ${lr_font_outputs})
