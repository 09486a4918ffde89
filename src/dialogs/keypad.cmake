# The numeric keypads: the Qt-free entry rules in their own library, the dialogs in vistrel_dialogs.

vistrel_library(vistrel_keypad_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/keypad_entry.cpp)

target_sources(vistrel_dialogs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/keypad_keyboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keypad_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keypad_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keypad_get_new_id.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keypad_get_id.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keypad_day_retr.cpp
)
target_link_libraries(vistrel_dialogs PUBLIC vistrel_keypad_core vistrel_platform Qt6::Widgets)
