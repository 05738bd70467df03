// What the SQLite driver gives its connections beyond SQLite itself.
#pragma once

#include <QByteArray>

struct sqlite3;

// The lower() and upper() of the driver's connections, in place of
// SQLite's, which fold ASCII only: `bytes` bytes of UTF-8 folded, so that
// case-insensitive comparisons treat "Ñ" and "ñ" alike, as on the server.
QByteArray FoldTextCase(const char* utf8, int bytes, bool upper);
// Gives a handle the functions the driver's connections have: lower() and
// upper() above, string_agg, and the dialect's kx_sum_money, kx_money_add
// and kx_next_number, which the program's views and triggers call. For
// code that opens SQLite straight (the benchmarks' baselines).
void AddDriverFunctions(sqlite3* db);
