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

# vistrel_gtest(NAME SOURCES ... LIBS ...): a GoogleTest executable registered with CTest.
function(vistrel_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main vistrel_warnings)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "VISTREL_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;QT_QPA_PLATFORM=offscreen")
endfunction()

# vistrel_qtest(NAME SOURCES ... LIBS ...): a Qt Test executable run on the offscreen platform. Built with the
# sanitizers, a test runs a few times slower and gets a longer limit.
if(VISTREL_SANITIZE)
  set(vistrel_qtest_timeout 900)
else()
  set(vistrel_qtest_timeout 300)
endif()
function(vistrel_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test Qt6::Widgets vistrel_warnings)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "VISTREL_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;QT_QPA_PLATFORM=offscreen;VISTREL_BIN=$<TARGET_FILE_DIR:vistrel>"
    TIMEOUT ${vistrel_qtest_timeout})
endfunction()
