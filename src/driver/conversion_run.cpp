// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The conversion run: the search, the naming of each match, the guards
// before an output is created, the per-file step, and the one place where
// failures are reported.
#include "driver/conversion_run.h"

#include <cerrno>
#include <algorithm>
#include <map>
#include <vector>

#include "driver/directory_search.h"
#include "driver/file_names.h"
#include "driver/failure.h"
#include "driver/report.h"
#include "platform/platform.h"

namespace {

// The names shown in messages: upper-cased, letters a-z only.
struct ShownNames {
    std::string input;
    std::string output;
};

void print_picture_report(const ImageInfo& info, const ShownNames& names) {
    print("First Publisher %dx%d file:\n%s to %s\n", static_cast<std::int16_t>(info.width),
          static_cast<std::int16_t>(info.height), names.input.c_str(), names.output.c_str());
    std::uint32_t w = std::uint32_t{info.width} * 1000u / info.x_density;
    std::uint32_t h = std::uint32_t{info.height} * 1000u / info.y_density;
    print("\"Natural\" picture size is %u.%03uW x %u.%03uH inches.\n", w / 1000, w % 1000, h / 1000,
          h % 1000);
}

bool is_wildcard_or_empty(const std::string& s) { return s.empty() || has_wildcard(s); }

// The format whose extension equals the name's, searched from the last row down to
// row 1; `fallback` when none does.
int format_for_extension(const std::string& name, int fallback) {
    std::string extension = file_extension(name);
    for (int row = OUTPUT_FORMAT_COUNT - 1; row >= 1; --row)
        if (equals_ignore_case(extension, output_formats[row].extension)) return row;
    return fallback;
}

bool names_a_picture(const std::string& name) { return is_picture_extension(file_extension(name)); }

// A listing of a directory whose entries changed this recently may miss a
// change made within the same tick of the file system's clock, so it proves
// nothing once the run looks again: a tick of the system's clock where
// stamps keep fractions of a second, and up to two seconds (FAT) where they
// fall on whole seconds.
constexpr std::int64_t NANOSECONDS_PER_SECOND = 1'000'000'000;
constexpr std::int64_t FINE_STAMP_SETTLING = 50'000'000;
constexpr std::int64_t WHOLE_SECOND_STAMP_SETTLING = 3 * NANOSECONDS_PER_SECOND;

bool settled(const DirectoryStamp& stamp) {
    const bool whole_seconds = stamp.changed % NANOSECONDS_PER_SECOND == 0;
    return stamp.asked - stamp.changed >= (whole_seconds ? WHOLE_SECOND_STAMP_SETTLING : FINE_STAMP_SETTLING);
}

// The picture files of one directory as the guard knows them: their
// identities, sorted, and whether those are all of them: not when the
// listing failed, nor when it holds a picture the system cannot be given
// the name of; and when the directory's entries had last changed as the
// listing began.
struct KnownPictures {
    bool complete = true;
    std::vector<FileIdentity> identities;
    bool stamped = false;
    DirectoryStamp stamp;
};

// Each directory the guard looks at is listed once, and again only when a
// file it does not explain turns up and its entries may have changed
// since, so a rerun over thousands of linked outputs stays linear.
using PictureDirectories = std::map<std::string, KnownPictures>;

void list_pictures(const std::string& directory, KnownPictures& pictures) {
    pictures = KnownPictures{};
    pictures.stamped = directory_stamp(directory, pictures.stamp);
    std::vector<DirectoryEntry> entries;
    pictures.complete = list_directory(directory, entries) == 0;
    FileIdentity identity;
    for (const DirectoryEntry& entry : entries) {
        if (!names_a_picture(entry.name)) continue;
        if (!entry.reachable) pictures.complete = false;
        else if (identity_of(entry_path(directory, entry.name), identity)) pictures.identities.push_back(identity);
    }
    std::sort(pictures.identities.begin(), pictures.identities.end());
}

// True when the listing holds the file, or cannot vouch for any: a
// directory whose pictures are not all known, and the guard never fails
// open.
bool listing_holds(const KnownPictures& pictures, const FileIdentity& target) {
    return !pictures.complete ||
           std::binary_search(pictures.identities.begin(), pictures.identities.end(), target);
}

bool may_have_changed_since(const std::string& directory, const KnownPictures& pictures) {
    DirectoryStamp now;
    return !pictures.stamped || !settled(pictures.stamp) || !directory_stamp(directory, now) ||
           now.changed != pictures.stamp.changed;
}

// True when a picture file of `directory` ("" for the current one) is the
// file with this identity, or may be. A file the listing does not hold may
// be a picture that appeared since: the directory is listed again when its
// entries may have changed.
bool may_be_picture_of(PictureDirectories& known, const std::string& directory, const FileIdentity& target) {
    auto [place, added] = known.try_emplace(directory);
    KnownPictures& pictures = place->second;
    if (added) list_pictures(directory, pictures);
    if (listing_holds(pictures, target)) return true;
    if (added || !may_have_changed_since(directory, pictures)) return false;
    list_pictures(directory, pictures);
    return listing_holds(pictures, target);
}

// An existing output reached through a symbolic link, or one of several
// hard links, writes into a file that other names reach too: true when that
// file is a picture, by the name the link leads to or as a picture of the
// search directory or the output's directory. A hard link to a picture in a
// third directory is not found.
bool link_reaches_picture(PictureDirectories& known, const std::string& output_path, const OpenedOutput& output,
                          const std::string& search_directory) {
    if (!output.through_link && !output.several_links) return false;
    if (output.through_link && names_a_picture(output.reached_path)) return true;
    const std::string output_directory = system_directory(output_path);
    return may_be_picture_of(known, search_directory, output.identity) ||
           (output_directory != search_directory && may_be_picture_of(known, output_directory, output.identity));
}

struct RunState {
    const Settings& settings;
    DerivedOutput output;
    long conversion_count = 0;
    PictureDirectories pictures;
    // The outputs this run has written, by identity, with the name each
    // was written under: the same name writes again, as every later match
    // of one output name does, but another name that reaches one of them (a
    // short name, a name in another case on a case-blind file system, a
    // hard link) must not write over it. The outputs it created are looked
    // up only when an existing output is to be judged, which a first run
    // into an empty directory never needs.
    std::map<FileIdentity, std::string> written;
    std::vector<std::string> created_unlooked;
};

// The names of one match: as the file system gets them, and as shown.
struct MatchNames {
    std::string search_directory;  // the typed one, never the previous match's
    std::string input;
    DerivedOutput derived;
    ShownNames shown;
};

MatchNames name_match(const RunState& run, const std::string& match) {
    MatchNames names;
    names.search_directory = file_directory(run.settings.input_name);
    names.input = make_path(names.search_directory, match);
    names.derived = derive_output(run.settings, names.input, match, run.output, run.conversion_count);
    names.shown = {to_upper_ascii(names.input), to_upper_ascii(names.derived.output_name)};
    return names;
}

// The output as the system gets it. One named after a match takes the
// match's name as listed, which the system must not read as a device or
// trim; a typed one goes to the system as typed.
std::string output_system_path(const DerivedOutput& derived) {
    if (!derived.named_after_match) return system_path(derived.output_name);
    return entry_path(system_path(file_directory(derived.output_name)), file_node(derived.output_name));
}

// True when this run has written the file with this identity under a name
// other than `path`; the files it created are looked up first.
bool is_written_under_another_name(RunState& run, const FileIdentity& identity, const std::string& path) {
    FileIdentity created;
    for (const std::string& created_path : run.created_unlooked)
        if (identity_of(created_path, created)) run.written.insert_or_assign(created, created_path);
    run.created_unlooked.clear();
    const auto earlier = run.written.find(identity);
    return earlier != run.written.end() && earlier->second != path;
}

// Whether an output that was there already may be written over: not the
// input itself, no picture by its name or through a link, and no output
// this run has written under another name. The file judged is the one
// opened, so no process can swap the name in between.
Failure judge_output(RunState& run, std::FILE* in, const MatchNames& names, const std::string& output_path,
                     const OpenedOutput& output) {
    FileIdentity input;
    if (identity_of(in, input) && input == output.identity)
        return skipped(ERR_SAME_FILE, REPLACES_INPUT, ShownName::Output);
    // A shell expands an unquoted *.ART into names, the second of which then
    // reads as the output name: never write over an existing picture file.
    if (names_a_picture(name_the_system_keeps(output_path)) ||
        link_reaches_picture(run.pictures, output_path, output, system_path(names.search_directory)))
        return skipped(ERR_REPLACES_PICTURE, REPLACES_PICTURE, ShownName::Output);
    if (is_written_under_another_name(run, output.identity, output_path))
        return skipped(ERR_REPLACES_OUTPUT, REPLACES_OUTPUT, ShownName::Output);
    return {};
}

// Opens the match's output: a new file as it is, an existing one only once
// judged, and emptied only then.
Failure open_judged_output(RunState& run, std::FILE* in, const MatchNames& names, std::FILE*& out) {
    const std::string output_path = output_system_path(names.derived);
    OpenedOutput output;
    if (int failure = open_output(output_path, output)) return fatal(failure, CANT_USE, ShownName::Output);
    if (output.created) {
        run.created_unlooked.push_back(output_path);
    } else {
        Failure refused = judge_output(run, in, names, output_path, output);
        if (refused) return refused;  // the run's report closes the streams
        if (int failure = empty_output(output)) return fatal(failure, CANT_USE, ShownName::Output);
        if (output.regular) run.written.insert_or_assign(output.identity, output_path);
    }
    out = output.stream;
    return {};
}

// One match, from its name to the closed files.
Failure convert_match(RunState& run, const MatchNames& names, const SearchMatch& match) {
    const Settings& settings = run.settings;
    if (!match.usable) return skipped(ERR_UNUSABLE_NAME, UNUSABLE_NAME, ShownName::Input);
    if (!names_a_picture(names.input)) return SKIPPED_SILENTLY;
    const std::string extension = to_lower_ascii(file_extension(names.input));
    const NamedKind named = extension == "art" ? NamedKind::Art : extension == "pub" ? NamedKind::Pub : NamedKind::Mac;

    std::FILE* in = open_stream(entry_path(system_path(names.search_directory), match.name), "rb");
    if (!in) return fatal(errno, CANT_USE, ShownName::Input);
    Picture picture;
    if (Failure f = failure_of(read_picture_header(in, named, settings.x_density, settings.y_density, picture)))
        return f;
    std::FILE* out = nullptr;
    if (Failure f = open_judged_output(run, in, names, out)) return f;
    if (Failure f = failure_of(convert_file(picture, output_formats[names.derived.format], settings.reverse_video,
                                            settings.option_number, out,
                                            [&](const ImageInfo& info) { print_picture_report(info, names.shown); })))
        return f;
    close_stream(in);
    run.output = names.derived;
    ++run.conversion_count;
    return {};
}

// Prints the failure's report and closes the streams of its match; returns
// the exit status for a fatal failure, 0 otherwise.
int report_failure(const Failure& failure, const ShownNames& shown) {
    const std::string& name = failure.name == ShownName::Input    ? shown.input
                              : failure.name == ShownName::Output ? shown.output
                                                                  : std::string();
    switch (failure.consequence) {
    case Consequence::None: return 0;
    case Consequence::Fatal: return fail(failure.number, failure.message, name);
    case Consequence::Skip: report_error(failure.number, failure.message, name); [[fallthrough]];
    case Consequence::SkipSilently: close_all_streams(); return 0;
    }
    return 0;
}

}  // namespace

