// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// What the Win32 files of the platform layer share: names between UTF-8 and
// the system's UTF-16, and the errno for a system error code.
#pragma once

#include <windows.h>

#include <string>

// `text`, UTF-8, as UTF-16 for the wide calls.
std::wstring wide(const std::string& text);

// The UTF-16 `text` as UTF-8: `size` units, or up to its terminating zero
// when -1.
std::string narrow(const wchar_t* text, int size = -1);

// The errno for a Win32 error code, as the C runtime maps the codes it
// knows; a full disk is ENOSPC under either of its two codes, a pipe whose
// reader went away EPIPE under any of its three (Wine gives the last), and
// a name that is not a directory ENOTDIR, as on POSIX.
int errno_for(DWORD error);
