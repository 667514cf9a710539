// Pieces the special-match and partner scenes share: the entry cells with
// their hotspot group, the background, band, shade and title, the stand
// pictures, the hover with its highlight, and the release of all of it.
#pragma once

#include "menus/sp_scene.h"

// Releases the entry cells and their hotspot group.
void list_cells_free(list_scene_t& w);
// Takes the cells' sprites and a hotspot group named `name` over the
// entries' places (w.x, w.y), columns x rows, cells cw x ch.
void list_cells_build(list_scene_t& w, const char* name, int columns, int rows, int cw, int ch);
// An entry outside the tables is skipped with a log line.
void list_skip_log(const char* scene, int id);
void list_bg(list_scene_t& w, const char* label);
void list_band(list_scene_t& w, int y, int h);
void list_title(list_scene_t& w, int x, int y);
void list_stands_free(list_scene_t& w);
void list_stand_show(list_scene_t& w, int k, int id, int x, int priority);
// Follows the hovered cell: the highlight over it, sound 1 on a change.
// True when the hovered entry changed (the info box is closed then).
bool list_hover(list_scene_t& w, int cw, int ch);
void list_cursor_rect(list_scene_t& w, int x, int y, int cw, int ch);
// Hides the scene for the talk: the shell's plates, band, shade, title,
// cells and highlight.
void list_hide_all(list_scene_t& w);
// Frees everything list_* took (cells, group, band, shade, title, stand
// pictures, background, highlight, pictures).
void list_release(list_scene_t& w);
