// The warehouse transfer windows: "Traspasos" (PR335, Almacén › Traspasos ›
// Entrar), which creates and edits transfers, and "Preparar Traspaso"
// (PR337, Almacén › Expediciones › Traspasos Pendientes), which shows the
// transfers in edition read-only for their prints, labels and pallets. Both
// are record windows over the header of their own TpcEdicionTraspasos, on
// the design the program ships (data/designs/PR335.xml, PR337.xml: the
// header's fields over the lines' grid "Líneas Traspaso"); the rules are the
// component's, the windows answer its hooks and hand it find, navigation
// and the delete question.
#pragma once

#include "framework/data/kxVariant.h"
#include "framework/windows/kxUMFData.h"

class QAction;
class QMenu;
class TkxDBGrid;

namespace stock {

class TpcEdicionTraspasos;

class TqzPR335Base : public TkxMFData {
    Q_OBJECT
public:
    using TkxMFData::TkxMFData;

    void LoadUserSettings() override;
    void OpenData() override;
    void ReloadData() override;
    void Find() override;
    void GetDeleteQuestion(TDataSet* dataSet, QString& question) override;
    void Navigate(int kind) override;
    void UpdateEditActions() override;
    void DataChanged() override;
    void StateChanged() override;

    // The transfer shown (empty when none) and its Estado.
    QString Numero() const;
    int Estado() const;
    TkxDBGrid* Rejilla() const;
    void AbrirTraspaso(const QString& numero);

    // "Finalizar" / "Restroceder".
    void ToggleEstado();
    // "Imprimir", "Imprimir Etiquetas", "Palets", "Duplicar", "Crear como
    // Entrada a otra Empresa", "Importar Datos de Lector".
    void Imprimir();
    void ImprimirEtiquetas();
    void Palets();
    void Duplicar();
    void CrearEntrada();
    void ImportarLector();

    TpcEdicionTraspasos* Edicion = nullptr;
    QMenu* maTraspaso = nullptr;
    QAction* actFinalizar = nullptr;

protected:
    // The component, the data sets, the hooks and the "Producto" menu.
    void Preparar(const QString& titulo);
    // Only state-0 transfers, searched at once (the preparation window).
    virtual bool SoloPendientes() const { return false; }
    void Abrir(const QString& clase, const Variant& valor, bool modal);
    void ActualizarAcciones();
};

class TqzPR335 : public TqzPR335Base {
    Q_OBJECT
public:
    using TqzPR335Base::TqzPR335Base;
    void mfOnCreate() override;
    void Nuevo();
    void InsertarLinea();
};

class TqzPR337 : public TqzPR335Base {
    Q_OBJECT
public:
    using TqzPR335Base::TqzPR335Base;
    void mfOnCreate() override;
    // New, delete and navigation do nothing here.
    void ExecuteCommand(uint8_t kind) override;
    void Navigate(int) override {}

protected:
    bool SoloPendientes() const override { return true; }
};

namespace traspasos {

// The columns of the lines' grid.
QString ColumnasLineas();
// The window's design: the header's fields in rows and the lines' grid.
QString Diseno(const QString& clase, TDataSet* cabecera, TDataSet* lineas);

} // namespace traspasos

} // namespace stock
