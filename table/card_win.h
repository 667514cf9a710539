// The card window of the two-seat table: the player's team plays up to
// three of the cards in its charge log. Every played card gives its
// member's bonuses for that card kind; three cards of one kind call a
// master skill of the team's master member (ids 461, 460, 459), three of
// one member call that member's special move (a skill of class 4), and the
// combination becomes the skill the seat uses at once. A help button leads
// to the table's help window.
//
// The discard handler opens it (card button or "カード"), polls it once a
// frame until it answers nonzero and closes it; the match's end closes it
// too. Owns the static window record.
#pragma once

#include <cstdint>

struct btl_member;
struct mjgamechr;
struct mjbtlteam;
struct seat_rec;
struct waza_rec;

constexpr int CARD_WIN_CARDS = 5;
constexpr int CARD_WIN_MOVES = 3;
constexpr int CARD_WIN_PLAY = 3;  // cards played at once (all when fewer)

// The master skills by card kind 0, 1, 2, then the one used without a
// combination.
constexpr int CARD_MASTER_IDS[4] = {461, 460, 459, 462};

// What card_win_ctrl answers.
enum card_win_result : int32_t {
    CARD_WIN_RUNNING = 0,
    CARD_WIN_CLOSED = 1,    // left without playing
    CARD_WIN_PLAYED = 2,    // cards played, no skill (the window is closed)
    CARD_WIN_SKILL = 146,   // a combination skill is recorded (the caller closes)
    CARD_WIN_XCHG = -300,   // the same, then a one-tile exchange follows
};

struct card_win_card {
    int32_t chr_id;
    int32_t kind;       // 0, 1, 2
    int32_t selected;
    btl_member* member; // null when no member of the team has that character
};

struct card_win_move {
    int32_t chr_id;
    waza_rec* waza;     // the member's special move
    btl_member* member;
};

// The cards, special moves and master skills of one team: what the window
// offers and what playing reads.
struct card_win_set {
    mjbtlteam* team;
    seat_rec* seat;
    int32_t cnt;
    card_win_card card[CARD_WIN_CARDS];
    int32_t move_cnt;
    card_win_move move[CARD_WIN_MOVES];
    waza_rec* master[4];  // by CARD_MASTER_IDS; null when the master lacks it
};

// Fills the set from the team's charge log and members.
void card_win_collect(card_win_set& set, mjbtlteam* team, seat_rec* seat);
// Plays the selected cards of the set: bonuses, card flags, the charge log
// emptied, the combination recorded. Answers CARD_WIN_PLAYED, _SKILL or
// _XCHG.
int32_t card_win_play(card_win_set& set);

// The window of the actor's team (the first table actor's, the player at
// this machine, when null); nothing when one is open or there is no team.
void card_win_init(mjgamechr* a = nullptr);
int32_t card_win_ctrl();
void card_win_close();
bool card_win_is_open();
// The open window's cards (null when closed), the card under the cursor as
// the mouse or the keys would put it (-1 none), and the help button's hover.
const card_win_set* card_win_cur();
void card_win_hover_set(int card);
void card_win_help_hover_set(bool on);
