# How tests are declared. Every folder of tests/ builds into at most two programs, tests_<folder> for its
# GoogleTest files and qtests_<folder> for its Qt Test files, so a build links a dozen test programs instead
# of one per file. Each file is still a test of its own in CTest, under the name given here: CTest runs the
# folder's program with --file=<the file's name> (one for each file of a test made of several). Single tests
# run as before (--gtest_filter, or a Qt Test function's name after the file).
#
# A folder's files are compiled straight into its program, with one moc run for the whole folder. Like the
# program's own libraries, the program is a unity build when VISTREL_UNITY_BUILD is on (the default): its
# files are compiled eight at a time as one, so the GoogleTest, Qt, OpenCV and FFmpeg headers are parsed once
# for the batch, and two test files of one folder must not define the same name at file scope (give each
# file's tables and helpers a name of their own, or share a helper in a header of the folder). Configure with
# -DVISTREL_UNITY_BUILD=OFF to compile each file alone. Test code is compiled without optimisation: it calls
# into the program's libraries, which keep theirs, and it compiles in a third less time and stays debuggable.

add_library(vistrel_test_file_option STATIC ${PROJECT_SOURCE_DIR}/tests/runner/file_option.cpp)
target_include_directories(vistrel_test_file_option PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(vistrel_test_file_option PRIVATE vistrel_warnings)

# The two mains, compiled once for all folders.
add_library(vistrel_gtest_main STATIC ${PROJECT_SOURCE_DIR}/tests/runner/gtest_main.cpp)
target_link_libraries(vistrel_gtest_main PUBLIC vistrel_test_file_option GTest::gtest PRIVATE vistrel_warnings)
add_library(vistrel_qtest_main STATIC ${PROJECT_SOURCE_DIR}/tests/runner/qtest_main.cpp)
target_link_libraries(vistrel_qtest_main PUBLIC vistrel_test_file_option Qt6::Test Qt6::Widgets
  PRIVATE vistrel_warnings)

if(VISTREL_SANITIZE)
  set(vistrel_qtest_timeout 900)
else()
  set(vistrel_qtest_timeout 300)
endif()

# The folder's program of one kind (gtest or qtest), made the first time a folder asks.
function(_vistrel_test_program kind out_program)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(kind STREQUAL "gtest")
    set(program tests_${folder})
  else()
    set(program qtests_${folder})
  endif()
  if(NOT TARGET ${program})
    add_executable(${program})
    target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${program} PRIVATE vistrel_${kind}_main vistrel_warnings)
    target_compile_options(${program} PRIVATE -O0)
    # Batched like the rest of the build (CMAKE_UNITY_BUILD, set by VISTREL_UNITY_BUILD).
    set_target_properties(${program} PROPERTIES UNITY_BUILD ${VISTREL_UNITY_BUILD})
    # In a batch the test files are included by the batch's own source, and GCC then warns whenever a type
    # of an included file (a test fixture, a GoogleTest parameter) uses a type of an anonymous namespace.
    # Those names stay local to the batch, which is all a test program needs; the program's own targets
    # keep the warning.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${program} PRIVATE -Wno-subobject-linkage)
    endif()
    if(kind STREQUAL "qtest")
      set_target_properties(${program} PROPERTIES AUTOMOC ON)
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

# One test file (or a file with its helpers), compiled into the folder's program and run as the test NAME.
function(_vistrel_test kind name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEFINITIONS;DEPENDS" ${ARGN})
  _vistrel_test_program(${kind} program)
  target_sources(${program} PRIVATE ${ARG_SOURCES})
  target_link_libraries(${program} PRIVATE ${ARG_LIBS})
  # Definitions go to the whole program, so that its files can be compiled together: each names a file or a
  # value only one test asks for.
  target_compile_definitions(${program} PRIVATE ${ARG_DEFINITIONS})
  if(ARG_DEPENDS)
    add_dependencies(${program} ${ARG_DEPENDS})
  endif()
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

# vistrel_gtest(NAME SOURCES ... LIBS ... [DEFINITIONS ...] [DEPENDS targets...]): a GoogleTest file, run by
# CTest as the test NAME. DEFINITIONS are compile definitions it needs; DEPENDS are targets that must
# be built before its program (the real program, a helper it starts).
function(vistrel_gtest name)
  _vistrel_test(gtest ${name} ${ARGN})
endfunction()

# vistrel_qtest(NAME SOURCES ... LIBS ... [DEFINITIONS ...] [DEPENDS ...]): a Qt Test file (its class
# registered with VISTREL_QTEST_MAIN), run on the offscreen platform as the test NAME. Built with the
# sanitizers, a test runs a few times slower and gets a longer limit.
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
