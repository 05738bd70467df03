// "Albarán Compra" (PV302, Compras › Albaranes › Entrar): the record window
// in which a purchase delivery note is typed and corrected, on the design it
// ships (data/designs/PV302.xml: the header in four rows, the lines' grid,
// the running sum "Suma Importes" under it). Every rule is
// TpcEdicionAlbaranesCompras's: the window creates one, binds its header
// and lines as its data sets and its "Variables" record to the totals
// panel, answers its hooks with real windows (product search, variants,
// batches, price history, pending orders, the invoice's options, the line
// window) and adds the menus, shortcuts and the enabling of the actions by
// the note's Estado (0 "Edición", 1 "Editado", 2 "Facturado", 3
// "Histórico"). The documents made from a note, its prints and labels open
// by their class names. Opened on a number it shows that note (on
// [Numero, Linea] that line too); without one the note this user saw last.
#pragma once

#include "framework/data/kxVariant.h"
#include "purchases/ui/purchasesVentanas.h"

class QAction;
class QMenu;
class TDataSet;
class TkxDBGrid;

namespace purchases {

class TpcEdicionAlbaranesCompras;

// The design the window ships: the header in four rows, the lines' grid,
// the running sum under the lines.
QString DisenoAlbaranCompra(TDataSet* cabecera, TDataSet* lineas, TDataSet* variables);

class TqzPV302 : public TqzVentanaCompras {
    Q_OBJECT
public:
    explicit TqzPV302(QObject* caller = nullptr, bool embedded = false);
    ~TqzPV302() override;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void OpenData() override;
    void GetDeleteQuestion(TDataSet* dataSet, QString& question) override;
    void DataReloaded() override;

    // The note shown: its Numero (empty when none) and Estado.
    QString Numero() const override;
    int EstadoActual() const;
    TkxDBGrid* Rejilla() const;

    // The window's commands.
    void NuevoAlbaran();
    void CrearDesdePedidosPendientes();
    void PedidosVentasPendientes();
    void OrdenesTrabajoPendientes();
    void Facturar();
    void ModificarAlbaranFacturado();
    void ImprimirAlbaran();
    void ImprimirEtiquetas();
    void CambiarSerie();
    void CrearAlbaranVenta();
    void CrearTraspaso();
    void CrearEntradaEmpresa();
    // Enables the actions by the note's state.
    void ActualizarAcciones() override;

    TpcEdicionAlbaranesCompras* Edicion = nullptr;

    QMenu* maProveedor = nullptr;
    QMenu* maProducto = nullptr;
    QMenu* maLineas = nullptr;
    QMenu* maAlbaran = nullptr;
    QAction* actInsertar = nullptr;
    QAction* actCrearDesdePendientes = nullptr;
    QAction* actPedidosVentasPendientes = nullptr;
    QAction* actOrdenesTrabajoPendientes = nullptr;
    QAction* actNuevo = nullptr;
    QAction* actFacturar = nullptr;
    QAction* actModificarFacturado = nullptr;
    QAction* actImprimirAlbaran = nullptr;
    QAction* actImprimirEtiquetas = nullptr;
    QAction* actCambiarSerie = nullptr;
    QAction* actCrearAlbaranVenta = nullptr;
    QAction* actCrearTraspaso = nullptr;
    QAction* actCrearEntradaEmpresa = nullptr;

private:
    void BuildHooks();
    void BuildMenus();
    // The note opened by its key (a pending header edit dropped first).
    void AbrirClave(const Variant& clave) override;
    QString ClaseBuscador() const override { return QStringLiteral("TqzPV301"); }
    bool NavegarCabecera(int kind) override;
    // "Productos en Pedidos Pendientes" (TqzPV302P) on this note, modally:
    // true when it closed with OK.
    bool AbrirPendientes(const QString& producto);
    // A dialog of a document made from this note, opened by its class name
    // with the note's number, modally; the note read again after.
    void AbrirDocumentoDestino(const QString& clase);
    // A print window by its class name, modally, with one field filter.
    void AbrirImpresion(const QString& clase, const QString& tabla);
    QString CampoLinea(const char* campo) const;
};

} // namespace purchases
