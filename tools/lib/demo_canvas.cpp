// The demo builders' drawing surface (demo_canvas.h).
#include "tools/lib/demo_canvas.h"

#include "app/mem_tag.h"
#include "app/tex.h"
#include "app/tga_text.h"
#include "tools/lib/texfile_writer.h"

#include <algorithm>
#include <cstring>

// Drawing surface on which the demo builders compose a picture and turn it into a texture item.
// Fills, frames and text all write into one block of four-byte pixels stored blue, green, red,
// alpha, which the canvas owns from construction to destruction. The text methods differ in how
// they make a string fit: by lowering its height, by stacking its characters or by squeezing its
// columns. When the drawing is done, rgba() copies the pixels out in the order demo_picture_item
// hands to the texture writer.
demo_canvas::demo_canvas(int width, int height) : tga(tga_alloc(width, height)), w(width), h(height) {}

demo_canvas::~demo_canvas() { mem_tag_free(tga); }

// No bounds check: callers clip first, as fill and text_narrowed do.
uint8_t* demo_canvas::px(int x, int y) { return tga_pixels(tga) + (size_t(y) * w + x) * 4; }

void demo_canvas::fill(int x0, int y0, int x1, int y1, uint32_t argb)
{
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
            uint8_t* p = px(x, y);
            p[0] = uint8_t(argb);
            p[1] = uint8_t(argb >> 8);
            p[2] = uint8_t(argb >> 16);
            p[3] = uint8_t(argb >> 24);
        }
}

void demo_canvas::frame(int x, int y, int fw, int fh, uint32_t argb)
{
    // The corners are covered twice, which is harmless even for a translucent colour because fill
    // overwrites and does not blend.
    fill(x, y, x + fw, y + 1, argb);
    fill(x, y + fh - 1, x + fw, y + fh, argb);
    fill(x, y, x + 1, y + fh, argb);
    fill(x + fw - 1, y, x + fw, y + fh, argb);
}

void demo_canvas::text_centred(const char* text, int y, int height, uint32_t argb)
{
    while (height > 6 && tga_text_width(text, height) > w - 8)
        --height;
    const int tw = tga_text_width(text, height);
    tga_text_draw(tga, (w - tw) / 2, y, text, height, argb);
}

void demo_canvas::text_down(const char* text, int x, int y, int bw, int bh, int step, uint32_t argb)
{
    // the characters (Shift-JIS: a lead byte takes the next one)
    std::vector<std::string> chars;
    for (const char* c = text; *c;) {
        const unsigned char b = static_cast<unsigned char>(*c);
        // The test of c[1] keeps a lead byte at the very end of the text from carrying the pointer
        // past the terminator.
        const int n = ((b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc)) && c[1] ? 2 : 1;
        const std::string ch(c, n);
        chars.push_back(ch == "ー" ? std::string("｜") : ch);
        c += n;
    }
    if (chars.empty())
        return;
    const int count = static_cast<int>(chars.size());
    // Long texts lower the step: 5 characters in a box 100 tall with step 30 get 20 each, while 2
    // keep 30 and start 20 down. Below a step of 8 text_in draws nothing.
    step = std::min(step, bh / count);
    int top = y + (bh - step * count) / 2;
    for (const std::string& ch : chars) {
        text_in(ch.c_str(), x, top, bw, step, argb);
        top += step;
    }
}

void demo_canvas::text_in(const char* text, int x, int y, int bw, int bh, uint32_t argb, int height)
{
    // Start from the height at which the text about fits (a byte is half
    // a character wide), so that it is measured about once.
    const int bytes = std::max<int>(1, int(std::strlen(text)));
    // Ten bytes in a box 102 wide give 2 * 100 / 10 = 20. A given height skips both this estimate
    // and the cap of 28; the loop below only ever shrinks.
    int th = height > 0 ? std::min(bh - 2, height) : std::min({bh - 2, 28, 2 * (bw - 2) / bytes});
    while (th > 6 && tga_text_width(text, th) > bw - 2)
        --th;
    if (th < 6)
        return;
    const int tw = tga_text_width(text, th);
    tga_text_draw(tga, x + (bw - tw) / 2, y + (bh - th) / 2, text, th, argb);
}

void demo_canvas::text_narrowed(const char* text, int x, int y, int bw, int bh, uint32_t argb)
{
    const int th = bh - 2;
    if (th < 6 || bw < 3)
        return;
    const int tw = tga_text_width(text, th);
    if (tw <= bw - 2) {
        tga_text_draw(tga, x + (bw - tw) / 2, y + 1, text, th, argb);
        return;
    }
    // Drawn whole in white on a clear scratch canvas; each column of the
    // box takes the most cover of the scratch columns it stands for (the
    // strokes keep their full ink, where a mean would grey them), and lays
    // the colour over the canvas by that cover.
    demo_canvas wide(tw, th + 2);
    tga_text_draw(wide.tga, 0, 1, text, th, 0xffffffffu);
    const int dw = bw - 2;
    const uint32_t a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    for (int row = 0; row < wide.h; ++row)
        for (int col = 0; col < dw; ++col) {
            // With tw 100 and dw 50, column 0 reads scratch columns 0 and 1, and column 49 reads
            // 98 and 99.
            const int from = col * tw / dw, to = std::max(from + 1, (col + 1) * tw / dw);
            int cover = 0;
            for (int s = from; s < to; ++s)
                cover = std::max<int>(cover, wide.px(s, row)[3]);
            const int k = int(cover * a / 255);
            const int dx = x + 1 + col, dy = y + row;
            // px does not clip, so parts of the box outside the canvas are dropped here.
            if (!k || dx < 0 || dx >= w || dy < 0 || dy >= h)
                continue;
            uint8_t* d = px(dx, dy);
            d[0] = uint8_t((b * k + d[0] * (255 - k)) / 255);
            d[1] = uint8_t((g * k + d[1] * (255 - k)) / 255);
            d[2] = uint8_t((r * k + d[2] * (255 - k)) / 255);
            // Alpha builds up rather than being replaced: k 128 over an opaque pixel stays 255,
            // over a clear one it gives 128.
            d[3] = uint8_t(k + d[3] * (255 - k) / 255);
        }
}

image_rgba demo_canvas::rgba() const
{
    image_rgba out;
    out.w = uint32_t(w);
    out.h = uint32_t(h);
    out.rgba.resize(size_t(w) * h * 4);
    const uint8_t* p = tga_pixels(tga);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        // Red and blue trade places here; green and alpha keep theirs.
        out.rgba[i * 4 + 0] = p[i * 4 + 2];
        out.rgba[i * 4 + 1] = p[i * 4 + 1];
        out.rgba[i * 4 + 2] = p[i * 4 + 0];
        out.rgba[i * 4 + 3] = p[i * 4 + 3];
    }
    return out;
}

bool demo_picture_item(const char* label, const image_rgba& image, std::vector<arc_item>& items, std::string& error)
{
    arc_item item;
    item.label = label;
    // On failure the list is left as it was, since the item is added only after a successful
    // write.
    if (!texfile_write(image, 0, 0, true, item.data, error)) {
        error = std::string(label) + ": " + error;
        return false;
    }
    items.push_back(std::move(item));
    return true;
}
