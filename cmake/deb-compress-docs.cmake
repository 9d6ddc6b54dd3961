# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# Run by CPack before it builds the Debian package, on the staging tree in
# CPACK_TEMPORARY_DIRECTORY: gzips the man pages, and the documents over
# 4 kB except the copyright file, with `gzip -9n` as Debian does.
file(GLOB_RECURSE man_pages LIST_DIRECTORIES false
  "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/man/*")
file(GLOB_RECURSE documents LIST_DIRECTORIES false
  "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/*")
set(to_compress)
foreach(page IN LISTS man_pages)
  if(NOT page MATCHES "\\.gz$")
    list(APPEND to_compress "${page}")
  endif()
endforeach()
foreach(document IN LISTS documents)
  file(SIZE "${document}" size)
  get_filename_component(name "${document}" NAME)
  if(size GREATER 4096 AND NOT name STREQUAL "copyright" AND NOT name MATCHES "\\.gz$")
    list(APPEND to_compress "${document}")
  endif()
endforeach()
if(to_compress)
  execute_process(COMMAND gzip -9nf ${to_compress} COMMAND_ERROR_IS_FATAL ANY)
endif()
