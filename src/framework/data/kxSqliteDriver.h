// What the SQLite driver gives its connections beyond SQLite itself.
#pragma once

#include <QByteArray>

// The lower() and upper() of the driver's connections, in place of
// SQLite's, which fold ASCII only: `bytes` bytes of UTF-8 folded, so that
// case-insensitive comparisons treat "Ñ" and "ñ" alike, as on the server.
QByteArray FoldTextCase(const char* utf8, int bytes, bool upper);
