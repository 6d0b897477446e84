# The QML lint test: the QML of src/app compares no view state to a string
# (view models expose their states as enums, so a misspelt state is a lint
# error instead of a blank view), keeps `property var` for values that are
# really untyped (each with a comment saying so), then runs qmllint over
# every module (Qt's all_qmllint target).
# Run as: cmake -DSOURCE_DIR=<repo>/src/app [-DBUILD_DIR=<build>] -P qml_lint.cmake
# With -DSELF_TEST=ON -DWORK_DIR=<dir> it lints a planted file and expects
# both findings.
if(SELF_TEST)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(WRITE ${WORK_DIR}/planted/Planted.qml
    "Item {\n    visible: page.model.view === \"ready\"\n    property var entry\n}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR} -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE planted_result ERROR_VARIABLE planted_output)
  if(planted_result EQUAL 0 OR NOT planted_output MATCHES "Planted.qml:2: a state compared"
     OR NOT planted_output MATCHES "Planted.qml:3: property var without a comment")
    message(FATAL_ERROR "QML lint missed a planted finding:\n${planted_output}")
  endif()
  return()
endif()
file(GLOB_RECURSE qml_files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.qml)
list(SORT qml_files)
# A state-like name (view, kind, status, phase, state, mode, tone, stage,
# panel, action, choice, cover, accent, outcome, or a name ending in one)
# compared with == or != to a quoted literal.
set(state_word "([Vv]iew|[Kk]ind|[Ss]tatus|[Pp]hase|[Ss]tate|[Mm]ode|[Tt]one|[Ss]tage|[Pp]anel|[Aa]ction|[Cc]hoice|[Cc]over|[Aa]ccent|[Oo]utcome)")
set(compare "(^|[^A-Za-z0-9_])[A-Za-z]*${state_word}[ \t]*[!=]==?[ \t]*[\"']")
set(findings "")
foreach(rel IN LISTS qml_files)
  # One list item per line: the list separator and brackets (which would
  # join items) are swapped for placeholders first.
  file(READ ${SOURCE_DIR}/${rel} text)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  set(previous "")
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "${compare}")
      string(STRIP "${line}" shown)
      string(APPEND findings "  ${rel}:${number}: a state compared with a string: ${shown}\n")
    endif()
    if(line MATCHES "(^|[ \t])property[ \t]+var[ \t]" AND NOT line MATCHES "//"
       AND NOT previous MATCHES "^[ \t]*//")
      string(STRIP "${line}" shown)
      string(APPEND findings "  ${rel}:${number}: property var without a comment on why it is untyped: ${shown}\n")
    endif()
    set(previous "${line}")
  endforeach()
endforeach()
if(NOT findings STREQUAL "")
  message(FATAL_ERROR "QML lint:\n${findings}")
endif()
if(DEFINED BUILD_DIR)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target all_qmllint
                  RESULT_VARIABLE lint_result)
  if(NOT lint_result EQUAL 0)
    message(FATAL_ERROR "qmllint failed (all_qmllint)")
  endif()
endif()
