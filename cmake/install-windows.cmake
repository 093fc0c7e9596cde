# What a Windows user unpacks and runs: the programs, the Qt
# libraries and plug-ins the windows load, the compiler's runtime when it is
# not linked in, and the licence texts of all of it: the project's own
# (GPL-3 or later, LICENSE.txt), Qt's, QCustomPlot's (built into the
# viewer) and the compiler's. `cmake --install` lays it
# out flat, as Windows finds DLLs beside the program and Qt finds its
# plug-ins in platforms/ and styles/ there. scripts/package-windows.sh adds
# the guide and makes the zip.
find_package(Qt6 6.2 REQUIRED COMPONENTS Widgets PrintSupport)  # its targets, in this scope
install(TARGETS NolvarFileConvert nolvar-convert nolvar-occupancy NolvarTrendView RUNTIME DESTINATION .)

install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
              $<TARGET_FILE:Qt6::PrintSupport>
        DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
# Qt's own texts in Japanese (the buttons of the viewer's dialogs, its
# command line help), which the viewer loads from translations/ beside
# itself: the file of Debian's qt6-translations-l10n, made from the same Qt
# release as the cross-built Qt, and the same on every system.
set(NOLVAR_QT_JAPANESE /usr/share/qt6/translations/qtbase_ja.qm)
if(NOT EXISTS ${NOLVAR_QT_JAPANESE})
  message(FATAL_ERROR "${NOLVAR_QT_JAPANESE} is missing: install qt6-translations-l10n")
endif()
install(FILES ${NOLVAR_QT_JAPANESE} DESTINATION translations)
if(EXISTS "${QT6_INSTALL_PREFIX}/licenses")
  install(DIRECTORY "${QT6_INSTALL_PREFIX}/licenses/" DESTINATION licenses/Qt)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
if(NOLVAR_QCUSTOMPLOT_SOURCE)
  install(FILES ${NOLVAR_QCUSTOMPLOT_SOURCE}/GPL.txt DESTINATION licenses/QCustomPlot)
  install(FILES ${NOLVAR_QCUSTOMPLOT_SOURCE}/debian/copyright DESTINATION licenses/QCustomPlot
          RENAME debian-copyright.txt)
endif()

if(NOT NOLVAR_STATIC_RUNTIME)
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      find_file(path_${dll} ${dll} PATHS /usr/${NOLVAR_MINGW_TRIPLE}/lib NO_DEFAULT_PATH
                NO_CMAKE_FIND_ROOT_PATH)
      set(path ${path_${dll}})
    endif()
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "The compiler's runtime ${dll} is missing")
    endif()
    install(FILES "${path}" DESTINATION .)
  endforeach()
  # GCC's runtime (GPL-3 with the runtime library exception) and MinGW-w64's
  # thread library, as Debian states their terms.
  foreach(doc gcc-mingw-w64-base mingw-w64-common)
    if(EXISTS /usr/share/doc/${doc}/copyright)
      install(FILES /usr/share/doc/${doc}/copyright DESTINATION licenses/MinGW-w64
              RENAME ${doc}.txt)
    endif()
  endforeach()
endif()
