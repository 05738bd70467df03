// The technical sheet of one product revision (module PR051, "Ficha Técnica
// Producto"): a record window whose design docks the section grids and the
// pictures of the sheet. Only a sheet in "Edición" can be changed: any edit
// or delete of it, and every line change of its sections (each re-posts the
// sheet), is refused with the text of MensajeFichaSoloEdicion() in the
// information bar. "Nueva" (F6) asks for the next revision (TqzPR051D),
// by default a copy of the revision on screen; "Cambiar Estado" moves the
// sheet through its states with their stamps; deleting, only in "Edición",
// removes the sheet's folder of linked files after the user's yes. The
// product is the caller's TdcProductos when the opener hands one.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"
#include "framework/windows/kxUMFData.h"

namespace products {

class TdcProductos;
class TdcProductosFichaTecnica;
class TqzPR051Base;

class TqzPR051 : public TkxMFData {
    Q_OBJECT
public:
    explicit TqzPR051(QObject* caller = nullptr, bool embedded = false);
    ~TqzPR051() override;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void OpenData() override;
    void AfterShowModule() override;
    void Navigate(int kind) override;
    void DataReloaded() override;
    void DataChanged() override;
    void ActionExecute(QAction* action) override;
    void ExecuteCommand(uint8_t kind) override;
    QString LinkedFilesFolder() const override;

    // The actions of the menus.
    // "Nueva": a new record, which runs the new-revision flow.
    void Nueva();
    // "Cambiar Estado": the right, the choice of state, the change.
    void CambiarEstado();
    // Deletes the sheet on screen (only in "Edición", after "¿Borrar?"),
    // then its folder after the user's yes; false when nothing was deleted.
    bool Borrar();
    // The focused section grid's line actions (the sheet saved first).
    void InsertarLinea();
    void SubirLinea();
    void BajarLinea();
    void Traducciones();
    void ArchivosVinculados();
    void Alergenos();
    void Imprimir(bool comercial);

    // The docked section grid holding the focused control, or nullptr.
    TqzPR051Base* SeccionConFoco() const;
    // The revision shown last (PR050 positions on it afterwards).
    int RevisionMostrada() const { return m_revisionMostrada; }
    QString CodProducto() const;

    TdcProductosFichaTecnica* dcFicha = nullptr;
    TdcProductos* dcProductos = nullptr;
    bool ProductoCompartido() const { return !m_productoPropio; }

    QAction* actNueva = nullptr;
    QAction* actCambiarEstado = nullptr;
    QAction* actTraducciones = nullptr;
    QAction* actArchivos = nullptr;
    QAction* actImprimirTecnica = nullptr;
    QAction* actImprimirComercial = nullptr;
    QAction* actInsertarLinea = nullptr;
    QAction* actSubirLinea = nullptr;
    QAction* actBajarLinea = nullptr;

private:
    void BuildMenus();
    void FlujoNuevaRevision();
    void MostrarRevisionPendiente();
    void RecargarNutricion();
    QString NombreProducto() const;

    bool m_productoPropio = false;
    bool m_cambiandoEstado = false;
    bool m_borrando = false;
    int m_revisionPendiente = 0;
    int m_revisionMostrada = 0;
    QString m_codigoPendiente;
};

// "Nueva Ficha Técnica": the next revision of the product and the model it
// is copied from (any company, product and revision; "Copiar Modelo").
class TqzPR051D : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void LoadUserSettings() override;
    void Execute() override;

    // The product the sheet is made for.
    void SetProducto(const QString& codigo, const QString& nombre);
    // The values the dialog opens with.
    void SetValores(int revision, bool modelo, int origenEmpresa, const QString& origenProducto, int origenRevision);
    // The revision written (after OK).
    int Revision() const;

private:
    QString m_codigo;
    QString m_nombre;
};

} // namespace products
