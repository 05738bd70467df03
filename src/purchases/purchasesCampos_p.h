// What the purchase documents' data components write their field tables and
// rules with: the option words of their fields and the current row's field
// and amount by name.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMoney.h"
#include "masters/mastersCampos.h"

namespace purchases::campos {

inline constexpr unsigned Required = masters::kRequerido, Code = masters::kCodigo, Upper = masters::kMayusculas,
                          NullBlank = masters::kNuloSiVacio, Words = masters::kPalabras, SiNo = masters::kSiNo,
                          Hidden = masters::kOculto, ReadOnly = masters::kSoloLectura, NewOnly = masters::kSoloNuevo,
                          Left = masters::kIzquierda;

inline TField* F(const TkxDataComponent& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name)); }
inline Money Cur(const TkxDataComponent& dc, const char* name) { return F(dc, name)->AsCurrency(); }
inline bool Blank(const TkxDataComponent& dc, const char* name) { return F(dc, name)->AsString().trimmed().isEmpty(); }

} // namespace purchases::campos
