// The dialogs' picture: one rasteriser draws the title bar and every control
// into 32-bit pixels with the shim's own fonts, in the plain grey look of
// the system the game was written for.
#include <windows.h>

#include "d3dx/d3dx_codecs.h"
#include "gdi/gdi_pixels.h"
#include "win32/dialog_model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace shim::dlg {

namespace {

// Written as 0xAARRGGBB with full alpha. Pen::text takes the same form and reorders the channels
// for GDI.
constexpr uint32_t kFace = 0xFFF0F0F0, kFrame = 0xFF646464, kTitle = 0xFF2B5797, kLine = 0xFFADADAD,
                   kButton = 0xFFE1E1E1, kButtonDown = 0xFFCCE4F7, kBlue = 0xFF0078D7, kWhite = 0xFFFFFFFF,
                   kEditFrame = 0xFF7A7A7A, kMark = 0xFF202020, kGreyText = 0xFFA0A0A0;

// Borrows a row-major buffer of w times h pixels. The vector must not be resized to a smaller
// picture while a Canvas uses it.
struct Canvas {
    std::vector<uint32_t>& px;
    int w, h;
    void put(int x, int y, uint32_t c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[static_cast<size_t>(y) * w + x] = c;
    }
    void fill(int x, int y, int cw, int ch, uint32_t c)
    {
        // The loop bounds are clipped to the canvas, so a shape may hang over an edge, and a zero
        // or negative size paints nothing.
        for (int j = std::max(0, y); j < std::min(h, y + ch); ++j)
            for (int i = std::max(0, x); i < std::min(w, x + cw); ++i)
                px[static_cast<size_t>(j) * w + i] = c;
    }
    // Drawn inside the given rectangle, so a thicker frame grows inwards and keeps the outer size.
    void frame(int x, int y, int cw, int ch, uint32_t c, int thick = 1)
    {
        fill(x, y, cw, thick, c);
        fill(x, y + ch - thick, cw, thick, c);
        fill(x, y, thick, ch, c);
        fill(x + cw - thick, y, thick, ch, c);
    }
    void disc(int cx, int cy, int r, uint32_t c, bool ring_only)
    {
        for (int j = -r; j <= r; ++j)
            for (int i = -r; i <= r; ++i) {
                // Squared distances avoid a root. With r 6 the ring keeps values from 25 to 36,
                // one pixel thick, and the whole disc is 13 pixels across.
                const int d2 = i * i + j * j;
                if (d2 <= r * r && (!ring_only || d2 >= (r - 1) * (r - 1)))
                    put(cx + i, cy + j, c);
            }
    }
};

// Text through a GDI context over the pixels; widths from the font itself.
struct Pen {
    HDC dc = nullptr;
    HFONT font = nullptr;
    Pen(std::vector<uint32_t>& px, int w, int h)
    {
        // The context draws straight into px, with rows of w * 4 bytes, so the vector must not
        // reallocate while a Pen is alive.
        dc = shim::gdi::CreatePixelDC(px.data(), w * 4, w, h, shim::gdi::PixelLayout::Xrgb32);
        // A negative height asks for characters 12 pixels high, the figure that the centring sums
        // below use.
        font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, "MS UI Gothic");
        if (dc && font)
            SelectObject(dc, font);
        if (dc)
            SetBkMode(dc, TRANSPARENT);
    }
    ~Pen()
    {
        // The context goes first, because GDI does not delete a font that is still selected into
        // one.
        if (dc)
            DeleteDC(dc);
        if (font)
            DeleteObject(font);
    }
    // The first byte of a two-byte CP932 character. 0xA1 to 0xDF lie between the two ranges and
    // are single-byte half-width katakana.
    static bool lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
    int char_width(const std::string& s, size_t i, size_t* len) const
    {
        const auto b = static_cast<unsigned char>(s[i]);
        UINT code = b;
        *len = 1;
        // The bytes 0x82 0xA0 form the code 0x82A0. A lead byte at the very end of the string has
        // no partner and is measured as a single byte.
        if (lead(b) && i + 1 < s.size()) {
            code = b * 256u + static_cast<unsigned char>(s[i + 1]);
            *len = 2;
        }
        ABC abc{};
        // Without a context or widths from the font, a plain guess keeps layouts usable: half the
        // font height for one byte, the full height for two.
        if (!dc || !GetCharABCWidthsA(dc, code, code, &abc))
            return *len == 2 ? 12 : 6;
        // The sum of the three widths is how far the next character moves on; the side bearings A
        // and C can be negative.
        return abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
    }
    int width(const std::string& s) const
    {
        int w = 0;
        for (size_t i = 0, n = 0; i < s.size(); i += n)
            w += char_width(s, i, &n);
        return w;
    }
    void text(int x, int y, const std::string& s, uint32_t colour)
    {
        if (!dc || s.empty())
            return;
        // COLORREF keeps red in the lowest byte, so the channels are taken apart and put together
        // again.
        SetTextColor(dc, RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
        TextOutA(dc, x, y, s.c_str(), static_cast<int>(s.size()));
    }
    // Lines broken at '\n' and wherever the next character would pass the
    // width; answers the lines.
    std::vector<std::string> wrap(const std::string& s, int max_w) const
    {
        // Starts with one line, so an empty string still gives one empty line and a height to lay
        // out.
        std::vector<std::string> lines(1);
        int w = 0;
        for (size_t i = 0, n = 0; i < s.size(); i += n) {
            if (s[i] == '\n') {
                lines.emplace_back();
                w = 0;
                n = 1;
                continue;
            }
            const int cw = char_width(s, i, &n);
            // A character wider than max_w on its own goes onto an empty line instead of leaving a
            // blank one before it. With max_w 20 and characters 12 wide, the second would reach 24
            // and starts a new line.
            if (w + cw > max_w && !lines.back().empty()) {
                lines.emplace_back();
                w = 0;
            }
            lines.back().append(s, i, n);
            w += cw;
        }
        return lines;
    }
};

void draw_control(Canvas& cv, Pen& pen, const Dialog& d, const Control& c, bool focused, bool pressed)
{
    const ControlDesc& k = *c.desc;
    // Controls are placed relative to the area below the title bar; control_at takes the same
    // offset off again.
    const int x = k.x, y = k.y + kTitleHeight, w = k.w, h = k.h;
    const uint32_t ink = c.enabled ? 0xFF000000 : kGreyText;
    switch (k.kind) {
    case Kind::Static: {
        int line_y = y;
        for (const std::string& line : pen.wrap(c.text, w)) {
            // Lines are 16 pixels apart and may pass the control's bottom by 4. A height of 16
            // shows one line, while a height of 24 has just enough room for two.
            if (line_y + 12 > y + h + 4)
                break;
            const int lx = k.center ? x + (w - pen.width(line)) / 2 : x;
            pen.text(lx, line_y, line, ink);
            line_y += 16;
        }
        break;
    }
    case Kind::Group: {
        // The frame starts 7 pixels down so that its top edge runs through the middle of the
        // caption. The patch of face colour then breaks the line, so it has to be painted after
        // the frame and before the text.
        cv.frame(x, y + 7, w, h - 7, kLine);
        const int tw = pen.width(c.text);
        if (tw > 0) {
            cv.fill(x + 6, y, tw + 6, 14, kFace);
            pen.text(x + 9, y + 1, c.text, ink);
        }
        break;
    }
    case Kind::Button: {
        cv.fill(x, y, w, h, pressed ? kButtonDown : kButton);
        // The default button keeps its double frame even when disabled, but the blue is for
        // enabled buttons.
        cv.frame(x, y, w, h, (k.is_default || focused) && c.enabled ? kBlue : kLine, k.is_default ? 2 : 1);
        pen.text(x + (w - pen.width(c.text)) / 2, y + (h - 12) / 2, c.text, ink);
        break;
    }
    case Kind::Check: {
        const int by = y + (h - 13) / 2;
        cv.fill(x, by, 13, 13, c.enabled ? kWhite : kFace);
        cv.frame(x, by, 13, 13, focused ? kBlue : kMark);
        if (c.checked)
            for (int i = 0; i < 7; ++i) {  // the tick: down then up
                // Seven columns: the first three go down from by + 6 to by + 8, the other four
                // climb from by + 7 to by + 4.
                const int px = x + 3 + i, py = i < 3 ? by + 6 + i : by + 8 - (i - 2);
                cv.fill(px, py, 1, 2, ink);
            }
        pen.text(x + 18, y + (h - 12) / 2, c.text, ink);
        break;
    }
    case Kind::Radio: {
        const int cy = y + h / 2;
        // Painted from the back: the face, the ring over its edge, then the dot if checked.
        cv.disc(x + 6, cy, 6, c.enabled ? kWhite : kFace, false);
        cv.disc(x + 6, cy, 6, focused ? kBlue : kMark, true);
        if (c.checked)
            cv.disc(x + 6, cy, 3, ink, false);
        pen.text(x + 18, y + (h - 12) / 2, c.text, ink);
        break;
    }
    case Kind::Slider: {
        const int mid = y + h / 2;
        cv.fill(x + 6, mid - 2, w - 12, 4, 0xFFE7EAEA);
        cv.frame(x + 6, mid - 2, w - 12, 4, kLine);
        // At least 1, because a slider whose range has equal ends would otherwise divide by zero.
        const int span = std::max(1, c.hi - c.lo);
        // Tick marks are drawn for ranges of up to 20 steps; wider ranges get none. With w 112 and
        // a span of 10, they stand 10 pixels apart.
        for (int t = 0; t <= span && span <= 20; ++t)
            cv.fill(x + 6 + (w - 12) * t / span, y + h - 3, 1, 3, kLine);
        // The thumb's centre runs from x + 6 to x + w - 6. With w 112, a range of 0 to 100 and
        // position 25, it stands at x + 31.
        const int tx = x + 6 + (w - 12) * (c.pos - c.lo) / span;
        cv.fill(tx - 4, mid - 8, 9, 16, c.enabled ? (focused ? kBlue : 0xFF007ACC) : kLine);
        break;
    }
    case Kind::Edit: {
        cv.fill(x, y, w, h, c.enabled ? kWhite : kFace);
        cv.frame(x, y, w, h, focused ? kBlue : kEditFrame);
        pen.text(x + 4, y + (h - 12) / 2, c.text, ink);
        // The caret stands after the last character, since the model keeps no position inside the
        // text.
        if (focused)
            cv.fill(x + 5 + pen.width(c.text), y + 4, 1, h - 8, 0xFF000000);
        break;
    }
    case Kind::Spin: {
        cv.fill(x, y, w, h, kButton);
        cv.frame(x, y, w, h / 2 + 1, kLine);
        cv.frame(x, y + h / 2, w, h - h / 2, kLine);
        const int cx = x + w / 2;
        // Rows of 1, 3, 5 and 7 pixels: the up arrow widens downwards from its tip, the down arrow
        // widens upwards.
        for (int i = 0; i < 4; ++i) {
            cv.fill(cx - i, y + h / 4 - 2 + i, 2 * i + 1, 1, ink);          // up
            cv.fill(cx - i, y + 3 * h / 4 + 1 - i, 2 * i + 1, 1, ink);      // down
        }
        break;
    }
    case Kind::Icon: {
        std::vector<uint32_t> icon;
        program_icon(icon, std::min(w, h));
        const int s = std::min(w, h);
        for (int j = 0; j < s; ++j)
            for (int i = 0; i < s; ++i) {
                const uint32_t p = icon[static_cast<size_t>(j) * s + i];
                // Pixels with zero alpha lie outside the tile and are skipped, so the dialog's
                // face shows around it.
                if (p >> 24)
                    cv.put(x + i, y + j, p);
            }
        break;
    }
    }
    (void)d;
}

}  // namespace

