// The preview's development run through the engine interface: registry edge
// cases, call order, row-wise and one-pass development, the view cut, the
// pixel read-out, rotation, the histogram's display scale and the ISO noise
// filter's GainControl condition.
//
// Full-size developments are costly, so one developed file is shared by the
// tests that only read it (DevelopedFile()).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "development_fixtures.h"
#include "engine/engine_api.h"
#include "engine/preview_develop.h"
#include "engine/preview_engine.h"
#include "engine/view_cut_stage.h"
#include "support/fixtures.h"

using namespace lumidesk;
using namespace lumidesk::devfixtures;

namespace {

constexpr size_t kStride = 9024;   // samples per working-image row at 3008 pixels

// The preview engine lives for the whole program; files are opened by path.
class PreviewPath : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EngCreatePreviewEngine(); }
    static void TearDownTestSuite() { EngDestroyPreviewEngine(); }

    static int32_t Open(const std::string& path) {
        int32_t id = 0;
        EXPECT_EQ(EngOpenFile(path.c_str(), &id), 0);
        return id;
    }
    static PreviewFile& File(int32_t id) { return *ThePreviewEngine()->find(id); }

    // A file prepared and developed by its first render (one pass).
    static int32_t DevelopedFile() {
        static int32_t id = 0;
        if (id != 0 && File(id).developed) return id;
        id = Open(FullSizeRaw("shared.qrf"));
        auto p = std::make_unique<ENHANCE_PARAM>(PreviewRecord());
        EXPECT_EQ(EngPrepareFile(id, p.get()), 0);
        VIEW_REQUEST req{0, 0, 376, 250, 12, 0};
        VIEW_OUTPUT out{8, nullptr};
        EXPECT_EQ(EngRenderView(id, p.get(), &req, &out), 0);
        return id;
    }

    // The view cut stage on a file's working image.
    static int Cut(const PreviewFile& f, const VIEW_REQUEST& request, PageVector<uint16_t>& out) {
        ViewCutStage cut;
        cut.Prepare(request);
        return cut.Run(f.working.data(), f.workWidth, f.workHeight, out);
    }
    // Working-image pixel at picture row y (from the top) and column x.
    static const uint16_t* Picture(const PreviewFile& f, int32_t x, int32_t y) {
        const size_t stride = Rgb16RowSamples(static_cast<uint32_t>(f.workWidth));
        return f.working.data() + size_t(f.workHeight - 1 - y) * stride + size_t(x) * 3;
    }
};

}  // namespace

TEST_F(PreviewPath, SamePathTwiceAndPathLengths) {
    ASSERT_EQ(EngCloseAllFiles(), 0);
    const std::string a = fixtures::TempPath("a.qrf");
    const int32_t first = Open(a);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(Open(a), first);
    EXPECT_EQ(ThePreviewEngine()->fileCount(), 1u);
    EXPECT_EQ(Open(fixtures::TempPath("b.qrf")), 2);

    const struct { size_t length; int status; } cases[] = {{259, 0}, {260, 1280}, {300, 1280}};
    for (const auto& c : cases) {
        const std::string path = "/" + std::string(c.length - 1, 'p');
        int32_t id = 0;
        EXPECT_EQ(EngOpenFile(path.c_str(), &id), c.status) << c.length;
    }
    ASSERT_EQ(EngCloseAllFiles(), 0);
    EXPECT_EQ(Open(a), 1);
    ASSERT_EQ(EngCloseAllFiles(), 0);
}

TEST_F(PreviewPath, CheckOrderOfTheDevelopmentOperations) {
    auto p = std::make_unique<ENHANCE_PARAM>(PreviewRecord());
    int32_t rows = 0;
    EngDestroyPreviewEngine();
    // Without an engine: the row operations check their arguments first.
    const struct { const char* name; int status, expected; } noEngine[] = {
        {"begin id 0", EngBeginDevelop(0, &rows), 256},
        {"begin null rows", EngBeginDevelop(1, nullptr), 256},
        {"begin", EngBeginDevelop(1, &rows), 258},
        {"row id 0", EngDevelopRow(0, 0), 256},
        {"row", EngDevelopRow(1, 0), 258},
        {"end id 0", EngEndDevelop(0, 0), 256},
        {"end", EngEndDevelop(1, 0), 258},
        {"prepare id 0", EngPrepareFile(0, p.get()), 258},
        {"release", EngReleaseFile(0), 258},
        {"render", EngRenderView(0, nullptr, nullptr, nullptr), 258},
        {"pixel", EngGetPixelAverage(0, nullptr, nullptr, nullptr), 258},
        {"curve", EngComputeToneCurve(nullptr, nullptr), 258},
        {"histogram", EngGetHistogram(0, nullptr), 258},
    };
    for (const auto& c : noEngine) EXPECT_EQ(c.status, c.expected) << c.name;

    ASSERT_EQ(EngCreatePreviewEngine(), 0);
    const int32_t id = Open(FullSizeRaw("order.qrf"));
    HISTOGRAM_INFO* h = nullptr;
    VIEW_REQUEST req{0, 0, 10, 10, 0, 0};
    VIEW_OUTPUT out{8, nullptr};
    const int32_t point[2] = {0, 0}, half[2] = {1, 1};
    uint16_t rgb[3];
    const struct { const char* name; int status, expected; } prepared[] = {
        {"prepare null record", EngPrepareFile(id, nullptr), 256},
        {"prepare unknown id", EngPrepareFile(id + 7, p.get()), 1280},
        {"render zoom 0", EngRenderView(id, p.get(), &req, &out), 256},
        {"render unprepared", (req.zoom = 100, EngRenderView(id, p.get(), &req, &out)), 1280},
        {"histogram unprepared", EngGetHistogram(id, &h), 1280},
        {"begin unprepared", EngBeginDevelop(id, &rows), 854},
        {"row unprepared", EngDevelopRow(id, 0), 1280},
        {"release unprepared", EngReleaseFile(id), 854},
        {"pixel undeveloped", EngGetPixelAverage(id, point, half, rgb), 1280},
        {"prepare", EngPrepareFile(id, p.get()), 0},
        {"row before begin", EngDevelopRow(id, 0), 854},
        {"end before begin", EngEndDevelop(id, 0), 854},
        {"render 12 bits", (out.bitsPerSample = 12, EngRenderView(id, p.get(), &req, &out)), 256},
        {"release", EngReleaseFile(id), 0},
    };
    for (const auto& c : prepared) EXPECT_EQ(c.status, c.expected) << c.name;
}

