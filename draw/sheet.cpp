/*
 * Lays out and draws a sheet that compares method results as a grid of tiles. SheetLayout derives
 * every tile's box from the preview size divided by the scale, a frame, and four caption lines at
 * the text scale, placing tiles left to right and then down. ComposeSheet fills a sheet with the
 * background, picks the lowest likeness as best, and hands each tile to DrawSheetTile, reducing a
 * preview itself only where none was supplied. DrawSheetTile renders the tile into a picture of
 * its own and pastes it whole, so redrawing one tile never touches its neighbours.
 */
#include "draw/sheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/tvc.h"
#include "dither/methods.h"
#include "draw/bitmap_font.h"

namespace vorbix {

namespace {

// Gap between neighbouring tiles and between the outer tiles and the sheet's edge, in sheet
// pixels.
constexpr int kMargin = 8;
// Border between a tile's edge and its picture. It also forms the gap between the picture and the
// captions, and the bottom strip below the captions.
constexpr int kFrame = 3;
constexpr ColourValue kBackground = MakeColour(48, 48, 48);
constexpr ColourValue kCaption = MakeColour(240, 240, 240);
constexpr ColourValue kFigures = MakeColour(176, 176, 176);
constexpr ColourValue kHighlight = MakeColour(255, 200, 0);
constexpr ColourValue kBest = MakeColour(120, 230, 120);
constexpr int kCaptionLines = 4;  // method; colours and time; likeness; ΔE and the colours used

// Rounds to tenths first and then splits the digits, so 3.46 becomes 35 tenths and prints as
// "3.5", and 12.0 prints as "12.0".
std::string OneDecimal(double value) {
    const long tenths = std::lround(value * 10);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// Clips the box to the picture on both axes, so a box that is partly or wholly outside draws only
// what lies inside, or nothing at all.
void FillBox(Picture& picture, const TileBox& box, ColourValue colour) {
    const int left = std::max(box.left, 0), right = std::min(box.left + box.width, picture.Width());
    if (left >= right) return;
    // Rows hold three bytes per pixel in blue, green, red order, so the colour is laid out that
    // way once and copied to each pixel.
    const std::uint8_t pixel[3] = {static_cast<std::uint8_t>(GetBlue(colour)), static_cast<std::uint8_t>(GetGreen(colour)),
                                   static_cast<std::uint8_t>(GetRed(colour))};
    for (int y = std::max(box.top, 0); y < std::min(box.top + box.height, picture.Height()); ++y) {
        std::uint8_t* row = picture.Row(y);
        for (int x = left; x < right; ++x) std::memcpy(row + x * 3, pixel, 3);
    }
}

// The tile lies inside the sheet, as the layout places it.
void Paste(Picture& sheet, const Picture& tile, int left, int top) {
    // Copies whole rows without clipping, so the tile must fit at (left, top).
    for (int y = 0; y < tile.Height(); ++y)
        std::memcpy(sheet.Row(top + y) + left * 3, tile.Row(y), static_cast<std::size_t>(tile.Width()) * 3);
}

}  // namespace

// Scale and columns below 1 become 1, which keeps the divisions in PictureBox, TileAt and Height
// from dividing by zero.
SheetLayout::SheetLayout(int scale, int columns) : scale_(scale < 1 ? 1 : scale), columns_(columns < 1 ? 1 : columns) {}

SheetLayout SheetLayout::Fitting(int scale, int width, int tileCount) {
    // One column takes a tile's width plus one margin; the sheet keeps a leading margin. For
    // example, with tiles 100 wide and 700 pixels to fill, (700 - 8) / 108 = 6 columns, then
    // clamped to between 1 and the tile count.
    const int perColumn = SheetLayout(scale, 1).TileAt(0).width + kMargin;
    return SheetLayout(scale, std::clamp((width - kMargin) / perColumn, 1, std::max(1, tileCount)));
}

// Glyphs are drawn double size at scales 1 and 2 and single size on smaller tiles, which keeps the
// caption lines short enough to fit.
int SheetLayout::TextScale() const { return scale_ <= 2 ? 2 : 1; }

TileBox SheetLayout::PictureBox(int n) const {
    const TileBox tile = TileAt(n);
    // The picture sits one frame in from the tile's top-left corner, at the preview size
    // integer-divided by the scale.
    return {tile.left + kFrame, tile.top + kFrame, kPreviewWidth / scale_, kPreviewHeight / scale_};
}

TileBox SheetLayout::TileAt(int n) const {
    const int width = kPreviewWidth / scale_ + 2 * kFrame;
    // The height stacks the picture, a frame above and below it, the caption lines at the text
    // scale, and one more frame at the bottom.
    const int height = kPreviewHeight / scale_ + 2 * kFrame + kCaptionLines * kGlyphLineHeight * TextScale() + kFrame;
    // Tiles are placed row by row: with 6 columns, n = 7 falls in column 1 of row 1.
    return {kMargin + (n % columns_) * (width + kMargin), kMargin + (n / columns_) * (height + kMargin), width, height};
}

int SheetLayout::Width() const {
    const TileBox first = TileAt(0);
    return kMargin + columns_ * (first.width + kMargin);
}

int SheetLayout::Height(int tileCount) const {
    // Rows are rounded up, so 7 tiles in 6 columns take 2 rows; with no tiles the sheet is only
    // its top margin high.
    const int rows = (tileCount + columns_ - 1) / columns_;
    return kMargin + rows * (TileAt(0).height + kMargin);
}

// A linear search over the real tiles only: a point in a margin, or in an empty cell of the last
// row, gives nothing.
std::optional<int> SheetLayout::PositionAt(int x, int y, int tileCount) const {
    for (int n = 0; n < tileCount; ++n)
        if (TileAt(n).Contains(x, y)) return n;
    return std::nullopt;
}

Picture ReducedPreview(const Picture& preview, const SheetLayout& layout) {
    const TileBox box = layout.PictureBox(0);
    Picture reduced(box.width, box.height);
    StretchPicture(reduced, preview, box.width, box.height, 1);
    return reduced;
}

std::size_t BestTile(const std::vector<MethodTile>& tiles) {
    // min_element keeps the first of equal scores, so ties go to the earliest tile. An empty list
    // yields end(), which becomes tiles.size(), as the header promises.
    const auto best = std::min_element(tiles.begin(), tiles.end(),
                                       [](const MethodTile& a, const MethodTile& b) { return a.likeness < b.likeness; });
    return static_cast<std::size_t>(best - tiles.begin());
}

void DrawSheetTile(Picture& sheet, const SheetLayout& layout, int n, const MethodTile& tile, const Picture& reduced,
                   bool highlighted, bool best) {
    const int text = layout.TextScale();
    // Drawn apart and pasted whole, a tile's captions end at its edge, so that it can be drawn
    // again over an earlier state of itself or beside newer neighbours.
    const TileBox whole = layout.TileAt(n);
    // The picture box is moved into the tile's own coordinates, because everything below draws
    // into a picture the size of the tile.
    TileBox box = layout.PictureBox(n);
    box.left -= whole.left;
    box.top -= whole.top;
    // When highlighted, the whole tile ground takes the highlight colour; the pasted picture and
    // the caption ground then leave it showing only as a frame.
    Picture drawn(whole.width, whole.height, highlighted ? kHighlight : kBackground);
    Paste(drawn, reduced, box.left, box.top);
    const int captionTop = box.top + box.height + kFrame;
    // Inside the highlight frame the captions need their own dark ground.
    FillBox(drawn, {box.left, captionTop, box.width, kCaptionLines * kGlyphLineHeight * text}, kBackground);
    // The first line gives the method's number followed by its caption.
    const std::string caption = std::to_string(tile.method) + " " + std::string(MethodNumbered(tile.method).caption);
    DrawText(drawn, box.left, captionTop, caption, kCaption, text);
    // Uses the singular "colour" only when the count is exactly 1.
    const std::string figures = std::to_string(tile.colours) + (tile.colours == 1 ? " colour, " : " colours, ") +
                                std::to_string(tile.milliseconds) + " ms";
    DrawText(drawn, box.left, captionTop + kGlyphLineHeight * text, figures, kFigures, text);
    // The score and its mark get a line of their own, and so do ΔE and the set: side by side they
    // ran past a half- or quarter-size tile's edge, which cut off the mark and the set.
    const int scoreTop = captionTop + 2 * kGlyphLineHeight * text;
    DrawText(drawn, box.left, scoreTop, "likeness " + OneDecimal(tile.likeness) + (best ? " best" : ""),
             best ? kBest : kFigures, text);
    // The font has no Greek: "dE" stands for ΔE.
    const std::string deltaE = "dE " + OneDecimal(tile.deltaE);
    const int setTop = scoreTop + kGlyphLineHeight * text;
    DrawText(drawn, box.left, setTop, deltaE, kFigures, text);
    // Swatch squares are one font pixel shorter than a text line, so squares on neighbouring lines
    // never touch.
    const int square = (kGlyphLineHeight - 1) * text;
    // The squares start one glyph advance past the end of the ΔE text.
    int left = box.left + (static_cast<int>(deltaE.size()) + 1) * kGlyphAdvance * text;
    for (ColourValue colour : tile.swatches) {
        FillBox(drawn, {left, setTop, square, square}, colour);
        // Squares are spaced one font pixel apart. Any that run past the tile's right edge are
        // clipped by FillBox at the tile picture's edge.
        left += square + text;
    }
    // Pasting last replaces the whole tile area on the sheet, covering any earlier drawing of this
    // tile.
    Paste(sheet, drawn, whole.left, whole.top);
}

Picture ComposeSheet(const std::vector<MethodTile>& tiles, const SheetLayout& layout, int highlightedMethod,
                     const std::vector<Picture>& reduced) {
    const int count = static_cast<int>(tiles.size());
    Picture sheet(layout.Width(), layout.Height(count), kBackground);
    // With no tiles, best equals size(), so no tile is marked best.
    const std::size_t best = BestTile(tiles);
    for (int n = 0; n < count; ++n) {
        const MethodTile& tile = tiles[n];
        // A missing or empty entry falls back to reducing the tile's preview here, on every call.
        const bool given = static_cast<std::size_t>(n) < reduced.size() && !reduced[n].Empty();
        DrawSheetTile(sheet, layout, n, tile, given ? reduced[n] : ReducedPreview(tile.preview, layout),
                      tile.method == highlightedMethod, static_cast<std::size_t>(n) == best);
    }
    return sheet;
}

}  // namespace vorbix
