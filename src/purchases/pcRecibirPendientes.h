// The rules of "Productos en Pedidos Pendientes": every order line of one
// supplier still to receive (orders in Estado below 2, Cantidad not 0),
// optionally of one warehouse and one product, loaded into a memory table
// where the user types what each line receives; accepting writes one
// delivery note, new or existing, with a line for each received row, brings
// the order lines' pending quantities and totals up to date and closes the
// orders fully received. A row whose pending quantity is typed as 0 with
// nothing received closes its order line without a note line (the pending
// units and packages follow a typed pending quantity). A row
// deleted from the table deletes its order line when the picking is
// accepted, inside the acceptance's transaction: a cancelled or failed
// picking leaves every order as it was. Everything runs on a connection of
// its own (like the one given, else like the program's shared one).
//
// The memory table reuses three columns: TotUnidadesRecibidas,
// TotCantRecibida and TotEnvasesRecibidos hold what will still be pending
// after this receipt, and ToleranciaAcidez the order in which the rows
// were filled.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class TDataSet;
class TField;
class TkxConnection;
class TkxMemoryDataComponent;

namespace masters {
class TdcContadores;
}
namespace stock {
class TqzPeriodoProtegidoAlmacen2;
}

namespace purchases {

class TdcAlbaranesComprasCab;
class TdcAlbaranesComprasLin;
class TdcDocumentosComprasCab;
class TdcDocumentosComprasLin;
class TdcProveedores;

class TpcRecibirPendientes : public QObject {
public:
    explicit TpcRecibirPendientes(QObject* owner = nullptr, TkxConnection* como = nullptr);
    ~TpcRecibirPendientes() override;

    // Inputs, set before LoadPendientes: the supplier, the warehouse (empty:
    // every one), an optional product; an existing note to add lines to, or
    // for a new note (NumAlbaran empty) its date, series and supplier's
    // number. NumAlbaran holds the note written once Aceptar succeeded.
    int Proveedor = 0;
    QString Almacen;
    QString Producto;
    QString NumAlbaran;
    QDate Fecha;
    int Serie = 0;
    QString ProvAlbaran;

    // The memory table with every column of the order lines.
    TDataSet* Pendientes() const;
    // The supplier's pending order lines into the memory table, ordered by
    // description; the values the user types start at 0 and the pending
    // ones at the line's.
    void LoadPendientes();
    // Posts a pending edit, then in one transaction deletes the order lines
    // of the rows deleted and writes the note (CrearAlbaran); committed, or
    // rolled back and the error raised again.
    void Aceptar();
    // The connection the picking works on.
    TkxConnection* Conexion() const { return m_conexion; }

private:
    void CrearAlbaran();
    void AddLineaAlbaran(int linea);
    void UpdateLineaPedido();
    void CerrarPedidos();
    void BorrarLineasQuitadas();
    void CantidadCambiada(bool desdeUnidades, bool desdeEnvases);
    void Escribir(const char* campo, Money valor);
    TField* Campo(const char* campo) const;

    TkxConnection* m_conexion = nullptr;
    TkxMemoryDataComponent* m_memoria = nullptr;
    TdcDocumentosComprasCab* m_pedido = nullptr;
    TdcDocumentosComprasLin* m_pedidoLin = nullptr;
    TdcAlbaranesComprasCab* m_albaran = nullptr;
    TdcAlbaranesComprasLin* m_albaranLin = nullptr;
    TdcProveedores* m_proveedores = nullptr;
    masters::TdcContadores* m_contadores = nullptr;
    stock::TqzPeriodoProtegidoAlmacen2* m_periodo = nullptr;
    int m_posicion = 0;
    bool m_enCantidad = false, m_enUnidades = false, m_enEnvases = false;
    struct TClave {
        int TipoDoc;
        QString Numero;
        int Linea;
    };
    QList<TClave> m_quitadas;  // order lines of the rows deleted, deleted on acceptance
    QStringList m_pedidos;     // the orders the picking changed, sorted
};

} // namespace purchases
