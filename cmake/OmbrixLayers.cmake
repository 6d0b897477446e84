# The layer libraries. Each top folder of src/ is one static library that
# links only the layers below it. Every source includes from src/
# (`#include "core/sync/sync_coordinator.h"`), but a layer sees only its own
# folder and those of the layers below: each library publishes a root of its
# own in the build tree holding one link, named as its folder, to that
# folder of src/. A higher layer's header is then not found, and an upward
# include fails to compile.
#
#   ombrix_layer(<target> <folder> [BELOW <layer targets>...]
#                [PUBLIC <libraries>...] [PRIVATE <libraries>...])
#
# builds every .cpp and .h under src/<folder> into <target>.
function(ombrix_layer target folder)
  cmake_parse_arguments(ARG "" "" "BELOW;PUBLIC;PRIVATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${OMBRIX_SOURCE_ROOT}/${folder}/*.cpp ${OMBRIX_SOURCE_ROOT}/${folder}/*.h)
  qt_add_library(${target} STATIC ${sources})
  set(root ${CMAKE_BINARY_DIR}/layers/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${OMBRIX_SOURCE_ROOT}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
  ombrix_unity(${target})
  ombrix_layer_pch(${target})
  target_link_libraries(${target} PUBLIC ${ARG_BELOW} ${ARG_PUBLIC} PRIVATE ombrix_warnings
    ${ARG_PRIVATE})
  set_property(TARGET ${target} PROPERTY OMBRIX_LAYER_FOLDER ${folder})
endfunction()

# The C++ types of a layer that QML uses (QML_ELEMENT, QML_SINGLETON …) make
# up one QML module, `uri`, backed by the layer's library. Its qmldir goes
# where an import path finds it (qmllint reads it there).
#
#   ombrix_layer_qml_module(<target> <uri> [DEPENDENCIES <uris>...]
#                           [HEADER_DIRS <extra folders>...])
function(ombrix_layer_qml_module target uri)
  cmake_parse_arguments(ARG "" "" "DEPENDENCIES;HEADER_DIRS" ${ARGN})
  string(REPLACE "." "/" path ${uri})
  qt_add_qml_module(${target}
    URI ${uri}
    VERSION 1.0
    OUTPUT_DIRECTORY ${OMBRIX_QML_OUTPUT_ROOT}/${path}
    DEPENDENCIES QtQuick ${ARG_DEPENDENCIES}
    NO_PLUGIN_OPTIONAL)
  # Qt gives the whole library the source folder (src/) and its private QML
  # headers for the generated registration; only that one file gets them, so
  # that the layer's own sources still see only their layer root.
  get_target_property(includes ${target} INCLUDE_DIRECTORIES)
  set(registration_includes "")
  set(kept "")
  foreach(i ${includes})
    if(i STREQUAL CMAKE_CURRENT_SOURCE_DIR OR i MATCHES "QmlPrivate")
      list(APPEND registration_includes ${i})
    else()
      list(APPEND kept ${i})
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY INCLUDE_DIRECTORIES ${kept})
  # The generated registration includes each registered header by its bare
  # file name: it also gets the folders of the layer's headers.
  get_target_property(folder ${target} OMBRIX_LAYER_FOLDER)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${OMBRIX_SOURCE_ROOT}/${folder}/*.h)
  set(dirs ${registration_includes} ${ARG_HEADER_DIRS})
  foreach(h ${headers})
    get_filename_component(d ${h} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_qmltyperegistrations.cpp
    PROPERTIES INCLUDE_DIRECTORIES "${dirs}")
endfunction()
