# The numeric keypads: the Qt-free entry rules in their own library, the dialogs in vistrel_dialogs.

vistrel_library(vistrel_keypad_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/keypad_entry.cpp)