TEST_F(PreviewPath, PrepareWritesTheCameraSettingsOnly) {
    // The fixture file records no picture settings: the seven fields become 0.
    const int32_t id = Open(FullSizeRaw("settings.qrf"));
    auto p = std::make_unique<ENHANCE_PARAM>(PreviewRecord());
    p->saturation = 3;
    p->edgeEnhance = -2;
    p->monochromeFilter = 4;
    p->exposure = 7;
    ASSERT_EQ(EngPrepareFile(id, p.get()), 0);
    EXPECT_EQ(p->saturation, 0);
    EXPECT_EQ(p->edgeEnhance, 0);
    EXPECT_EQ(p->monochromeFilter, 0);
    EXPECT_EQ(p->exposure, 7);
    SHOOTING_INFO* info = nullptr;
    ASSERT_EQ(EngGetShootingInfo(id, &info), 0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(EngReleaseFile(id), 0);
}

// Row-wise development with a cancelled loop first, then the full loop, then
// the same file developed in one pass by a render: the working images agree
// byte for byte, and the engine stays usable after the cancel.
TEST_F(PreviewPath, RowWiseAndOnePassGiveTheSameWorkingImage) {
    const int32_t id = Open(FullSizeRaw("rows.qrf"));
    auto p = std::make_unique<ENHANCE_PARAM>(PreviewRecord());
    int32_t rows = 0;

    ASSERT_EQ(EngPrepareFile(id, p.get()), 0);
    ASSERT_EQ(EngBeginDevelop(id, &rows), 0);
    EXPECT_EQ(rows, 2024);   // the sensor height
    for (int32_t r = 0; r < 100; ++r) ASSERT_EQ(EngDevelopRow(id, r), 0);
    ASSERT_EQ(EngEndDevelop(id, 0), 0);   // cancelled
    ASSERT_EQ(EngReleaseFile(id), 0);

    ASSERT_EQ(EngPrepareFile(id, p.get()), 0);
    ASSERT_EQ(EngBeginDevelop(id, &rows), 0);
    for (int32_t r = 0; r <= rows; ++r) ASSERT_EQ(EngDevelopRow(id, r), 0) << r;
    ASSERT_EQ(EngEndDevelop(id, 0), 0);
    EXPECT_EQ(EngBeginDevelop(id, &rows), 856);
    const auto rowWise = File(id).working;
    ASSERT_EQ(rowWise.size(), kStride * 2000);

    ASSERT_EQ(EngReleaseFile(id), 0);
    EXPECT_FALSE(File(id).developed);
    ASSERT_EQ(EngPrepareFile(id, p.get()), 0);
    VIEW_REQUEST req{0, 0, 100, 100, 25, 0};
    VIEW_OUTPUT out{8, nullptr};
    ASSERT_EQ(EngRenderView(id, p.get(), &req, &out), 0);
    ASSERT_NE(out.buffer, nullptr);
    EXPECT_TRUE(File(id).developed);
    EXPECT_TRUE(File(id).working == rowWise);
    EXPECT_EQ(EngBeginDevelop(id, &rows), 856);

    // Released and prepared again, the row-wise development runs again.
    ASSERT_EQ(EngReleaseFile(id), 0);
    ASSERT_EQ(EngPrepareFile(id, p.get()), 0);
    EXPECT_EQ(EngBeginDevelop(id, &rows), 0);
    EXPECT_EQ(EngEndDevelop(id, 0), 0);
    EXPECT_EQ(EngReleaseFile(id), 0);
}

// A cancelled row loop on a reused working image (the previous file's
// pixels still in it): every picture row is either the developed row or
// black, the black rows are the bottom part, and the loop got somewhere.
TEST_F(PreviewPath, CancelledDevelopmentLeavesTheRowsItNeverReachedBlack) {
    const int32_t id = Open(FullSizeRaw("rows.qrf"));
    auto p = std::make_unique<ENHANCE_PARAM>(PreviewRecord());
    int32_t rows = 0;
    ASSERT_EQ(EngPrepareFile(id, p.get()), 0);
    ASSERT_EQ(EngBeginDevelop(id, &rows), 0);
    for (int32_t r = 0; r <= rows; ++r) ASSERT_EQ(EngDevelopRow(id, r), 0) << r;
    ASSERT_EQ(EngEndDevelop(id, 0), 0);
    const auto developed = File(id).working;
    ASSERT_EQ(EngReleaseFile(id), 0);   // its working image is kept for the next development

    ASSERT_EQ(EngPrepareFile(id, p.get()), 0);
    ASSERT_EQ(EngBeginDevelop(id, &rows), 0);
    for (int32_t r = 0; r < 300; ++r) ASSERT_EQ(EngDevelopRow(id, r), 0);
    ASSERT_EQ(EngEndDevelop(id, 0), 0);   // cancelled
    const PreviewFile& f = File(id);
    const std::vector<uint16_t> black(kStride, 0);
    int32_t firstBlack = 2000;
    for (int32_t y = 0; y < 2000; ++y) {
        const uint16_t* row = Picture(f, 0, y);
        const bool isBlack = std::memcmp(row, black.data(), kStride * 2) == 0;
        if (isBlack && firstBlack == 2000) firstBlack = y;
        if (y < firstBlack) {
            ASSERT_EQ(std::memcmp(row, developed.data() + size_t(1999 - y) * kStride, kStride * 2), 0) << y;
        } else {
            ASSERT_TRUE(isBlack) << y;
        }
    }
    EXPECT_GT(firstBlack, 0);
    EXPECT_LT(firstBlack, 1000);
    ASSERT_EQ(EngReleaseFile(id), 0);
}

// The nearest-neighbour view cut: output row r from the top and column s
// take picture row floor((g + r) f) and column floor((m + s) f), f = 100 / zoom.
TEST_F(PreviewPath, ViewCutExamples) {
    const PreviewFile& f = File(DevelopedFile());
    ASSERT_EQ(f.rotation, 0);
    const struct { VIEW_REQUEST req; int32_t step, rowOffset, colOffset; } cases[] = {
        {{0, 0, 800, 600, 100, 0}, 1, 0, 0},      // the top-left 800 x 600, unscaled
        {{0, 0, 752, 500, 25, 0}, 4, 0, 0},       // every fourth pixel of every fourth row
        {{10, 6, 40, 30, 50, 0}, 2, 6, 10},       // g = 3, m = 5
        {{2208, 1400, 800, 600, 100, 0}, 1, 1400, 2208},
    };
    for (const auto& c : cases) {
        PageVector<uint16_t> cut;
        ASSERT_EQ(Cut(f, c.req, cut), 0);
        const size_t stride = Rgb16RowSamples(uint32_t(c.req.width));
        for (int32_t r = 0; r < c.req.height; ++r) {
            // The cut is stored bottom row first as well.
            const uint16_t* row = cut.data() + size_t(c.req.height - 1 - r) * stride;
            for (int32_t s = 0; s < c.req.width; ++s) {
                const uint16_t* want = Picture(f, c.colOffset + s * c.step, c.rowOffset + r * c.step);
                ASSERT_EQ(std::memcmp(row + 3 * s, want, 6), 0) << c.req.zoom << " r " << r << " s " << s;
            }
        }
    }
    // A view running past the right edge repeats the last column.
    PageVector<uint16_t> cut;
    ASSERT_EQ(Cut(f, VIEW_REQUEST{3000, 0, 16, 1, 100, 0}, cut), 0);
    EXPECT_EQ(std::memcmp(cut.data() + 3 * 15, Picture(f, 3007, 0), 6), 0);
}

// A render after another one of the same zoom takes the pixels both views
// show from the kept coloured view: the display equals a render of the same
// view after one of another zoom (all of it coloured afresh). Cases: scrolls
// in each direction, no overlap, another view size, zooms 50 and 33 with
// odd corners, the right edge (the last column repeated), a colour change
// in between (nothing kept), 16-bit output; and the same view again, also
// after a change of the finishing alone (all of it kept).
TEST_F(PreviewPath, ScrolledViewEqualsAFreshRender) {
    const int32_t id = DevelopedFile();
    ASSERT_EQ(File(id).rotation, 0);
    const auto base = std::make_unique<ENHANCE_PARAM>(PreviewRecord());
    auto colour = std::make_unique<ENHANCE_PARAM>(PreviewRecord());
    colour->exposure = 5;
    auto finishing = std::make_unique<ENHANCE_PARAM>(PreviewRecord());
    finishing->edgeEnhance = 4;
    enum Change { kNone, kColour, kFinishing };
    const struct {
        VIEW_REQUEST before, after;
        Change change;
        int32_t bits;
        int64_t coloured;   // pixels coloured by the second render
    } cases[] = {
        {{100, 100, 300, 200, 100, 0}, {116, 108, 300, 200, 100, 0}, kNone, 8, 300 * 200 - 284 * 192},
        {{100, 100, 300, 200, 100, 0}, {84, 92, 300, 200, 100, 0}, kNone, 8, 300 * 200 - 284 * 192},
        {{100, 100, 300, 200, 100, 0}, {1000, 1000, 300, 200, 100, 0}, kNone, 8, 300 * 200},
        {{100, 100, 300, 200, 100, 0}, {110, 90, 320, 180, 100, 0}, kNone, 8, 320 * 180 - 290 * 170},
        {{101, 51, 300, 200, 50, 0}, {133, 77, 300, 200, 50, 0}, kNone, 8, 300 * 200 - 284 * 187},
        {{0, 0, 300, 200, 33, 0}, {37, 12, 300, 200, 33, 0}, kNone, 8, 300 * 200 - 287 * 196},
        {{2800, 0, 300, 200, 100, 0}, {2816, 8, 300, 200, 100, 0}, kNone, 8, 300 * 200 - 284 * 192},
        {{100, 100, 300, 200, 100, 0}, {116, 108, 300, 200, 100, 0}, kColour, 8, 300 * 200},
        {{100, 100, 300, 200, 100, 0}, {116, 108, 300, 200, 100, 0}, kNone, 16, 300 * 200 - 284 * 192},
        {{100, 100, 300, 200, 100, 0}, {100, 100, 300, 200, 100, 0}, kNone, 8, 0},
        {{100, 100, 300, 200, 100, 0}, {100, 100, 300, 200, 100, 0}, kFinishing, 8, 0},
        {{100, 100, 300, 200, 100, 0}, {100, 100, 300, 200, 100, 0}, kColour, 8, 300 * 200},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.after.x) + "," + std::to_string(c.after.y) + " zoom " +
                                 std::to_string(c.after.zoom) + " change " + std::to_string(int(c.change));
        ENHANCE_PARAM* second =
            c.change == kColour ? colour.get() : c.change == kFinishing ? finishing.get() : base.get();
        auto render = [&](const VIEW_REQUEST& view, ENHANCE_PARAM* p, int32_t bits) {
            VIEW_REQUEST req = view;
            VIEW_OUTPUT out{bits, nullptr};
            p->redoSmallPreview = 1;
            p->redoColour = 1;
            EXPECT_EQ(EngRenderView(id, p, &req, &out), 0) << name;
            const size_t stride =
                bits == 8 ? (size_t(view.width) * 3 + 3) / 4 * 4 : Rgb16RowSamples(uint32_t(view.width)) * 2;
            const uint8_t* b = static_cast<const uint8_t*>(out.buffer);
            return std::vector<uint8_t>(b, b + stride * size_t(view.height));
        };
        // Afresh: after a view of another zoom.
        render(VIEW_REQUEST{0, 0, 64, 40, 7, 0}, second, 8);
        const std::vector<uint8_t> fresh = render(c.after, second, c.bits);
        EXPECT_EQ(File(id).dev->view.colouredPixels(), int64_t(c.after.width) * c.after.height) << name;
        // After the first view.
        render(c.before, base.get(), 8);
        const std::vector<uint8_t> scrolled = render(c.after, second, c.bits);
        EXPECT_EQ(File(id).dev->view.colouredPixels(), c.coloured) << name;
        EXPECT_TRUE(scrolled == fresh) << name;
    }
}

