vistrel_gtest(test_trash SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_trash.cpp LIBS vistrel_platform)
