#include "purchases/pcFacturarAlbaranCompras.h"

#include "framework/data/kxExceptions.h"

#include <QHash>

namespace purchases {

const QString kClaseFacturarCompras = QStringLiteral("purchases::TpuFacturar");

namespace {

QHash<QString, TFabricaFacturarCompras>& registro()
{
    static QHash<QString, TFabricaFacturarCompras> clases;
    return clases;
}

QString clave(const QString& clase) { return clase.trimmed().toLower(); }

} // namespace

void RegistrarFacturarCompras(const QString& clase, TFabricaFacturarCompras fabrica)
{
    if (fabrica) registro().insert(clave(clase), std::move(fabrica));
    else registro().remove(clave(clase));
}

bool FacturarComprasRegistrado(const QString& clase) { return registro().contains(clave(clase)); }

TkxFacturarAlbaranesCompras* CrearFacturarCompras(const QString& clase, QObject* owner, TkxConnection* connection)
{
    const auto it = registro().constFind(clave(clase));
    if (it == registro().constEnd() || !*it) throw EkxException(QStringLiteral("No se encontró la Clase ") + clase);
    return (*it)(owner, connection);
}

} // namespace purchases
