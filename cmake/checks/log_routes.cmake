# Checks that every line the application logs goes through a logging
# category (base/logging/log_categories.h, AppLogger, a category of its own),
# so that QT_LOGGING_RULES can silence any area: no uncategorised Qt message
# (qDebug, qInfo, qWarning, qCritical), no write to stderr, no QML console
# line. The command-line help of main.cpp goes to stdout, as help does.
# Run as
#   cmake -DSOURCE_DIR=<repo>/src -P log_routes.cmake
# or, to check that each rule refuses what it should,
#   cmake -DSELF_TEST=ON -DWORK_DIR=<empty folder> -P log_routes.cmake

cmake_minimum_required(VERSION 3.25)

set(OMBRIX_LOG_ROUTE_RULES
  "(^|[^A-Za-z_:.])q(Debug|Info|Warning|Critical)\\("
  "fprintf\\(stderr"
  "fputs\\([^;]*stderr"
  "std::(cerr|clog)"
  "(^|[^A-Za-z_.])console\\.(log|debug|info|warn|error)\\(")

# Appends to `out` one line per log line under `folder` that bypasses the
# categories.
function(check_log_routes folder out)
  file(GLOB_RECURSE files RELATIVE ${folder} ${folder}/*.h ${folder}/*.cpp ${folder}/*.qml)
  set(found "")
  foreach(name ${files})
    file(STRINGS ${folder}/${name} lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      # Comments say what a line does; they log nothing.
      string(REGEX REPLACE "^[ \t]*//.*" "" code "${line}")
      foreach(rule ${OMBRIX_LOG_ROUTE_RULES})
        if(code MATCHES "${rule}")
          string(STRIP "${line}" shown)
          list(APPEND found "${name}:${number}: ${shown}")
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

if(SELF_TEST)
  # A folder that keeps the rule, then one planted line per rule.
  file(REMOVE_RECURSE ${WORK_DIR})
  file(WRITE ${WORK_DIR}/kept.cpp
    "qCDebug(lcSources).noquote() << \"[SOURCES] line\";\n"
    "// qDebug() in a comment\n"
    "std::fputs(qPrintable(help), stdout);\n")
  file(WRITE ${WORK_DIR}/Kept.qml "Item { property string console: \"\" }\n")
  check_log_routes(${WORK_DIR} violations)
  if(violations)
    list(JOIN violations "\n" text)
    message(FATAL_ERROR "The log route check refuses lines that keep the rule:\n${text}")
  endif()
  file(WRITE ${WORK_DIR}/debug.cpp "  qDebug().noquote() << line;\n")
  file(WRITE ${WORK_DIR}/warning.cpp "    qWarning(\"[downloads] %s\", e.what());\n")
  file(WRITE ${WORK_DIR}/stderr.cpp "std::fprintf(stderr, \"[FAVORITE] failed\\n\");\n")
  file(WRITE ${WORK_DIR}/fputs.cpp "std::fputs(\"line\", stderr);\n")
  file(WRITE ${WORK_DIR}/cerr.cpp "std::cerr << \"line\";\n")
  file(WRITE ${WORK_DIR}/Console.qml "Item { Component.onCompleted: console.log(\"x\") }\n")
  check_log_routes(${WORK_DIR} violations)
  list(LENGTH violations count)
  if(NOT count EQUAL 6)
    list(JOIN violations "\n" text)
    message(FATAL_ERROR "The log route check found ${count} of 6 planted lines:\n${text}")
  endif()
  return()
endif()

check_log_routes(${SOURCE_DIR} violations)
if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR
    "Lines that bypass the logging categories (use a category of "
    "base/logging/log_categories.h, or AppLogger):\n${text}")
endif()
