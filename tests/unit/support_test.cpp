// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The test fixtures themselves: a PBM written and read back is the same picture.
#include "support/support.h"

TEST(Fixtures, PbmRoundTrip) {
    Bitmap b = make_test_picture(13, 7);
    Bitmap back;
    ASSERT_TRUE(parse_pbm(to_pbm(b), back));
    EXPECT_EQ(b, back);
}
