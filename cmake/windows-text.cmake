# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# Writes OUTPUT, a text file for the Windows archive, with CRLF line ends:
# the manual page MAN_PAGE rendered by GROFF as plain ASCII in its Windows
# form (register W set to 1: the page's text for Windows in place of its
# Linux-only text), or the file TEXT as it is.
#   cmake -DGROFF=groff -DMAN_PAGE=pixshift.1 -DOUTPUT=pixshift.txt -P windows-text.cmake
#   cmake -DTEXT=docs/windows/README.txt -DOUTPUT=README.txt -P windows-text.cmake
cmake_minimum_required(VERSION 3.20)

if(DEFINED MAN_PAGE)
  # -P-cbou: no SGR escapes and no overstriking for bold, underline or other marks.
  execute_process(COMMAND "${GROFF}" -man -Tascii -P-cbou -rW1 "${MAN_PAGE}"
    OUTPUT_VARIABLE content ERROR_VARIABLE warnings COMMAND_ERROR_IS_FATAL ANY)
  if(warnings)
    message(FATAL_ERROR "groff warned on ${MAN_PAGE}:\n${warnings}")
  endif()
  # Only printable characters, newlines and tabs may remain.
  foreach(code RANGE 1 127)
    if(code LESS 9 OR (code GREATER 10 AND code LESS 32) OR code EQUAL 127)
      string(ASCII ${code} control)
      string(FIND "${content}" "${control}" at)
      if(NOT at EQUAL -1)
        message(FATAL_ERROR "The text rendered from ${MAN_PAGE} holds control character ${code}")
      endif()
    endif()
  endforeach()
else()
  file(READ "${TEXT}" content)
endif()
string(REPLACE "\n" "\r\n" content "${content}")
file(WRITE "${OUTPUT}" "${content}")
