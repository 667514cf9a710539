// The type-group map: a table of type bytes, the edges of every range and
// the values outside every range.
#include "flow/waza_type_group.h"

#include <gtest/gtest.h>

// Runs one table of type and expected group pairs through waza_type_group, so a changed mapping
// shows up as the exact types that moved.
TEST(WazaTypeGroupTest, MapsTypeBytesToGroups)
{
    // Rows sharing a group sit together, so 53 follows 12 and 18. Group 0 is expected for types 0
    // and 1 and also for outside values such as 161 and -1.
    const struct {
        int type, group;
    } cases[] = {
        {0, 0},    {1, 0},    {2, 2},     {3, 3},     {4, 4},     {145, 4},   {5, 5},     {6, 6},
        {7, 18},   {11, 18},  {12, 7},    {18, 7},    {53, 7},    {19, 15},   {20, 16},   {21, 11},
        {22, 22},  {23, 9},   {24, 12},   {25, 13},   {26, 8},    {27, 17},   {28, 3},    {29, 21},
        {33, 21},  {34, 14},  {35, 14},   {40, 14},   {41, 14},   {58, 14},   {64, 14},   {66, 14},
        {67, 14},  {36, 1},   {37, 19},   {45, 23},   {46, 0},    {47, 24},   {56, 28},   {57, 10},
        {85, 25},  {126, 30}, {155, 32},  {156, 33},  {157, 0},   {130, 0},   {107, 0},   {108, 0},
        {112, 0},  {122, 0},  {99, 3},    {106, 3},   {154, 3},   {39, 5},    {68, 5},    {84, 5},
        {86, 5},   {98, 5},   {160, 5},   {161, 0},   {255, 0},   {-1, 0},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the streamed type tells which row
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(waza_type_group(c.type), c.group) << c.type;
}
