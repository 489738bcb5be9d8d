// decode_stop_test.cpp - A decode on an owner's worker stops at its next step once the owner
// closes its workers.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "image/decode_hold.h"
#include "image/image_file.h"
#include "image/image_fixtures.h"
#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/task.h"
#include "platform/virtual_executor.h"
#include "platform/worker_group.h"

namespace pelkor {
namespace {

// Noise compresses badly: enough data for hundreds of steps.
RgbaImage noise(int side) {
    // The pixel vector starts empty and is resized below, so the resize sets its length to four
    // bytes for each of side × side pixels.
    RgbaImage image{side, side, {}};
    std::uint32_t seed = 12345;
    image.pixels.resize(static_cast<std::size_t>(side) * side * 4);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        // The unsigned arithmetic wraps round by design, and the fixed seed gives the same noise
        // on every run. The seed moves on for alpha bytes too.
        seed = seed * 1664525u + 1013904223u;
        image.pixels[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>(seed >> 24);
    }
    return image;
}

// The span borrows the string's memory, so the string has to outlive whatever reads the span.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

using Decode = std::function<void(std::span<const std::uint8_t>, const ImageLimits&)>;

// Each case runs twice: once freely to count the steps of a whole decode, then on a worker, where
// it is held while the owner closes.
TEST(DecodeStop, AClosingOwnerWaitsOnlyUntilTheHeldDecodeSeesItsToken) {
    const std::string jpeg = test::jpegBytes(noise(512));
    const std::string png = test::pngBytes(noise(512));
    const Decode rgba = [](std::span<const std::uint8_t> data, const ImageLimits& limits) {
        (void)decodeImage(data, limits);
    };
    const Decode grey = [](std::span<const std::uint8_t> data, const ImageLimits& limits) {
        (void)decodeGreyImage(data, limits);
    };
    const struct {
        const char* name;
        // A reference, so the two files made above must stay alive for as long as the table is
        // used.
        const std::string& file;
        Decode decode;
    } cases[] = {
        {"JPEG", jpeg, rgba},
        {"JPEG to grey", jpeg, grey},
        {"PNG", png, rgba},
        {"PNG to grey, row by row", png, grey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int wholeSteps = 0;
        {
            test::DecodeHold count;
            // The surrounding block ends this hold before the next one is made, so the count
            // covers the free run alone.
            count.release();  // the first step passes at once
            c.decode(bytesOf(c.file), ImageLimits{});
            wholeSteps = count.steps();
        }
        // Over a hundred steps make the later limit of two meaningful; a decode of three steps
        // could end by itself and look stopped.
        ASSERT_GT(wholeSteps, 100);

        test::DecodeHold hold;
        VirtualExecutor executor;
        // Declared outside the block, so the outcome can still be read after the worker group is
        // gone.
        std::optional<TaskHandle<void>> task;
        {
            WorkerGroup workers;
            // The coroutine reaches its captures through this closure, which is therefore a named
            // variable: a temporary would die as soon as the spawning statement ended.
            auto run = [&]() -> Task<void> {
                auto call = onWorker(workers, [&c](const CancelToken& stop) {
                    ImageLimits limits;
                    limits.stop = stop;
                    c.decode(bytesOf(c.file), limits);
                });
                co_await call;
            };
            task = spawn(executor, run());
            executor.runReady();  // the task starts its worker
            // Without this wait the close could come before the decode had begun, and no running
            // step would be tested.
            ASSERT_TRUE(hold.waitUntilHeld());
            workers.close();
            EXPECT_TRUE(hold.sawStop()) << "the close did not reach the decode's token";
            // Two allows for the step that was held and one more at which the token is noticed.
            EXPECT_LE(hold.steps(), 2) << "the decode went on after its token was cancelled";
        }
        // The cancelled call resumes its task through the executor, so the task is finished only
        // after another run.
        executor.runReady();
        ASSERT_TRUE(task->done());
        EXPECT_THROW(task->result(), CancelledError);
    }
}

TEST(DecodeStop, ATokenCancelledBeforehandStopsAtTheFirstStep) {
    const std::string png = test::pngBytes(noise(64));
    const std::string jpeg = test::jpegBytes(noise(64));
    for (const std::string* file : {&png, &jpeg}) {
        ImageLimits limits;
        limits.stop.cancel();
        // No hold or worker is involved here: the token is already cancelled when the decoder
        // first looks at it.
        EXPECT_THROW(decodeImage(bytesOf(*file), limits), CancelledError);
        EXPECT_THROW(decodeGreyImage(bytesOf(*file), limits), CancelledError);
        // Without a cancelled token the same data decodes.
        EXPECT_EQ(decodeImage(bytesOf(*file)).width, 64);
    }
}

}  // namespace
}  // namespace pelkor
