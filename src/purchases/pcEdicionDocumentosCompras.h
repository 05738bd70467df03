// The editing rules of purchase quotes and orders, without a widget: one
// component for both kinds (TipoDoc 1 quote, 2 order, set on Cab() right
// after construction), on documents' editing frame. The header with its
// defaults, numbering (counter kind 3 quotes, 4 orders), series, centre,
// supplier (the lines take its VAT types and discount, never new prices),
// currency, delivery date carried to every line and the states "Edición",
// "Impreso" (asked once per opening before a change) and "Histórico"
// (refusing every change until it is stepped back); the lines typed by
// code, barcode, weight barcode or the supplier's reference, priced from
// the supplier's tariff (TComunDocumentosCompras), their units, packages
// and purchase unit following each other, the checks before a line is
// stored and the offer to update the tariff after; the running sum
// "SumaImportes". The quote window (TqzPV102) and the order window
// (TqzPV202) each own one component and answer its hooks; the tests and
// the benchmarks answer the same hooks.
//
// Quotes become orders and orders are received through the serving units
// of purchases (puServirDocumentosCompras).
#pragma once

#include "purchases/pcEdicionCompras.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class TDataSet;

namespace stock {
class TqzTienePedidosPendientes;
} // namespace stock

namespace purchases {

class TdcDocumentosComprasCab;
class TdcDocumentosComprasLin;

class TpcEdicionDocumentosCompras : public TpcEdicionCompras {
public:
    // On the program's shared connection (MainConnection()) unless one is
    // given. The owner calls Cab()->SetTipoDoc(1 or 2) right after.
    explicit TpcEdicionDocumentosCompras(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TpcEdicionDocumentosCompras() override;

    int TipoDoc() const;
    TdcDocumentosComprasCab* Cab() const { return m_cab; }
    TdcDocumentosComprasLin* Lin() const { return m_lin; }

    // The line's price: "Históricos" (ElegirPrecioHistorico) and
    // "Tarifas Proveedores".
    QList<TItemMenuDocumento> MenuPrecioCompra();

    // ===== hooks the screen sets (the tests answer them) ==================
    // Besides the purchase documents': the supplier's note number and date
    // of a receipt (TqzPV202C); false: cancelled.
    std::function<bool(QString& albaran, QDate& fecha)> PedirAlbaranProveedor;

    // ===== loading ========================================================
    // key: [TipoDoc, Numero] or [TipoDoc, Numero, Linea].
    void IrADocumento(const Variant& clave);
    void AbrirLineas(const Variant& clave);
    void AbrirLineasActuales();
    void Refrescar();
    void GetDeleteQuestion(const TDataSet* dataSet, QString& pregunta);

    // ===== the header =====================================================
    // 3 quotes, 4 orders, 0 anything else.
    int GetClaseContador() const override;
    // The steps of RecalcularLineas.
    enum TPaso : int { kPasoTipoIVA = 1, kPasoPrecios = 2, kPasoDtoProveedor = 3, kPasoAlmacen = 4 };
    // VAT type, prices (with conPrecios), supplier discount and warehouse
    // of every line.
    void RecalcularLineas(bool conPrecios);
    void ActualizarLineas(const QList<int>& pasos);

    // ===== states, conversions, prints ====================================
    void PasarAHistorico();
    void Retroceder();
    void ConvertirAPedido();
    void RecibirPedido();
    void ImprimirPresupuesto();
    void ImprimirPedido();

    // ===== the lines ======================================================
    void InsertarLinea();
    void CambiarProducto();

protected:
    void SeleccionarLineas() override;
    void CalcularLinea() override;
    void EditarCabeceraPropia(const std::function<void()>& cambio) override;

private:
    void InstalarEventosCabecera();
    void InstalarReglasCabecera();
    void InstalarEventosLineas();
    void InstalarReglasLineas();

    // header
    bool EnHistorico() const;
    void CambiarEstado(const QString& pregunta, int estado);
    void CopiarProveedor();
    void CambiarFechaEntrega();
    void CambiarRegimen();

    // lines
    void TextoProductoLinea(TField* campo, const QString& texto);
    void ValidarProducto(const QString& codigo);
    void CambioCantidad();
    void CambioUnidades();
    void CambioEnvases();
    void CambioCantRecibida();
    void CambioEnvasesRecibidos();
    void CantidadesIntrastat();
    void PrecioCambiado();
    void LinBeforeInsert();
    void LinAfterInsert();
    void LinBeforeEdit();
    void LinAfterEdit();
    void LinBeforePost();
    void LinAfterPost();
    void LinBeforeDelete();
    void ComprobarLimitesCantidad();

    TdcDocumentosComprasCab* m_cab = nullptr;
    TdcDocumentosComprasCab* m_cabBusqueda = nullptr;
    TdcDocumentosComprasLin* m_lin = nullptr;
    stock::TqzTienePedidosPendientes* m_pendientes = nullptr;

    int m_proveedorAnterior = 0;
    Money m_unidadesAntes, m_importeAntes;
    Money m_ultimoCoste;
    QString m_productoAsociado;
    Money m_unidadesAsociado;

    bool m_forzado = false;
    bool m_recienAbierto = false;
    bool m_precioCambiado = false;
    bool m_guardandoCabecera = false;
    bool m_cambiandoEnvases = false;
    bool m_cambiandoFechas = false;
};

} // namespace purchases
