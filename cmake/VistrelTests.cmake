# How tests are declared. Every folder of tests/ builds into at most two programs, tests_<folder> for its
# GoogleTest files and qtests_<folder> for its Qt Test files, so a build links a dozen test programs instead
# of one per file. Each file is still a test of its own in CTest, under the name given here: CTest runs the
# folder's program with --file=<the file's name> (one for each file of a test made of several). Single tests
# run as before (--gtest_filter, or a Qt Test function's name after the file).
#
# The NAME of a test is also a CMake target (an object library holding the file), so a folder can give one
# test its own compile definitions or dependencies with target_compile_definitions / add_dependencies.

add_library(vistrel_test_file_option STATIC ${PROJECT_SOURCE_DIR}/tests/runner/file_option.cpp)
target_include_directories(vistrel_test_file_option PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(vistrel_test_file_option PRIVATE vistrel_warnings)

if(VISTREL_SANITIZE)
  set(vistrel_qtest_timeout 900)
else()
  set(vistrel_qtest_timeout 300)
endif()

# The folder's program of one kind (gtest or qtest), made with its main the first time a folder asks.
function(_vistrel_test_program kind out_program)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(kind STREQUAL "gtest")
    set(program tests_${folder})
  else()
    set(program qtests_${folder})
  endif()
  if(NOT TARGET ${program})
    add_executable(${program} ${PROJECT_SOURCE_DIR}/tests/runner/${kind}_main.cpp)
    target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${program} PRIVATE vistrel_test_file_option vistrel_warnings)
    if(kind STREQUAL "gtest")
      target_link_libraries(${program} PRIVATE GTest::gtest)
    else()
      target_link_libraries(${program} PRIVATE Qt6::Test Qt6::Widgets)
    endif()
    # GCC 12 warns falsely about std::vector and std::string copies in code inlined across the tests'
    # files (GCC bug 105651); the program's own targets keep every warning.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${program} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
      target_link_options(${program} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
    endif()
  endif()
  set(${out_program} ${program} PARENT_SCOPE)
endfunction()

# One test file (or a file with its helpers) as the object library NAME, linked into the folder's program.
function(_vistrel_test kind name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  _vistrel_test_program(${kind} program)
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE vistrel_warnings)
  if(kind STREQUAL "gtest")
    target_link_libraries(${name} PUBLIC GTest::gtest)
  else()
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PUBLIC Qt6::Test Qt6::Widgets)
  endif()
  target_link_libraries(${program} PRIVATE ${name})
  # The test is every source of it that is not a header.
  set(files "")
  foreach(source ${ARG_SOURCES})
    if(NOT source MATCHES "\\.h$")
      get_filename_component(file ${source} NAME)
      list(APPEND files --file=${file})
    endif()
  endforeach()
  add_test(NAME ${name} COMMAND ${program} ${files})
  set(environment "VISTREL_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;QT_QPA_PLATFORM=offscreen")
  if(kind STREQUAL "qtest")
    list(APPEND environment "VISTREL_BIN=$<TARGET_FILE_DIR:vistrel>")
    set_tests_properties(${name} PROPERTIES TIMEOUT ${vistrel_qtest_timeout})
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
endfunction()

# vistrel_gtest(NAME SOURCES ... LIBS ...): a GoogleTest file, run by CTest as the test NAME.
function(vistrel_gtest name)
  _vistrel_test(gtest ${name} ${ARGN})
endfunction()

# vistrel_qtest(NAME SOURCES ... LIBS ...): a Qt Test file (its class registered with VISTREL_QTEST_MAIN), run
# on the offscreen platform as the test NAME. Built with the sanitizers, a test runs a few times slower and
# gets a longer limit.
function(vistrel_qtest name)
  _vistrel_test(qtest ${name} ${ARGN})
endfunction()

# vistrel_test_fixture_libs(LIBS...): libraries the folder's tests use on their own, beside what they test,
# e.g. OpenCV's codecs to make fixture clips and to read back what the program wrote with an independent
# reader. Called at the end of the folder's list, after its tests.
function(vistrel_test_fixture_libs)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  foreach(program tests_${folder} qtests_${folder})
    if(TARGET ${program})
      target_link_libraries(${program} PRIVATE ${ARGN})
    endif()
  endforeach()
endfunction()
