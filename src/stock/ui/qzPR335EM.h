// "Palets" (PR335EM): the packages of one transfer, by position, in an
// editable grid, opened by the "Palets" action of the transfer windows
// with their header component (shared: its edits are the caller's) and the
// transfer's number; without one the window reads the transfer itself.
// "Generar Código SSCC" appends a package with a new SSCC from the
// company's GS1 prefix and counter 28 (the SSCC cell's button draws one
// for the current package, asking before it replaces one); a typed SSCC
// whose check digit does not hold asks "SSCC: Valor Incorrecto" and stands
// only when accepted. "Editar Contenido" (and the Contenido cell's button)
// opens what the package carries; "Importar de Lector" (Alt+F6) makes the
// packages of the pallets read ("Leer Datos Lector"); the packing list, on paper or as a
// spreadsheet, asks first when some line is not fully packed. The window does not close while a package has no SSCC.
#pragma once

#include "framework/windows/kxModulGrid.h"

#include <functional>

class QAction;
class QMenu;
class TField;

namespace stock {

class TdcTraspasosProductosCab;
class TdcTraspasosProductosEmbalajes;

class TqzPR335EM : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    void Navigate(int kind) override;
    bool CloseQuery() override;

    // "Generar Código SSCC": a new package and its SSCC.
    void NuevoEmbalaje();
    // The SSCC cell's button: a new SSCC for the current package.
    void GenerarSSCC();
    // "Editar Contenido": the package posted, then its contents.
    void EditarContenido();
    // "Importar de Lector" (Alt+F6): a package for each pallet read that
    // matches a line of the transfer and is no duplicate.
    void ImportarLector();
    // "Imprimir Packing List...".
    void ImprimirPackingList();
    // "Generar Excel Packing List...": the completeness question, the file
    // asked in a save dialog (the transfer's number + ".xlsx" proposed;
    // cancelled, nothing is written), the list written, then
    // "¿Enviar por EMail?" to the destination warehouse.
    void GenerarExcelPackingList();
    // False when some product line is not fully packed and the user does
    // not want to go on.
    bool ComprobarAsignacion();

    QString Numero() const;

    TdcTraspasosProductosCab* dcCabecera = nullptr;
    TdcTraspasosProductosEmbalajes* dcEmbalajes = nullptr;
    QMenu* maPalets = nullptr;

private:
    void SelectEmbalajes();
    void PostCabecera();
    void ValidarSSCC(TField* field);
    bool m_propia = false;
    int m_nuevaPos = 0;
};

} // namespace stock
