# Installation (cmake --install build [--prefix DIR]) and the Debian package.
#
#   bin/                                   lumidesk, lumidesk-batch, lumidesk-thumbnailer
#   share/lumidesk/Setting/                the shipped "Setting" files
#   share/lumidesk/Manual/                 the manual
#   share/applications, share/metainfo, share/mime/packages, share/thumbnailers,
#   share/icons/hicolor                    desktop integration
#   <sysconfdir>/lumidesk/machine.ini      the machine-wide settings (made when missing)
#
# Per-user files (configuration, favourites) are never installed: the programs
# create them in $XDG_CONFIG_HOME/lumidesk.

# The programs find their data from their own place (bin/../share/lumidesk),
# so the folder names are fixed here rather than taken from GNUInstallDirs.
set(LUMIDESK_DATA_DEST share/lumidesk)
set(LUMIDESK_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/resources/desktop)

foreach(program lumidesk lumidesk-batch lumidesk-thumbnailer)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION bin)
  endif()
endforeach()

# The shipped Setting files: the ones kept in git and the two the generator writes.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/Setting/ DESTINATION ${LUMIDESK_DATA_DEST}/Setting)
install(FILES ${CMAKE_BINARY_DIR}/Setting/ExtParameters.bin ${CMAKE_BINARY_DIR}/Setting/ORVEL_T-Q9.dat
  DESTINATION ${LUMIDESK_DATA_DEST}/Setting)
if(EXISTS ${CMAKE_SOURCE_DIR}/resources/Manual)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/Manual/ DESTINATION ${LUMIDESK_DATA_DEST}/Manual)
endif()

# Desktop integration.
install(FILES ${LUMIDESK_DESKTOP_DIR}/lumidesk.desktop DESTINATION share/applications)
install(FILES ${LUMIDESK_DESKTOP_DIR}/lumidesk.metainfo.xml DESTINATION share/metainfo)
install(FILES ${LUMIDESK_DESKTOP_DIR}/lumidesk-mime.xml DESTINATION share/mime/packages RENAME lumidesk.xml)
install(FILES ${LUMIDESK_DESKTOP_DIR}/lumidesk.thumbnailer DESTINATION share/thumbnailers)
install(FILES ${LUMIDESK_DESKTOP_DIR}/icons/lumidesk.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${LUMIDESK_DESKTOP_DIR}/icons/lumidesk-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME lumidesk.png)
endforeach()

# machine.ini: made empty when missing, an existing one is kept. The folder
# is the one the programs find from their own place (an install with
# --prefix DIR uses DIR/etc, the prefix /usr uses /etc). The Debian package
# makes it in its maintainer script instead (for the "lumidesk" group), so
# the package does not carry the file.
install(CODE "
  if(NOT CMAKE_INSTALL_PREFIX MATCHES \"/_CPack_Packages/\" AND NOT \"\$ENV{DESTDIR}\" MATCHES \"/_CPack_Packages/\")
    cmake_path(SET prefix NORMALIZE \"\${CMAKE_INSTALL_PREFIX}\")
    string(REGEX REPLACE \"(.)/$\" \"\\\\1\" prefix \"\${prefix}\")
    if(prefix STREQUAL \"/usr\" OR prefix STREQUAL \"/\")
      set(dir /etc/lumidesk)
    elseif(prefix MATCHES \"^/opt/\")
      set(dir \"/etc\${prefix}/lumidesk\")
    else()
      set(dir \"\${prefix}/etc/lumidesk\")
    endif()
    set(ini \"\$ENV{DESTDIR}\${dir}/machine.ini\")
    if(NOT EXISTS \"\${ini}\")
      message(STATUS \"Creating: \${ini}\")
      file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${dir}\")
      file(TOUCH \"\${ini}\")
    else()
      message(STATUS \"Keeping: \${ini}\")
    endif()
  endif()")

# --- Debian package: cpack -G DEB in the build folder --------------------------
# Installed under /usr; the library dependencies come from dpkg-shlibdeps, the
# desktop's databases (MIME, icons, menu) are refreshed by their own packages'
# triggers. The maintainer scripts make /etc/lumidesk/machine.ini for the
# "lumidesk" group and leave it (and every user's files) alone on removal.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumidesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ORVEL")
set(CPACK_PACKAGE_CONTACT "ORVEL Lumidesk maintainers <lumidesk@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Raw image developer for the ORVEL T-Q9 camera")
set(CPACK_PACKAGE_DESCRIPTION "ORVEL Lumidesk develops the .qrf raw files of the T-Q9 camera into
Exif JPEG and TIFF files: a desktop program with a preview, lumidesk-batch for
developing without a window, and file-manager thumbnails of raw files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, hicolor-icon-theme, shared-mime-info")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/packaging/debian/postinst ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