// A colour change that keeps the colour table (exposure, white balance)
// takes the kept table lookup's values of the pixels the last looked-up view
// shares with the new one; only the others are looked up, and all of them
// toned. Each second render's coloured view and display are compared with a
// render made afresh (after a view of another zoom), and the small preview's
// colour version with the whole pass run on its cut. The counts are the
// view's pixels outside the overlap, worked by hand.
TEST_F(PreviewPath, KeptLookupValuesEqualAFreshRender) {
    const int32_t id = DevelopedFile();
    const auto base = std::make_unique<ENHANCE_PARAM>(PreviewRecord());
    auto exposure = std::make_unique<ENHANCE_PARAM>(PreviewRecord());
    exposure->exposure = -4;
    auto balance = std::make_unique<ENHANCE_PARAM>(PreviewRecord());
    balance->whiteBalanceMode = WB_MODE_CUSTOM;
    balance->colourTemperature = 4300;
    balance->tint = 3;
    auto table = std::make_unique<ENHANCE_PARAM>(PreviewRecord());
    table->outputColourSpace = COLOUR_SPACE_SRGB;   // another working space: another table
    const int64_t all = 300 * 200, smallAll = 752 * 500;
    const struct {
        const char* name;
        VIEW_REQUEST before, after;
        ENHANCE_PARAM* second;
        int32_t bits;
        int64_t lookedUp, smallLookedUp;   // pixels looked up by the second render
    } cases[] = {
        {"exposure", {100, 100, 300, 200, 100, 0}, {100, 100, 300, 200, 100, 0}, exposure.get(), 8, 0, 0},
        {"exposure 16-bit", {100, 100, 300, 200, 100, 0}, {100, 100, 300, 200, 100, 0}, exposure.get(), 16, 0, 0},
        {"white balance", {100, 100, 300, 200, 100, 0}, {100, 100, 300, 200, 100, 0}, balance.get(), 8, 0, 0},
        {"table", {100, 100, 300, 200, 100, 0}, {100, 100, 300, 200, 100, 0}, table.get(), 8, all, smallAll},
        {"scroll down right", {100, 100, 300, 200, 100, 0}, {116, 108, 300, 200, 100, 0}, exposure.get(), 8,
         all - 284 * 192, 0},
        {"scroll up left", {100, 100, 300, 200, 100, 0}, {84, 92, 300, 200, 100, 0}, balance.get(), 8,
         all - 284 * 192, 0},
        {"scroll at 50 %", {101, 51, 300, 200, 50, 0}, {133, 77, 300, 200, 50, 0}, exposure.get(), 8,
         all - 284 * 187, 0},
        {"no overlap", {100, 100, 300, 200, 100, 0}, {1000, 1000, 300, 200, 100, 0}, exposure.get(), 8, all, 0},
        {"zoom", {100, 100, 300, 200, 100, 0}, {100, 100, 300, 200, 50, 0}, exposure.get(), 8, all, 0},
        {"width", {100, 100, 300, 200, 100, 0}, {110, 90, 320, 180, 100, 0}, exposure.get(), 8, 320 * 180, 0},
        {"height", {100, 100, 300, 200, 100, 0}, {100, 80, 300, 240, 100, 0}, exposure.get(), 8,
         300 * 240 - 300 * 200, 0},
    };
    PreviewFile& f = File(id);
    for (const auto& c : cases) {
        auto render = [&](const VIEW_REQUEST& view, ENHANCE_PARAM* p, int32_t bits) {
            VIEW_REQUEST req = view;
            VIEW_OUTPUT out{bits, nullptr};
            p->redoSmallPreview = 1;
            p->redoColour = 1;
            EXPECT_EQ(EngRenderView(id, p, &req, &out), 0) << c.name;
            const size_t stride =
                bits == 8 ? (size_t(view.width) * 3 + 3) / 4 * 4 : Rgb16RowSamples(uint32_t(view.width)) * 2;
            const uint8_t* b = static_cast<const uint8_t*>(out.buffer);
            return std::vector<uint8_t>(b, b + stride * size_t(view.height));
        };
        const size_t viewSamples = Rgb16RowSamples(uint32_t(c.after.width)) * size_t(c.after.height);
        auto coloured = [&] {
            const uint16_t* v = f.dev->view.current().data();
            return std::vector<uint16_t>(v, v + viewSamples);
        };
        auto smallPreviewIsFresh = [&] {
            const size_t n = Rgb16RowSamples(752) * 500;
            std::vector<uint16_t> whole(n);
            ApplyColourRows(f.dev->colour, f.dev->smallRaw.data(), Rgb16RowSamples(752), whole.data(),
                            Rgb16RowSamples(752), 752, 500, 1);
            return std::memcmp(whole.data(), f.dev->smallColour.data(), n * sizeof(uint16_t)) == 0;
        };
        const VIEW_REQUEST other{0, 0, 64, 40, 7, 0};
        render(other, c.second, 8);
        const std::vector<uint8_t> fresh = render(c.after, c.second, c.bits);
        EXPECT_EQ(f.dev->view.lookedUpPixels(), int64_t(c.after.width) * c.after.height) << c.name;
        const std::vector<uint16_t> freshColoured = coloured();

        render(other, base.get(), 8);
        render(c.before, base.get(), 8);
        const std::vector<uint8_t> kept = render(c.after, c.second, c.bits);
        EXPECT_EQ(f.dev->view.lookedUpPixels(), c.lookedUp) << c.name;
        EXPECT_EQ(f.dev->view.colouredPixels(), int64_t(c.after.width) * c.after.height) << c.name;
        EXPECT_EQ(f.dev->smallColouring.lookedUpPixels(), c.smallLookedUp) << c.name;
        EXPECT_TRUE(smallPreviewIsFresh()) << c.name;
        EXPECT_TRUE(coloured() == freshColoured) << c.name;
        EXPECT_TRUE(kept == fresh) << c.name;
    }
}

