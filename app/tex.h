// Texture slots: every picture the game shows lives in one of 2048 slots of
// one static table, in two pools (images 1-1855, render targets 1857-2047;
// slots 0 and 1856 are never given out). A slot holds one counted reference
// of an engine texture, the picture's size and origin, its name and, for
// pictures that screens paint into, a 32-bit CPU copy as an in-memory TGA.
// Owns the table, its in-use count and the two pools' cursors.
#pragma once

#include <cstdint>

class CTexture;

constexpr int TEX_SLOT_MAX = 2048;
constexpr int TEX_IMAGE_POOL = 1856;  // slots 0..1855, 0 never used
constexpr int TEX_RTEX_POOL = 192;    // slots 1856..2047, 1856 never used

enum tex_kind : int {
    TEX_KIND_IMAGE = 0,
    TEX_KIND_RTEX = 1,
};

// Texture format kinds of the engine's texture manager.
constexpr int TEX_FORMAT_A8R8G8B8 = 12;
constexpr int TEX_FORMAT_A4R4G4B4 = 13;  // 16-bit with alpha

struct tex_slot {
    uint8_t in_use;
    uint8_t rtex;          // made by rtex_make
    uint8_t cpu_image;     // made by tga_load or tga_create
    uint32_t index;        // the slot's own number 1..2047
    uint32_t width;        // size of the texture as the engine reports it
    uint32_t height;
    int32_t ox, oy;        // placement of the picture inside its texture
    int32_t ox2, oy2;      // the same, as the decoder keeps them
    int32_t pic_w, pic_h;  // the picture's size as its container records it
    CTexture* texture;     // one counted reference owned by the slot
    CTexture* target;      // the render target rtex_make gave the slot
    char name[256];
    uint8_t* tga;          // in-memory TGA owned by the slot, or null
    uint32_t tga_bytes;
};

// The whole table, for the debug overlay and tests.
extern tex_slot tex_slots[TEX_SLOT_MAX];
// Number of slots given out.
extern int tex_use_count;

// Zeroes the table, its count and the cursors (start-up).
void tex_clear_all();

tex_slot* tex_new(int kind);
void tex_free(tex_slot* slot);
void tex_free_all();

// Pictures by resource label. While a screen keeps its targets
// (tex_targets_keep), a picture tex_load gave and tex_free let go of is kept
// too, within a budget, and a load of the same label takes it back undecoded.
tex_slot* tex_load(const char* label);
// Pictures wanted a little later (the screen after a fade, a panel after
// its wait): tex_ahead queues the label, tex_ahead_step (once a frame) loads
// the next ones queued (while it has spent under 8 ms of CPU on them, at
// least one; a picture larger than 2048 x 1024 is decoded over several
// frames and sent in the frame after), and tex_load then takes it back with
// nothing read, decoded or uploaded in its own frame (a picture that names
// the hero is made as hero_pic_load makes it, with its CPU image). A picture
// loaded ahead and not asked for within 600 frames is let go of;
// tex_ahead_release lets go of them all.
// `for_cpu`: a picture the CPU composer is to read when the screen is first
// drawn (a layer under a fade's first frame): its texels are taken in a
// frame with time to spare after its load and kept for the composer (see
// draw_link.texture_for_cpu) until tex_for_cpu_release or a while unread.
void tex_ahead(const char* label, bool for_cpu = false);
// The screen that asked for pictures `for_cpu` is let go of: the composer
// lets go of their texels (not while a screen holds its pictures: see
// tex_hold, which lets go of them itself).
void tex_for_cpu_release();
// The same for tex_load_dl (a picture with an overlay is not asked ahead).
void tex_ahead_dl(const char* label);
// The calling thread's CPU time in microseconds (what the steps ahead spend).
int64_t thread_cpu_us();
// True when it loaded a picture; none while `busy` (the frame's own work
// already took its time). `black`: the screen is black (the fade's) through
// the frame, so it draws next to nothing: one that asked for no picture
// itself may spend up to 16 ms. `began_black`: the frame began on a black
// screen; one that asked and is no longer black (it set the next screen up
// and began its fade in) loads none.
bool tex_ahead_step(bool busy = false, bool black = false, bool began_black = false);
void tex_ahead_release();
// The pictures queued and not loaded yet.
int tex_ahead_waiting();
// Forgets which missing labels the log has named ("tex: no picture", said
// once a label); tex_clear_all does it too.
void tex_missing_forget();
// For tex_free: keeps the texture of `slot` when tex_load made it and
// pictures are kept; true when it took the texture.
bool tex_load_keep(tex_slot* slot, bool keeping);
// Lets go of the kept pictures.
void tex_load_kept_release();
// While on, a screen holds its pictures (the story event, whose timed
// effects show the same pictures again and again): every picture of
// tex_load and tex_load_dl let go of is kept (48 MB at most) and given back
// undecoded to the next load of its label, and the pictures loaded
// meanwhile are marked as read again by the CPU composer (its copy of
// their texels outlasts the gaps between the effects). Off lets go of the
// kept pictures and the composer's copies of the pictures marked.
void tex_hold(bool on);
tex_slot* tex_load_dl(const char* label);

