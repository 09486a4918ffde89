# Main-window controls, modes and layout (included by src/shell/CMakeLists.txt).
# vistrel_shell_core: the pure geometry and mode table, no Qt. vistrel_shell_ui: the controls and ApplyMode.
vistrel_library(vistrel_shell_core
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/layout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mode_table.cpp)

vistrel_library(vistrel_shell_ui QT
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/controls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apply_mode.cpp
  LIBS vistrel_shell_core vistrel_library vistrel_dialogs Qt6::Widgets)