TEST_F(PreviewPath, RefusedRegionKeepsThePreviousDisplayBuffer) {
    const int32_t id = DevelopedFile();
    auto p = std::make_unique<ENHANCE_PARAM>(PreviewRecord());
    VIEW_REQUEST ok{0, 0, 64, 48, 100, 0};
    VIEW_OUTPUT out{8, nullptr};
    ASSERT_EQ(EngRenderView(id, p.get(), &ok, &out), 0);
    const std::vector<uint8_t> before(static_cast<uint8_t*>(out.buffer),
                                      static_cast<uint8_t*>(out.buffer) + 192 * 48);
    void* buffer = out.buffer;

    const VIEW_REQUEST refused[] = {
        {0, 1900, 800, 600, 100, 0},   // 1900 + 600 > 2000
        {0, -1, 800, 600, 100, 0},
        {0, 2000, 10, 10, 100, 0},     // the search for g reaches the height
    };
    for (VIEW_REQUEST r : refused) {
        VIEW_OUTPUT o{8, nullptr};
        EXPECT_EQ(EngRenderView(id, p.get(), &r, &o), 256) << r.y;
        EXPECT_EQ(o.buffer, nullptr);
    }
    EXPECT_EQ(File(id).display.data(), buffer);
    EXPECT_EQ(std::memcmp(File(id).display.data(), before.data(), before.size()), 0);
}

