// What the quote window (VE102 "Presupuesto Venta") and the order window
// (VE202 "Pedido Venta") share: a record window over one
// TpcEdicionDocumentosVentas of their kind, on the design each ships
// (header, lines grid, totals panel). The window creates the component,
// binds its header and lines as its data sets and its "Variables" record
// to the totals panel, copies the component's menus into its "&Cliente"
// and "&Producto" menus and the fields' pop-up menus, answers its hooks
// with real windows (pickers, option windows by class name, the paste
// dialog, the text editor, the information and status bars) and enables
// the actions by the document's Estado (0 open, any other value history).
// Opened on a key [TipoDoc, Numero] it shows that document ([TipoDoc,
// Numero, Linea]: that line too); without one the document this user saw
// last ("MasterPos"). Opened with the caller field "RecalcularTarifas" it
// asks once, at its first activation, whether the lines take new prices.
#pragma once

#include "documents/ui/documentsVentana.h"
#include "framework/data/kxVariant.h"
#include "sales/ui/qzVentasDocumento.h"

#include <QList>

class QMenu;
class TkxDBGrid;

namespace documents {
struct TItemMenuDocumento;
}

namespace sales {

class TpcEdicionDocumentosVentas;
using documents::TItemMenuDocumento;

using documents::CopiarItemsDocumento;
using documents::MenuEmergenteDocumento;

class TqzVE200Docs : public TqzVentasDocumento {
    Q_OBJECT
public:
    explicit TqzVE200Docs(QObject* caller = nullptr, bool embedded = false);
    ~TqzVE200Docs() override;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void OpenData() override;
    void Find() override;
    void GoTo() override;
    void GetDeleteQuestion(TDataSet* dataSet, QString& question) override;

    // The kind the window edits: 1 quote, 2 order.
    virtual int TipoDocumento() const = 0;

    // The customer window's new document for a customer.
    void NuevoParaCliente(int cliente);

    // The window's own commands.
    void NuevoDocumento();
    void Duplicar();
    void ImportarDeOtroDocumento();
    void CalculoNecesidades();
    void ActividadesDocumento();
    // Enables the actions by the document's state.
    void ActualizarAcciones() override;


    TpcEdicionDocumentosVentas* Edicion = nullptr;

    QMenu* maCliente = nullptr;
    QMenu* maProducto = nullptr;
    QMenu* maLineas = nullptr;
    QMenu* maDocumento = nullptr;
    QMenu* maImprimir = nullptr;

    QAction* actInsertar = nullptr;
    QAction* actSubirLinea = nullptr;
    QAction* actBajarLinea = nullptr;
    QAction* actImportarDeOtro = nullptr;
    QAction* actPegarDesdeExcel = nullptr;
    QAction* actComponentesConjunto = nullptr;
    QAction* actNuevo = nullptr;
    QAction* actDuplicar = nullptr;
    QAction* actCalculoNecesidades = nullptr;
    QAction* actPasarAHistorico = nullptr;
    QAction* actRetroceder = nullptr;

protected:
    TkxDataComponent* CabeceraDocumento() const override;
    void CargarDocumentoActual() override;
    void RefrescarDocumento() override;
    void RecalcularLineas(bool conPrecios) override;
    // What tells the kinds apart.
    virtual QString Titulo() const = 0;
    virtual QString ClaseBuscador() const = 0;
    // "Actividades Presupuesto..." / "Actividades Pedido..." and the CRM
    // window of the document.
    virtual QString TextoActividadesDocumento() const = 0;
    virtual QString ClaseActividadesDocumento() const = 0;
    // The needs list of the document (TqzVE221P / TqzVE221D).
    virtual QString ClaseNecesidades() const = 0;
    // "Importar de otro Presupuesto..." / "Importar de otro Pedido...".
    virtual QString TextoImportar() const = 0;
    // The kind's entries of "&Líneas" after "Componentes Conjunto", its
    // document menu and its print menu.
    virtual void MenuLineasExtra() {}
    virtual void MenuDocumento() = 0;
    virtual void MenuImprimir() = 0;
    // The lines fields the kind hides.
    virtual QStringList CamposLineasOcultos() const { return {}; }

    // Opens a window by class name with a start value; the line's kit
    // components and memo get the lines as link component, the order's
    // delivery notes the header.
    void Abrir(const QString& clase, const Variant& valor, bool modal);
    // An options window by class name, modally: true on OK.
    bool AbrirOpciones(const QString& clase, const Variant& valor);
    void AbrirClave(const Variant& numero, const Variant& linea = Variant());

private:
    void BuildHooks();
    void BuildMenus();
    void AsignarMenuCampo(TDataSet* dataSet, const QStringList& campos, QMenu* menu);
    bool PegarDesdeExcel(const QString& columnasDefecto, QString& columnas);
};

} // namespace sales
