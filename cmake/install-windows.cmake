# What a Windows user unpacks and runs: the programs, the Qt
# libraries and plug-ins the windows load, the compiler's runtime when it is
# not linked in, and the licence texts of all of it: the project's own
# (GPL-3 or later, LICENSE.txt), Qt's, QCustomPlot's (built into the
# viewer) and the compiler's. `cmake --install` lays it
# out flat, as Windows finds DLLs beside the program and Qt finds its
# plug-ins in platforms/ and styles/ there, with the Japanese guide as a web
# page. CPack's ZIP generator packs it as NolvarFileConvert-<version>-win64.zip
# (scripts/package-windows.sh, which also makes the installer of it).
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

# The guide as a page a browser opens, with the pictures it shows: the
# window as Windows draws it, and the viewer's.
# The system's python3 first: its python3-markdown is what the setup
# installs, and a python3 earlier on PATH (a pyenv's) may lack it.
find_program(NOLVAR_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT NOLVAR_PYTHON)
  find_program(NOLVAR_PYTHON python3)
endif()
if(NOLVAR_PYTHON)
  execute_process(COMMAND ${NOLVAR_PYTHON} -c "import markdown" RESULT_VARIABLE no_markdown
                  OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOLVAR_PYTHON AND NOT no_markdown)
  set(guide ${PROJECT_SOURCE_DIR}/docs/ja/guide.md)
  set(guide_script ${PROJECT_SOURCE_DIR}/packaging/windows/guide_html.py)
  add_custom_command(OUTPUT guide-ja.html
    COMMAND ${NOLVAR_PYTHON} ${guide_script} ${guide} guide-ja.html
    DEPENDS ${guide} ${guide_script}
    COMMENT "Writing the guide as a web page")
  add_custom_target(guide_html ALL DEPENDS guide-ja.html)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/guide-ja.html DESTINATION .)
  set(shot ${PROJECT_SOURCE_DIR}/docs/screenshot-windows.png)
  if(NOT EXISTS ${shot})
    set(shot ${PROJECT_SOURCE_DIR}/docs/screenshot.png)
  endif()
  install(FILES ${shot} DESTINATION . RENAME screenshot.png)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/trend.png ${PROJECT_SOURCE_DIR}/docs/spectrogram.png
          DESTINATION .)
else()
  message(STATUS "No python3 with its markdown module: the guide is not installed")
endif()

# No debugging symbols (they are most of libstdc++'s DLL). Last of the
# install rules: every program and DLL is in place.
if(MINGW AND CMAKE_STRIP)
  install(CODE "set(NOLVAR_STRIP [[${CMAKE_STRIP}]])")
  install(CODE [[
    file(GLOB_RECURSE binaries "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/*.dll"
                               "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/*.exe")
    execute_process(COMMAND ${NOLVAR_STRIP} --strip-unneeded ${binaries} COMMAND_ERROR_IS_FATAL ANY)
  ]])
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
include(CPack)
