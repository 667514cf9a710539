// Menu mode 30 ("st"): the first menu screen of a new game. The player picks
// the first partner among six cast characters per installed content set,
// watches the partner's introduction, and the game is set up around the
// choice before the root menu opens.
#pragma once

struct hit_mas;
struct spr_entry;
struct tex_slot;

struct st_row {
    spr_entry* face;
    spr_entry* plate;
    spr_entry* name;
    spr_entry* title;
};

struct rend_obj;

struct st_work_t {
    int count;
    int id[12];
    int hovered;
    hit_mas* hit;
    spr_entry* cursor;
    spr_entry* shade;
    spr_entry* caption;
    spr_entry* stand_spr;
    tex_slot* stand;
    tex_slot* bg_pic;
    tex_slot* plate_pic;
    tex_slot* act_pic;
    tex_slot* name_pic;
    tex_slot* info_pic;
    tex_slot* face[256];
    st_row row[12];
    // With no content set installed there is nothing to choose: a note
    // says so and any decide or cancel goes back to the title.
    rend_obj* note;
    spr_entry* note_spr;
};
// The note shown when no content set offers a candidate.
extern const char* const st_no_content_note;
extern st_work_t* st_work;
extern int st_state;

void st_init();
void st_main();
void st_exit();
// The candidates for the installed sets; the count.
int st_list(int a, int b, int* out);
// The introduction event of a partner; 0 for none.
int st_intro_evt(int partner);
// Sets the game up around the chosen partner (save byte 90628).
void st_apply();