void program_icon(std::vector<uint32_t>& argb, int size)
{
    // Our own mark: an upright tile, ivory face on a green back, with a red
    // circle (one of circles) in the middle.
    argb.assign(static_cast<size_t>(size) * size, 0);
    Canvas cv{argb, size, size};
    // For size 32 the margin is 4: the back covers 22 by 24 from (6, 4), the face 22 by 22 from
    // (4, 6), which leaves a green edge 2 pixels wide at the top and right.
    const int m = size / 8;
    cv.fill(m + 2, m, size - 2 * m - 2, size - 2 * m, 0xFF1E7A46);         // back
    cv.fill(m, m + 2, size - 2 * m - 2, size - 2 * m - 2, 0xFFFFF8E7);     // face
    cv.frame(m, m + 2, size - 2 * m - 2, size - 2 * m - 2, 0xFF6B5B3E);
    const int cx = m + (size - 2 * m - 2) / 2, cy = m + 2 + (size - 2 * m - 2) / 2;
    // For size 32 the radii are 6, 3 and 1. The lower limits keep each disc visible in very small
    // icons.
    const int r = std::max(2, size / 5);
    cv.disc(cx, cy, r, 0xFFC8281E, false);
    cv.disc(cx, cy, std::max(1, r / 2), 0xFFFFF8E7, false);
    cv.disc(cx, cy, std::max(1, r / 4), 0xFF1E50A0, false);
}

