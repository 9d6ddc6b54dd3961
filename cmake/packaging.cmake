# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# Packages made by CPack from this build (`cmake --build <dir> --target
# package`): a Debian package on Linux, a zip archive on Windows. Included by
# the top-level CMakeLists.txt after its install() rules.

set(CPACK_PACKAGE_NAME pixshift)
# The package version is the project's; the banner's "V2.1" is the program's own.
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "PIXSHIFT developers")
set(CPACK_PACKAGE_CONTACT "PIXSHIFT developers")
# A Debian package's maintainer is a name and a mail address; the default
# names none that reaches anyone (.invalid), for a packager to replace.
set(PIXSHIFT_DEB_MAINTAINER "PIXSHIFT developers <pixshift@pixshift.invalid>" CACHE STRING
  "The Maintainer of the Debian package: a name and <mail address>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "convert PFS: First Publisher pictures to WPG, TIFF, GIF, PCX, PNG and more")
# Lines of at most 80 characters: CPack takes them as they are. An empty line
# becomes the paragraph break of a Debian description.
set(CPACK_PACKAGE_DESCRIPTION [=[
PIXSHIFT converts the monochrome pictures of the desktop-publishing program
PFS: First Publisher into formats that today's programs open. It reads ART
clip art (uncompressed or run-length packed), MAC files holding a 576x720
MacPaint picture (bare or inside a MacBinary header) and the picture layer of
PUB page files.

It writes WordPerfect 5 graphics (WPG), uncompressed bilevel TIFF in Intel or
Motorola byte order, Lotus Manuscript bitmaps (BIT, RLE, SCG), GEM IMG,
GIF87a, PC Paintbrush PCX 5 and 1-bit grayscale PNG. Pictures are converted
one scan line at a time, so any size converts in little memory, and wildcards
convert whole directories in one run.

pixshift-thumbnailer makes the thumbnails that file managers show of these
pictures, and the package gives the system their MIME types.]=])
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # Everything at the top of the archive, under pixshift-<version>-win64/:
  # the program, README.txt (docs/windows/README.txt, the guide for someone
  # who downloaded the zip), the manual as plain text, LICENSE.txt and
  # THIRD-PARTY-NOTICES.txt, all with CRLF line ends. These rules belong to a component of their own that a plain
  # `cmake --install` leaves alone, and the archive holds only that component.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};windows_zip;/")

  find_program(PIXSHIFT_GROFF groff REQUIRED)
  set(manual_text "${CMAKE_BINARY_DIR}/pixshift.txt")
  set(readme_text "${CMAKE_BINARY_DIR}/README.txt")
  set(licence_text "${CMAKE_BINARY_DIR}/LICENSE.txt")
  set(notices_text "${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.txt")
  # pixshift_windows_text(OUTPUT (TEXT FILE | MAN_PAGE PAGE) COMMENT TEXT):
  # a rule that writes OUTPUT through windows-text.cmake, from FILE as it
  # is or from the manual page PAGE rendered by groff.
  function(pixshift_windows_text output)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEXT;MAN_PAGE;COMMENT" "")
    set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows-text.cmake")
    if(DEFINED arg_MAN_PAGE)
      set(source "${arg_MAN_PAGE}")
      set(definitions "-DGROFF=${PIXSHIFT_GROFF}" "-DMAN_PAGE=${source}")
    else()
      set(source "${arg_TEXT}")
      set(definitions "-DTEXT=${source}")
    endif()
    add_custom_command(OUTPUT "${output}"
      COMMAND "${CMAKE_COMMAND}" ${definitions} "-DOUTPUT=${output}" -P "${script}"
      DEPENDS "${source}" "${script}"
      COMMENT "${arg_COMMENT}"
      VERBATIM)
  endfunction()
  pixshift_windows_text("${manual_text}" MAN_PAGE "${PROJECT_SOURCE_DIR}/man/pixshift.1"
    COMMENT "Rendering the manual page as text for Windows")
  pixshift_windows_text("${readme_text}" TEXT "${PROJECT_SOURCE_DIR}/docs/windows/README.txt"
    COMMENT "Writing README.txt for Windows")
  pixshift_windows_text("${licence_text}" TEXT "${PROJECT_SOURCE_DIR}/LICENSE"
    COMMENT "Writing LICENSE.txt for Windows")

  # The notices of every library linked into pixshift.exe, from the Debian
  # copyright files of the packages they come from: libspng and utf8proc
  # compiled here from their source packages, zlib, the MinGW-w64 runtime
  # with winpthreads, and GCC's runtime libraries. The
  # WindowsZip.NoticesCoverEveryLinkedLibrary test holds the list to what
  # the linker's map shows it took.
  include("${CMAKE_CURRENT_LIST_DIR}/third-party-notices.cmake")
  pixshift_compiler_file(mingw_runtime libmingw32.a)
  pixshift_compiler_file(winpthreads libwinpthread.a)
  pixshift_compiler_file(libgcc libgcc.a)
  pixshift_compiler_file(libstdcxx libstdc++.a)
  set(PIXSHIFT_NOTICES "${CMAKE_BINARY_DIR}/third-party-notices.txt")
  set(gcc_runtime "GCC runtime libraries (libgcc, libstdc++), GPL-3 with the GCC Runtime Library Exception")
  pixshift_third_party_notices(OUTPUT "${PIXSHIFT_NOTICES}" LIBRARIES
    "libspng:${PIXSHIFT_SPNG_SOURCE_DIR}/debian/copyright:$<TARGET_FILE_NAME:pixshift_spng>"
    "utf8proc:${PIXSHIFT_UTF8PROC_SOURCE_DIR}/debian/copyright:$<TARGET_FILE_NAME:pixshift_utf8proc>"
    "zlib:${ZLIB_LIBRARY_RELEASE}"
    "MinGW-w64 runtime and winpthreads:${mingw_runtime}"
    "MinGW-w64 runtime and winpthreads:${winpthreads}"
    "${gcc_runtime}:${libgcc}"
    "${gcc_runtime}:${libstdcxx}")
  pixshift_windows_text("${notices_text}" TEXT "${PIXSHIFT_NOTICES}"
    COMMENT "Writing THIRD-PARTY-NOTICES.txt for Windows")
  add_custom_target(windows_texts ALL
    DEPENDS "${manual_text}" "${readme_text}" "${licence_text}" "${notices_text}")

  install(TARGETS pixshift RUNTIME DESTINATION . COMPONENT windows_zip EXCLUDE_FROM_ALL)
  install(FILES "${readme_text}" "${manual_text}" "${licence_text}" "${notices_text}"
          DESTINATION . COMPONENT windows_zip EXCLUDE_FROM_ALL)
else()
  include(GNUInstallDirs)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PIXSHIFT_DEB_MAINTAINER}")
  include("${CMAKE_CURRENT_LIST_DIR}/deb-docs.cmake")
  install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PIXSHIFT_DEB_DOCS_DIR}/copyright"
                "${PIXSHIFT_DEB_DOCS_DIR}/changelog"
          DESTINATION "${CMAKE_INSTALL_DOCDIR}")

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # pixshift_<version>_<arch>.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  # Depends: from dpkg-shlibdeps, under the Debian names of the libraries linked.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The MIME types need no script of their own: shared-mime-info's trigger
  # (interest-noawait /usr/share/mime/packages) updates its database when
  # the package adds or removes its file there.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS shared-mime-info)
  # Man pages, the changelog and large documents gzipped in the staging
  # tree, as Debian has them.
  set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/deb-compress-docs.cmake")
endif()

include(CPack)
