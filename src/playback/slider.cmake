# The playback slider, its trim markers and the time strip (included by src/playback/CMakeLists.txt).
# vistrel_slider_core: the pure geometry, drag rules and time texts, no Qt. The drawing and the controller
# the main window calls join vistrel_playback.

vistrel_library(vistrel_slider_core
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/slider_mapping.cpp
    ${CMAKE_CURRENT_LIST_DIR}/slider_drag.cpp
    ${CMAKE_CURRENT_LIST_DIR}/time_strip_text.cpp)

set(VISTREL_SLIDER_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/slider_drawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/time_strip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slider_controller.cpp)

target_sources(vistrel_playback PRIVATE ${VISTREL_SLIDER_UI_SOURCES})
target_link_libraries(vistrel_playback PUBLIC
  vistrel_slider_core vistrel_library vistrel_platform vistrel_shell_core Qt6::Widgets)
