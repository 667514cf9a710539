// A scripted player for whole matches in tests: it answers the windows of
// the player's seat through their items as the mouse would, wins when it
// may, declares riichi, calls the first few times it is offered a call, and
// otherwise discards what the computer would.
#pragma once

#include <set>

#include "app/hit.h"
#include "mahjong/cpu_sute.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "platform/input_words.h"
#include "table/bafu.h"
#include "table/selwin.h"

struct scripted_player {
    std::set<int> kinds_seen;
    std::set<int> chosen;  // the commands chosen
    int decisions = 0;
    int calls_left = 2;    // calls spoil riichi: only the first few

    static int item_of(int id)
    {
        for (int i = 0; i < g_selwin->cnt; ++i)
            if (g_selwin->item[i].cls == SELWIN_COM && g_selwin->item[i].id == id &&
                g_selwin->item[i].state == SELWIN_ST_OK)
                return i;
        return -1;
    }

    // Sets this frame's input words for the next frame of the match.
    void act()
    {
        g_BtnTrigger = 0;
        g_BtnRepeat = 0;
        if (!g_selwin) {
            // the draw prompt and the hand cursor: the computer's pick of
            // the discard, so that the hand gets somewhere. The pick is made
            // with the keys: with the mouse the table's cursor follows the
            // pointer, and nothing is chosen while it points at no tile.
            for (int i = 0; i < g_mjgamechr_cnt; ++i) {
                mjgamechr* a = g_mjgamechr[i];
                if (a && a->team && a->team->cpu_flag == 0 && a->team->pks == 145 &&
                    (a->sute_sel >= 0 || g_bafu.hai_sel_on) && a->seat) {
                    g_KeyInputMode = 1;  // the cursor stands on a tile that may go
                    const int slot = a->seat->riti_req ? -1 : cpu_sute(a);
                    if (slot >= 0)
                        a->sute_sel = slot;
                }
            }
            g_BtnTrigger = BTN_DECIDE;
            return;
        }
        g_KeyInputMode = 0;  // the windows are answered by pointing at their items
        ++decisions;
        kinds_seen.insert(g_selwin->kind);
        int pick = -1;
        switch (g_selwin->kind) {
        case SELWIN_K_HAIPAI: pick = item_of(MJCOM_HAIPAI); break;
        case SELWIN_K_TURN:
            for (int id : {MJCOM_TUMO, MJCOM_KAN, MJCOM_RITI})
                if (pick < 0)
                    pick = item_of(id);
            break;
        case SELWIN_K_RON:
            pick = item_of(MJCOM_RON);
            for (int id : {MJCOM_PON, MJCOM_CHI, MJCOM_KAN})
                if (pick < 0 && calls_left > 0)
                    pick = item_of(id);
            if (pick >= 0 && g_selwin->item[pick].id != MJCOM_RON)
                --calls_left;
            break;
        case SELWIN_K_TYANKAN: pick = item_of(MJCOM_TYANKAN); break;
        case SELWIN_K_NAKI:
            if (g_selwin->naki_hit && g_selwin->naki_hit->count > 0) {
                g_selwin->naki_hit->current = 0;
                g_BtnTrigger = BTN_DECIDE;
                return;
            }
            break;
        default: break;
        }
        if (pick < 0) {
            g_BtnTrigger = BTN_CANCEL;
            return;
        }
        chosen.insert(g_selwin->item[pick].id);
        selwin_hover_set(g_selwin, pick);
        g_BtnTrigger = BTN_DECIDE;
    }
};