DerivedOutput derive_output(const Settings& settings, const std::string& input_name,
                            const std::string& match, const DerivedOutput& previous,
                            long conversion_count) {
    DerivedOutput d;
    if (conversion_count > 0) {
        d.format = previous.format;
        d.named_after_match = true;
        d.output_name = change_to_supplied_extension(
            make_path(file_directory(previous.output_name), match), output_formats[d.format].extension);
        return d;
    }
    const std::string& typed = settings.output_name;
    if (typed.empty()) {
        d.named_after_match = true;
        d.output_name = change_to_supplied_extension(input_name, output_formats[DEFAULT_FORMAT].extension);
    } else {
        std::string node = file_node(typed);
        std::string extension = file_extension(typed);
        d.named_after_match = is_wildcard_or_empty(node);
        d.output_name = d.named_after_match ? make_path(file_directory(typed), match) : typed;
        d.output_name = is_wildcard_or_empty(extension)
                            ? change_to_supplied_extension(d.output_name, output_formats[DEFAULT_FORMAT].extension)
                            : change_extension(d.output_name, extension);
    }
    if (settings.forced_format != FORMAT_NONE) {
        d.format = settings.forced_format;
        d.output_name = change_to_supplied_extension(d.output_name, output_formats[d.format].extension);
    } else {
        d.format = DEFAULT_FORMAT;
    }
    // The format of the file the system makes: on Windows "NEW.TIF. " is NEW.TIF.
    d.format = format_for_extension(name_the_system_keeps(d.output_name), d.format);
    return d;
}

int run_conversions(const Settings& settings) {
    RunState run{settings, {}, 0, {}, {}, {}};
    DirectorySearch search;
    if (!settings.input_name.empty()) {
        if (int listing = start_search(settings.input_name, search))
            return report_failure(fatal(static_cast<Status>(listing), CANT_SEARCH, ShownName::Input),
                                  {to_upper_ascii(settings.input_name), ""});
        SearchMatch match;
        while (next_match(search, match)) {
            const MatchNames names = name_match(run, match.name);
            const Failure failure = convert_match(run, names, match);
            if (int status = report_failure(failure, names.shown)) return status;
        }
    }
    print("%ld conversion(s) completed.\n", run.conversion_count);
    return 0;
}
