// The abilities page's pictures (see camp_waza.h for the page): the row
// texts on one text target with each row's buttons and pips, the character
// card, the name plate and variant tab, the currency labels, the allocation
// points and the hero's party values.
#pragma once

#include <string>
#include <vector>

// Loads the page's pictures and takes the rows' text target.
void waza_draw_init();
// Redraws every listed row from camp_work's rows and the after copy.
void waza_rows_draw();
// One text of a row's picture and its place on the screen.
struct waza_row_text {
    std::string text;
    int x, y;
    int scale;  // glyph size, percent
};
// The texts a listed row shows (none for a row not listed).
std::vector<waza_row_text> waza_row_texts(int row_id);
// The card of character c: back frame, stand picture, front frame and bond
// stones (the large stone from level 10); a hero shows its stand picture
// alone. c 0 hides the card.
void camp_waza_card_draw(int c);
// A companion's name plate and variant tab, or the hero's party values.
void waza_name_draw(int c);
// The currency labels and unit marks of the lines at (x, y0), the action
// plates, the allocation points and the hero's second background.
void waza_labels_draw(int c, int x, int y0);
// The highlight over the hovered job row (w 0 hides it).
void waza_job_hilite(int x, int y, int w, int h);
// The highlight over the hovered action button `id` at (x, y): pay, clear
// and reset (15..17) 150 x 32, the variant tabs (40..43) 80 x 26; any
// other id hides it.
void waza_button_hilite(int id, int x, int y);
// The highlight over the hovered row button (x, y, w, h) of `kind`: the
// lit minus (1) or plus (2) cell, a translucent red box over a buy button
// (10); kind 0 hides it.
void waza_row_hilite(int kind, int x, int y, int w, int h);
void waza_draw_free();
