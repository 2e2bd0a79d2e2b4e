# Removes the table caches the game wrote into GAME_DIR, so that rebuilt tables are read again.
set(_caches "")
foreach(name building method weapon mandata genskill trap book kongfu sattack)
  list(APPEND _caches ${GAME_DIR}/data/${name}.dat)
endforeach()
foreach(name building method weapon trap mandata master city book kongfu)
  file(GLOB _stage_caches ${GAME_DIR}/stage/*/${name}.dat)
  list(APPEND _caches ${_stage_caches})
endforeach()
# The horse tables: the race rewrites horseData.dat after every race, but a new source wins.
list(APPEND _caches ${GAME_DIR}/horseData/horseData.dat ${GAME_DIR}/horseData/horseItem.dat)
# The lobby's text table and contract are cached beside their texts the same way.
list(APPEND _caches ${GAME_DIR}/csnet/jstr.dat ${GAME_DIR}/csnet/jcon.dat)
file(REMOVE ${_caches})
