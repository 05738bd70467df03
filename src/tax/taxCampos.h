// The values of a query's fields as the tax forms read them: a null field
// as an empty text, 0, no amount or no date.
#pragma once

#include "framework/data/kxDataSet.h"
#include "framework/data/kxMoney.h"

#include <QDate>
#include <QString>

namespace tax::campos {

inline QString Texto(const TField* f) { return f->IsNull() ? QString() : f->AsString(); }
inline Money Importe(const TField* f) { return f->IsNull() ? Money() : f->AsCurrency(); }
inline int Entero(const TField* f) { return f->IsNull() ? 0 : f->AsInteger(); }
inline QDate Fecha(const TField* f) { return f->IsNull() ? QDate() : f->AsDateTime().date(); }

} // namespace tax::campos
