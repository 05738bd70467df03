/*
 * Keeps a process-wide table from class name to factory and builds invoicing units from it.
 * Registering, asking and creating share one key function, so they agree on a name however it was
 * typed.
 */
#include "purchases/pcFacturarAlbaranCompras.h"

#include "framework/data/kxExceptions.h"

#include <QHash>

namespace purchases {

const QString kClaseFacturarCompras = QStringLiteral("purchases::TpuFacturar");

namespace {

QHash<QString, TFabricaFacturarCompras>& facturarRegistro()
{
    // Built on first use, so a registration made during another file's static initialisation
    // already finds it.
    static QHash<QString, TFabricaFacturarCompras> clases;
    return clases;
}

// " Purchases::TPUFacturar " and "purchases::TpuFacturar" give the same key.
QString facturarClave(const QString& clase) { return clase.trimmed().toLower(); }

} // namespace

void RegistrarFacturarCompras(const QString& clase, TFabricaFacturarCompras fabrica)
{
    if (fabrica) facturarRegistro().insert(facturarClave(clase), std::move(fabrica));
    else facturarRegistro().remove(facturarClave(clase));
}

bool FacturarComprasRegistrado(const QString& clase) { return facturarRegistro().contains(facturarClave(clase)); }

TkxFacturarAlbaranesCompras* CrearFacturarCompras(const QString& clase, QObject* owner, TkxConnection* connection)
{
    const auto it = facturarRegistro().constFind(facturarClave(clase));
    if (it == facturarRegistro().constEnd() || !*it) throw EkxException(QStringLiteral("No se encontró la Clase ") + clase);
    return (*it)(owner, connection);
}

} // namespace purchases