void render(const Dialog& d, std::vector<uint32_t>& argb, int& width, int& height)
{
    width = d.desc->width;
    height = d.desc->height + kTitleHeight;
    argb.assign(static_cast<size_t>(width) * height, kFace);
    Canvas cv{argb, width, height};
    cv.fill(0, 0, width, kTitleHeight, kTitle);
    {
        // Pen draws into argb's own memory, so the inner scope closes it before the pixels are
        // finished below.
        Pen pen(argb, width, height);
        pen.text(8, (kTitleHeight - 12) / 2, d.desc->title, kWhite);
        // Drawn in list order, so a later control covers an earlier one where they overlap;
        // control_at searches from the end to match.
        for (size_t i = 0; i < d.controls.size(); ++i)
            draw_control(cv, pen, d, d.controls[i], static_cast<int>(i) == d.focus,
                         static_cast<int>(i) == d.pressed);
    }
    cv.frame(0, 0, width, height, kFrame);
    for (uint32_t& p : argb)  // GDI leaves the fourth byte alone
        p |= 0xFF000000u;
}

DialogDesc message_box_desc(const std::string& caption, const std::string& text, UINT type, int default_id)
{
    // A single pixel is enough: this Pen only measures and draws nothing.
    std::vector<uint32_t> scratch(1);
    Pen pen(scratch, 1, 1);
    constexpr int kMaxText = 560, kMargin = 16, kButtonW = 92, kButtonH = 26, kGap = 8;
    const std::vector<std::string> lines = pen.wrap(text, kMaxText);
    int text_w = 0;
    for (const std::string& line : lines)
        text_w = std::max(text_w, pen.width(line));
    std::vector<std::pair<int, const char*>> buttons;
    // The low four bits choose the buttons and the other flags are ignored here. A type not listed
    // gets OK alone.
    switch (type & 0x0F) {
    case MB_OKCANCEL: buttons = {{IDOK, "OK"}, {IDCANCEL, "キャンセル"}}; break;
    case MB_YESNO: buttons = {{IDYES, "はい"}, {IDNO, "いいえ"}}; break;
    case MB_YESNOCANCEL:
        buttons = {{IDYES, "はい"},
                   {IDNO, "いいえ"},
                   {IDCANCEL, "キャンセル"}};
        break;
    default: buttons = {{IDOK, "OK"}}; break;
    }
    // The last button has no gap after it: two buttons need 192 pixels, three need 292.
    const int row_w = static_cast<int>(buttons.size()) * (kButtonW + kGap) - kGap;
    const int text_h = static_cast<int>(lines.size()) * 16;
    DialogDesc desc;
    desc.name = "message box";
    desc.title = caption;
    // The widest need wins. Two buttons with short text and caption give 192 + 32 = 224, and 200
    // is the least.
    desc.width = std::max({200, text_w + 2 * kMargin, row_w + 2 * kMargin, pen.width(caption) + 40});
    desc.height = kMargin + text_h + kMargin + kButtonH + 12;
    ControlDesc label;
    label.kind = Kind::Static;
    label.x = kMargin;
    label.y = kMargin;
    // At least as wide as the widest measured line, so wrapping again when drawn needs no more
    // lines than the height allows for.
    label.w = desc.width - 2 * kMargin;
    label.h = text_h;
    label.caption = text;
    // The label goes in first and is the one control that is not a button; box_proc counts on it
    // when it takes two controls to mean a single button.
    desc.controls.push_back(label);
    // The row ends at the right margin, and the buttons keep the order of the list from left to
    // right.
    int x = desc.width - kMargin - row_w;
    for (const auto& [id, name] : buttons) {
        ControlDesc b;
        b.kind = Kind::Button;
        b.id = id;
        b.x = x;
        b.y = desc.height - 12 - kButtonH;
        b.w = kButtonW;
        b.h = kButtonH;
        b.caption = name;
        // A default_id that is not among the buttons leaves none marked.
        b.is_default = id == default_id;
        desc.controls.push_back(b);
        x += kButtonW + kGap;
    }
    return desc;
}

