// "Duplicar Albarán Venta": a copy of one delivery note (header, lines and
// the kit components of its lines) as a new note in edition, with a new
// date and number, optionally in another series, centre (and so warehouse)
// or company. The copy works on the connection given, the one the caller
// shares; Ejecutar runs it in one transaction with the counter's step and
// the note on the source's comment, and rolls it all back when a check
// fails or an error is raised.
//
// Destination: the company EmpresaDestino (0: the current one), the series
// SerieDestino (0: the source's), the centre Centro (trimmed; empty: none)
// whose warehouse (Centros.Almacen) every line takes. A destination company
// other than the current one must be one the user's group may open.
//
// Checks that do not stop the copy (a product or warehouse missing in
// another company, a stock movement the checker refuses there) add their
// message to Incidencias() as a text line; the copy runs to its end and
// Duplicar answers false. A missing destination company, source note,
// customer or centre in the destination raise EkxDCRecordNotFound.
#pragma once

#include <QDate>
#include <QObject>
#include <QString>

#include <memory>

class TkxConnection;
class TkxIncidenceCollection;

namespace masters {
class TdcCentros;
class TdcContadores;
class TdcEmpresa;
} // namespace masters
namespace products {
class TdcAlmacenes;
class TdcProductos;
} // namespace products
namespace stock {
class TqzStock;
}

namespace sales {

class TdcAlbaranesVentasCab;
class TdcAlbaranesVentasLin;
class TdcAlbaranesVentasLinComponentes;
class TdcClientes;

// The refusal of a destination company the user's group may not open.
extern const QString kDuplicarEmpresaSinPermiso; // "No Tiene permisos para acceder a esta empresa"

class TpuDuplicarAlbaran : public QObject {
public:
    TpuDuplicarAlbaran(QObject* owner, TkxConnection* connection);
    ~TpuDuplicarAlbaran() override;

    QString NumeroOrigen;   // in: the source note, of the current company
    QDate Fecha;            // in: the new note's date; today at construction
    int SerieDestino = 0;   // in: 1-26, 0 keeps the source's series
    QString Centro;         // in: the centre of the copy; empty: none
    int EmpresaDestino = 0; // in: 0 the current company
    QString NuevoNumero;    // out: the number of the copy, once made

    // The company the copy goes to.
    int Empresa() const;
    // Whether the copy goes to a company other than the current one.
    bool OtraEmpresa() const;

    // The copy inside the caller's transaction; true when every check passed.
    bool Duplicar();
    // The run: a transaction, the incidences emptied, Duplicar; committed
    // when it answers true, else rolled back; an exception rolls back and
    // goes on.
    bool Ejecutar();

    // Each adds the missing code's message to the incidences and clears
    // the result when the copy goes to another company and the code, not
    // empty, is not one of its warehouses (products).
    void CheckAlmacenDestino(int empresa, const QString& almacen);
    void CheckProductoDestino(int empresa, const QString& producto);

    TkxIncidenceCollection& Incidencias() { return *m_incidencias; }

private:
    void CopiarLinea(const QString& almacenCentro);
    void CheckStock();

    TkxConnection* m_connection = nullptr;
    std::unique_ptr<TkxIncidenceCollection> m_incidencias;
    TdcAlbaranesVentasCab* m_origen = nullptr;
    TdcAlbaranesVentasCab* m_nuevo = nullptr;
    TdcAlbaranesVentasLin* m_origenLin = nullptr;
    TdcAlbaranesVentasLin* m_nuevoLin = nullptr;
    TdcAlbaranesVentasLinComponentes* m_origenComp = nullptr;
    TdcAlbaranesVentasLinComponentes* m_nuevoComp = nullptr;
    masters::TdcEmpresa* m_empresa = nullptr;
    masters::TdcContadores* m_contadores = nullptr;
    masters::TdcCentros* m_centros = nullptr;
    products::TdcProductos* m_productos = nullptr;
    products::TdcAlmacenes* m_almacenes = nullptr;
    TdcClientes* m_clientes = nullptr;
    stock::TqzStock* m_stock = nullptr;
    bool m_resultado = true;
};

} // namespace sales
