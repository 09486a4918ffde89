# Tests of the numeric keypads.

vistrel_gtest(test_keypad_entry SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_keypad_entry.cpp LIBS vistrel_keypad_core)
vistrel_qtest(test_keypad_dialogs SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_keypad_dialogs.cpp LIBS vistrel_dialogs)
