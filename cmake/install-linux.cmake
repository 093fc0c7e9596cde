# Where the programs and their files go on Linux, in the layout of a Debian
# package under the install prefix: the programs in bin/, the menu entry and
# its icon, the manual pages (English and Japanese, gzipped), and the guide
# with its pictures, the sample folder, the copyright and the changelog in
# the package's doc folder. package-deb.cmake makes the Debian package from these rules.
include(GNUInstallDirs)

set(NOLVAR_PACKAGE_NAME nolvar-file-convert)
set(nolvar_linux ${PROJECT_SOURCE_DIR}/packaging/linux)
set(nolvar_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${NOLVAR_PACKAGE_NAME})

# Directories made by the install rules get 0755 whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Files that Debian wants compressed (manual pages, changelog): gzip -9n, so
# that the same sources always give the same bytes.
set(nolvar_gzipped)
function(nolvar_gzip source output)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/gz/${output}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/gz/ja
    COMMAND gzip -9n -c ${source} > ${out}
    DEPENDS ${source}
    VERBATIM)
  set(nolvar_gzipped ${nolvar_gzipped} ${out} PARENT_SCOPE)
endfunction()

set(nolvar_programs nolvar-convert nolvar-occupancy)
foreach(program NolvarFileConvert NolvarTrendView)
  if(TARGET ${program})
    list(APPEND nolvar_programs ${program})
  endif()
endforeach()
foreach(program IN LISTS nolvar_programs)
  nolvar_gzip(${PROJECT_SOURCE_DIR}/docs/man/${program}.1 ${program}.1)
  nolvar_gzip(${PROJECT_SOURCE_DIR}/docs/man/ja/${program}.1 ja/${program}.1)
endforeach()
nolvar_gzip(${nolvar_linux}/changelog changelog)
add_custom_target(nolvar_gzipped_docs ALL DEPENDS ${nolvar_gzipped})

install(TARGETS ${nolvar_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (CPack, cmake --install --strip) also drops the
# compiler's .comment and .note sections, as Debian's own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ${nolvar_programs})
      execute_process(
        COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")
foreach(program IN LISTS nolvar_programs)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/gz/${program}.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/gz/ja/${program}.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
endforeach()

if(TARGET NolvarFileConvert)
  install(FILES ${nolvar_linux}/${NOLVAR_PACKAGE_NAME}.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  if(TARGET NolvarTrendView)  # with the same icon
    install(FILES ${nolvar_linux}/nolvar-trend-view.desktop
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/app/icon.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/32x32/apps
          RENAME ${NOLVAR_PACKAGE_NAME}.png)
  install(FILES ${PROJECT_SOURCE_DIR}/app/icon-256.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/256x256/apps
          RENAME ${NOLVAR_PACKAGE_NAME}.png)
endif()

# The guide keeps its links to ../screenshot.png and the viewer's pictures.
# The licence is GPL-3 or later, whose text Debian keeps in
# /usr/share/common-licenses/GPL-3, to which the copyright file points.
install(FILES ${nolvar_linux}/README ${nolvar_linux}/copyright
              ${CMAKE_CURRENT_BINARY_DIR}/gz/changelog.gz
              ${PROJECT_SOURCE_DIR}/docs/screenshot.png
              ${PROJECT_SOURCE_DIR}/docs/trend.png
              ${PROJECT_SOURCE_DIR}/docs/spectrogram.png
        DESTINATION ${nolvar_docdir})
install(FILES ${PROJECT_SOURCE_DIR}/docs/ja/guide.md DESTINATION ${nolvar_docdir}/ja)
# Only the measurement files: a ConvFile folder left by a conversion of the
# samples in the source tree stays out.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/sample-data/
        DESTINATION ${nolvar_docdir}/sample-data
        FILES_MATCHING PATTERN "*.csv"
        PATTERN "ConvFile" EXCLUDE)

include(${CMAKE_CURRENT_LIST_DIR}/package-deb.cmake)
