# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# Run by CPack before it builds the Debian package, on the staging tree in
# CPACK_TEMPORARY_DIRECTORY: gzips the man pages, the changelog and the
# other documents over 4 kB except the copyright file, with `gzip -9n` as
# Debian does, and takes out of the programs what dh_strip would.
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
  if((size GREATER 4096 OR name STREQUAL "changelog") AND NOT name STREQUAL "copyright"
     AND NOT name MATCHES "\\.gz$")
    list(APPEND to_compress "${document}")
  endif()
endforeach()
if(to_compress)
  execute_process(COMMAND gzip -9nf ${to_compress} COMMAND_ERROR_IS_FATAL ANY)
endif()
# The programs without the compilers' .comment notes, which strip leaves.
file(GLOB programs LIST_DIRECTORIES false
  "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
if(programs)
  foreach(program IN LISTS programs)
    execute_process(COMMAND objcopy --remove-section=.comment "${program}" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()
