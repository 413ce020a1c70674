# Compiles every public header of the GUI library alone, with only the usage
# requirements a user of pw_gui gets, as part of the build: one tiny source
# per header in the object library pw_gui_public_headers. A header that does
# not compile alone, or that includes Qt (whose include path pw_gui does not
# hand on), fails the build; so does a Qt header that becomes reachable on
# that path. Headers whose names begin with LCocoa or LMac are the library's
# private native side; those of them that the portable files include (the
# native services over opaque handles) are compiled alone too. The build
# itself compiles the portable files without Qt (pw_add_gui_part).
set(pw_headers_dir "${CMAKE_CURRENT_BINARY_DIR}/public-headers")
file(GLOB_RECURSE pw_headers CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}"
     "${PROJECT_SOURCE_DIR}/toolkit/*.h")
# The native headers that portable files include.
file(GLOB pw_portable_sources CONFIGURE_DEPENDS
     "${PROJECT_SOURCE_DIR}/toolkit/*.cpp" "${PROJECT_SOURCE_DIR}/toolkit/*.h"
     "${PROJECT_SOURCE_DIR}/toolkit/views/*.cpp" "${PROJECT_SOURCE_DIR}/toolkit/frame/*.cpp")
set(pw_native_used "")
foreach(source IN LISTS pw_portable_sources)
  get_filename_component(name "${source}" NAME)
  if(name MATCHES "^(LCocoa|LMac)")
    continue()
  endif()
  file(STRINGS "${source}" includes REGEX "^#include \"toolkit/.*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"(toolkit/[^\"]*)\".*" "\\1" included "${line}")
    list(APPEND pw_native_used "${included}")
  endforeach()
endforeach()

set(pw_header_sources "")
foreach(header IN LISTS pw_headers)
  get_filename_component(name "${header}" NAME)
  if(name MATCHES "^(LCocoa|LMac)" AND NOT header IN_LIST pw_native_used)
    continue()
  endif()
  string(MAKE_C_IDENTIFIER "${header}" id)
  file(CONFIGURE OUTPUT "${pw_headers_dir}/${id}.cpp" CONTENT "#include \"${header}\"\n")
  list(APPEND pw_header_sources "${pw_headers_dir}/${id}.cpp")
endforeach()
if(NOT pw_header_sources)
  message(FATAL_ERROR "no public headers found under ${PROJECT_SOURCE_DIR}/toolkit")
endif()
file(CONFIGURE OUTPUT "${pw_headers_dir}/no_qt.cpp" CONTENT [[
// The include path of the GUI library's users reaches no Qt header.
#if __has_include(<QWidget>) || __has_include(<QtWidgets/QWidget>) || __has_include(<QtCore/QObject>)
#error "a Qt header is reachable on the include path of the GUI library's users"
#endif
]])

add_library(pw_gui_public_headers OBJECT ${pw_header_sources} "${pw_headers_dir}/no_qt.cpp")
target_link_libraries(pw_gui_public_headers PRIVATE pw_gui)
# Always an error here: a warning in a public header reaches every user.
target_compile_options(pw_gui_public_headers PRIVATE -Werror)
