# Installation (`cmake --install`) and the Debian package (`cpack`, see scripts/package).
#
# Installed: the program; its desktop entry, started in the program's share folder, where src/dialogs installs
# the help page (Vistrel_Help/vistrel.html); the AppStream metadata; the icon at the hicolor theme's sizes;
# the foot switch's udev rules that packaging/udev holds; the manual page; the print templates (made by
# src/library's vistrel_make_templates); the copyright file and the changelog of packaging/debian.

include(GNUInstallDirs)

# Installing (and cpack, which installs) takes what is built and builds nothing: the program alone is
# packaged, so waiting for every test and benchmark to build would only slow it down. Build the targets
# vistrel and vistrel_templates first (scripts/package does).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS vistrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Stripped (cpack strips, CPACK_STRIP_FILES below; `cmake --install --strip` too) the way Debian's own
# packages are: without the compilers' .comment and .note sections either.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vistrel\"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"strip of the installed program failed\")
    endif()
  endif()
")

# The desktop entry's name is the AppStream id of the metadata, which is the one Wayland knows the windows by
# (src/shell/main.cpp).
set(VISTREL_APP_ID example.vistrel.Vistrel)

# The desktop entry names its working folder by absolute path, known only when installing (cpack installs
# with its own prefix), so it is written then.
set(vistrel_desktop_entry ${PROJECT_BINARY_DIR}/packaging/${VISTREL_APP_ID}.desktop)
install(CODE "
  set(VISTREL_SHARE_FOLDER \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/vistrel\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/${VISTREL_APP_ID}.desktop\" \"${vistrel_desktop_entry}\" @ONLY)
")
install(FILES ${vistrel_desktop_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${VISTREL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The working folder exists even before any help is installed.
install(DIRECTORY DESTINATION ${CMAKE_INSTALL_DATADIR}/vistrel)

foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/vistrel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME vistrel.png)
endforeach()

# Read again at every configure; a rule added later needs a new configure.
file(GLOB vistrel_udev_rules CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/udev/*.rules)
if(vistrel_udev_rules)
  install(FILES ${vistrel_udev_rules} DESTINATION lib/udev/rules.d)
endif()

# The print templates, where the print command looks when the data folder has none of its own.
install(DIRECTORY ${VISTREL_TEMPLATE_BUILD_FOLDER}/ DESTINATION ${VISTREL_TEMPLATE_INSTALL_FOLDER}
        FILES_MATCHING PATTERN "*.xlsx")

# The manual page and the changelog, compressed as Debian wants them (gzip -9, no name or time stamp in the
# header so that the same sources give the same bytes); the copyright file as it is.
set(vistrel_compressed ${PROJECT_BINARY_DIR}/packaging/compressed)
install(CODE "
  file(MAKE_DIRECTORY \"${vistrel_compressed}\")
  foreach(pair \"vistrel.1;vistrel.1.gz\" \"debian/changelog;changelog.gz\")
    list(GET pair 0 from)
    list(GET pair 1 to)
    execute_process(COMMAND gzip -9nc \"${PROJECT_SOURCE_DIR}/packaging/\${from}\"
                    OUTPUT_FILE \"${vistrel_compressed}/\${to}\" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"gzip of packaging/\${from} failed\")
    endif()
  endforeach()
")
install(FILES ${vistrel_compressed}/vistrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${vistrel_compressed}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What lintian is told to accept, each with its reason.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vistrel)

# The Debian package: for Debian 12, installable with `apt install ./vistrel_<version>_<arch>.deb`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vistrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "still-image and video capture for ENT examination rooms")
# Lines of at most 80 characters, as Debian's tools show them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Vistrel shows the endoscope camera of an ear, nose and throat examination\n"
       "room live. The examiner enters a patient ID, takes stills with a key or a\n"
       "USB foot switch while the examination is recorded, then reviews, trims,\n"
       "exports, searches, prints and backs up what was taken.")
set(CPACK_PACKAGE_CONTACT "Vistrel developers <dev@vistrel.example>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links come from dpkg-shlibdeps, with the minimum versions the binary needs. What it
# cannot see is named here: FFmpeg's libraries, which the program loads itself once its window is up (the
# package names follow their major versions, as the file names the program loads do), and the Japanese font
# of every text. The packaging test checks that every library of either kind is covered.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(vistrel_loaded_packages)
foreach(library libavutil libswscale libavcodec libavformat libavdevice)
  if(library STREQUAL "libavdevice")
    set(version "${LIBAVDEVICE_VERSION}")
  else()
    set(version "${LIBAV_${library}_VERSION}")
  endif()
  string(REGEX MATCH "^[0-9]+" major "${version}")
  if(NOT major)
    message(FATAL_ERROR "no version known for ${library}")
  endif()
  list(APPEND vistrel_loaded_packages "${library}${major}")
endforeach()
list(APPEND vistrel_loaded_packages fonts-noto-cjk)
list(JOIN vistrel_loaded_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils")
# Installed below /usr whatever CMAKE_INSTALL_PREFIX says; DESTDIR staging lets the desktop entry see that.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
