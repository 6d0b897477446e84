# Fails when a tracked C++ source differs from what clang-format (with the
# repository's .clang-format) makes of it; `scripts/format` fixes them.
# Run as: cmake -DSOURCE_DIR=<repo> -DCLANG_FORMAT=<program> -P formatting.cmake
execute_process(
  COMMAND git ls-files -- *.cpp *.h *.hpp *.cc
  WORKING_DIRECTORY ${SOURCE_DIR}
  OUTPUT_VARIABLE tracked
  RESULT_VARIABLE git_result
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT git_result EQUAL 0)
  # Not a git checkout (a source archive): every source under the folders.
  file(GLOB_RECURSE tracked RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h
    ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h
    ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.h
    ${SOURCE_DIR}/tools/*.cpp ${SOURCE_DIR}/tools/*.h
    ${SOURCE_DIR}/cmake/*.h)
else()
  string(REPLACE "\n" ";" tracked "${tracked}")
endif()
set(unformatted "")
# In groups, to keep each command line short.
list(LENGTH tracked count)
set(start 0)
while(start LESS count)
  list(SUBLIST tracked ${start} 100 group)
  execute_process(
    COMMAND ${CLANG_FORMAT} --style=file --dry-run -Werror ${group}
    WORKING_DIRECTORY ${SOURCE_DIR}
    ERROR_VARIABLE diagnostics
    OUTPUT_QUIET)
  string(REGEX MATCHALL "[^\n]+: (warning|error): code should be clang-formatted" hits "${diagnostics}")
  foreach(h ${hits})
    string(REGEX REPLACE ":[0-9]+:[0-9]+: (warning|error): code should be clang-formatted.*" "" f "${h}")
    list(APPEND unformatted ${f})
  endforeach()
  math(EXPR start "${start} + 100")
endwhile()
list(REMOVE_DUPLICATES unformatted)
if(unformatted)
  list(LENGTH unformatted n)
  list(JOIN unformatted "\n" text)
  message(FATAL_ERROR "${n} files are not formatted (run scripts/format):\n${text}")
endif()
