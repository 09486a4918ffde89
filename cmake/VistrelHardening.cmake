# The package's build is hardened the way Debian builds its own packages: the compile and link flags that
# dpkg-buildflags gives (stack protector, _FORTIFY_SOURCE, format checks, RELRO) with every hardening
# feature on (BIND_NOW as well; GCC makes position-independent executables by default on Debian 12), and
# the stack clash protection that later Debian releases add, where the compiler has it. Control flow
# protection (-fcf-protection) is left out: Debian 12's C library start files carry no IBT/SHSTK property,
# so the linked program would never be marked for it whatever the program's own objects say.
# scripts/package turns it on; the everyday build keeps its own flags.
option(VISTREL_HARDENING "Compile and link with the flags of dpkg-buildflags (hardening=+all)" OFF)
if(VISTREL_HARDENING)
  find_program(VISTREL_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  set(vistrel_hardening_flags)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${VISTREL_DPKG_BUILDFLAGS} --get ${kind}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # The build type chooses the optimisation and the debug information.
    list(FILTER flags EXCLUDE REGEX "^-(O[0-9s]?|g)$")
    set(VISTREL_HARDENING_${kind} ${flags})
  endforeach()
  include(CheckCXXCompilerFlag)
  foreach(flag -fstack-clash-protection)
    string(MAKE_C_IDENTIFIER "VISTREL_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known} AND NOT flag IN_LIST VISTREL_HARDENING_CXXFLAGS)
      list(APPEND VISTREL_HARDENING_CXXFLAGS ${flag})
    endif()
  endforeach()
  add_compile_options(${VISTREL_HARDENING_CPPFLAGS} ${VISTREL_HARDENING_CXXFLAGS})
  add_link_options(${VISTREL_HARDENING_LDFLAGS})
  message(STATUS "Hardened: ${VISTREL_HARDENING_CPPFLAGS} ${VISTREL_HARDENING_CXXFLAGS} / ${VISTREL_HARDENING_LDFLAGS}")
endif()
