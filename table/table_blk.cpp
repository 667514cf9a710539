// The table-screen block of each actor and the table textures (see
// table_blk.h).
#include "table/table_blk.h"

#include <cstdio>
#include <cstring>

#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "flow/content.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "table/kouka_disp.h"

// Builds and tears down the table screen's sprites, pictures and text targets, with one static
// block per screen position. Textures are loaded first, because that step sets the layout word the
// block builder reads; release goes the other way, blocks before textures. A block belongs to an
// actor only while its built flag is set and it points back at that actor, and both the lookup and
// the teardown go through that test.
tex_slot* g_table_tex[TABLE_TEX_MAX];
int32_t g_table_layout;

namespace {

table_blk blocks[MJGAMECHR_MAX];
spr_entry* bg_sprites[4];
constexpr int bg_priority[4] = {1, 3, 8, 9};

void sprite_new(spr_entry*& s)
{
    s = spr_new();
}

void sprite_free(spr_entry*& s)
{
    spr_clear(s);
    s = nullptr;
}

void tex_release(tex_slot*& t)
{
    if (t)
        tex_free(t);
    t = nullptr;
}

// Marks the target for release instead of freeing it here, then drops the handle so that the block
// no longer refers to it.
void target_release(rend_obj*& o)
{
    if (o)
        o->release = 2;
    o = nullptr;
}

// The code name of a character, or null when it has none.
const char* code_name(int chr_id)
{
    const char* c = chr_code_get(chr_id);
    // An empty code counts as none, so picture_load gives null instead of asking for a label that
    // stops after its prefix.
    return c && c[0] ? c : nullptr;
}

// fmt must hold exactly one %s, which takes the code. The result may be null, and tex_release
// accepts that.
tex_slot* picture_load(const char* fmt, const char* code)
{
    if (!code)
        return nullptr;
    char label[96];
    std::snprintf(label, sizeof label, fmt, code);
    return tex_load(label);
}

void member_blk_init(member_blk& m, const btl_member& who, int pos)
{
    std::memset(&m, 0, sizeof m);
    for (spr_entry*& s : m.drain_cnt)
        sprite_new(s);
    for (spr_entry*& s : m.stop_cnt)
        sprite_new(s);
    sprite_new(m.sub_icon);
    for (spr_entry*& s : m.icon)
        sprite_new(s);
    sprite_new(m.window);
    sprite_new(m.tag);
    sprite_new(m.name_strip);
    sprite_new(m.picture);
    const char* code = code_name(who.chr_id);
    m.picture_tex = picture_load(pos == 1 ? "CID_CHR_BTL_P2_%s" : "CID_CHR_BTL_P1_%s", code);
    m.face_tex = picture_load("CID_CHR_S_FACE_%s", code);
    sprite_new(m.text);
    m.target = rend_new(512, 128, "r_info");
    if (m.target) {
        m.target->draw_cb = member_status_cb;
        // The target keeps the address of the member, not a copy, so member_status_cb shows its
        // state at the time of drawing. The team must therefore outlive the target. The const_cast
        // only fits the owner field; the callback casts back to const.
        m.target->owner = const_cast<btl_member*>(&who);
        m.target->user[0] = pos;
    }
}

void member_blk_end(member_blk& m)
{
    for (spr_entry*& s : m.drain_cnt)
        sprite_free(s);
    for (spr_entry*& s : m.stop_cnt)
        sprite_free(s);
    sprite_free(m.sub_icon);
    for (spr_entry*& s : m.icon)
        sprite_free(s);
    sprite_free(m.window);
    sprite_free(m.tag);
    sprite_free(m.name_strip);
    sprite_free(m.picture);
    sprite_free(m.text);
    tex_release(m.picture_tex);
    tex_release(m.face_tex);
    target_release(m.target);
    std::memset(&m, 0, sizeof m);
}

// Layout 1 has positions 0 and 1, layout 2 has 0 to 3. Any other layout fails, including the 0
// left by table_screen_release, so no block is built until textures are loaded again.
bool pos_ok(int layout, int pos)
{
    return (layout == 1 && pos >= 0 && pos < 2) || (layout == 2 && pos >= 0 && pos < 4);
}

}  // namespace

