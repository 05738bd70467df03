// Pieces of the text of a page design that a report ships with: a fixed
// text (TkxQRLabel) and a data field (TkxQRDBText) of a band, at (left,
// top) with their width and height in the design's units, written at the
// band's level.
#pragma once

#include <QString>

QString KxDesignLabel(const char* name, int left, int top, int width, const QString& caption, int height = 18);
QString KxDesignDBText(const char* name, int left, int top, int width, const char* dataSet, const char* field, int height = 18);
