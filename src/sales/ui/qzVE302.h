// "Albarán Venta" (VE302, Ventas › Albaranes › Entrar): the record window
// in which delivery notes are typed, corrected, printed and invoiced, on the
// design it ships (qzVE302Diseno: header, lines grid, totals panel). Every
// rule is TpcEdicionAlbaranesVentas's: the window creates one, binds its
// header and lines as its data sets and its "Variables" record to the
// totals panel, answers its hooks with real windows (the pickers and the
// windows opened by class name, the paste dialog, the input boxes, the info
// bar) and adds the menus, shortcuts and the enabling of the actions by the
// note's Estado. Opened on a number it shows that note (on [Numero, Linea]
// that line too); without one the note this user saw last ("MasterPos").
// Opened with the caller field "RecalcularTarifas" it asks once, at its
// first activation, whether the lines take new prices.
#pragma once

#include "framework/data/kxMoney.h"
#include "sales/ui/qzVentasDocumento.h"

#include <functional>

class QMenu;
class TkxDBGrid;

namespace sales {

class TpcEdicionAlbaranesVentas;

// The installation option of the partner line export (off unless the
// installation's key "Instalacion" holds ExportacionLineasSocio = 1).
bool ExportacionLineasSocioActiva();

// The shop's back-office page of an order: the address + "?controller=AdminOrders&id_order="
// + id + "&vieworder", then "&token=" + the order pages' token when it is set.
QString DireccionPedidoPrestaShop(const QString& direccionTienda, const QString& token, const QString& id);

// The line fields the paste dialog offers, in order.
QStringList CamposPegarLineasAlbaran();

class TqzVE302 : public TqzVentasDocumento {
    Q_OBJECT
public:
    explicit TqzVE302(QObject* caller = nullptr, bool embedded = false);
    ~TqzVE302() override;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void OpenData() override;
    void Find() override;
    void GoTo() override;
    void GetDeleteQuestion(TDataSet* dataSet, QString& question) override;
    void ExecuteCommand(uint8_t kind) override;
    void DoneModule() override;

    // The customer window's new note for a customer.
    void NuevoParaCliente(int cliente);

    // The window's own commands.
    void NuevoAlbaran();
    void Duplicar();
    void ImportarDeOtroAlbaran();
    void ImprimirEtiquetas();
    void VerEmbalajes();
    void PendienteDeFacturar();
    void ActividadesAlbaran();
    void TarjetaFidelizacion();
    void VerPedidoECommerce();
    void ImprimirAlbaran();
    void ImprimirFactura();
    void Retroceder();
    // The partner line export (only with ExportacionLineasSocio).
    void CheckExportacionSocio();
    void ExportarLineasSocio();
    // Enables the actions by the note's state.
    void ActualizarAcciones() override;


    TpcEdicionAlbaranesVentas* Edicion = nullptr;

    // The partner export's save dialog: true and the file name chosen
    // (starting from the remembered one); tests answer it here.
    std::function<bool(QString& fichero)> PedirFicheroExportacion;

    QMenu* maCliente = nullptr;
    QMenu* maProducto = nullptr;
    QMenu* maAcciones = nullptr;
    QMenu* maAlbaran = nullptr;
    QMenu* maImprimir = nullptr;

    QAction* actInsertar = nullptr;
    QAction* actSubirLinea = nullptr;
    QAction* actBajarLinea = nullptr;
    QAction* actImportarDeOtroAlbaran = nullptr;
    QAction* actPegarDesdeExcel = nullptr;
    QAction* actImportarDeLector = nullptr;
    QAction* actComponentesConjunto = nullptr;
    QAction* actNuevo = nullptr;
    QAction* actDuplicar = nullptr;
    QAction* actPendienteDeFacturar = nullptr;
    QAction* actVerPedidoOrigen = nullptr;
    QAction* actVerPresupuestoOrigen = nullptr;
    QAction* actVerPedidoECommerce = nullptr;
    QAction* actVerFacturaDestino = nullptr;
    QAction* actEmbalajes = nullptr;
    QAction* actRetroceder = nullptr;
    QAction* actCambiarSerie = nullptr;
    QAction* actExportarLineasSocio = nullptr;
    QAction* actImprimirAlbaran = nullptr;
    QAction* actImprimirFactura = nullptr;
    QAction* actEtiquetas = nullptr;

protected:
    TkxDataComponent* CabeceraDocumento() const override;
    void CargarDocumentoActual() override;
    void RefrescarDocumento() override;
    void RecalcularLineas(bool conPrecios) override;

private:
    void BuildHooks();
    void BuildMenus();
    void MenuCliente();
    // Opens a window by class name with a start value (the factory's
    // class-not-found error when it does not exist).
    void Abrir(const QString& clase, const Variant& valor, bool modal);
    // The delivery-note finder modally in "LOOKUP" mode (a field filter of
    // the state when estadoMenorQue is set); true and the key chosen.
    bool ElegirAlbaran(Variant& clave, bool soloPendientes);
    void AbrirAlbaranElegido(const Variant& clave);
};

} // namespace sales
