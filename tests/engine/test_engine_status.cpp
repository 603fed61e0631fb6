// Every translation of a stage's own result into an engine status, as one
// table: family, internal code, status the interface answers.
#include <gtest/gtest.h>

#include <functional>

#include "engine/engine_status.h"

using namespace lumidesk;

namespace {

struct Row {
    const char* family;
    int internal;
    int status;
    std::function<int(int)> map;
};

}  // namespace

TEST(EngineStatus, EveryFamilyMapsAsDocumented) {
    auto reader = [](int c) { return ToEngineStatus(StatusSource::Reader, c); };
    auto core = [](int c) { return ToEngineStatus(StatusSource::RawCore, c); };
    auto finishFamily = [](int c) { return ToEngineStatus(StatusSource::Finish, c); };
    auto finish = [](int c) { return StatusFromFinish(c); };
    // Raw developer results -1 bad argument, -2 out of memory, -3 engine
    // failed with the engine's result 1, 2, 4, 6 or other, -4 out of order.
    auto develop = [](int engineResult) { return [engineResult](int c) { return StatusFromRawDevelop(c, engineResult); }; };
    auto colour = [](int c) { return StatusFromColour(c); };
    auto geometry = [](GeometryOp op) { return [op](int c) { return StatusFromGeometry(c, op); }; };
    auto noise = [](int c) { return StatusFromNoiseFilter(c); };
    auto query = [](int c) { return StatusFromReaderQuery(c); };
    auto thumbnail = [](int c) { return StatusFromThumbnailRead(c); };
    auto output = [](int c) { return StatusFromOutput(c); };

    const Row rows[] = {
        // The reader: its own codes pass when listed, anything else is 1280.
        {"reader", 0, 0, reader}, {"reader", 256, 256, reader}, {"reader", 257, 257, reader},
        {"reader", 258, 258, reader}, {"reader", 272, 272, reader}, {"reader", 288, 288, reader},
        {"reader", 289, 289, reader}, {"reader", 290, 290, reader}, {"reader", 291, 291, reader},
        {"reader", 512, 512, reader}, {"reader", 513, 513, reader}, {"reader", 514, 514, reader},
        {"reader", 515, 1280, reader}, {"reader", 292, 1280, reader}, {"reader", -1, 1280, reader},
        // The raw development core.
        {"core", -1000, 848, core}, {"core", -1001, 849, core}, {"core", -1002, 850, core},
        {"core", -1003, 851, core}, {"core", -1004, 852, core}, {"core", -1099, 853, core},
        {"core", -1005, 1280, core}, {"core", 272, 272, core}, {"core", 0, 0, core},
        // The finishing family, and the finishing stage's results (its
        // out-of-memory code -1103 is the engine's 272).
        {"finish family", -1100, 769, finishFamily}, {"finish family", -1102, 770, finishFamily},
        {"finish family", -1103, 772, finishFamily}, {"finish family", -1104, 773, finishFamily},
        {"finish family", -1105, 774, finishFamily}, {"finish family", -1199, 775, finishFamily},
        {"finish family", -1101, 1280, finishFamily},
        {"finish", 0, 0, finish}, {"finish", -1100, 769, finish}, {"finish", -1102, 770, finish},
        {"finish", -1103, 272, finish}, {"finish", -1104, 773, finish}, {"finish", -1105, 774, finish},
        {"finish", -1199, 775, finish},
        // The raw developer.
        {"develop", 0, 0, develop(0)}, {"develop", -1, 848, develop(0)}, {"develop", -2, 272, develop(0)},
        {"develop", -4, 849, develop(0)}, {"develop engine 1", -3, 849, develop(1)},
        {"develop engine 2", -3, 849, develop(2)}, {"develop engine 4", -3, 850, develop(4)},
        {"develop engine 6", -3, 851, develop(6)}, {"develop engine 3", -3, 853, develop(3)},
        {"develop", -9, 853, develop(0)},
        // The colour pass: 0 and 40 (out of gamut, unity gains) succeed.
        {"colour", 0, 0, colour}, {"colour", 40, 0, colour}, {"colour", 1, 852, colour},
        {"colour", 3, 852, colour}, {"colour", 4, 852, colour}, {"colour", 5, 852, colour},
        {"colour", 7, 852, colour},
        // Geometry: -1000 bad argument, -1001 no memory.
        {"cut", 0, 0, geometry(GeometryOp::Cut)}, {"cut", -1000, 256, geometry(GeometryOp::Cut)},
        {"cut", -1001, 1280, geometry(GeometryOp::Cut)},
        {"rotate", -1000, 1280, geometry(GeometryOp::Rotate)},
        {"enlarge", -1000, 256, geometry(GeometryOp::Enlarge)},
        {"enlarge", -1001, 272, geometry(GeometryOp::Enlarge)},
        {"dither", -1000, 1280, geometry(GeometryOp::Dither)},
        {"thumbnail turn", 0, 0, geometry(GeometryOp::ThumbnailRotate)},
        {"thumbnail turn", -1000, 256, geometry(GeometryOp::ThumbnailRotate)},
        // Noise filters: -2 is memory in both.
        {"noise", 0, 0, noise}, {"noise", -2, 272, noise}, {"noise", -1, 1280, noise},
        // Reader queries and the small thumbnail.
        {"query", 0, 0, query}, {"query", 272, 272, query}, {"query", 290, 1280, query},
        {"thumbnail", 0, 0, thumbnail}, {"thumbnail", 272, 272, thumbnail}, {"thumbnail", 256, 256, thumbnail},
        {"thumbnail", 288, 1024, thumbnail}, {"thumbnail", 512, 1024, thumbnail},
        // Output writers.
        {"output", 0, 0, output}, {"output", 256, 256, output}, {"output", 292, 292, output},
        {"output", 1792, 1792, output}, {"output", 2048, 2048, output}, {"output", 7, 1280, output},
    };
    for (const Row& r : rows) EXPECT_EQ(r.map(r.internal), r.status) << r.family << " " << r.internal;
}
