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
    fRequired = 1u << 0,
    fCode = 1u << 1,
    fUpper = 1u << 2,
    fNullBlank = 1u << 3,
    fWords = 1u << 4,
    fSiNo = 1u << 5,
    fReadOnly = 1u << 6,
    fNewOnly = 1u << 7,
    fSerie = 1u << 8,    // pick list of a blank (0) and "A" to "Z" (1 to 26)
    fLongText = 1u << 9, // a button opens the text window on the field
    fDec4 = 1u << 10,    // input rounded to 4 decimals
    fHidden = 1u << 11,
};

inline constexpr int kSinLimite = INT_MIN;

// Which tables a row belongs to: quotes and orders, delivery notes, both,
// any (tables of their own rows).
enum : unsigned { inDoc = 1u, inAlb = 2u, inBoth = inDoc | inAlb, inAny = ~0u };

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
    int min = kSinLimite;
    int max = kSinLimite;
    bool calculated = false;
};

// Decorates each field of the list that is in the table (calculated ones
// must exist already); the key's fields are required.
void ApplyFields(TkxDataComponent& dc, std::span<const TDocField> fields, unsigned table);

// The range of an integer field set by its row (min, max), checked on post:
// "<field>: Valor fuera de rango" when the value lies outside.
void CheckRanges(const TkxDataComponent& dc, std::span<const TDocField> fields, unsigned table);

// The rows of the headers, lines and kit components of quotes, orders and
// delivery notes.
std::span<const TDocField> VentasCabFields();
std::span<const TDocField> VentasLinFields();
std::span<const TDocField> VentasLinComponentesFields();

} // namespace sales::fields
