// What the windows over the packages of every document (a transfer's, a
// delivery note's) share: the totals bar per unit of measure and the walk
// over the rows ticked in a multi-select grid.
#pragma once

#include "framework/data/kxDataSet.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxModulGrid.h"
#include "framework/windows/kxModulGridMultiSelect.h"
#include "stock/stockEmbalajes.h"

#include <functional>

class QAction;
class QStatusBar;
class TkxDataComponent;

namespace stock::embalajes {

// The blanks after the grand total of the contents and lines windows.
inline constexpr int kBlancosTotal = 10;

// Rebuilds the bar: for each unit in order of first appearance a panel 120
// pixels wide reading "<unit>: <total>", then a right-aligned panel reading
// "TOTAL:   <grand total>" followed by `blancos` blanks, as wide as the bar
// leaves (at least 150 pixels). Totals are plain decimal text (no thousands
// separator, no trailing zeros).
void MostrarTotales(QStatusBar* bar, const TTotalesEmbalaje& totales, int blancos);

// Runs `visit` on every ticked row in the order of the selection list, the
// grid standing still, and puts the cursor back where it was.
template <typename Visit>
void RecorrerMarcadas(TDataSet* ds, const TBookmarkList& seleccion, Visit visit)
{
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    const int recNo = ds->RecNo();
    ds->DisableControls();
    struct TRestore {
        TDataSet* ds;
        int recNo;
        ~TRestore()
        {
            if (recNo > 0 && recNo <= ds->RecordCount()) ds->SetRecNo(recNo);
            ds->EnableControls();
        }
    } restore{ds, recNo};
    for (int i = 0; i < seleccion.Count(); ++i)
        if (seleccion.GotoBookmark(seleccion.Item(i))) visit(*ds);
}

} // namespace stock::embalajes

namespace stock {

// "Contenido Embalajes" of a document: what one package carries, by line,
// the containers edited in place. The packages component is the caller's
// (shared, so that navigation moves through the document's packages) or,
// without one, the window's own, reading the packages of the document of
// the link value [Numero, Pos] and standing on that package. The package
// is saved before a row of it; after a row is saved or deleted the totals
// are computed again. "Acciones > Agregar Líneas..." and the button of the
// Linea cell add lines (AgregarLineas).
class TqzContenidoEmbalajeBase : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void OpenData() override;
    // Moves through the packages of the document (a beep at either end).
    void Navigate(int kind) override;

    // Adds the lines the user picks.
    virtual void AgregarLineas() = 0;
    const TTotalesEmbalaje& Totales() const { return m_totales; }

    TkxDataComponent* dcEmbalajes = nullptr;
    TkxDataComponent* dcContenido = nullptr;
    QAction* actAgregarLineas = nullptr;

protected:
    // The window on its components, `propio` when the packages are its own.
    void Preparar(TkxDataComponent* embalajes, bool propio, TkxDataComponent* contenido);
    // The totals of the current package.
    virtual TTotalesEmbalaje CalcularTotales() = 0;
    // The contents of the current package by Linea, then the totals; a row
    // being edited is never thrown away, and the same package is read again
    // only when `siempre`.
    void SelectContenido(bool siempre);
    void CalcTotales();
    // Saves the package when it is being edited or inserted.
    void PostEmbalaje();
    QString Numero() const;
    int Pos() const;
    // "Agregar Líneas...": the package saved, `elegir` shows the lines
    // window and keeps the ticked ones (false: cancelled or none), then
    // `agregar` adds them under the hourglass; an error is shown and
    // nothing else happens, else the contents are read again.
    void AgregarMarcadas(const std::function<bool()>& elegir, const std::function<void()>& agregar);

private:
    TTotalesEmbalaje m_totales;
    bool m_propio = false;
    bool m_cargado = false;
    QString m_numeroCargado;
    int m_posCargada = 0;
};

// "Lineas ..." of a document: its product lines still to pack, several of
// which the user ticks; "  OK  ", Enter or a double click closes the
// window with OK. The totals bar adds the pending containers of the ticked
// rows per unit of measure.
class TqzLineasEmbalajeBase : public TkxModuleFormGridMultiSelect {
public:
    using TkxModuleFormGridMultiSelect::TkxModuleFormGridMultiSelect;
    void OpenData() override;
    // No navigation: the window shows one document.
    void Navigate(int) override {}
    void OpenRecord() override;
    void SelectionChanged() override;
    const TTotalesEmbalaje& Totales() const { return m_totales; }

protected:
    void Preparar(TkxDataComponent* lineas, const QString& titulo);
    // Selects the lines of the document of the link value.
    virtual void SeleccionarLineas(int empresa, const QString& numero) = 0;
    // Each ticked row's Linea and CALEnvasesPendientes.
    template <class T>
    QList<T> LineasMarcadas() const
    {
        QList<T> lineas;
        embalajes::RecorrerMarcadas(m_lineas, Selection(), [&lineas](TDataSet& ds) {
            lineas.append({ds.FieldByName(QStringLiteral("Linea"))->AsInteger(),
                           ds.FieldByName(QStringLiteral("CALEnvasesPendientes"))->AsCurrency()});
        });
        return lineas;
    }

private:
    void CalcTotales();
    TDataSet* m_lineas = nullptr;
    TTotalesEmbalaje m_totales;
};

} // namespace stock
