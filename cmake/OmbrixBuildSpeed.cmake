# Build time: precompiled headers, unity batches and no debug information in
# the tests. Each can be turned off to check that a source stands on its own.
option(OMBRIX_PRECOMPILED_HEADERS "Precompile the Qt, QCoro, json and GoogleTest headers" ON)
option(OMBRIX_UNITY_BUILD "Compile the sources of a target in unity batches" ON)
option(OMBRIX_TEST_DEBUG_INFO "Build the tests and benchmarks with debug information" OFF)
set(OMBRIX_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")
# The test areas' batches are larger: a test file is small beside the
# headers it includes (the views, the cells, Qt Quick, GoogleTest), which a
# batch parses once for all its files.
set(OMBRIX_TEST_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch of a test area")
# The QML compiled to C++ ahead of time (qmlcachegen: a translation unit for
# each of the five hundred QML files). The application keeps
# it; the test build (scripts/test) turns it off, and its engines compile the
# QML when they load it. qmllint checks the same QML either way (QmlLint).
option(OMBRIX_QML_CACHEGEN "Compile the QML to C++ ahead of time" ON)
# The benchmarks and the tools beside them (the screenshot tool, the parse
# tools, the playlist generator) in the default build. No test runs them; the
# test build (scripts/test) turns this off and builds them only when asked
# (`--target <benchmark>`, `--target screenshots`).
option(OMBRIX_EXTRAS_IN_ALL "Build the benchmarks and the screenshot and parse tools by default" ON)
function(ombrix_extra target)
  if(NOT OMBRIX_EXTRAS_IN_ALL)
    set_property(TARGET ${target} PROPERTY EXCLUDE_FROM_ALL ON)
  endif()
endfunction()
# Debug information in the library, the application and the tools: off by
# default (it is most of their compile time and of their size on disk), on
# for a debugging session (`scripts/build -DOMBRIX_DEBUG_INFO=ON`).
option(OMBRIX_DEBUG_INFO "Build the library, the application and the tools with debug information" OFF)
if(NOT OMBRIX_DEBUG_INFO)
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-g0>)
endif()

set(OMBRIX_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# Links: every program links the whole static layer stack (the application,
# each test area, each benchmark); lld links them in a fraction of GNU ld's
# time. OFF, or without lld installed, links with the compiler's default.
option(OMBRIX_LLD "Link with lld" ON)
if(OMBRIX_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" OMBRIX_HAS_LLD)
  if(OMBRIX_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Unity batches for one target. Sources listed in SKIP are compiled alone
# (they define a file-local name another source of the target defines too).
#
#   ombrix_unity(<target> [BATCH <sources per batch>] [SKIP <sources>...])
#
# Batches are formed per folder (GROUP mode): the sources of one folder, in
# name order, are cut into batches of BATCH (OMBRIX_UNITY_BATCH_SIZE unless
# given), so a source
# added to one folder renumbers only that folder's batches, and the other
# batches keep their contents (and their cache entries). A folder with fewer
# than OMBRIX_UNITY_MIN_FOLDER sources joins its parent's batches instead, so
# that small folders do not each cost a batch of their own.
#
# In a batch every source shares one translation unit with its neighbours: a
# name defined at file scope (an anonymous namespace, `static`) in two sources
# of one folder then fails to compile as a redefinition. Give the newer
# source's name a more precise name, or list the source in SKIP.
set(OMBRIX_UNITY_MIN_FOLDER 4 CACHE STRING "Smallest folder that gets unity batches of its own")
function(ombrix_unity target)
  cmake_parse_arguments(ARG "" "BATCH" "SKIP" ${ARGN})
  if(NOT OMBRIX_UNITY_BUILD)
    return()
  endif()
  set(batch_size ${OMBRIX_UNITY_BATCH_SIZE})
  if(ARG_BATCH)
    set(batch_size ${ARG_BATCH})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # In a batch each source is an included file: GCC then reports coroutine
  # frames holding a lambda as fields of a type without linkage, which is
  # only true of headers shared between files.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  get_target_property(base ${target} SOURCE_DIR)
  set(skipped "")
  foreach(s ${ARG_SKIP})
    get_filename_component(s ${s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND skipped ${s})
  endforeach()
  # The batched sources and each one's folder (relative to the target's).
  get_target_property(sources ${target} SOURCES)
  set(batched "")
  set(folders "")
  foreach(s ${sources})
    if(NOT s MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(s ${s} ABSOLUTE BASE_DIR ${base})
    if(s IN_LIST skipped)
      continue()
    endif()
    get_filename_component(d ${s} DIRECTORY)
    file(RELATIVE_PATH d ${base} ${d})
    if(d STREQUAL "")
      set(d ".")
    endif()
    list(APPEND batched ${s})
    list(APPEND folders "${d}")
    string(MAKE_C_IDENTIFIER "n_${d}" n)
    if(NOT DEFINED ${n})
      set(${n} 0)
    endif()
    math(EXPR ${n} "${${n}} + 1")
  endforeach()
  list(SORT batched)
  # Small folders join their parent, deepest first (a longer path is never
  # the parent of a shorter one), until each folder is large enough or a
  # top folder of the target.
  set(pending ${folders})
  list(REMOVE_DUPLICATES pending)
  while(pending)
    set(longest "")
    foreach(d ${pending})
      string(LENGTH "${d}" l)
      string(LENGTH "${longest}" ll)
      if(l GREATER ll)
        set(longest "${d}")
      endif()
    endforeach()
    list(REMOVE_ITEM pending "${longest}")
    string(MAKE_C_IDENTIFIER "n_${longest}" n)
    get_filename_component(parent "${longest}" DIRECTORY)
    if(NOT parent STREQUAL "" AND ${n} LESS OMBRIX_UNITY_MIN_FOLDER)
      string(MAKE_C_IDENTIFIER "n_${parent}" np)
      if(NOT DEFINED ${np})
        set(${np} 0)
      endif()
      math(EXPR ${np} "${${np}} + ${${n}}")
      string(MAKE_C_IDENTIFIER "to_${longest}" t)
      set(${t} "${parent}")
      if(NOT parent IN_LIST pending)
        list(APPEND pending "${parent}")
      endif()
    endif()
  endwhile()
  # Each source's batch: its (joined) folder and its place there.
  foreach(s ${batched})
    get_filename_component(d ${s} DIRECTORY)
    file(RELATIVE_PATH d ${base} ${d})
    if(d STREQUAL "")
      set(d ".")
    endif()
    string(MAKE_C_IDENTIFIER "to_${d}" t)
    while(DEFINED ${t})
      set(d "${${t}}")
      string(MAKE_C_IDENTIFIER "to_${d}" t)
    endwhile()
    string(MAKE_C_IDENTIFIER "i_${d}" i)
    if(NOT DEFINED ${i})
      set(${i} 0)
    endif()
    math(EXPR batch "${${i}} / ${batch_size}")
    math(EXPR ${i} "${${i}} + 1")
    string(MAKE_C_IDENTIFIER "${d}_${batch}" group)
    set_property(SOURCE ${s} TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP "${group}")
  endforeach()
endfunction()

# The core header set, precompiled for each layer library (their flags
# differ with the libraries each links, so none can reuse another's).
function(ombrix_layer_pch target)
  if(OMBRIX_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${OMBRIX_PCH_DIR}/core_pch.h>")
  endif()
endfunction()

# A header set precompiled for the first target that names no REUSE_FROM and
# reused by the targets that name it (they must share its flags).
function(_ombrix_shared_pch target header)
  cmake_parse_arguments(ARG "" "REUSE_FROM" "" ${ARGN})
  if(NOT OMBRIX_PRECOMPILED_HEADERS)
    return()
  endif()
  if(ARG_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${OMBRIX_PCH_DIR}/${header}>")
  endif()
endfunction()

# The test header set: precompiled for `owner`, reused by every other target
# built with the same flags (the test areas, the benchmarks).
function(ombrix_test_pch target)
  _ombrix_shared_pch(${target} test_pch.h ${ARGN})
endfunction()

# The benchmark header set: precompiled for `owner`, reused by every other
# benchmark (they share a folder and so Qt's test module's definitions).
function(ombrix_bench_pch target)
  _ombrix_shared_pch(${target} bench_pch.h ${ARGN})
endfunction()

# The test programs' own code (the test bodies, the fixtures and the
# templates they instantiate) is compiled at -O1: it runs once per test, and
# most of its compile time is -O2's optimisation. The code under test stays
# in the layer libraries, optimised as the application is.
option(OMBRIX_TEST_FAST_COMPILE "Compile the tests' own code at -O1" ON)
function(ombrix_test_optimisation target)
  if(OMBRIX_TEST_FAST_COMPILE)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-O1>)
  endif()
endfunction()

# Tests and benchmarks: optimised as the rest, without debug information
# (the largest part of their compile time). The core's debug information is
# left out of their links too: each binary would otherwise carry its own
# quarter-gigabyte copy of it.
function(ombrix_no_debug_info target)
  if(NOT OMBRIX_TEST_DEBUG_INFO)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-g0>)
    get_target_property(kind ${target} TYPE)
    if(kind STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE -Wl,--strip-debug)
    endif()
  endif()
endfunction()
