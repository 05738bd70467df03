/*
 * Names the table and builds its fields in a loop over five type groups of twelve, 61 fields with
 * Contador, which comes first.
 */
#include "accounting/dmZEVTemporal.h"

#include "accounting/accountingSchema.h"
#include "accounting/dmZEVCampos_p.h"

namespace accounting {

using namespace campos;

void TdcZEVTemporal::GetParams(TkxDCParams& params)
{
    params.Table = &accounting::Table(QStringLiteral("ZEVTemporal"));
}

void TdcZEVTemporal::DefineFields()
{
    SetCaption(QStringLiteral("ZEVTemporal"));
    Audited = false;
    TField* contador = Campo(*this, "Contador", QStringLiteral("Contador"), -1, fReadOnly);
    contador->SetReadOnly(true);
    for (const char* grupo : {"Texto", "Entero", "Money", "Float", "Fecha"}) {
        const QString prefijo = QString::fromLatin1(grupo);
        const bool texto = prefijo == QLatin1String("Texto");
        for (int n = 1; n <= 12; ++n) {
            const QString nombre = prefijo + QString::number(n);
            // Names run from Texto1 to Fecha12; the Texto columns are given a length of 15 and the
            // others pass -1.
            Campo(*this, nombre.toLatin1().constData(), nombre, texto ? 15 : -1, fHidden);
        }
    }
}

} // namespace accounting
