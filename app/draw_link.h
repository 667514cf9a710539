// The screen services' link to the engine: the few engine and device calls
// that texture slots, the sprite pass and the fade make (texture creation
// and release, the sprite quads of the Game class, blend, filter, fog and
// render-target state, the fade's 2D primitive). The start-up code points
// the table at the engine; tests point it at a recorder, so that the draw
// passes' order and geometry can be checked without a device. Until then
// every call is a harmless no-op and every creation answers null.
#pragma once

#include <cstdint>
#include <functional>

class CFont;
class CTexture;

using picture_rows = std::function<void(uint32_t y, uint32_t count, uint8_t* out)>;

// Which quad call of the Game class a sprite draw stands for.
enum sprite_draw_kind : int {
    SPRITE_DRAW_PLAIN = 0,    // Game::DrawSprite
    SPRITE_DRAW_QUAD = 1,     // Game::DrawSpriteQuad
    SPRITE_DRAW_EFFECT = 4,   // Game::DrawSpriteEffect
    SPRITE_DRAW_ROTATED = 5,  // Game::DrawSpriteRotated
};

// One sprite quad as the sprite pass hands it to the engine.
struct sprite_draw {
    sprite_draw_kind kind;
    float x, y, w, h;            // destination on the virtual screen
    float u, v, uw, vh;          // source rectangle in texture pixels
    int angle;                   // turn in the screen plane
    int rot_x, rot_y;            // 16384 per turn
    uint32_t colour[4];          // ARGB: top-left, top-right, bottom-right, bottom-left
    CTexture* texture;           // null: no texture of the sprite's own
    int flip;                    // bit 0 left-right, bit 1 top-bottom
    bool scaled;                 // corner scaling of the scaled window modes
    int corner[4][2];            // SPRITE_DRAW_QUAD: the four corner points
    int scale_x, scale_y;        // SPRITE_DRAW_ROTATED: percent
    int xf_param[4];             // SPRITE_DRAW_ROTATED: the group transform's pass-through values
    int xf_scale;                // SPRITE_DRAW_ROTATED: the group transform's scale percent
    // SPRITE_DRAW_PLAIN, upright and unflipped: a picture under this one in
    // the same rectangle (null: none), drawn with it in one pass as if drawn
    // first, opaque, with this one blended over it; its source rectangle in
    // its texture's pixels.
    CTexture* under;
    float under_source[4];
};

// A pre-transformed vertex of the fade's primitive.
struct prim_vertex {
    float x, y, z, rhw;
    uint32_t colour;  // ARGB
    float tu, tv;
};

struct draw_link_services {
    // Textures (CTextureMgr slots 14, 10 and 8; CTexture slots 11 and 12).
    CTexture* (*texture_from_memory)(const void* data, uint32_t size, int format_kind);
    CTexture* (*texture_render_target)(int width, int height, int format_kind);
    CTexture* (*texture_offscreen)(int width, int height, int format_kind);
    void (*texture_release)(CTexture* texture);
    int (*texture_width)(CTexture* texture);
    int (*texture_height)(CTexture* texture);
    // Game3D::CaptureBackBuffer: a texture holding the back buffer (`into`
    // again when it fits, else a new one); `top_rows`: only what a draw of
    // the top 1024 rows reads (a half-height canvas past 1024 rows).
    CTexture* (*capture_back_buffer)(CTexture* into, bool top_rows);
    // The device takes only square textures.
    bool (*square_textures_only)();
    // Level 0 is 32 bits a texel with no alpha of its own: sampled, its
    // alpha reads 1 (a copy of an X8R8G8B8 back buffer).
    bool (*texture_opaque)(CTexture* texture);

    // 2D drawing state and quads.
    void (*draw_sprite)(const sprite_draw& quad);
    void (*set_blend_mode)(int mode);
    void (*set_texture_filter)(bool linear);
    void (*set_fog)(uint32_t colour, float start, float end);
    void (*fog_enable)(bool on);
    // Stage 0 colour operation modulate, stage 1 disabled.
    void (*sprite_stages)();
    // Textures of stages 0 to 3 unset; blend add with source alpha and its
    // inverse.
    void (*fade_stages)();
    // The virtual screen that 2D drawing maps onto the back buffer.
    void (*set_virtual_screen)(int width, int height);
    void (*set_render_target_back_buffer)();
    void (*back_buffer_size)(int* width, int* height);

    // The fade's 2D primitive (CPrimitive2D): create with room for a number
    // of vertices, empty, append triangles, close, draw.
    void* (*prim_create)(int vertices);
    void (*prim_begin)(void* prim);
    void (*prim_push)(void* prim, const prim_vertex* vertices, int triangles);
    void (*prim_end)(void* prim);
    void (*prim_render)(void* prim);
    void (*prim_release)(void* prim);

    // The frame: clear the back buffer to opaque black and begin the scene
    // (false: the frame draws nothing); end the scene; save the back buffer
    // as a PNG file (false when it cannot be saved).
    bool (*begin_frame)();
    void (*end_frame)();
    // The frame drawn last will never be shown (the game is ending): the
    // device lets it go rather than draw it when the pictures it reads are
    // freed. Null where there is nothing to let go.
    void (*abandon_frame)();
    bool (*save_back_buffer)(const char* path);
    // The window as it shows the frame (the picture fitted into a full
    // screen, the menu bar), as a PNG file; false where the device cannot
    // read its window back.
    bool (*save_window)(const char* path);

    // The text pass: a texture as the render target (null: none to draw
    // into), a texture cleared to a colour (ARGB; 0 transparent black).
    void (*set_render_target)(CTexture* texture);
    void (*texture_clear)(CTexture* texture, uint32_t argb);
    // The text boxes' engine fonts (CFontMgr slot 8 inside g_GdiFontLock;
    // a dropped reference deletes at zero) and a string drawn with one into
    // a texture through the font stack.
    CFont* (*font_create)(const char* face, int size);
    void (*font_release)(CFont* font);
    void (*font_print)(CFont* font, CTexture* target, int x, int y, uint32_t argb, const char* text);

    // A picture of width x height 32-bit pixels that `rows` writes band by
    // band (rows [y, y + count) as B, G, R, A into out; any band, as often as
    // asked), so that no whole copy of it need be made. Null where pictures
    // go only whole, through texture_from_memory. `for_cpu`: a picture the
    // CPU composer will read again and again (PictureBands::KeptForCpu).
    CTexture* (*texture_from_rows)(uint32_t width, uint32_t height, const picture_rows& rows, int format_kind,
                                   bool for_cpu);
    // Every texel of the source rectangle (x, y, w, h in the texture's
    // pixels) is known to be opaque. Null where that is never known.
    bool (*texels_opaque)(CTexture* texture, const float source[4]);
    // For a picture made `for_cpu` (or any, with `any`: one made whole from
    // memory that its screen asked for the CPU), in a frame with time to
    // spare: the CPU composer takes its texels now, not in the first frame
    // of an effect that shows it. Null where nothing composes on the CPU.
    void (*texture_for_cpu)(CTexture* texture, bool any);
    // The CPU composer lets go of its copies of the pictures made `for_cpu`.
    // Null where nothing composes on the CPU.
    void (*for_cpu_release)();
};

extern draw_link_services draw_link;

// Back to the no-op table (tests).
void draw_link_reset();
