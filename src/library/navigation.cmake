# Mouse navigation of the library (included by src/library/CMakeLists.txt).
# vistrel_navigation_core: the gesture rules, no Qt. The Navigator that carries them out joins vistrel_library.
vistrel_library(vistrel_navigation_core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/navigation_rules.cpp
  LIBS vistrel_shell_core)

target_sources(vistrel_library PRIVATE ${CMAKE_CURRENT_LIST_DIR}/navigation.cpp)
target_link_libraries(vistrel_library PUBLIC vistrel_navigation_core)
