# Tests of the playback slider and the time strip.

vistrel_gtest(test_slider_mapping SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_slider_mapping.cpp
  LIBS vistrel_slider_core)
vistrel_gtest(test_slider_drag SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_slider_drag.cpp
  LIBS vistrel_slider_core)
vistrel_gtest(test_time_strip_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_time_strip_text.cpp
  LIBS vistrel_slider_core)
vistrel_qtest(test_slider_widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_slider_widgets.cpp
  LIBS vistrel_playback)
vistrel_qtest(test_time_strip SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_time_strip.cpp
  LIBS vistrel_playback)
