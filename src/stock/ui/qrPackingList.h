// The packing list of a document's packages (a transfer's, a delivery
// note's): the report both stand on. It offers its stored design the
// packing-list rows "dcPickingList" (the packages' contents in the order
// of their codes, then by line; the tables <prefix>Embalajes,
// <prefix>EmbalajesContenido and <prefix>Lin of the document), the line of
// the current row (the lines component, positioned on each row),
// "dcProductos" of that line, "CabeceraVars" (Pagina, restarting at each
// copy and increased at each page, Copia, NombreUsuario, FechaImpresion,
// the three address blocks the document fills or leaves empty, the
// CL01/CL02 descriptions) and "LineasVars" (the PR01/PR02 descriptions of
// the line and the production date of its batch). The option "Copias"
// (default 1) is the number of copies.
#pragma once

#include "framework/reports/ui/kxQueryPageReport.h"

#include <functional>

class TkxMemoryDataComponent;
class TkxQuery;

namespace masters {
class TdcTablasClasificacion;
}
namespace products {
class TdcProductos;
}

namespace stock {

class TqzGetFechaProduccionLote;

class TqrPackingList : public TkxQueryPageReport {
    Q_OBJECT
public:
    // `prefijo` names the document's tables ("AlbaranesVentas").
    TqrPackingList(QObject* owner, TkxConnection* connection, const QString& prefijo);

    void DefineVariables(TkxMemoryDataComponent*) override {}
    void BeforeExecute() override;
    void StartPage() override;

    // The packages' contents of a document, bound to the company and number.
    void AbrirPickingList(const QString& numero);

    TkxQuery* dcPickingList = nullptr;
    products::TdcProductos* dcProductos = nullptr;
    masters::TdcTablasClasificacion* dcClasificacion = nullptr;
    TkxMemoryDataComponent* CabeceraVars = nullptr;
    TkxMemoryDataComponent* LineasVars = nullptr;

protected:
    // The document's lines component, positioned on each packing-list row.
    void EnlazarLineas(TkxDataComponent* lineas);
    // A new record of "CabeceraVars" for the copy, in append state (the
    // caller adds what is its own and posts it).
    TDataSet* NuevasCabeceraVars(int copia, int operador, const QString& clave1, const QString& clave2);
    // Called with the product of the line while its variables are filled.
    virtual void LineaMostrada(const QString& producto) { Q_UNUSED(producto); }
    // The description of a code in a classification table; empty when none.
    QString Clasificacion(const QString& tabla, const QString& codigo);
    // The option "Copias" (null when none was given).
    Variant OpcionCopias() const;
    void LlenarLineasVars();

    TkxConnection* m_connection;

private:
    QString m_prefijo;
    TkxDataComponent* m_lineas = nullptr;
    bool m_enLineas = false;
    std::function<QString(int)> m_nombreUsuario;
    TqzGetFechaProduccionLote* m_fechaProduccion = nullptr;
};

} // namespace stock
