# The Debian package nolvar-file-convert, made by CPack's DEB generator from
# the install rules of install-linux.cmake (scripts/package-deb.sh runs it).
# Its dependencies are the shared libraries' packages found by
# dpkg-shlibdeps (Qt, QCustomPlot), plus the Japanese font that the
# windows' texts need and Qt's Japanese translations (the viewer's dialogs
# and command line help).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${NOLVAR_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "NOLVAR")
set(CPACK_PACKAGE_CONTACT
    "NOLVAR maintainers <maintainers@users.noreply.c-seed-ad98b9ba.example>")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME ${NOLVAR_PACKAGE_NAME})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n")
# xvfb-run opens the window on a machine without a display.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xvfb)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The first line is the synopsis, the rest the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"convert folders of measurement files into one table
The NOLVAR file conversion utility turns a folder of measurement files (one
comma-separated file per recording, named by its time stamp) into one table
with one row per recording, for a time window and up to 20 chosen
frequencies.
.
This package holds the window NolvarFileConvert, whose texts are Japanese;
the batch converter nolvar-convert, which does the same conversion from
the command line and from scripts; nolvar-occupancy, which tells how busy
a frequency range was (occupancy, band power, limit exceedances); and the
viewer NolvarTrendView, which
draws a converted table over time and a data folder as a spectrogram.")

include(CPack)
