# Shared warning and sanitizer settings, and helpers that every folder uses to declare its targets.

add_library(vistrel_warnings INTERFACE)
target_compile_options(vistrel_warnings INTERFACE -Wall -Wextra -Wshadow)
if(VISTREL_WERROR)
  target_compile_options(vistrel_warnings INTERFACE -Werror)
endif()
# A sanitizer report ends the program (-fno-sanitize-recover), so a test that hits one fails instead of
# printing and passing.
if(VISTREL_SANITIZE)
  target_compile_options(vistrel_warnings INTERFACE
    -fsanitize=${VISTREL_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(vistrel_warnings INTERFACE -fsanitize=${VISTREL_SANITIZE} -fno-sanitize-recover=all)
endif()

# vistrel_library(NAME [QT] SOURCES ... LIBS ...): a static library of the program, includes rooted at src/.
function(vistrel_library name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE vistrel_warnings)
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()
