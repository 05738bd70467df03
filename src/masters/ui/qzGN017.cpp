/*
 * Gives the classification key windows one shared body. The constructor keeps the title and the
 * key, mfOnCreate writes that key into new rows, and OpenData selects by the same key, so a row
 * added here belongs to the list the window reads again.
 */
#include "masters/ui/qzGN017.h"

#include "masters/dmAuxiliaresComercial.h"

namespace masters {

TqzClaveClasificacion::TqzClaveClasificacion(QObject* caller, bool embedded, const QString& title, const QString& tabla)
    : TkxModuleFormGrid(caller, embedded), m_title(title), m_tabla(tabla)
{
}

void TqzClaveClasificacion::mfOnCreate()
{
    dcTablasClasificacion = CreateDataComponent<TdcTablasClasificacion>(this, Connection());
    // The handler reads m_tabla through the window when a row is created, so it relies on the
    // window still existing.
    dcTablasClasificacion->OnNewRecordHandler = [this](TkxDataComponent* dc) {
        dc->FieldByName(QStringLiteral("Tabla"))->SetAsString(m_tabla);
    };
    SetTitle(m_title);
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    DataSets().Add(dcTablasClasificacion->Query());
    SetDataSet(dcTablasClasificacion->Query());
}

void TqzClaveClasificacion::OpenData()
{
    dcTablasClasificacion->SelectWhere({QStringLiteral("Tabla")}, 0, QStringLiteral("Codigo"), Variant(m_tabla),
                                       Variant(QStringLiteral("=")));
}

TqzGN017::TqzGN017(QObject* caller, bool embedded)
    : TqzClaveClasificacion(caller, embedded, QStringLiteral("Clave Clientes 1"), kClaveClientes1)
{
}

} // namespace masters
