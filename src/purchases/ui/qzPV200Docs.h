// What the purchase quote window (PV102 "Presupuesto Compra") and the
// purchase order window (PV202 "Pedido Compra") share: a record window over
// one TpcEdicionDocumentosCompras of their kind, on the design each ships
// (header, lines grid, the running sum under the lines). The window
// creates the component, registers its header, lines and "Variables"
// record, copies the component's supplier and product entries into its
// "&Proveedor" and "&Producto" menus and the fields' pop-up menus, builds
// "&Líneas" and the document's menu, answers the component's hooks with
// real windows and enables the actions by the document's Estado (0
// "Edición", 1 "Impreso", 2 "Histórico"). Opened on a key [TipoDoc,
// Numero] it shows that document; without one the document this user saw
// last.
#pragma once

#include "framework/data/kxVariant.h"
#include "purchases/ui/purchasesVentanas.h"

class QAction;
class QMenu;
class TkxDBGrid;

namespace purchases {

class TpcEdicionDocumentosCompras;

// The design the window of the class (TqzPV102, TqzPV202) ships: the header
// in four rows, the running sum under the lines, the lines' grid between.
QString DisenoDocumentosCompras(const QString& clase, TDataSet* cabecera, TDataSet* lineas, TDataSet* variables);

class TqzPV200Docs : public TqzVentanaCompras {
    Q_OBJECT
public:
    explicit TqzPV200Docs(QObject* caller = nullptr, bool embedded = false);
    ~TqzPV200Docs() override;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void OpenData() override;
    void GetDeleteQuestion(TDataSet* dataSet, QString& question) override;
    void DataReloaded() override;

    // The kind the window edits: 1 quote, 2 order.
    virtual int TipoDocumento() const = 0;

    // The document shown: its Numero (empty when none) and Estado.
    QString Numero() const override;
    int EstadoActual() const;
    TkxDBGrid* Rejilla() const;

    // "Nuevo" (F6): always a new header.
    void NuevoDocumento();
    // The copy of another document's lines ("Importar Líneas").
    void CopiarLineas();
    // Enables the actions by the document's state.
    void ActualizarAcciones() override;

    TpcEdicionDocumentosCompras* Edicion = nullptr;

    QMenu* maProveedor = nullptr;
    QMenu* maProducto = nullptr;
    QMenu* maLineas = nullptr;
    QMenu* maDocumento = nullptr;
    QAction* actInsertar = nullptr;
    QAction* actCopiarLineas = nullptr;
    QAction* actNuevo = nullptr;
    QAction* actImprimir = nullptr;
    QAction* actCrear = nullptr;
    QAction* actPasarAHistorico = nullptr;
    QAction* actRetroceder = nullptr;

protected:
    // What tells the kinds apart.
    virtual QString Titulo() const = 0;
    virtual QString TextoCopiarLineas() const = 0;
    // The kind's entries after the copy item of "&Líneas", and its
    // document menu's items.
    virtual void MenuLineasExtra() {}
    virtual void MenuDocumentoExtra() {}
    virtual QString TextoMenuDocumento() const = 0;
    virtual QString TextoCrear() const = 0;
    virtual void Imprimir() = 0;
    virtual void Crear() = 0;

    void Abrir(const QString& clase, const Variant& valor, bool modal);
    bool AbrirOpciones(const QString& clase, const Variant& valor);
    void AbrirClave(const Variant& numero) override;
    bool NavegarCabecera(int kind) override;

private:
    void BuildHooks();
    void BuildMenus();
};

} // namespace purchases