bool save_png(const Dialog& d, const std::string& path)
{
    shim::d3dx::Picture pic;
    int w = 0, h = 0;
    render(d, pic.argb, w, h);
    pic.width = static_cast<UINT>(w);
    pic.height = static_cast<UINT>(h);
    std::vector<uint8_t> bytes;
    // Encoded before the file is opened, so a failure here leaves an existing file at that path
    // untouched.
    if (!shim::d3dx::EncodePng(pic, bytes))
        return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write. Its
    // result counts too, because buffered bytes may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

namespace {
// Each item's left edge and width along the bar. The captions never change,
// so each bar is measured once (a font is opened only then, never per
// pointer move).
const std::vector<std::pair<int, int>>& menu_layout(const MenuDesc& m)
{
    // Keyed by the description's address, which therefore has to stay in place. Entries of a
    // std::map do not move when others are added, so the returned reference stays usable.
    static std::map<const MenuDesc*, std::vector<std::pair<int, int>>> laid;
    if (const auto it = laid.find(&m); it != laid.end() && it->second.size() == m.items.size())
        return it->second;
    std::vector<uint32_t> scratch(16 * 16);
    Pen pen(scratch, 16, 16);
    std::vector<std::pair<int, int>> out;
    int x = 2;
    for (const MenuItemDesc& item : m.items) {
        // 16 pixels of padding, 8 on each side, which is the offset render_menu_bar draws the
        // caption at. Captions 48 and 36 wide give (2, 64) and (66, 52).
        const int w = pen.width(item.caption) + 16;
        out.emplace_back(x, w);
        x += w;
    }
    return laid[&m] = std::move(out);
}
}  // namespace

void render_menu_bar(HMENU menu, int width, int hover, std::vector<uint32_t>& argb)
{
    const MenuDesc* m = menu_desc(menu);
    // The window shows the bar every frame: the picture is drawn again only
    // when what it shows changes (width, hovered item, greyed items).
    struct bar_picture {
        const MenuDesc* desc = nullptr;
        int width = -1, hover = -2;
        std::vector<bool> grey;
        std::vector<uint32_t> argb;
    };
    // One picture is kept, so two bars shown in turn are redrawn at each switch. The starting
    // hover of -2 differs from -1, which menu_item_at answers for no item.
    static bar_picture last;
    // Collected on every call, as it is part of what the kept picture is compared by.
    std::vector<bool> greyed;
    if (m)
        for (const auto& item : m->items)
            greyed.push_back(menu_item_grayed(menu, static_cast<UINT>(item.id)));
    if (m && last.desc == m && last.width == width && last.hover == hover && last.grey == greyed) {
        argb = last.argb;
        return;
    }
    // At least one pixel wide, so the caller gets a buffer that is not empty even when the width
    // is zero or negative.
    argb.assign(static_cast<size_t>(std::max(1, width)) * kMenuBarHeight, kWhite);
    if (!m || width <= 0)
        return;
    last.desc = nullptr;  // kept only once drawn whole
    Canvas cv{argb, width, kMenuBarHeight};
    cv.fill(0, kMenuBarHeight - 1, width, 1, 0xFFDADADA);
    Pen pen(argb, width, kMenuBarHeight);
    const auto& layout = menu_layout(*m);
    for (size_t i = 0; i < layout.size(); ++i) {
        const auto [x, w] = layout[i];
        const bool grey = menu_item_grayed(menu, static_cast<UINT>(m->items[i].id));
        // A greyed item does not light up under the pointer.
        if (static_cast<int>(i) == hover && !grey) {
            cv.fill(x, 1, w, kMenuBarHeight - 3, 0xFFCCE8FF);
            cv.frame(x, 1, w, kMenuBarHeight - 3, 0xFF99D1FF);
        }
        pen.text(x + 8, (kMenuBarHeight - 12) / 2, m->items[i].caption, grey ? kGreyText : 0xFF000000);
    }
    for (uint32_t& p : argb)
        p |= 0xFF000000u;
    // Stores a copy of the pixels, so the caller may change or move its own buffer without
    // spoiling the kept one.
    last = {m, width, hover, std::move(greyed), argb};
}

// Uses the layout the bar was drawn from, so hits match the picture. Greyed items are reported as
// well; the caller has to ask menu_item_grayed.
int menu_item_at(HMENU menu, int x)
{
    const MenuDesc* m = menu_desc(menu);
    if (!m)
        return -1;
    const auto& layout = menu_layout(*m);
    // The right edge belongs to the next item: with items at (2, 64) and (66, 52), x 65 hits the
    // first and x 66 the second.
    for (size_t i = 0; i < layout.size(); ++i)
        if (x >= layout[i].first && x < layout[i].first + layout[i].second)
            return static_cast<int>(i);
    return -1;
}

int control_at(const Dialog& d, int x, int y)
{
    // From the picture's coordinates to those of the controls. A point in the title bar becomes
    // negative and misses any control placed at zero or below.
    y -= kTitleHeight;
    // Last drawn wins, but a group box only by its caption row.
    for (int i = static_cast<int>(d.controls.size()) - 1; i >= 0; --i) {
        const ControlDesc& k = *d.controls[i].desc;
        if (k.kind == Kind::Group || k.kind == Kind::Static || k.kind == Kind::Icon)
            continue;
        // Disabled controls are found too; click, set_text and the others refuse them later.
        if (x >= k.x && y >= k.y && x < k.x + k.w && y < k.y + k.h)
            return i;
    }
    return -1;
}

}  // namespace shim::dlg
