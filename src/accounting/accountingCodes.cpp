/*
 * Works out both values afresh on each call from the open company's options and record, keeping no
 * copy of its own.
 */
#include "accounting/accountingCodes.h"

#include "accounting/accountingOptions.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include <QStringList>

namespace accounting {

QString GetGrupoClientesPrincipal()
{
    const QStringList groups = AccountingOptions().ContableGruposClientes.split(u';', Qt::SkipEmptyParts);
    // SkipEmptyParts still keeps a part made of blanks, hence the test after trimming: " ;43;44"
    // gives 43.
    for (const QString& g : groups)
        if (!g.trimmed().isEmpty()) return g.trimmed();
    return QString();
}

int GetLongitudCodigoAuxiliar()
{
    const masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
    return r.ContableSubcuentasLong - r.ContableNivelesPC + 2;
}

} // namespace accounting
