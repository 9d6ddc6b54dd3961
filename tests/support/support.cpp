// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

#include "support/support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

// Gives the tests their paths, the text they expect from a run, and small wrappers for files and
// directories. Many failures come back as plain values: an unreadable file reads as empty, and a
// directory that cannot be opened lists no names, so a test that must tell these apart has to ask
// separately. TempDir holds the one resource here, a directory that its destructor hands to
// remove_tree.
std::string pixshift_binary() {
    if (const char* p = std::getenv("PIXSHIFT_BINARY")) return p;
    return PIXSHIFT_BINARY;
}

std::string source_dir() { return PIXSHIFT_SOURCE_DIR; }

const std::string banner_line = "PFS:FP PIXSHIFT Image Translator: V2.1 ... by the PIXSHIFT developers\n";

std::string conversions_completed(int count) { return std::to_string(count) + " conversion(s) completed.\n"; }

TempDir::TempDir() {
    namespace fs = std::filesystem;
    std::error_code failure;
    const fs::path base = fs::temp_directory_path(failure);
    std::random_device seed;
    // A name already taken makes create_directory return false, and the next round draws another
    // number. If all 100 attempts fail, `path` stays empty, which the destructor checks before
    // removing anything.
    for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
        const fs::path candidate = base / ("pixshift-test-" + std::to_string(seed()));
        if (fs::create_directory(candidate, failure)) path = candidate.generic_string();
    }
    // Reachable for tests that drop privileges.
    fs::permissions(path, fs::perms::all, failure);
}

// Removes a tree whose directories a test may have made unreadable.
static void remove_tree(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code failure;
    // symlink_status does not follow links, so a link to a directory is removed itself and its
    // target is never entered.
    if (fs::symlink_status(path, failure).type() == fs::file_type::directory) {
        // Has to come before the listing: without read, write and search permission the entries
        // can be neither listed nor removed.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, failure);
        for (const fs::directory_entry& entry : fs::directory_iterator(path, failure)) remove_tree(entry.path());
    }
    // Comes after the entries because remove deletes a directory only when it is empty.
    fs::remove(path, failure);
}

TempDir::~TempDir() {
    // Any value of PIXSHIFT_KEEP_TEMP keeps the directory, even an empty one.
    if (!path.empty() && !std::getenv("PIXSHIFT_KEEP_TEMP")) remove_tree(path);
}

bool write_file(const std::string& path, const Bytes& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(f);
}

bool write_file(const std::string& path, const std::string& data) {
    return write_file(path, Bytes(data.begin(), data.end()));
}

Bytes read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string read_text(const std::string& path) {
    Bytes b = read_file(path);
    return std::string(b.begin(), b.end());
}

bool file_exists(const std::string& path) {
    std::error_code failure;
    // Looks at the link itself, so a symbolic link whose target is gone still counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, failure));
}

std::vector<std::string> list_dir(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(dir, failure))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool running_in_ci() {
    const char* ci = std::getenv("CI");
    // Only the exact text "true" counts; "1" or "TRUE" does not.
    return ci && std::string(ci) == "true";
}

std::string shell_quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
        // added, and the quote opened again: it's becomes 'it'\''s'.
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

std::string describe_difference(const Bitmap& expected, const Bitmap& actual) {
    std::ostringstream s;
    // Returns early on a size mismatch, since the loops below read both bitmaps within the bounds
    // of `expected`.
    if (expected.width != actual.width || expected.height != actual.height) {
        s << "size " << actual.width << "x" << actual.height << ", expected " << expected.width << "x"
          << expected.height;
        return s.str();
    }
    int shown = 0;
    long count = 0;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            if (expected.at(x, y) != actual.at(x, y)) {
                // Only the first five are listed, but all are counted: seven differences give five
                // positions and "7 pixels differ".
                if (shown++ < 5) s << "(" << x << "," << y << ") is " << int(actual.at(x, y)) << "; ";
                ++count;
            }
    s << count << " pixels differ";
    return s.str();
}
