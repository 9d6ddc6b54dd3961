# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# The notices a build owes to the libraries linked into it, for any build
# that ships them:
#
#   pixshift_third_party_notices(OUTPUT <file> LIBRARIES <NAME:FILE[:ARCHIVE]>...)
#
# adds the rule that writes <file> with scripts/third-party-notices (which
# says what NAME, FILE and ARCHIVE are) and runs it again when one of the
# FILEs changes, as a new version of a package changes them.
function(pixshift_third_party_notices)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "OUTPUT" "LIBRARIES")
  set(script "${PROJECT_SOURCE_DIR}/scripts/third-party-notices")
  set(depends "${script}")
  foreach(entry IN LISTS arg_LIBRARIES)
    string(REPLACE ":" ";" fields "${entry}")
    list(GET fields 1 file)
    list(APPEND depends "${file}")
  endforeach()
  add_custom_command(OUTPUT "${arg_OUTPUT}"
    COMMAND "${script}" "${arg_OUTPUT}" ${arg_LIBRARIES}
    DEPENDS ${depends}
    COMMENT "Writing the third-party notices ${arg_OUTPUT}"
    VERBATIM)
endfunction()

# pixshift_compiler_file(<var> <name>): the path of the file <name> (a
# runtime library or object) that the C++ compiler links.
function(pixshift_compiler_file var name)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} links no ${name}")
  endif()
  set(${var} "${path}" PARENT_SCOPE)
endfunction()
