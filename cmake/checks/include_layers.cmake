# Checks every include of src/ against the layer table: a folder may include
# only itself and the folders its row names; inside app/, a feature folder
# may include only itself and the folders of the floors below its own. Run as
#   cmake -DSOURCE_DIR=<repo>/src -P include_layers.cmake
# or, to check that the table refuses each direction it does not list,
#   cmake -DSELF_TEST=ON -DWORK_DIR=<empty folder> -P include_layers.cmake
# which plants one upward include per refused pair (of layers, and of app/'s
# folders) and expects each found.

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

# The floors of app/, bottom up: the routes and the kit; the features on the
# kit alone; the features that use one of those (through its interfaces);
# the shell and the window; "." is app/ itself, the application's content
# that wires every feature. A folder may include the folders of the floors
# below its own, never one of its own floor or above.
set(OMBRIX_APP_FLOORS
  "routes"
  "kit"
  "auth devices downloads home live player recordings services stats sync tracking update"
  "catalogue details sources"
  "lists profiles search smart_search stremio"
  "collections settings"
  "shell main"
  ".")

set(app_folders "")
set(below "")
foreach(floor ${OMBRIX_APP_FLOORS})
  separate_arguments(floor UNIX_COMMAND "${floor}")
  foreach(f ${floor})
    string(MAKE_C_IDENTIFIER "app_allowed_${f}" v)
    set(${v} ${below})
  endforeach()
  list(APPEND app_folders ${floor})
  list(APPEND below ${floor})
endforeach()

# The folder of app/ that `path` (relative to app/) lies in: its first
# component, or "." for a file of app/ itself.
function(app_folder_of path out)
  if(path MATCHES "/")
    string(REGEX MATCH "^[^/]+" folder "${path}")
  else()
    set(folder ".")
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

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
    set(feature "")
    if(owner STREQUAL "app")
      string(REGEX REPLACE "^app/" "" inside "${rel}")
      app_folder_of("${inside}" feature)
      if(NOT feature IN_LIST app_folders)
        list(APPEND found "${rel}: outside every floor of app/ (${feature}/)")
        continue()
      endif()
      string(MAKE_C_IDENTIFIER "app_allowed_${feature}" feature_allowed)
    endif()
    file(STRINGS ${root}/${rel} lines REGEX "^#include \"[^\"]+\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" target "${line}")
      string(REGEX MATCH "^[^/]+" target_folder "${target}")
      if(NOT target_folder IN_LIST folders)
        continue()
      endif()
      if(target_folder STREQUAL owner)
        if(NOT feature STREQUAL "")
          string(REGEX REPLACE "^app/" "" inside "${target}")
          app_folder_of("${inside}" target_feature)
          if(NOT target_feature STREQUAL feature AND NOT target_feature IN_LIST ${feature_allowed})
            set(what "app/${target_feature}/")
            if(target_feature STREQUAL ".")
              set(what "the application's content (app/ itself)")
            endif()
            list(APPEND found "${rel}: ${line} (app/${feature}/ may not include ${what})")
          endif()
        endif()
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
  # And one for every pair of app/'s folders the floors do not allow.
  set(app_expected 0)
  foreach(owner ${app_folders})
    string(MAKE_C_IDENTIFIER "app_allowed_${owner}" owner_allowed)
    foreach(target ${app_folders})
      if(target STREQUAL owner OR target IN_LIST ${owner_allowed})
        continue()
      endif()
      if(target STREQUAL ".")
        set(include "app/planted.h")
        set(name planted_root.cpp)
      else()
        set(include "app/${target}/planted.h")
        set(name planted_${target}.cpp)
      endif()
      if(owner STREQUAL ".")
        set(dir ${WORK_DIR}/app)
      else()
        set(dir ${WORK_DIR}/app/${owner})
      endif()
      file(WRITE ${dir}/${name} "#include \"${include}\"\n")
      math(EXPR app_expected "${app_expected} + 1")
    endforeach()
  endforeach()
  math(EXPR expected "${expected} + ${app_expected}")
  check_tree(${WORK_DIR} violations)
  list(LENGTH violations got)
  if(NOT got EQUAL expected OR app_expected EQUAL 0)
    message(FATAL_ERROR "The layer check found ${got} of ${expected} planted upward includes")
  endif()
  message(STATUS "The layer check refuses all ${expected} upward directions "
    "(${app_expected} between app/'s folders)")
  return()
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
check_tree(${SOURCE_DIR} violations)
if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "Includes against the layer table:\n${text}")
endif()
