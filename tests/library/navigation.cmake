# Tests of the library's mouse navigation (included by tests/library/CMakeLists.txt).
vistrel_gtest(test_navigation_rules SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_navigation_rules.cpp
  LIBS vistrel_navigation_core)
vistrel_qtest(test_navigation SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_navigation.cpp
  LIBS vistrel_shell_ui vistrel_library vistrel_storage ${OpenCV_LIBS})
