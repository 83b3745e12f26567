/*
 * Checks that ConvertWithEveryMethod makes one tile per method without changing the session it
 * reads, and that each tile matches what choosing its method in a copy of that session gives. It
 * also checks that ComposeSheet lays those tiles into a SheetLayout grid whose hit-testing,
 * framing of the chosen method, picture placement and colour strip agree with the tiles.
 * WorkedSession builds the reference session. Every click happens on a copy of it, and
 * ExpectSameSession compares everything observable between two sessions.
 */
#include <gtest/gtest.h>

#include "pipeline/method_sheet.h"
#include "next_noisy_preview.h"

namespace vorbix {
namespace {

// A 200 × 150 gradient whose three channels vary differently with x and y, so conversion has many
// colours to reduce; at x = 60, y = 75 it is red 300 % 256 = 44, green 75 * 255 / 150 = 127, blue
// 210 % 256 = 210.
Picture Photo() {
    Picture photo(200, 150);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) photo.SetPixel(x, y, MakeColour((x * 5) % 256, y * 255 / 150, (x + 2 * y) % 256));
    return photo;
}

// Everything a window shows of the document or a later conversion reads.
void ExpectSameSession(const Session& a, const Session& b) {
    EXPECT_EQ(a.Loaded(), b.Loaded());
    EXPECT_EQ(a.SourceView(), b.SourceView());
    EXPECT_EQ(a.Preview(), b.Preview());
    for (TvcMode mode : {TvcMode::Graphics2, TvcMode::Graphics4, TvcMode::Graphics16})
        EXPECT_EQ(a.Surface(mode), b.Surface(mode));
    EXPECT_EQ(a.PaletteInUse(), b.PaletteInUse());
    EXPECT_EQ(a.Mixes(), b.Mixes());
    // Compares where each session's random sequence stands, so two sessions that drew different
    // amounts of noise differ here even if every picture matches.
    EXPECT_EQ(NextNoisyPreview(a), NextNoisyPreview(b));
    EXPECT_EQ(a.Settings(), b.Settings());
    EXPECT_EQ(a.Mode(), b.Mode());
    EXPECT_EQ(a.Method(), b.Method());
    for (int i = 0; i < kSliderCount; ++i)
        EXPECT_EQ(a.SliderValue(static_cast<Slider>(i)), b.SliderValue(static_cast<Slider>(i)));
    // Element by element as well, so a failure names the swatch that differs.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.Settings().swatches4[i], b.Settings().swatches4[i]);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(a.Settings().swatches2[i], b.Settings().swatches2[i]);
    EXPECT_EQ(a.PickedColour(), b.PickedColour());
    EXPECT_EQ(a.LoadedColours(), b.LoadedColours());
    EXPECT_EQ(a.ResultColours(), b.ResultColours());
    EXPECT_EQ(a.Milliseconds(), b.Milliseconds());
    EXPECT_EQ(a.MixesOn(), b.MixesOn());
    EXPECT_EQ(a.ConversionCount(), b.ConversionCount());
}

// Loaded, adjusted, edited, and with the random sequence moved on by a noisy conversion.
Session WorkedSession() {
    Session s;
    s.Load(Photo());
    s.MoveSlider(Slider::Gamma, 65);
    s.ChooseMode(TvcMode::Graphics4);
    s.PickColour(12);
    s.SetSwatch(TvcMode::Graphics4, 2);
    s.SwapMix(1);
    // The mix is found from a source-view pixel and switched the same way the inspector's left
    // click does it.
    s.SwitchMix(s.MixFor(s.SourceView().Pixel(300, 200)), false, false);  // the inspector's left click
    s.ChooseMethod(4);
    return s;
}

TEST(MethodSheet, LeavesTheSessionAsItWas) {
    const Session s = WorkedSession();
    // Even through a const reference, any shared or mutable state that a conversion touched would
    // show as a difference from this copy.
    const Session before = s;
    const auto tiles = ConvertWithEveryMethod(s);
    ASSERT_EQ(tiles.size(), static_cast<std::size_t>(kAllMethodCount));
    ExpectSameSession(s, before);
}

TEST(MethodSheet, EachTileIsWhatAClickOnItsButtonGives) {
    const Session s = WorkedSession();
    const auto tiles = ConvertWithEveryMethod(s);
    for (const MethodTile& tile : tiles) {
        // A fresh copy per tile keeps one method's conversion, including its random draws, from
        // affecting the next.
        Session clicked = s;
        clicked.ChooseMethod(tile.method);
        EXPECT_EQ(tile.preview, clicked.Preview()) << tile.method;
        EXPECT_EQ(tile.colours, clicked.ResultColours()) << tile.method;
    }
}

TEST(MethodSheet, TilesSitInTheGridWithTheirPreviewAndFrameTheChosenMethod) {
    Session s = WorkedSession();
    // Gives the sheet a known chosen method; ComposeSheet receives 8 as the method to frame.
    s.ChooseMethod(8);
    const auto tiles = ConvertWithEveryMethod(s);
    for (int scale : {1, 2, 4}) {
        SCOPED_TRACE(scale);
        const SheetLayout layout(scale);
        const Picture sheet = ComposeSheet(tiles, layout, 8);
        ASSERT_EQ(sheet.Width(), layout.Width());
        ASSERT_EQ(sheet.Height(), layout.Height(kAllMethodCount));
        // The corner stands for the background: a tile's top-left pixel differs from it only where
        // the chosen method's frame is drawn.
        const ColourValue background = sheet.Pixel(0, 0);
        for (int n = 0; n < kAllMethodCount; ++n) {
            const TileBox tile = layout.TileAt(n);
            // A tile's centre maps back to its index, and the pixel just left of it maps to no
            // tile, so tiles are separated by at least one pixel.
            EXPECT_EQ(layout.PositionAt(tile.left + tile.width / 2, tile.top + tile.height / 2, kAllMethodCount), n);
            EXPECT_EQ(layout.PositionAt(tile.left - 1, tile.top, kAllMethodCount), std::nullopt);
            EXPECT_EQ(sheet.Pixel(tile.left, tile.top) != background, tiles[n].method == 8) << n;
        }
        if (scale != 2) continue;
        // Graphics 4 previews are 2 x 2 blocks: halved, each tile is the method's work surface.
        for (int n : {0, 16}) {
            Session clicked = s;
            // Method numbers start at 1, so tile n holds method n + 1.
            clicked.ChooseMethod(n + 1);
            const Picture& surface = clicked.Surface(TvcMode::Graphics4);
            const TileBox box = layout.PictureBox(n);
            // Sampling every seventh row and fifth column keeps the check quick.
            for (int y = 0; y < box.height; y += 7)
                for (int x = 0; x < box.width; x += 5)
                    ASSERT_EQ(sheet.Pixel(box.left + x, box.top + y), surface.Pixel(x, y)) << n << ": " << x << ", " << y;
        }
    }
}

// The set a tile was converted with shows below its picture, at every size, even with a long
// score and the best mark beside it.
TEST(MethodSheet, EachTileShowsTheColoursItWasConvertedWith) {
    // Four distinct colours, none of them the grey of the tile's picture, so finding them below
    // the picture can only come from the colour strip.
    const std::vector<ColourValue> set = {MakeColour(1, 2, 3), MakeColour(250, 5, 7), MakeColour(9, 240, 11),
                                          MakeColour(13, 14, 230)};
    MethodTile tile{24, Picture(kPreviewWidth, kPreviewHeight, MakeColour(128, 128, 128)), 4, 1234, 100.8, 22.1, set};
    for (int scale : {1, 2, 4}) {
        SCOPED_TRACE(scale);
        const SheetLayout layout(scale, 1);
        const Picture sheet = ComposeSheet({tile}, layout, 0);
        const TileBox whole = layout.TileAt(0), picture = layout.PictureBox(0);
        for (ColourValue colour : set) {
            bool shown = false;
            // Only the rows between the bottom of the picture and the bottom of the tile are
            // searched.
            for (int y = picture.top + picture.height; y < whole.top + whole.height; ++y)
                for (int x = whole.left; x < whole.left + whole.width; ++x) shown = shown || sheet.Pixel(x, y) == colour;
            EXPECT_TRUE(shown) << GetRed(colour) << "," << GetGreen(colour) << "," << GetBlue(colour);
        }
    }
}

}  // namespace
}  // namespace vorbix