TEST_F(PreviewPath, PixelAverageCountsOnlyPixelsInside) {
    const int32_t id = DevelopedFile();
    const PreviewFile& f = File(id);
    auto avg = [&](std::initializer_list<std::pair<int32_t, int32_t>> pixels, int c) {
        uint32_t sum = 0;
        for (auto [x, y] : pixels) sum += Picture(f, x, y)[c];
        return uint16_t(sum / pixels.size());
    };
    const struct { int32_t point[2], half[2]; std::initializer_list<std::pair<int32_t, int32_t>> inside; } cases[] = {
        {{0, 0}, {2, 2}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},                  // top-left corner: 4 of 9
        {{3007, 1999}, {2, 1}, {{3006, 1999}, {3007, 1999}}},                // bottom-right: 2 of 3
        {{500, 700}, {1, 1}, {{500, 700}}},                                  // one pixel
        {{10, 20}, {2, 1}, {{9, 20}, {10, 20}, {11, 20}}},
    };
    for (const auto& c : cases) {
        uint16_t rgb[3] = {};
        ASSERT_EQ(EngGetPixelAverage(id, c.point, c.half, rgb), 0);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(rgb[k], avg(c.inside, k)) << c.point[0] << "," << c.point[1];
    }
    uint16_t rgb[3];
    const int32_t corner[2] = {0, 0}, none[2] = {0, 3}, outside[2] = {-5, -5}, one[2] = {2, 2};
    EXPECT_EQ(EngGetPixelAverage(id, corner, none, rgb), 256);    // half size 0 selects nothing
    EXPECT_EQ(EngGetPixelAverage(id, outside, one, rgb), 256);    // no pixel inside
    EXPECT_EQ(EngGetPixelAverage(id, nullptr, one, rgb), 256);
}

