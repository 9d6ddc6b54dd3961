// One key for the help pager, read from standard input.
#pragma once

// On a terminal: one key without echo; an escape sequence (arrow or function
// key) counts as one extended key, 0. From a pipe or file: one byte, where
// byte 0 is an extended key whose second byte is dropped. Either way a UTF-8
// character is one key, its lead byte, with none of its bytes left behind.
// Enter arrives as 13. Returns -1 at the end of input.
int read_key_without_echo();
