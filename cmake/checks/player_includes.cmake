# Checks that the includes of the player folder (src/core/player) run one way:
# facets -> the player's core -> the engine. The core is the shared state
# every facet holds (player_session, player_facets, player_screen_services);
# a facet is a header that includes the core's player_session.h. Then
#   - the core includes no facet and not the screen (player_screen_state.h);
#   - a facet header includes no other facet and not the screen (a facet's
#     source may include the facets it calls);
#   - in the folder only the screen's own source includes the screen.
# Run as
#   cmake -DSOURCE_DIR=<repo>/src -P player_includes.cmake
# or, to check that each rule refuses what it should,
#   cmake -DSELF_TEST=ON -DWORK_DIR=<empty folder> -P player_includes.cmake

cmake_minimum_required(VERSION 3.25)

set(OMBRIX_PLAYER_CORE player_session.h player_session.cpp player_facets.h
  player_screen_services.h)
set(OMBRIX_PLAYER_SCREEN player_screen_state.h)

# The player headers `file` includes (file names within core/player).
function(player_includes_of file out)
  file(STRINGS ${file} lines REGEX "^#include \"core/player/[^\"]+\"")
  set(found "")
  foreach(line ${lines})
    string(REGEX REPLACE "^#include \"core/player/([^\"]+)\".*" "\\1" name "${line}")
    list(APPEND found ${name})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Appends to `out` one line per include in `folder` (a player folder) that
# goes against the rules above.
function(check_player_folder folder out)
  file(GLOB files RELATIVE ${folder} ${folder}/*.h ${folder}/*.cpp)
  set(facets "")
  foreach(name ${files})
    if(name MATCHES "\\.h$" AND NOT name IN_LIST OMBRIX_PLAYER_CORE
       AND NOT name STREQUAL "${OMBRIX_PLAYER_SCREEN}")
      player_includes_of(${folder}/${name} includes)
      if("player_session.h" IN_LIST includes)
        list(APPEND facets ${name})
      endif()
    endif()
  endforeach()
  set(found "")
  foreach(name ${files})
    player_includes_of(${folder}/${name} includes)
    foreach(target ${includes})
      if(target STREQUAL "${OMBRIX_PLAYER_SCREEN}" AND NOT name STREQUAL "player_screen_state.cpp")
        list(APPEND found "${name}: includes the screen, ${target}")
      elseif(name IN_LIST OMBRIX_PLAYER_CORE AND target IN_LIST facets)
        list(APPEND found "${name}: the core includes the facet ${target}")
      elseif(name IN_LIST facets AND target IN_LIST facets)
        list(APPEND found "${name}: a facet header includes the facet ${target}")
      endif()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

if(SELF_TEST)
  # A small folder that keeps the rules, then one planted include per rule.
  file(REMOVE_RECURSE ${WORK_DIR})
  file(WRITE ${WORK_DIR}/player_session.h "#include \"core/player/unified_player.h\"\n")
  file(WRITE ${WORK_DIR}/player_facets.h "")
  file(WRITE ${WORK_DIR}/player_screen_services.h "")
  file(WRITE ${WORK_DIR}/player_a.h "#include \"core/player/player_session.h\"\n")
  file(WRITE ${WORK_DIR}/player_b.h "#include \"core/player/player_session.h\"\n")
  file(WRITE ${WORK_DIR}/player_a.cpp "#include \"core/player/player_b.h\"\n")
  file(WRITE ${WORK_DIR}/player_screen_state.h
    "#include \"core/player/player_a.h\"\n#include \"core/player/player_session.h\"\n")
  file(WRITE ${WORK_DIR}/player_screen_state.cpp
    "#include \"core/player/player_screen_state.h\"\n")
  check_player_folder(${WORK_DIR} violations)
  if(violations)
    list(JOIN violations "\n" text)
    message(FATAL_ERROR "The player include check refuses a folder that keeps its rules:\n${text}")
  endif()
  file(APPEND ${WORK_DIR}/player_session.h "#include \"core/player/player_a.h\"\n")
  file(APPEND ${WORK_DIR}/player_a.h "#include \"core/player/player_b.h\"\n")
  file(APPEND ${WORK_DIR}/player_b.h "#include \"core/player/player_screen_state.h\"\n")
  check_player_folder(${WORK_DIR} violations)
  list(LENGTH violations got)
  if(NOT got EQUAL 3)
    list(JOIN violations "\n" text)
    message(FATAL_ERROR "The player include check found ${got} of 3 planted includes:\n${text}")
  endif()
  message(STATUS "The player include check refuses all 3 planted includes")
  return()
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
check_player_folder(${SOURCE_DIR}/core/player violations)
if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "Player includes against their direction:\n${text}")
endif()