void table_tex_load(int layout)
{
    // Frees the previous layout's textures and background sprites first; the loops below overwrite
    // their handles.
    table_tex_free();
    g_table_layout = layout;
    for (int i = 0; i < TABLE_TEX_MAX; ++i)
        if (const char* label = table_tex_label(layout, i))
            g_table_tex[i] = tex_load(label);
    for (int i = 0; i < 4; ++i) {
        // The first four textures are the backgrounds. One that failed to load gets no sprite, so
        // g_table_bg_sprite can return null even for a valid index.
        if (!g_table_tex[i])
            continue;
        spr_entry* s = bg_sprites[i] = spr_new();
        if (!s)
            continue;
        spr_set(s, g_table_tex[i], 0, 0, 0, 0, 0, 0, bg_priority[i]);
        spr_tex_fit(s);
        s->visible = i != TT_BG_NAKA;  // the turn column is placed by the HUD
    }
}

spr_entry* g_table_bg_sprite(int i) { return i >= 0 && i < 4 ? bg_sprites[i] : nullptr; }

void table_tex_free()
{
    // Sprites go before the textures they show. The layout word is left as it is;
    // table_screen_release clears it.
    for (spr_entry*& s : bg_sprites)
        sprite_free(s);
    for (tex_slot*& t : g_table_tex)
        tex_release(t);
}

table_blk* table_blk_of(const mjgamechr* a)
{
    if (!a || a->disp_no < 0 || a->disp_no >= MJGAMECHR_MAX)
        return nullptr;
    table_blk& b = blocks[a->disp_no];
    // The actor is compared as well as the flag, so an actor that merely shares the display index
    // with the block's owner gets null.
    return b.built && b.actor == a ? &b : nullptr;
}

void mjgamechr_draw_init(mjgamechr* a)
{
    const int layout = g_table_layout;
    if (!a || !pos_ok(layout, a->disp_no))
        return;
    table_blk& b = blocks[a->disp_no];
    // The old block is ended through its own actor. Passing the new one would fail the lookup in
    // mjgamechr_draw_end, and the memset below would then lose every handle.
    if (b.built)
        mjgamechr_draw_end(b.actor);
    std::memset(&b, 0, sizeof b);
    b.actor = a;
    b.pos = a->disp_no;
    b.layout = layout;
    b.lay = table_lay_get(layout, b.pos);
    for (int u = 0; u < ATLAS_USES; ++u)
        b.atlas[u] = table_atlas_get(layout, b.pos, u);

    // Equal priorities draw in pool order: the creation order is fixed.
    for (auto& slot : b.hand) {
        sprite_new(slot[0]);
        sprite_new(slot[1]);
    }
    for (auto& meld : b.meld)
        for (spr_entry*& s : meld)
            sprite_new(s);
    for (spr_entry*& s : b.riichi_arrow)
        sprite_new(s);
    for (spr_entry*& s : b.darkness)
        sprite_new(s);
    sprite_new(b.push);
    for (auto& t : b.river) {
        sprite_new(t[0]);
        sprite_new(t[1]);
    }
    sprite_new(b.name_plate);
    sprite_new(b.wind_mark);
    sprite_new(b.dealer_mark);
    sprite_new(b.turn_frame);
    for (spr_entry*& s : b.point_digit)
        sprite_new(s);
    for (spr_entry*& s : b.gauge_digit)
        sprite_new(s);
    for (spr_entry*& s : b.pip)
        sprite_new(s);
    for (spr_entry*& s : b.charge)
        sprite_new(s);
    sprite_new(b.status);
    b.status_target = rend_new(256, 256, "r_info");
    if (b.status_target) {
        b.status_target->draw_cb = team_status_cb;
        // The status target keeps the team pointer itself, so team_status_cb reads current values.
        // A null team is accepted and leaves the list empty.
        b.status_target->owner = a->team;
        b.status_target->user[0] = b.pos;
    }
    sprite_new(b.point_sign);
    sprite_new(b.riichi_stick);
    sprite_new(b.face);
    sprite_new(b.panel);
    sprite_new(b.seat_frame);
    sprite_new(b.plate_frame);
    sprite_new(b.plate_cell);
    sprite_new(b.auto_draw);
    sprite_new(b.stand);

    const mjbtlteam* team = a->team;
    // The seat's pictures follow the first member. Without a team or members the code is null and
    // each picture_load below returns null.
    const char* code = team && team->member_count > 0 ? code_name(team->member[0].chr_id) : nullptr;
    // Four seats load two faces and a standing picture for every position; with two seats only
    // position 1 gets a standing picture.
    if (layout == 2) {
        b.face_tex = picture_load("CID_CHR_V4_FACE_S_%s", code);
        b.face_ex_tex = picture_load("CID_CHR_V4_FACE_EX_%s", code);
        b.stand_tex = picture_load("CID_CHR_STAND_P4_%s", code);
    } else if (b.pos == 1) {
        b.stand_tex = picture_load("CID_CHR_STAND_B_%s", code);
    }
    if (team) {
        // Clamped to the blocks available: a count of 10 builds 8 and -1 builds none. member_cnt
        // keeps the result, so teardown ends exactly the blocks that were built.
        const int n = team->member_count < 0 ? 0
                      : team->member_count > TABLE_MEMBER_BLKS ? TABLE_MEMBER_BLKS
                                                               : team->member_count;
        for (int k = 0; k < n; ++k) {
            member_blk_init(b.member[k], team->member[k], b.pos);
            if (b.member[k].target)
                b.member[k].target->user[1] = k;
        }
        b.member_cnt = n;
    }
    // Set last, so table_blk_of does not hand out the block while it is being filled.
    b.built = 1;
}

