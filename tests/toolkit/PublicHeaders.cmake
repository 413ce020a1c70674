# Compiles every public header of the GUI library alone, with only the include
# path a user of the library gets, and checks that this path reaches no Qt
# header. Headers whose names begin with LCocoa or LMac are the library's
# private native side; those of them that the portable files include (the
# native services over opaque handles) are compiled alone too. The build
# itself compiles the portable files without Qt (pw_add_gui_part).
#   cmake -DSOURCE_DIR=<top> -DCOMPILER=<c++> -DINCLUDES=<dirs> -P PublicHeaders.cmake
cmake_policy(SET CMP0057 NEW)
set(work "${CMAKE_CURRENT_BINARY_DIR}/public-headers")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")

set(flags -std=c++20 -fsyntax-only -Wall -Wextra -Werror)
foreach(dir IN LISTS INCLUDES)
  list(APPEND flags "-I${dir}")
endforeach()

file(GLOB_RECURSE headers RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/toolkit/*.h")
# The native headers that portable files include.
file(GLOB portable_sources "${SOURCE_DIR}/toolkit/*.cpp" "${SOURCE_DIR}/toolkit/*.h"
     "${SOURCE_DIR}/toolkit/views/*.cpp" "${SOURCE_DIR}/toolkit/frame/*.cpp")
set(native_used "")
foreach(source IN LISTS portable_sources)
  get_filename_component(name "${source}" NAME)
  if(name MATCHES "^(LCocoa|LMac)")
    continue()
  endif()
  file(STRINGS "${source}" includes REGEX "^#include \"toolkit/.*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"(toolkit/[^\"]*)\".*" "\\1" included "${line}")
    list(APPEND native_used "${included}")
  endforeach()
endforeach()
set(failed "")
set(count 0)
foreach(header IN LISTS headers)
  get_filename_component(name "${header}" NAME)
  if(name MATCHES "^(LCocoa|LMac)" AND NOT header IN_LIST native_used)
    continue()
  endif()
  string(MAKE_C_IDENTIFIER "${header}" id)
  file(WRITE "${work}/${id}.cpp" "#include \"${header}\"\n")
  execute_process(COMMAND "${COMPILER}" ${flags} "${work}/${id}.cpp"
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    list(APPEND failed "${header}")
    message("${header} does not compile alone:\n${err}")
  endif()
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no public headers found under ${SOURCE_DIR}/toolkit")
endif()

foreach(qt IN ITEMS "QWidget" "QtWidgets/QWidget" "QtCore/QObject")
  string(MAKE_C_IDENTIFIER "${qt}" id)
  file(WRITE "${work}/qt_${id}.cpp" "#include <${qt}>\n")
  execute_process(COMMAND "${COMPILER}" ${flags} "${work}/qt_${id}.cpp"
                  RESULT_VARIABLE rc ERROR_QUIET OUTPUT_QUIET)
  if(rc EQUAL 0)
    list(APPEND failed "<${qt}> is reachable")
  endif()
endforeach()

if(failed)
  message(FATAL_ERROR "public header check failed: ${failed}")
endif()
message(STATUS "${count} public headers compile without Qt")