// The user's 90 degrees clockwise: the engine stores 270, and the new
// picture's top-left pixel is the old bottom-left one.
TEST_F(PreviewPath, RotationFollowsTheRequest) {
    const int32_t id = DevelopedFile();
    auto p = std::make_unique<ENHANCE_PARAM>(PreviewRecord());
    PreviewFile& f = File(id);
    const struct { int32_t x, y; } probes[] = {{0, 1999}, {3007, 1999}, {0, 0}, {1234, 567}};
    std::vector<std::vector<uint16_t>> before;
    for (auto q : probes) before.emplace_back(Picture(f, q.x, q.y), Picture(f, q.x, q.y) + 3);

    VIEW_REQUEST req{0, 0, 100, 150, 10, 90};
    VIEW_OUTPUT out{8, nullptr};
    ASSERT_EQ(EngRenderView(id, p.get(), &req, &out), 0);
    EXPECT_EQ(req.rotation, 270);
    ASSERT_EQ(f.workWidth, 2000);
    ASSERT_EQ(f.workHeight, 3008);
    // Clockwise: new (row i, column j) = old (row 1999 - j, column i).
    for (size_t k = 0; k < std::size(probes); ++k) {
        const int32_t newX = 1999 - probes[k].y, newY = probes[k].x;
        EXPECT_EQ(std::memcmp(Picture(f, newX, newY), before[k].data(), 6), 0) << k;
    }
    req = VIEW_REQUEST{0, 0, 100, 100, 10, 0};
    ASSERT_EQ(EngRenderView(id, p.get(), &req, &out), 0);
    EXPECT_EQ(f.workWidth, 3008);
    for (size_t k = 0; k < std::size(probes); ++k)
        EXPECT_EQ(std::memcmp(Picture(f, probes[k].x, probes[k].y), before[k].data(), 6), 0) << k;
}

TEST_F(PreviewPath, HistogramScaleKeptAfterWhiteBalanceChange) {
    const int32_t id = Open(FullSizeRaw("histogram.qrf"));
    auto p = std::make_unique<ENHANCE_PARAM>(PreviewRecord());
    p->whiteBalanceMode = WB_MODE_PRESET;
    p->whiteBalancePreset = WB_PRESET_FINE_WEATHER;
    ASSERT_EQ(EngPrepareFile(id, p.get()), 0);
    HISTOGRAM_INFO* h = nullptr;
    ASSERT_EQ(EngGetHistogram(id, &h), 0);
    EXPECT_EQ(h->scaleSet, 0);
    VIEW_REQUEST req{0, 0, 188, 125, 6, 0};
    VIEW_OUTPUT out{8, nullptr};
    ASSERT_EQ(EngRenderView(id, p.get(), &req, &out), 0);
    ASSERT_EQ(EngGetHistogram(id, &h), 0);
    ASSERT_EQ(h->binCount, 256);
    ASSERT_NE(h->red, nullptr);
    EXPECT_EQ(h->scaleSet, 1);
    const uint32_t scale = h->scale;
    EXPECT_GT(scale, 0u);
    EXPECT_LE(scale, 376000u / 50);
    const std::vector<uint32_t> redBefore(h->red, h->red + 256);

    p->whiteBalancePreset = WB_PRESET_INCANDESCENT;
    p->redoSmallPreview = 1;
    p->redoColour = 1;
    req = VIEW_REQUEST{0, 0, 188, 125, 6, 0};
    ASSERT_EQ(EngRenderView(id, p.get(), &req, &out), 0);
    EXPECT_EQ(h->scale, scale);
    EXPECT_NE(std::vector<uint32_t>(h->red, h->red + 256), redBefore);   // the change reached the tables
    EXPECT_EQ(EngReleaseFile(id), 0);
}

