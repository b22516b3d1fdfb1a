// Frames taken ahead of the writer: they read as zeros, keep every byte the
// writer puts in while their memory is still being brought in, and can be
// dropped at any moment.
#include "platform/imageio/PixelBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <gtest/gtest.h>

using imageio::PixelBuffer;

TEST(PixelBuffer, AFrameTakenAheadKeepsWhatIsWrittenWhileItsMemoryComesIn)
{
    for (int round = 0; round < 3; ++round) {
        // 8000 x 4000: 128 MB, well past the size that gets a helper.
        PixelBuffer frame = PixelBuffer::allocateToFill(8000, 4000);
        ASSERT_FALSE(frame.isNull());
        frame.beginFill();
        // Written from the last row up, so the writer meets the helper early.
        for (int y = frame.height - 1; y >= 0; y -= 97)
            std::memset(frame.row(y), 0x5a + (y & 0x7f), frame.bytesPerRow());
        std::vector<uint8_t> expected(frame.bytesPerRow());
        for (int y = 0; y < frame.height; ++y) {
            std::fill(expected.begin(), expected.end(),
                      (frame.height - 1 - y) % 97 == 0 ? uint8_t(0x5a + (y & 0x7f)) : uint8_t(0));
            ASSERT_EQ(std::memcmp(frame.row(y), expected.data(), expected.size()), 0) << "row " << y;
        }
    }
    // Dropped while the helper still runs.
    for (int i = 0; i < 5; ++i) {
        const PixelBuffer frame = PixelBuffer::allocateToFill(6000, 4000);
        EXPECT_FALSE(frame.isNull());
        if (i % 2)
            frame.beginFill();
    }
    EXPECT_TRUE(PixelBuffer::allocateToFill(0, 10).isNull());
    EXPECT_TRUE(PixelBuffer::allocateToFill(1 << 16, 1 << 16).isNull()) << "above the frame limit";
}
