# Compiler settings shared by every target of the project.

find_program(PW_CCACHE ccache)
if(PW_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${PW_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${PW_CCACHE})
endif()

add_library(pw_options INTERFACE)
target_compile_options(pw_options INTERFACE -Wall -Wextra)
if(PW_WERROR)
  target_compile_options(pw_options INTERFACE -Werror)
endif()
# Every header is found from the top of the tree: #include "foundation/LString.h".
target_include_directories(pw_options INTERFACE ${PROJECT_SOURCE_DIR})

if(PW_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# pw_add_library(<name> <sources...>): one static library of the project.
function(pw_add_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC pw_options)
endfunction()