void mjgamechr_draw_end(mjgamechr* a)
{
    // An actor without a built block is ignored, so a repeated call does nothing.
    table_blk* pb = table_blk_of(a);
    if (!pb)
        return;
    table_blk& b = *pb;
    for (auto& slot : b.hand) {
        sprite_free(slot[0]);
        sprite_free(slot[1]);
    }
    for (auto& meld : b.meld)
        for (spr_entry*& s : meld)
            sprite_free(s);
    for (spr_entry*& s : b.riichi_arrow)
        sprite_free(s);
    for (spr_entry*& s : b.darkness)
        sprite_free(s);
    sprite_free(b.push);
    for (auto& t : b.river) {
        sprite_free(t[0]);
        sprite_free(t[1]);
    }
    // The list holds the addresses of the handles, so sprite_free clears the block's own fields
    // and not copies of them.
    for (spr_entry** s : {&b.name_plate, &b.wind_mark, &b.dealer_mark, &b.turn_frame, &b.status,
                          &b.point_sign, &b.riichi_stick, &b.face, &b.panel, &b.seat_frame, &b.plate_frame,
                          &b.plate_cell, &b.auto_draw, &b.stand})
        sprite_free(*s);
    for (spr_entry*& s : b.point_digit)
        sprite_free(s);
    for (spr_entry*& s : b.gauge_digit)
        sprite_free(s);
    for (spr_entry*& s : b.pip)
        sprite_free(s);
    for (spr_entry*& s : b.charge)
        sprite_free(s);
    target_release(b.status_target);
    tex_release(b.stand_tex);
    tex_release(b.face_tex);
    tex_release(b.face_ex_tex);
    for (int k = 0; k < b.member_cnt; ++k)
        member_blk_end(b.member[k]);
    // Also clears the built flag and the actor, which frees the position for another build.
    std::memset(&b, 0, sizeof b);
}

void table_screen_load(int layout)
{
    table_tex_load(layout);
    for (int i = 0; i < g_mjgamechr_cnt && i < MJGAMECHR_MAX; ++i)
        mjgamechr_draw_init(g_mjgamechr[i]);
}

// Walks the blocks and not the actor list, so a block is released even if its actor has left the
// list. The lookup still reads the actor's display index, so the actors must exist until this has
// run.
void table_screen_release()
{
    for (table_blk& b : blocks)
        if (b.built)
            mjgamechr_draw_end(b.actor);
    table_tex_free();
    g_table_layout = 0;
}

// For use when the sprites and textures are already gone or are discarded elsewhere. Called while
// the screen is loaded, it drops the handles that the release functions need.
void table_statics_reset()
{
    std::memset(blocks, 0, sizeof blocks);
    std::memset(g_table_tex, 0, sizeof g_table_tex);
    std::memset(bg_sprites, 0, sizeof bg_sprites);
    g_table_layout = 0;
}