// A render target, cleared to transparent.
tex_slot* rtex_make(int width, int height, const char* name);
// While on, render targets let go of are kept (8 MB at most) and given to
// the next rtex_make of their size; off releases them. A screen that opens
// windows often (the table) keeps them while it stands.
void tex_targets_keep(bool on);
// Whether a screen keeps its targets now (the fade keeps its copy of the
// screen for the next fade then).
bool tex_targets_kept();
// Render targets a screen will make a little later (a screen after a fade):
// rtex_ahead asks for one of the size, rtex_ahead_step (once a frame) makes
// the next one asked for into the kept targets (within their 8 MB), and
// rtex_make of that size takes it, cleared, instead of making one in its
// own frame. True when it made one; none while `busy`.
void rtex_ahead(int width, int height);
bool rtex_ahead_step(bool busy = false);
void tex_make_size(tex_slot* slot, int width, int height);
// A slot holding a copy of the back buffer; `again` (a slot an earlier call
// gave, or null) takes the copy again when it fits, and is freed when not.
// `top_rows`: for a draw that reads no more than the top 1024 rows (see
// draw_link.capture_back_buffer).
tex_slot* tex_screen_get(tex_slot* again = nullptr, bool top_rows = false);

// CPU images.
tex_slot* tga_create(int width, int height);
// The label's picture as a CPU image (taken back, texture and all, when
// tga_ahead asked for it: see tex_ahead).
tex_slot* tga_load(const char* label);
void tga_ahead(const char* label, bool for_cpu = false);
// tga_load's CPU image with the texture tga_upload makes of it (one asked
// for ahead comes with it).
tex_slot* tga_load_uploaded(const char* label);
// The slot's texture made anew from its CPU image.
void tga_upload(tex_slot* slot);
void tga_copy_rect(const tex_slot* src, tex_slot* dst, int dx, int dy, int sx, int sy, int w, int h);
void tga_alpha_clr(tex_slot* slot);

// In-memory TGA images: 18-byte header, 32-bit B, G, R, A pixels with the
// top row first, the "TRUEVISION-TARGA" trailer.
constexpr uint32_t TGA_HEADER_BYTES = 18;
constexpr uint32_t TGA_EXTRA_BYTES = 46;
uint8_t* tga_alloc(int width, int height);
uint32_t tga_size(const uint8_t* image);
// The header's width and height, and the first pixel.
int tga_width(const uint8_t* image);
int tga_height(const uint8_t* image);
inline uint8_t* tga_pixels(uint8_t* image) { return image + TGA_HEADER_BYTES; }
inline const uint8_t* tga_pixels(const uint8_t* image) { return image + TGA_HEADER_BYTES; }
