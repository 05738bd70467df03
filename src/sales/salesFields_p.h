// How the sales documents' components decorate their declared fields: one
// row per field with its caption, width and the option words of the
// documents' tables (required, code, upper case, null if blank, word search,
// Si/No, read-only, new only, series letter, a lookup list, a module window,
// a company display format, a lookup key prefix, option texts, a title from
// the company, a range).
#pragma once

#include "framework/data/kxDBComponent.h"

#include <climits>
#include <span>

namespace sales::fields {

enum : unsigned {
    Required = 1u << 0,
    Code = 1u << 1,
    Upper = 1u << 2,
    NullBlank = 1u << 3,
    Words = 1u << 4,
    SiNo = 1u << 5,
    ReadOnly = 1u << 6,
    NewOnly = 1u << 7,
    Serie = 1u << 8,    // pick list of a blank (0) and "A" to "Z" (1 to 26)
    LongText = 1u << 9, // a button opens the text window on the field
    Dec4 = 1u << 10,    // input rounded to 4 decimals
    Hidden = 1u << 11,
};

inline constexpr int kNone = INT_MIN;

// Which tables a row belongs to: quotes and orders, delivery notes, both,
// any (tables of their own rows).
enum : unsigned { Doc = 1u, Alb = 2u, Both = Doc | Alb, Any = ~0u };

struct TDocField {
    unsigned in;
    const char* name;
    const char* label;            // nullptr: the title comes from the company (title)
    unsigned flags = 0;
    int width = -1;
    const char* lookup = nullptr;
    const char* module = nullptr;
    const char* format = nullptr; // a company format's name, or "=" and the format itself
    const char* keyWith = nullptr;
    const char* options = nullptr; // "|"-list of option texts
    // The company's title of a free field (a parameter name), or "ATTRn"
    // for the title of product attribute n.
    const char* title = nullptr;
    int min = kNone;
    int max = kNone;
    bool calculated = false;
};

// Decorates each field of the list that is in the table (calculated ones
// must exist already).
void ApplyFields(const TkxDataComponent& dc, std::span<const TDocField> fields, unsigned table);

// The range of an integer field set by its row (min, max), checked on post:
// "<field>: Valor fuera de rango" when the value lies outside.
void CheckRanges(const TkxDataComponent& dc, std::span<const TDocField> fields, unsigned table);

// The rows of the headers, lines and kit components of quotes, orders and
// delivery notes.
std::span<const TDocField> VentasCabFields();
std::span<const TDocField> VentasLinFields();
std::span<const TDocField> VentasLinComponentesFields();

} // namespace sales::fields
