// Deal-time team skills: which teams may use a skill at a deal timing
// (3, 4, 5 and 18 of the hand states) and in what order. The order lives in
// the game record (deal_cur, deal_cnt, deal_team).
#pragma once

// 1 when a skill of timing u may act when timing t is asked (besides u = t).
int haipai_time_ok(int t, int u);
// The team id of the first team that can act at timing t, or 0.
int dealskill_find(int t);
// Builds the deal-skill order for timing t; answers its count. A pending
// skill of type 126 cancels the other teams' pending deal skills and puts its
// team first.
int haipai_team(int t);
