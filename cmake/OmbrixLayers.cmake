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

# A QML module, `uri`, backed by `target`: the C++ types the target's own
# sources register (QML_ELEMENT, QML_SINGLETON …) and the QML files given. Its
# files go into the resources under "/qt/qml/<uri as a path>/" (the import
# path every engine of the application adds, see app/qml_modules.h), and its
# qmldir and type information into the build tree, where qmllint reads them.
# A module has no plugin: registerQmlModules() (app/qml_modules.h) registers
# its types before any engine loads QML.
#
#   ombrix_qml_module(<target> <uri> HEADER_FOLDERS <folders>...
#                     [GENERATED_HEADER_DIRS <dirs>...] [BUILD_IMPORTS]
#                     [QML_FILES <files>...] [DEPENDENCIES <uris>...])
#
# HEADER_FOLDERS (searched for headers) and GENERATED_HEADER_DIRS (taken as
# they are): where the headers the target registers are; the generated
# registration includes each registered header by its bare file name, so
# only that one file gets those folders.
function(ombrix_qml_module target uri)
  cmake_parse_arguments(ARG "BUILD_IMPORTS" ""
    "HEADER_FOLDERS;GENERATED_HEADER_DIRS;QML_FILES;DEPENDENCIES" ${ARGN})
  string(REPLACE "." "/" path ${uri})
  # BUILD_IMPORTS: the QML compiler finds the build tree's modules
  # (Ombrix.Runtime, Ombrix.Kit …), resolves their types and compiles the
  # bindings that read them to C++ instead of leaving them to the JavaScript
  # engine. Compiled bindings check types strictly, so a module takes it
  # once its QML is clean under them.
  set(imports "")
  if(ARG_BUILD_IMPORTS)
    set(imports IMPORT_PATH ${OMBRIX_QML_OUTPUT_ROOT})
  endif()
  set(qml "")
  if(ARG_QML_FILES)
    set(qml QML_FILES ${ARG_QML_FILES})
  endif()
  # Without the cache units (OMBRIX_QML_CACHEGEN off) the QML goes into the
  # resources as source and the engine compiles it when it loads it.
  set(cachegen "")
  if(NOT OMBRIX_QML_CACHEGEN)
    set(cachegen NO_CACHEGEN)
  endif()
  qt_add_qml_module(${target}
    URI ${uri}
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    OUTPUT_DIRECTORY ${OMBRIX_QML_OUTPUT_ROOT}/${path}
    ${imports}
    ${qml}
    DEPENDENCIES QtQuick ${ARG_DEPENDENCIES}
    ${cachegen}
    NO_PLUGIN)
  # Qt gives the whole library the source folder and its private QML headers
  # for the generated registration; only that one file gets them, so that the
  # target's own sources still see only their layer roots.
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
  set(dirs ${registration_includes} ${ARG_GENERATED_HEADER_DIRS})
  foreach(folder ${ARG_HEADER_FOLDERS})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${folder}/*.h)
    foreach(h ${headers})
      get_filename_component(d ${h} DIRECTORY)
      list(APPEND dirs ${d})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_qmltyperegistrations.cpp
    PROPERTIES INCLUDE_DIRECTORIES "${dirs}")
endfunction()

# The C++ types of a layer below the application that QML uses make up one
# QML module of their own, backed by the layer's library.
#
#   ombrix_layer_qml_module(<target> <uri> [DEPENDENCIES <uris>...]
#                           [HEADER_DIRS <extra folders>...])
function(ombrix_layer_qml_module target uri)
  cmake_parse_arguments(ARG "" "" "DEPENDENCIES;HEADER_DIRS" ${ARGN})
  get_target_property(folder ${target} OMBRIX_LAYER_FOLDER)
  ombrix_qml_module(${target} ${uri}
    HEADER_FOLDERS ${OMBRIX_SOURCE_ROOT}/${folder}
    GENERATED_HEADER_DIRS ${ARG_HEADER_DIRS}
    DEPENDENCIES ${ARG_DEPENDENCIES})
endfunction()
