# The examination's pure parts (ID history); the examination commands themselves live with the main window.
vistrel_library(vistrel_examination SOURCES ${CMAKE_CURRENT_LIST_DIR}/examination_id_history.cpp)
