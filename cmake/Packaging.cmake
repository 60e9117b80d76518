# What `cmake --install` puts where, and the download packages CPack makes
# from it: a zip for Windows, a tar.gz and a .deb for Linux (tools/release.sh).
set(LEMEZOLV_EXAMPLE_SETTINGS ${PROJECT_SOURCE_DIR}/packaging/Lemezolv.ini)
# The packages' README is the user's guide: what a user of the program needs,
# with no step in the sources and no link to a file the packages lack.
set(LEMEZOLV_USER_README ${PROJECT_SOURCE_DIR}/USER-GUIDE.md)
include(cmake/PlainText.cmake)
set(LEMEZOLV_PACKAGE_CONTACT "The Lemezolv developers <lemezolv@lemezolv.example>"
    CACHE STRING "Maintainer of the .deb, and contact in its copyright file")
if(WIN32)
  # Everything side by side, as a Windows user unpacks and runs it. The texts
  # as plain text with CR LF line ends, which every Notepad shows as lines.
  set(texts ${PROJECT_BINARY_DIR}/package-texts)
  lemezolv_markdown_to_text(${LEMEZOLV_USER_README} ${texts}/README.txt
                            RENAME LICENSE LICENSE.txt CHANGELOG.md CHANGELOG.txt)
  lemezolv_markdown_to_text(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${texts}/CHANGELOG.txt)
  lemezolv_crlf_file(${PROJECT_SOURCE_DIR}/LICENSE ${texts}/LICENSE.txt)
  lemezolv_crlf_file(${LEMEZOLV_EXAMPLE_SETTINGS} ${texts}/Lemezolv.ini)
  install(TARGETS lemezolv RUNTIME DESTINATION .)
  install(FILES ${texts}/README.txt ${texts}/CHANGELOG.txt ${texts}/LICENSE.txt ${texts}/Lemezolv.ini DESTINATION .)
else()
  include(GNUInstallDirs)
  install(TARGETS lemezolv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES CHANGELOG.md LICENSE ${LEMEZOLV_EXAMPLE_SETTINGS} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lemezolv)
  install(FILES ${LEMEZOLV_USER_README} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lemezolv RENAME README.md)
  install(FILES lemezolv.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  # The .deb's own files (cmake/DebianPackage.cmake puts them in): the
  # copyright file in Debian's machine-readable form, made from LICENSE, a
  # change log in Debian's form dated by this version's CHANGELOG.md entry,
  # and the README with its links naming the files as the .deb has them.
  set(debian ${PROJECT_BINARY_DIR}/debian)
  lemezolv_rename_links(${LEMEZOLV_USER_README} ${debian}/README.md LICENSE copyright CHANGELOG.md CHANGELOG.md.gz)
  string(REGEX REPLACE "^Copyright \\(c\\) " "" LEMEZOLV_COPYRIGHT_HOLDER "${LEMEZOLV_COPYRIGHT}")
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REGEX REPLACE "^.*\nCopyright [^\n]*\n\n" "" license_text "${license}")
  string(STRIP "${license_text}" license_text)
  string(REGEX REPLACE "\n\n" "\n.\n" license_text "${license_text}")
  string(REPLACE "\n" "\n " LEMEZOLV_LICENSE_TEXT " ${license_text}")
  configure_file(packaging/debian/copyright.in ${debian}/copyright @ONLY)

  file(STRINGS CHANGELOG.md entry REGEX "^## \\[${PROJECT_VERSION}\\] - [0-9]+-[0-9]+-[0-9]+$")
  if(NOT entry MATCHES "([0-9]+)-([0-9]+)-([0-9]+)$")
    message(FATAL_ERROR "CHANGELOG.md has no entry \"## [${PROJECT_VERSION}] - YYYY-MM-DD\" for this version")
  endif()
  set(year ${CMAKE_MATCH_1})
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  # The day of the week (Zeller's congruence) and English names, as a Debian
  # change log's date wants them.
  set(zeller_month ${month})
  set(zeller_year ${year})
  if(month LESS 3)
    math(EXPR zeller_month "${month} + 12")
    math(EXPR zeller_year "${year} - 1")
  endif()
  math(EXPR weekday "(${day} + (13 * (${zeller_month} + 1)) / 5 + ${zeller_year} % 100 + (${zeller_year} % 100) / 4
                      + (${zeller_year} / 100) / 4 + 5 * (${zeller_year} / 100)) % 7")
  set(weekday_names Sat Sun Mon Tue Wed Thu Fri)
  set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekday_names ${weekday} weekday_name)
  math(EXPR month_index "${month} - 1")
  list(GET month_names ${month_index} month_name)
  set(LEMEZOLV_CHANGELOG_DATE "${weekday_name}, ${day} ${month_name} ${year} 12:00:00 +0000")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  configure_file(packaging/debian/changelog.in ${debian}/changelog @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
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
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LEMEZOLV_PACKAGE_CONTACT}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_PACKAGE_DESCRIPTION "Reads the title-set information files of a DVD-Video disc in the drive
(its device, such as /dev/sr0, or where it is mounted), as a copied
VIDEO_TS folder or as a disc image (UDF or ISO 9660, read without mounting
it), picks the main film and writes Lemezolv.out with its length, video
format, audio and subtitle languages, the disc's label, date and time, for
a movie-catalogue application.")
  # A static program: it depends on no other package.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
  set(CPACK_DEB_COMPONENT_INSTALL OFF)
  # After CPack has installed into its staging folder: the program without
  # its .comment section in both packages, and the .deb's own files.
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianPackage.cmake)
  set(CPACK_LEMEZOLV_OBJCOPY ${CMAKE_OBJCOPY})
  set(CPACK_LEMEZOLV_DEBIAN_FILES ${PROJECT_BINARY_DIR}/debian)
  set(CPACK_LEMEZOLV_SOURCE_DIR ${PROJECT_SOURCE_DIR})
endif()
include(CPack)
