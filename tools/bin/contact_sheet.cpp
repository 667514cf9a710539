// contact_sheet OUT.png COLUMNS IN.png...: the pictures side by side on one
// sheet, each shrunk to a quarter (a 1280 x 720 screen to 320 x 180) with
// its file name under it, COLUMNS to a row, in the order given.
#include "tools/lib/demo_canvas.h"
#include "tools/lib/image_io.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int SHRINK = 4, CELL_W = 1280 / SHRINK, CELL_H = 720 / SHRINK, CAPTION = 20, GAP = 6;

// The picture's file name without its folder and ".png".
std::string caption_of(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
        name.resize(name.size() - 4);
    return name;
}

// The picture's box average over SHRINK x SHRINK pixels, into its cell.
void shrink_into(demo_canvas& sheet, const image_rgba& in, int x0, int y0)
{
    const int w = std::min<int>(CELL_W, int(in.w) / SHRINK), h = std::min<int>(CELL_H, int(in.h) / SHRINK);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < SHRINK; ++dy)
                for (int dx = 0; dx < SHRINK; ++dx) {
                    const uint8_t* p = &in.rgba[((size_t(y) * SHRINK + dy) * in.w + size_t(x) * SHRINK + dx) * 4];
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c];
                }
            const int n = SHRINK * SHRINK;
            uint8_t* d = sheet.px(x0 + x, y0 + y);
            d[0] = uint8_t(sum[2] / n);  // the canvas keeps B, G, R, A
            d[1] = uint8_t(sum[1] / n);
            d[2] = uint8_t(sum[0] / n);
            d[3] = 255;
        }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: contact_sheet OUT.png COLUMNS IN.png...\n");
        return 2;
    }
    const int columns = std::atoi(argv[2]);
    if (columns < 1 || columns > 16) {
        std::fprintf(stderr, "contact_sheet: COLUMNS must be 1 to 16, not \"%s\"\n", argv[2]);
        return 2;
    }
    const int count = argc - 3;
    const int rows = (count + columns - 1) / columns;
    demo_canvas sheet(columns * (CELL_W + GAP) + GAP, rows * (CELL_H + CAPTION + GAP) + GAP);
    sheet.fill(0, 0, sheet.w, sheet.h, 0xff202020u);
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        const int x = GAP + (i % columns) * (CELL_W + GAP), y = GAP + (i / columns) * (CELL_H + CAPTION + GAP);
        image_rgba in;
        std::string error;
        if (png_read(argv[3 + i], in, error)) {
            shrink_into(sheet, in, x, y);
        } else {
            std::fprintf(stderr, "contact_sheet: %s\n", error.c_str());
            sheet.fill(x, y, x + CELL_W, y + CELL_H, 0xff800000u);
            ++failed;
        }
        sheet.text_in(caption_of(argv[3 + i]).c_str(), x, y + CELL_H + 1, CELL_W, CAPTION - 2, 0xffe0e0e0u);
    }
    std::string error;
    if (!png_write(argv[1], sheet.rgba(), error)) {
        std::fprintf(stderr, "contact_sheet: %s\n", error.c_str());
        return 1;
    }
    return failed ? 1 : 0;
}
