// The editing rules of the warehouse transfers, without a widget: the header
// (numbering from counter 15 of its series, the series and warehouse of the
// user's centre, the warehouses, the project, the protected stock period,
// the finalised guard, finalising and stepping back) and the lines (numbers
// 10000 apart and the midpoint of an insert, the defaults from the header,
// the product and its barcodes, quantities, packages and units of measure,
// the price at the movement's cost, the variant checks and the exit check
// from the origin warehouse, the old units of an edited line given back,
// the rows of the barcode reader). The transfer window (TqzPR335) and the
// preparation window (TqzPR337) each own one and answer its hooks; the
// tests answer the same hooks. The lines' movements are the database's
// (stockTraspasos.h).
//
// Every change of a line re-posts the header first, so the header's guards
// also guard the lines. Refusals are the framework's exceptions (EStop with
// the message, field errors, EAbort after a declined question or the
// finalised information).
#pragma once

#include "stock/pcEdicionStock.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

class TDataSet;
class TField;
class TkxConnection;

namespace masters {
class TdcCentros;
class TdcContadores;
class TdcProyectos;
} // namespace masters
namespace products {
class TdcAlmacenes;
class TdcProductos;
class TdcProductosUnidadesMed;
class TqzExisteVariante;
} // namespace products

namespace stock {

class TdcTraspasosProductosCab;
class TdcTraspasosProductosLin;
class TqzBuscarPorEAN;
class TqzPeriodoProtegidoAlmacen2;
class TqzStock;
struct TLecturaLector;
struct TVarianteDiario;
struct TItemMenuDiario;

// The counter of transfer numbers ("Movi. Traspaso").
constexpr int kContadorTraspasos = 15;
// "TRASPASO FINALIZADO"
extern const QString kTraspasoFinalizado;
// "El almacen origen y destino deben ser distintos"
extern const QString kAlmacenesIguales;

class TpcEdicionTraspasos : public TpcEdicionStock {
public:
    // On the program's shared connection unless one is given. Reads the
    // user's centre (no message when it is missing) and keeps its series
    // and warehouse.
    explicit TpcEdicionTraspasos(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TpcEdicionTraspasos() override;

    TdcTraspasosProductosCab* Cab() const { return m_cab; }
    TdcTraspasosProductosLin* Lin() const { return m_lin; }
    TqzStock* Stock() const { return m_stock; }

    // ===== hooks (and those of TpcEdicionStock) ==========================
    // The stock-by-batch picker: true and the batch, expiry date (null:
    // none) and warehouse chosen.
    std::function<bool(const QString& producto, QString& lote, QDateTime& caducidad, QString& almacen)> ElegirLote;
    // The reader import window with its two warehouses preset: true on OK,
    // with what it read (and the warehouses as the user left them).
    std::function<bool(TLecturaLector& lectura)> LeerLector;

    // ===== the state ======================================================
    const QString& CentroUsuario() const { return m_centroUsuario; }
    int SerieCentro() const { return m_serieCentro; }
    const QString& AlmacenCentro() const { return m_almacenCentro; }
    // The transfer of that number and its lines (an empty number: none).
    void OpenTraspaso(const QString& numero);
    void LoadLineas();
    bool Navigate(int direccion);
    bool HayLineas() const;
    void PostPending();
    void GetDeleteQuestion(const TDataSet* dataSet, QString& pregunta);
    // Read-only lines (the preparation window): no line is entered or changed.
    void SetBrowseOnly(bool valor) { m_soloLectura = valor; }
    bool BrowseOnly() const { return m_soloLectura; }

    // ===== operations =====================================================
    void AssignNumero();
    // "Finalizar" / "Restroceder".
    void ToggleEstado();
    // "Insertar": a line between the current one and the one before.
    void InsertLinea();
    void SelectLote();
    void SelectVariantes();
    // The reader import window, then the lines of what it read.
    void ImportLector();
    // The lines of the grouped reader rows, numbered on from the last line,
    // in one transaction: a refused row leaves the transfer as it was and
    // raises; `despues` runs once the lines are kept (the reader's file is
    // moved then), never after a refusal.
    void ImportLector(const TLecturaLector& lectura, const std::function<void()>& despues = {});
    // The product actions of the current line.
    QList<TItemMenuDiario> MenuProducto();

private:
    // pcEdicionTraspasos.cpp
    void InstalarCabecera();
    void LeerCentro(const QString& centro, bool obligatorio);
    void CabBeforeEdit();
    // The transfer's state as the database holds it now.
    int EstadoEnBase() const;
    // Stops (the information bar, silently) on a transfer finalised here or
    // by another program since it was read.
    void ComprobarNoFinalizado();
    void CabBeforePost();
    // pcEdicionTraspasosLin.cpp
    void InstalarLineas();
    void LinBeforeInsert();
    void LinAfterEdit();
    void CheckLinea();
    void Repost();
    void TextoProducto(TField* campo, const QString& texto);
    void RellenarDesdeEAN();
    void RellenarDesdeEANPeso(const QString& codigo);
    void ValidarProducto(TField* campo);
    void FillFromProducto();
    void UpdatePrecio();
    void CambioUnidadMedida();
    void CambioCantidad();
    void CambioUnidades();
    void CambioEnvases();
    void CalcImporte();
    void ComprobarEditable();
    // The product's row in Productos(): during an import the row already
    // read for that code is not read again.
    bool LeerProductoLinea(const QString& codigo);

    TdcTraspasosProductosCab* m_cab;
    TdcTraspasosProductosLin* m_lin;
    products::TdcAlmacenes* m_almacenes;
    masters::TdcCentros* m_centros;
    masters::TdcProyectos* m_proyectos;
    TqzStock* m_stock;
    TqzPeriodoProtegidoAlmacen2* m_periodo;

    QString m_centroUsuario;
    int m_serieCentro = 1;
    QString m_almacenCentro;
    int m_nuevaLinea = 10000;
    bool m_soloLectura = false;
    // Guards.
    bool m_cambiandoEstado = false;
    bool m_reposteando = false;
    bool m_convirtiendo = false;
    bool m_rellenandoProducto = false;
    bool m_rellenandoEAN = false;
    bool m_comprobandoProducto = false;
    bool m_importando = false;
    // During an import (one transaction): the header re-posted once (its
    // row is then held until the commit), its state read once after that,
    // and the lines' warehouses found once each.
    bool m_reposteadoEnPasada = false;
    bool m_estadoEnPasada = false;
    QSet<QString> m_almacenesPasada;
};

} // namespace stock
