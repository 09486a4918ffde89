# The program's version for `vistrel --version` comes from the project's version, on the one source that
# prints it (a definition on the whole target would rebuild everything at each version change).
set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/shell/options.cpp TARGET_DIRECTORY vistrel_shell
             APPEND PROPERTY COMPILE_DEFINITIONS "VISTREL_VERSION=\"${PROJECT_VERSION}\"")
