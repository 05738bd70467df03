// What the two stock-journal windows share ("Diario de Entradas/Salidas",
// PR310, and "Regularización Stocks", PR320): a record window over the
// header of its own TpcEdicionDiariosMovProductos, told the kind it edits.
// The header is the main data set, header and lines the design's data sets
// and the product a further source; the journal shown last is remembered.
// The window answers the rules' hooks with real windows (those of later
// areas opened by class name, so that a missing one ends in the factory's
// message), copies the rules' pop-up menus onto the fields and its
// "Producto" menu, and hands find, go-to, navigation and the delete
// question to the rules. Every rule is the component's.
#pragma once

#include "framework/data/kxNameRegistry.h"
#include "framework/data/kxVariant.h"
#include "framework/windows/kxUMFData.h"

#include <QDateTime>

class QMenu;
class TkxDBGrid;

namespace stock {

class TpcEdicionDiariosMovProductos;
struct TItemMenuDiario;

// A window of this library that has no catalogue entry, made by its class
// (the journal windows' print, labels and date dialog).
template <class T>
T* CrearVentana(QObject* caller)
{
    std::unique_ptr<T> w(new T(caller));
    w->SetClassName(KxClassName<T>());
    w->AfterConstruction();
    return w.release();
}

class TqzDiarioMovProductos : public TkxMFData {
    Q_OBJECT
public:
    using TkxMFData::TkxMFData;

    void LoadUserSettings() override;
    void OpenData() override;
    void ReloadData() override;
    void Find() override;
    void GoTo() override;
    void GetDeleteQuestion(TDataSet* dataSet, QString& question) override;
    void Navigate(int kind) override;
    void UpdateEditActions() override;
    void DataChanged() override;
    void StateChanged() override;

    // The journal shown: its Numero (empty when none) and Estado.
    QString Numero() const;
    int Estado() const;
    // The lines' grid of the design.
    TkxDBGrid* Rejilla() const;
    // Opens the journal [kind, numero].
    void AbrirDiario(const QString& numero);
    // "Duplicar": the date dialog (TqzPR320M); a date gives the copy, opened
    // in its own window.
    void Duplicar();

    TpcEdicionDiariosMovProductos* Edicion = nullptr;
    QMenu* maProducto = nullptr;

protected:
    // Builds the component for the kind, the data sets, the hooks, the
    // pop-up menus and the "Producto" menu.
    void Preparar(int codDiario, const QString& titulo, const QString& camposTitulo);
    // The kind's find window (TqzPR311, TqzPR321).
    virtual QString VentanaBuscar() const = 0;
    // The date a duplicate takes is checked first (regularisations).
    virtual void ComprobarFechaDuplicado(const QDateTime&) {}
    // Enables the window's actions by the journal shown.
    virtual void ActualizarAcciones() {}
    // Opens a window by class name on a value (the rules' AbrirModulo).
    void Abrir(const QString& clase, const Variant& valor, bool modal);

private:
    void Hooks();
    void Emergentes();
    QMenu* Emergente(const QList<TItemMenuDiario>& items);
};

// Answers the rules' batch, variant, reader and progress hooks and opens
// the journal windows' own dialogs: shared by both windows.
namespace diarios {

// The columns of the lines' grid of each kind.
QString ColumnasLineas(int codDiario);
// The window's design (the "Form" of type 1): the header's fields in two
// rows and the lines' grid beneath.
QString Diseno(const QString& clase, TDataSet* cabecera, TDataSet* lineas, int codDiario);
// The document a header shows: its Numero (empty when none) and Estado
// (0 when none).
QString NumeroMostrado(TDataSet* cabecera);
int EstadoMostrado(TDataSet* cabecera);
// The grid of a window's design, if any.
TkxDBGrid* RejillaDe(const TkxMFData& ventana);

// Stores the design as the class's when the database has none.
void AsegurarDiseno(TkxConnection* connection, const QString& clase, const QString& diseno);

// Whether a data set is being edited or inserted into.
bool EnEdicion(TDataSet* ds);
// A window shown modally, freed when the block ends.
struct TVentanaModal {
    TkxModuleForm* w;
    ~TVentanaModal();
};
// Opens a module window by class name with a key link value, modal (and
// freed after) or not.
void AbrirVentana(QObject* llamador, const QString& clase, const Variant& valor, bool modal);
// The window's "Archivos Vinculados" hidden and without its Alt+F6, which
// the window gives to an action of its own.
void SinArchivosVinculados(TkxModuleDBForm& ventana);

} // namespace diarios

} // namespace stock
