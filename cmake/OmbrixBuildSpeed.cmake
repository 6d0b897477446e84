# Build time: precompiled headers, unity batches and no debug information in
# the tests. Each can be turned off to check that a source stands on its own.
option(OMBRIX_PRECOMPILED_HEADERS "Precompile the Qt, QCoro, json and GoogleTest headers" ON)
option(OMBRIX_UNITY_BUILD "Compile the sources of a target in unity batches" ON)
option(OMBRIX_TEST_DEBUG_INFO "Build the tests and benchmarks with debug information" OFF)
set(OMBRIX_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")

set(OMBRIX_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# Unity batches for one target (sources listed in `skip` are compiled alone:
# they define file-local names another file of the target defines too).
function(ombrix_unity target)
  cmake_parse_arguments(ARG "" "" "SKIP" ${ARGN})
  if(NOT OMBRIX_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${OMBRIX_UNITY_BATCH_SIZE})
  # In a batch each source is an included file: GCC then reports coroutine
  # frames holding a lambda as fields of a type without linkage, which is
  # only true of headers shared between files.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  if(ARG_SKIP)
    set_source_files_properties(${ARG_SKIP} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# The core header set, precompiled once for ombrix_core.
function(ombrix_core_pch target)
  if(OMBRIX_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${OMBRIX_PCH_DIR}/core_pch.h>")
  endif()
endfunction()

# The test header set: precompiled for `owner`, reused by every other target
# built with the same flags (the test areas, the benchmarks).
function(ombrix_test_pch target)
  cmake_parse_arguments(ARG "" "REUSE_FROM" "" ${ARGN})
  if(NOT OMBRIX_PRECOMPILED_HEADERS)
    return()
  endif()
  if(ARG_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${OMBRIX_PCH_DIR}/test_pch.h>")
  endif()
endfunction()

# Tests and benchmarks: optimised as the rest, without debug information
# (the largest part of their compile time).
function(ombrix_no_debug_info target)
  if(NOT OMBRIX_TEST_DEBUG_INFO)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-g0>)
  endif()
endfunction()
