# `make deb`: a Debian package of what `cmake --install` installs, from an
# optimised build, stripped, under /usr, its dependencies computed from the
# binaries by dpkg-shlibdeps.
set(EEP_MAINTAINER "The EEP developers <maintainers@users.noreply.c-seed-21528851.example>"
  CACHE STRING "Maintainer named in the Debian package")

eep_install_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME eep)
set(CPACK_PACKAGE_VENDOR "The EEP developers")
set(CPACK_PACKAGE_CONTACT "${EEP_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "EEPROM programmer for the QM-358 HF transceiver")
# Lines of the extended description stay within 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "eep programs the memory of the QM-358 HF transceiver through the PGM-6"
  "EEPROM writer box on a serial port: 100 memory channels, the call channel"
  "and ten send ranges. It is a full-screen, keyboard-driven text-mode program"
  "with hypertext help; its command-line options do the same work from"
  "scripts. pgm6sim, a simulator of the PGM-6 with a radio attached, lets it"
  "be tried without hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Only the package carries the lintian overrides; `make install` has no use
# for them.
set(CPACK_INSTALLED_DIRECTORIES ${PROJECT_SOURCE_DIR}/packaging/lintian usr/share/lintian/overrides)
include(CPack)
