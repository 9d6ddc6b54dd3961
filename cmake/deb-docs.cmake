# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# The Debian package's own documents, written at configure time into
# PIXSHIFT_DEB_DOCS_DIR from what the repository keeps once: `copyright`,
# machine-readable (DEP-5), with the notice and the licence text of LICENSE;
# `changelog`, the native package's one entry for the project version.
# Included by packaging.cmake.

set(PIXSHIFT_DEB_DOCS_DIR "${CMAKE_BINARY_DIR}/deb-docs")
set(licence_file "${PROJECT_SOURCE_DIR}/LICENSE")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${licence_file}")

# LICENSE: a title, the copyright line, then the licence's paragraphs.
file(STRINGS "${licence_file}" licence_lines)
set(holder "")
set(licence_text "")
set(in_text FALSE)
foreach(line IN LISTS licence_lines)
  if(line MATCHES "^Copyright \\(c\\) (.+)$")
    set(holder "${CMAKE_MATCH_1}")
    set(in_text TRUE)
  elseif(in_text)
    # DEP-5: a continuation line starts with a space, an empty one is " ."
    if(line STREQUAL "")
      string(APPEND licence_text " .\n")
    else()
      string(APPEND licence_text " ${line}\n")
    endif()
  endif()
endforeach()
if(holder STREQUAL "")
  message(FATAL_ERROR "${licence_file} has no \"Copyright (c) YEARS HOLDER\" line")
endif()
string(REGEX REPLACE "^ \\.\n" "" licence_text "${licence_text}")

file(WRITE "${PIXSHIFT_DEB_DOCS_DIR}/copyright" "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Comment: /usr/bin/pixshift has libstdc++ and libgcc linked in, which GCC's
 runtime library exception lets be distributed under the program's terms.

Files: *
Copyright: ${holder}
License: MIT

License: MIT
${licence_text}")

# The date is the build's, or SOURCE_DATE_EPOCH's for a reproducible one.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${PIXSHIFT_DEB_DOCS_DIR}/changelog" "\
${PROJECT_NAME} (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}. The changes are in the project's history.

 -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${changelog_date}
")
