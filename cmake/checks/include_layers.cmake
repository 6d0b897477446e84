# Checks every include of src/ against the layer table: a folder may include
# only itself and the folders its row names. Run as
#   cmake -DSOURCE_DIR=<repo>/src -P include_layers.cmake
# or, to check that the table refuses each direction it does not list,
#   cmake -DSELF_TEST=ON -DWORK_DIR=<empty folder> -P include_layers.cmake
# which plants one upward include per refused pair and expects each found.

cmake_minimum_required(VERSION 3.25)

# Folder (or file) of src/ : the folders it may include besides itself.
set(OMBRIX_LAYER_TABLE
  "base:"
  "runtime:base"
  "models:base runtime"
  "data:base runtime models"
  "core:base runtime models data"
  "providers:base runtime models data core"
  "app:base runtime models data core providers"
  "main.cpp:base runtime models data core providers app")

set(layers "")
foreach(row ${OMBRIX_LAYER_TABLE})
  string(REPLACE ":" ";" parts "${row}")
  list(GET parts 0 name)
  list(APPEND layers ${name})
  list(LENGTH parts n)
  set(allowed_${name} "")
  if(n GREATER 1)
    list(GET parts 1 below)
    separate_arguments(below UNIX_COMMAND "${below}")
    set(allowed_${name} ${below})
  endif()
endforeach()
set(folders ${layers})
list(REMOVE_ITEM folders main.cpp)

# Appends to `out` one line per include in `root` that its layer may not make,
# and one per source that lies outside every layer.
function(check_tree root out)
  file(GLOB_RECURSE files RELATIVE ${root} ${root}/*.h ${root}/*.cpp)
  set(found "")
  foreach(rel ${files})
    if(rel STREQUAL "main.cpp")
      set(owner main.cpp)
    else()
      string(REGEX MATCH "^[^/]+" owner "${rel}")
      if(NOT owner IN_LIST folders)
        list(APPEND found "${rel}: outside every layer (${owner}/)")
        continue()
      endif()
    endif()
    file(STRINGS ${root}/${rel} lines REGEX "^#include \"[^\"]+\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" target "${line}")
      string(REGEX MATCH "^[^/]+" target_folder "${target}")
      if(NOT target_folder IN_LIST folders OR target_folder STREQUAL owner)
        continue()
      endif()
      if(NOT target_folder IN_LIST allowed_${owner})
        list(APPEND found "${rel}: ${line} (${owner}/ may not include ${target_folder}/)")
      endif()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

if(SELF_TEST)
  # One planted include for every pair of folders the table does not allow.
  file(REMOVE_RECURSE ${WORK_DIR})
  set(expected 0)
  foreach(owner ${layers})
    foreach(target ${folders})
      if(target STREQUAL "${owner}" OR target IN_LIST allowed_${owner})
        continue()
      endif()
      if(owner STREQUAL "main.cpp")
        file(APPEND ${WORK_DIR}/main.cpp "#include \"${target}/planted.h\"\n")
      else()
        file(WRITE ${WORK_DIR}/${owner}/planted_${target}.cpp "#include \"${target}/planted.h\"\n")
      endif()
      math(EXPR expected "${expected} + 1")
    endforeach()
  endforeach()
  check_tree(${WORK_DIR} violations)
  list(LENGTH violations got)
  if(NOT got EQUAL expected OR expected EQUAL 0)
    message(FATAL_ERROR "The layer check found ${got} of ${expected} planted upward includes")
  endif()
  message(STATUS "The layer check refuses all ${expected} upward directions")
  return()
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
check_tree(${SOURCE_DIR} violations)
if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "Includes against the layer table:\n${text}")
endif()
