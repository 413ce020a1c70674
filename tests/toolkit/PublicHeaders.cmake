# Compiles every public header of the GUI library alone, with only the include
# path a user of the library gets, and checks that this path reaches no Qt
# header. Headers whose names begin with LCocoa or LMac are the library's
# private native side.
#   cmake -DSOURCE_DIR=<top> -DCOMPILER=<c++> -DINCLUDES=<dirs> -P PublicHeaders.cmake
set(work "${CMAKE_CURRENT_BINARY_DIR}/public-headers")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")

set(flags -std=c++20 -fsyntax-only -Wall -Wextra -Werror)
foreach(dir IN LISTS INCLUDES)
  list(APPEND flags "-I${dir}")
endforeach()

file(GLOB_RECURSE headers RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/toolkit/*.h")
set(failed "")
set(count 0)
foreach(header IN LISTS headers)
  get_filename_component(name "${header}" NAME)
  if(name MATCHES "^(LCocoa|LMac)")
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
