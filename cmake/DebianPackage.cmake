# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) in each Linux package's staging
# folder, after the install and before the package is made.
#  - Both packages: the program without its .comment section, the compilers'
#    version strings, which nothing reads.
#  - The .deb: the files in Debian's places and forms. The copyright file (in
#    the machine-readable form, made from LICENSE) instead of LICENSE; the
#    change log in Debian's form; the README whose links name those files;
#    the manual page, README and CHANGELOG
#    compressed with gzip -9n as Debian's tools compress them; the override
#    that tells Debian's checker why the program is static.
set(prefix "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Packaging: \"${ARGN}\" failed (${failed})")
  endif()
endfunction()

run(${CPACK_LEMEZOLV_OBJCOPY} --remove-section=.comment "${prefix}/bin/lemezolv")

if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(GZIP gzip REQUIRED)
  set(doc "${prefix}/share/doc/lemezolv")
  file(REMOVE "${doc}/LICENSE")
  file(COPY "${CPACK_LEMEZOLV_DEBIAN_FILES}/copyright" "${CPACK_LEMEZOLV_DEBIAN_FILES}/changelog"
            "${CPACK_LEMEZOLV_DEBIAN_FILES}/README.md" DESTINATION "${doc}")
  foreach(file "${doc}/changelog" "${doc}/CHANGELOG.md" "${doc}/README.md" "${prefix}/share/man/man1/lemezolv.1")
    run(${GZIP} -9n "${file}")
  endforeach()
  file(READ "${CPACK_LEMEZOLV_SOURCE_DIR}/packaging/debian/lintian-overrides" overrides)
  file(WRITE "${prefix}/share/lintian/overrides/lemezolv" "${overrides}")
endif()
