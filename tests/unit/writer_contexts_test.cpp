// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// Writer contexts: pictures written at the same time, row by row in turn on
// one thread or on threads of their own, come out byte for byte as each
// does written alone, for every row of the format list.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "support/format_list.h"
#include "support/support.h"
#include "support/writer_harness.h"
#include "writers/writer_context.h"

namespace {

// Unlike in size, layout and content, so that each writer's state differs
// between them; noise fills the GIF encoder's table more than once.
std::vector<FedPicture> pictures() {
    return {lay_out(make_noise(301, 40, 11), Layout::ArtPlain), lay_out(make_test_picture(576, 33), Layout::Mac),
            lay_out(make_noise(64, 57, 12), Layout::ArtPacked)};
}

// One picture written a call at a time through a context of its own.
struct PictureInTurn {
    const Writer& w;
    const FedPicture& p;
    int reverse;
    std::int16_t option;
    WriterContext context;
    OutputFile file;

    Status header() { return w.write_header(context, p.info, option, file.out()); }
    // Line y, if the picture has one.
    Status line(std::size_t y) {
        if (y >= p.lines.size()) return 0;
        const RowPosition position = y == 0 ? First : (y + 1 == p.lines.size() ? Last : Middle);
        return w.write_image_data(context, p.info, reverse, p.lines[y].data(), position, 1, option, file.out());
    }
    Status trailer() { return w.write_trailer(context, p.info, option, file.out()); }
};

// Two pictures through one row, a line of each in turn, each through its
// own context.
void write_in_turn(const ListedFormat& f, const FedPicture& a, const FedPicture& b) {
    SCOPED_TRACE(f.name);
    const Writer w = writer_of(f.row);
    PictureInTurn first{w, a, 0, f.option, {}, OutputFile("a")};
    PictureInTurn second{w, b, 1, f.option, {}, OutputFile("b")};
    ASSERT_EQ(first.header(), 0);
    ASSERT_EQ(second.header(), 0);
    for (std::size_t y = 0; y < std::max(a.lines.size(), b.lines.size()); ++y) {
        ASSERT_EQ(first.line(y), 0) << "line " << y << " of the first picture";
        ASSERT_EQ(second.line(y), 0) << "line " << y << " of the second picture";
    }
    ASSERT_EQ(first.trailer(), 0);
    ASSERT_EQ(second.trailer(), 0);
    ASSERT_EQ(first.file.close(), 0);
    ASSERT_EQ(second.file.close(), 0);
    EXPECT_EQ(first.file.bytes(), written_file(w, a, 0, f.option)) << "the first picture";
    EXPECT_EQ(second.file.bytes(), written_file(w, b, 1, f.option)) << "the second picture";
}

TEST(WriterContexts, PicturesWrittenRowByRowInTurnComeOutAsAlone) {
    const std::vector<FedPicture> all = pictures();
    for (const ListedFormat& f : format_list()) write_in_turn(f, all[0], all[1]);
}

// What one thread writes: every row of the format list over every picture,
// the pictures in an order of its own, through one context it keeps. The
// outputs are opened and closed by the main thread: the platform's list of
// open streams is the run's, not a writer's.
struct ThreadsPart {
    std::vector<std::string> paths;
    std::vector<std::FILE*> outputs;
    std::vector<Bytes> expected;
    std::vector<Status> statuses;
};

TEST(WriterContexts, ThreadsWritingAtOnceComeOutAsAlone) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "the WebAssembly build has no threads";
#endif
    constexpr std::size_t THREADS = 4;
    const std::vector<FedPicture> all = pictures();
    const std::vector<ListedFormat>& formats = format_list();
    TempDir dir;
    std::vector<ThreadsPart> parts(THREADS);
    for (std::size_t t = 0; t < THREADS; ++t)
        for (const ListedFormat& f : formats)
            for (std::size_t k = 0; k < all.size(); ++k) {
                parts[t].paths.push_back(dir / (std::to_string(t) + "-" + f.name + "-" + std::to_string(k)));
                parts[t].outputs.push_back(open_stream(parts[t].paths.back(), "wb"));
                ASSERT_NE(parts[t].outputs.back(), nullptr) << parts[t].paths.back();
                parts[t].expected.push_back(written_file(writer_of(f.row), all[(k + t) % all.size()],
                                                         static_cast<int>(t % 2), f.option));
            }

    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            WriterContext context;
            for (const ListedFormat& f : formats)
                for (std::size_t k = 0; k < all.size(); ++k)
                    parts[t].statuses.push_back(drive_writer(writer_of(f.row), context, all[(k + t) % all.size()],
                                                             static_cast<int>(t % 2), f.option,
                                                             parts[t].outputs[parts[t].statuses.size()]));
        });
    for (std::thread& thread : threads) thread.join();

    for (std::size_t t = 0; t < THREADS; ++t)
        for (std::size_t i = 0; i < parts[t].paths.size(); ++i) {
            SCOPED_TRACE(parts[t].paths[i]);
            EXPECT_EQ(parts[t].statuses[i], 0);
            EXPECT_EQ(close_stream(parts[t].outputs[i]), 0);
            EXPECT_EQ(read_file(parts[t].paths[i]), parts[t].expected[i]);
        }
}

}  // namespace
