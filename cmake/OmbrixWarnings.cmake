add_library(ombrix_warnings INTERFACE)
target_compile_options(ombrix_warnings INTERFACE -Wall -Wextra
  # Designated initializers leave defaulted members out on purpose (route
  # tables, options structs); GCC 12 warns about each of them.
  -Wno-missing-field-initializers)

# CI (scripts/test) builds with warnings as errors.
option(OMBRIX_WERROR "Treat compiler warnings as errors" OFF)
if(OMBRIX_WERROR)
  target_compile_options(ombrix_warnings INTERFACE -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports out-of-bounds accesses inside libstdc++'s inlined
    # std::string code at -O2 that cannot happen (the SQL builders of the
    # catalogue search and the guide scratch writer): shown, not fatal.
    target_compile_options(ombrix_warnings INTERFACE -Wno-error=array-bounds)
  endif()
endif()

# clang-tidy over every source the build compiles (checks in .clang-tidy).
option(OMBRIX_CLANG_TIDY "Run clang-tidy (bugprone, performance) while compiling" OFF)
if(OMBRIX_CLANG_TIDY)
  find_program(OMBRIX_CLANG_TIDY_PROGRAM NAMES clang-tidy clang-tidy-14 REQUIRED)
  # clang cannot read GCC's precompiled headers: compile the headers in each source.
  set(OMBRIX_PRECOMPILED_HEADERS OFF CACHE BOOL "" FORCE)
  # Each source on its own, as it is written.
  set(OMBRIX_UNITY_BUILD OFF CACHE BOOL "" FORCE)
  set(CMAKE_CXX_CLANG_TIDY ${CMAKE_CURRENT_LIST_DIR}/checks/clang_tidy.sh ${OMBRIX_CLANG_TIDY_PROGRAM})
endif()