// The ISO noise filter runs only for files whose GainControl is 2.
TEST_F(PreviewPath, IsoNoiseFilterNeedsGainControl2) {
    const struct { const char* name; std::optional<uint16_t> gain; bool filtered; } cases[] = {
        {"iso-none.qrf", std::nullopt, false},
        {"iso-gain2.qrf", uint16_t(2), true},
    };
    for (const auto& c : cases) {
        const int32_t id = Open(FullSizeRaw(c.name, c.gain));
        auto p = std::make_unique<ENHANCE_PARAM>(PreviewRecord());
        p->rawNoiseOn = 0;   // the same working image for both files
        ASSERT_EQ(EngPrepareFile(id, p.get()), 0);
        std::vector<uint8_t> shown[2];
        for (int on = 0; on < 2; ++on) {
            p->isoNoiseOn = on;
            VIEW_REQUEST req{400, 300, 200, 150, 50, 0};
            VIEW_OUTPUT out{8, nullptr};
            ASSERT_EQ(EngRenderView(id, p.get(), &req, &out), 0);
            const uint8_t* b = static_cast<uint8_t*>(out.buffer);
            shown[on].assign(b, b + 600 * 150);
        }
        EXPECT_EQ(shown[0] != shown[1], c.filtered) << c.name;
        EXPECT_EQ(EngReleaseFile(id), 0);
    }
}

// A tone-curve change re-runs the finishing stage on the stored working
// image; nothing is developed again.
TEST_F(PreviewPath, ToneCurveChangeKeepsTheWorkingImage) {
    const int32_t id = DevelopedFile();
    PreviewFile& f = File(id);
    const uint16_t* working = f.working.data();
    const auto before = f.working;
    auto p = std::make_unique<ENHANCE_PARAM>(PreviewRecord());
    VIEW_REQUEST req{100, 100, 120, 80, 100, 0};
    VIEW_OUTPUT out{8, nullptr};
    ASSERT_EQ(EngRenderView(id, p.get(), &req, &out), 0);
    const std::vector<uint8_t> plain(static_cast<uint8_t*>(out.buffer), static_cast<uint8_t*>(out.buffer) + 360 * 80);
    // The inverting master curve.
    p->masterCurve.points[0][1] = 255;
    p->masterCurve.points[1][1] = 0;
    p->redoSmallPreview = 0;
    p->redoColour = 0;
    req = VIEW_REQUEST{100, 100, 120, 80, 100, 0};
    ASSERT_EQ(EngRenderView(id, p.get(), &req, &out), 0);
    const uint8_t* inverted = static_cast<uint8_t*>(out.buffer);
    for (size_t i = 0; i < plain.size(); i += 97) EXPECT_EQ(inverted[i], 255 - plain[i]) << i;
    EXPECT_EQ(f.working.data(), working);
    EXPECT_TRUE(f.working == before);
}

// A sensor smaller than the 3008 x 2000 crop: the file reads, but the raw
// development refuses its set-up (848) instead of reading outside the data.
TEST_F(PreviewPath, SensorSmallerThanTheCropIsRefused) {
    const int32_t id = Open(fixtures::WriteQrfFixture("tiny.qrf", fixtures::SmallQrf(34, 6)));
    auto p = std::make_unique<ENHANCE_PARAM>(PreviewRecord());
    ASSERT_EQ(EngPrepareFile(id, p.get()), 0);
    int32_t rows = 0;
    EXPECT_EQ(EngBeginDevelop(id, &rows), 848);
    VIEW_REQUEST req{0, 0, 10, 10, 100, 0};
    VIEW_OUTPUT out{8, nullptr};
    EXPECT_EQ(EngRenderView(id, p.get(), &req, &out), 848);
    EXPECT_EQ(out.buffer, nullptr);
    EXPECT_EQ(EngReleaseFile(id), 0);
}

