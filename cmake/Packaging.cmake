# Debian package: `make package` builds it with `cpack -G DEB`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME menutrave)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "menutrave maintainers <menutrave@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "calcolo del diagramma del momento di una campata di trave")
set(CPACK_PACKAGE_DESCRIPTION
  "Computes the bending moment of one span of a beam under a uniform load,
every 0.01 m, shows the largest span moment with its position, the zero
points and the interval count, draws the diagram and saves it as an ASCII
DXF drawing. Includes menutrave-calc, the same calculation as a batch
command.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The shipped binaries are the tested ones, without their debug sections.
set(CPACK_STRIP_FILES ON)
# Stripping keeps the compilers' version notes in .comment; they go too.
set(shipped_files ${CMAKE_INSTALL_BINDIR}/menutrave-calc)
if(TARGET menutrave)
  list(APPEND shipped_files ${CMAKE_INSTALL_BINDIR}/menutrave)
endif()
if(TARGET menutrave-relazione)
  list(APPEND shipped_files ${MENUTRAVE_MODULE_DIR}/menutrave-relazione.so)
endif()
foreach(shipped ${shipped_files})
  install(CODE "set(shipped_program [[${shipped}]])
set(shipped_objcopy [[${CMAKE_OBJCOPY}]])")
  install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
      set(file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${shipped_program}")
      execute_process(COMMAND "${shipped_objcopy}" --remove-section=.comment "${file}"
                      RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "cannot remove .comment from ${file}")
      endif()
    endif()]])
endforeach()

# The report module's record of its size and digest, from the module as
# installed: after the stripping above, which rewrites it.
if(TARGET menutrave-relazione)
  install(CODE "set(module_installed [[${MENUTRAVE_MODULE_DIR}/menutrave-relazione.so]])
set(module_record_script [[${PROJECT_SOURCE_DIR}/cmake/ModuleSum.cmake]])")
  install(CODE [[
    set(MODULE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${module_installed}")
    include("${module_record_script}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${MODULE}.sum")]])
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts in the window (the save dialog, standard buttons) are
# Italian from these; the libraries come from shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
# The window draws its texts in Tahoma and Times New Roman; these supply
# them (or metric twins), and it falls back to system fonts without them. The
# report is laid out in DejaVu (its oblique is in -extra), as the page's is.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine, fonts-liberation2, fonts-dejavu-core, fonts-dejavu-extra")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
