// Duplicating a sales document: a copy of one document (header, lines and
// the kit components of its lines) as a new one in edition, with a new date
// and number, optionally in another series, centre (and so warehouse) or
// company. TpuDuplicarVentas is the copy that delivery notes
// (puDuplicarAlbaran.h) and quotes and orders (TpuDuplicarDocumentoVentas,
// below) share; each kind says which columns stay behind, which counter
// numbers it and how the source notes the copy.
//
// The copy works on the connection given, the one the caller shares;
// Ejecutar runs it in one transaction with the counter's step and the note
// on the source's comment, and rolls it all back when a check fails or an
// error is raised.
//
// Destination: the company EmpresaDestino (0: the current one), the series
// SerieDestino (0: the source's), the centre Centro (trimmed; empty: none)
// whose warehouse (Centros.Almacen) the header and every line take. A
// destination company other than the current one must be one the user's
// group may open, as the company chooser asks.
//
// Checks that do not stop the copy (a product or warehouse missing in
// another company, and what a kind adds) put their message in Incidencias()
// as a text line; the copy runs to its end and Duplicar answers false. A
// missing destination company, source document, customer or centre in the
// destination raise EkxDCRecordNotFound.
#pragma once

#include <QDate>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>

class TkxConnection;
class TkxDataComponent;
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

namespace sales {

class TdcClientes;
class TdcDocumentosVentasCab;
class TdcDocumentosVentasLin;
class TdcDocumentosVentasLinComponentes;

// The refusal of a destination company the user's group may not open.
extern const QString kDuplicarEmpresaSinPermiso; // "No Tiene permisos para acceder a esta empresa"

class TpuDuplicarVentas : public QObject {
public:
    ~TpuDuplicarVentas() override;

    QString NumeroOrigen;   // in: the source document, of the current company
    QDate Fecha;            // in: the copy's date; today at construction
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

protected:
    TpuDuplicarVentas(QObject* owner, TkxConnection* connection);

    // What one kind of document says of its copy.
    struct TReglasCopia {
        uint8_t Contador = 0;          // the counter kind that numbers the copy
        QSet<QString> ExcluidosCab;    // header columns not copied
        bool CabSoloEscribibles = false; // read-only header columns not copied
        QSet<QString> ExcluidosLin;    // line columns not copied
        QString NotaOrigen;            // the source's note, before the new number
        int EstadoNotaHasta = 0;       // the source notes the copy while its Estado is below
    };
    // Set by the kind's constructor, with the six document components (the
    // source's header keeps its modification stamps when it notes the copy).
    TReglasCopia m_reglas;
    TkxDataComponent* m_origen = nullptr;
    TkxDataComponent* m_nuevo = nullptr;
    TkxDataComponent* m_origenLin = nullptr;
    TkxDataComponent* m_nuevoLin = nullptr;
    TkxDataComponent* m_origenComp = nullptr;
    TkxDataComponent* m_nuevoComp = nullptr;

    // Selects the source header (raising when it is missing) and its lines
    // in line order.
    virtual void LeerOrigen() = 0;
    // Selects the components of the current source line in their order.
    virtual void LeerComponentesOrigen() = 0;
    // The amounts of the new line against the new header.
    virtual void CalcularImportesLinea() = 0;
    // What a kind checks of a new line before it is posted.
    virtual void RevisarLinea() {}

    // A check failed: its message (when it has one) in the incidences, the
    // copy fails.
    void Rechazar(const QString& mensaje);

    TkxConnection* m_connection = nullptr;

private:
    void CopiarLinea(const QString& almacenCentro);

    std::unique_ptr<TkxIncidenceCollection> m_incidencias;
    masters::TdcEmpresa* m_empresa = nullptr;
    masters::TdcContadores* m_contadores = nullptr;
    masters::TdcCentros* m_centros = nullptr;
    products::TdcProductos* m_productos = nullptr;
    products::TdcAlmacenes* m_almacenes = nullptr;
    TdcClientes* m_clientes = nullptr;
    bool m_resultado = true;
};

// "Duplicar Documento Venta": the copy of a quote (TipoDoc 1, counter kind
// 7) or an order (2, counter kind 8) as a new document of the same kind.
// The quantities already served, the production and purchase orders and
// the point-of-sale figures of the lines stay behind (the new lines have
// the defaults of a new line there); a pending source (Estado 0) notes
// "Generado Duplicado en el Nº: " and the new number in its comment, one in
// history is left as it is.
class TpuDuplicarDocumentoVentas : public TpuDuplicarVentas {
public:
    TpuDuplicarDocumentoVentas(QObject* owner, TkxConnection* connection, int tipoDoc);

    int TipoDoc() const { return m_tipoDoc; }

protected:
    void LeerOrigen() override;
    void LeerComponentesOrigen() override;
    void CalcularImportesLinea() override;

private:
    int m_tipoDoc;
    TdcDocumentosVentasCab* m_cabOrigen = nullptr;
    TdcDocumentosVentasCab* m_cabNuevo = nullptr;
    TdcDocumentosVentasLin* m_linNueva = nullptr;
};

} // namespace sales