TEST(CameraFileReference, SamePathSameReference) {
    uint32_t a = 0, b = 0, c = 0;
    ASSERT_EQ(EngRegisterCameraFile("/opt/x/Setting/ORVEL_T-Q9.dat", &a), 0);
    ASSERT_EQ(EngRegisterCameraFile("/opt/y/Setting/ORVEL_T-Q9.dat", &b), 0);
    ASSERT_EQ(EngRegisterCameraFile("/opt/x/Setting/ORVEL_T-Q9.dat", &c), 0);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, c);
    const std::string tooLong(260, 'd');
    EXPECT_EQ(EngRegisterCameraFile(tooLong.c_str(), &c), 1024);
    EXPECT_EQ(EngRegisterCameraFile(nullptr, &c), 256);
    EXPECT_EQ(EngRegisterCameraFile("x", nullptr), 256);
}

// Smoothing worked by hand, scale 300: the window is 20 < |cur - e| < 210.
TEST(PreviewHistogram, SmoothingOfOneTable) {
    std::vector<uint32_t> t(256, 0);
    t[10] = 100;   // a lone spike: e = 66, |100 - 66| = 34 -> (0 + 0) / 2 = 0
    t[20] = 1000;  // after bin 19 became 500: e = 750, 250 >= 210 -> kept
    t[29] = 60;    // steady ramp 60, 70, 80: e = 70, 0 -> kept
    t[30] = 70;
    t[31] = 80;
    SmoothHistogramTable(t.data(), 300);
    EXPECT_EQ(t[10], 0u);
    EXPECT_EQ(t[20], 1000u);
    EXPECT_EQ(t[30], 70u);
    // Bin 9 (before the spike): e = (100 + 0 + 0) / 6 = 16, |0 - 16| = 16 -> kept.
    EXPECT_EQ(t[9], 0u);
    // Bin 11 after the spike was removed: prev 0, cur 0, next 0 -> kept.
    EXPECT_EQ(t[11], 0u);
    // Bin 19: e = (1000 + 0 + 0) / 6 = 166, 20 < 166 < 210 -> (0 + 1000) / 2 = 500.
    EXPECT_EQ(t[19], 500u);
    // Bin 21: prev 1000, cur 0, next 0: e = 166 -> (1000 + 0) / 2 = 500.
    EXPECT_EQ(t[21], 500u);
}

TEST(PreviewHistogram, CountsLuminanceAndScale) {
    // 4 x 1 pixels: luminance (306 R + 601 G + 117 B) / 1024.
    const uint8_t rgb[12] = {255, 255, 255, 0, 0, 0, 100, 0, 0, 0, 100, 0};
    PreviewHistogram h;
    h.tables.assign(1024, 0);
    h.info.luminance = h.tables.data();
    h.info.red = h.tables.data() + 256;
    h.info.green = h.tables.data() + 512;
    h.info.blue = h.tables.data() + 768;
    FillHistogram(rgb, 4, 1, 12, h);
    EXPECT_EQ(h.info.luminance[255], 1u);
    EXPECT_EQ(h.info.luminance[0], 1u);
    EXPECT_EQ(h.info.luminance[29], 1u);   // 30600 / 1024
    EXPECT_EQ(h.info.luminance[58], 1u);   // 60100 / 1024
    EXPECT_EQ(h.info.red[0], 2u);
    EXPECT_EQ(h.info.red[100], 1u);
    // Highest count 2, pixels / 50 = 0: the scale is 0 and stays once set.
    EXPECT_EQ(h.info.scaleSet, 1);
    EXPECT_EQ(h.info.scale, 0u);
    h.info.scale = 9;
    FillHistogram(rgb, 4, 1, 12, h);
    EXPECT_EQ(h.info.scale, 9u);
}

// Rows of an odd width (3 x 2 pixels, rows of 12 bytes whose padding is never
// counted): every pixel counted once, the last of each row too.
TEST(PreviewHistogram, OddWidthCountsEveryPixelOnce) {
    const uint8_t rgb[24] = {10, 20, 30, 10, 20, 30, 200, 0, 50, 99, 99, 99,
                             10, 20, 30, 200, 0, 50, 200, 0, 50, 99, 99, 99};
    PreviewHistogram h;
    h.tables.assign(1024, 7);
    h.info.luminance = h.tables.data();
    h.info.red = h.tables.data() + 256;
    h.info.green = h.tables.data() + 512;
    h.info.blue = h.tables.data() + 768;
    h.info.scaleSet = 1;   // no smoothing in this range: scale 0
    h.info.scale = 0;
    FillHistogram(rgb, 3, 2, 12, h);
    // (10, 20, 30) three times: luminance (3060 + 12020 + 3510) / 1024 = 18;
    // (200, 0, 50) three times: (61200 + 5850) / 1024 = 65.
    EXPECT_EQ(h.info.red[10], 3u);
    EXPECT_EQ(h.info.red[200], 3u);
    EXPECT_EQ(h.info.green[20], 3u);
    EXPECT_EQ(h.info.green[0], 3u);
    EXPECT_EQ(h.info.blue[30], 3u);
    EXPECT_EQ(h.info.blue[50], 3u);
    EXPECT_EQ(h.info.luminance[18], 3u);
    EXPECT_EQ(h.info.luminance[65], 3u);
    EXPECT_EQ(h.info.red[99], 0u);
    uint32_t total = 0;
    for (int i = 0; i < 256; ++i) total += h.info.luminance[i];
    EXPECT_EQ(total, 6u);
}
