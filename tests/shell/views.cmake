# Tests of the main window's layout, modes and controls (included by tests/shell/CMakeLists.txt).
vistrel_gtest(test_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_layout.cpp LIBS vistrel_shell_core)
vistrel_qtest(test_mode SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_mode.cpp LIBS vistrel_shell_ui)
