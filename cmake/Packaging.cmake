# What `cmake --install` puts where, and the download packages CPack makes
# from it: a zip for Windows, a tar.gz and a .deb for Linux (tools/release.sh).
set(LEMEZOLV_EXAMPLE_SETTINGS ${PROJECT_SOURCE_DIR}/packaging/Lemezolv.ini)
if(WIN32)
  # Everything side by side, as a Windows user unpacks and runs it.
  install(TARGETS lemezolv RUNTIME DESTINATION .)
  install(FILES README.md ${LEMEZOLV_EXAMPLE_SETTINGS} DESTINATION .)
else()
  include(GNUInstallDirs)
  install(TARGETS lemezolv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES README.md ${LEMEZOLV_EXAMPLE_SETTINGS} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lemezolv)
endif()

set(CPACK_PACKAGE_NAME lemezolv)
set(CPACK_PACKAGE_VENDOR "Lemezolv")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DVD-Video disc main film details for a movie catalogue")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME lemezolv-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR "TGZ;DEB")
  set(CPACK_PACKAGE_FILE_NAME lemezolv-${PROJECT_VERSION}-linux-x86_64)
  # The .deb installs under /usr (CPack's default); the tar.gz holds bin/ and share/.
  set(CPACK_DEBIAN_FILE_NAME lemezolv_${PROJECT_VERSION}_amd64.deb)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lemezolv developers <lemezolv@localhost>")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_PACKAGE_DESCRIPTION "Reads the title-set information files of a DVD-Video disc or a copied
VIDEO_TS folder, picks the main film and writes Lemezolv.out with its
length, video format, audio and subtitle languages, date and time, for a
movie-catalogue application.")
  # A static program: it depends on no other package.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
  set(CPACK_DEB_COMPONENT_INSTALL OFF)
endif()
include(CPack)
