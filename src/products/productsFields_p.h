// How the product tables' components decorate their declared fields: the
// option words of the product record (code, upper, null if blank, Si/No,
// module, lookup, a company display format).
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"

namespace products::fields {

// A code field: trimmed, first letter upper-cased, the characters " % & ' * |
// refused; upper-cased on input when upper, a blank stored as null when
// nullIfBlank.
inline TkxStringField* Code(const TkxDataComponent& dc, const QString& name, const QString& label, int width = -1,
                            bool upper = false, bool nullIfBlank = false)
{
    auto* f = dc.Decorate<TkxStringField>(name, label, width);
    f->GetAnnex()->SetIsCode(true);
    f->GetAnnex()->UpperCase = upper;
    f->GetAnnex()->NullIfBlank = nullIfBlank;
    return f;
}

// A small integer shown as "No" (0) and "Si" (1).
inline TkxSmallintField* SiNo(const TkxDataComponent& dc, const QString& name, const QString& label)
{
    auto* f = dc.Decorate<TkxSmallintField>(name, label);
    f->GetAnnex()->SetIsBoolean(true);
    return f;
}

// Sets the display format when the company gives one.
inline void Format(TField* field, const QString& format)
{
    if (!format.isEmpty()) field->SetDisplayFormat(format);
}

} // namespace products::fields
