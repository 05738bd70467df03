// "Lineas Albarán" (VE303CE): the lines of a delivery note with containers
// still to pack, each with a number of containers to put in a new package
// (CALEnvasesAsignados, 0 at the start). Ticking a row assigns all its
// pending containers, unticking none; Enter or a double click asks
// "Envases en Embalaje" (more than pending is refused, 0 unticks).
// "Confirmar" makes one package of the assigned rows, with a new SSCC, and
// reads the lines again (those fully packed drop out); the window stays
// open for the next package. The totals bar adds the assigned containers
// per unit of measure. Opened by the packages window only, with its
// packages component (which shows the new package) and the note's number.
#pragma once

#include "framework/windows/kxModulGridMultiSelect.h"
#include "sales/pcEmbalajesAlbaran.h"

#include <functional>

class QAction;
class TkxMemoryDataComponent;

namespace masters {
class TdcContadores;
}

namespace sales {

class TdcAlbaranesVentasEmbalajes;
class TdcAlbaranesVentasLinExt;

namespace qzVE303CE {
extern const QString kEnvasesEnEmbalaje;  // "Envases en Embalaje"
extern const QString kSuperiorPendientes; // "No puede ser superior a los Envases pendientes"
} // namespace qzVE303CE

class TqzVE303CE : public TkxModuleFormGridMultiSelect {
    Q_OBJECT
public:
    using TkxModuleFormGridMultiSelect::TkxModuleFormGridMultiSelect;
    void mfOnCreate() override;
    void OpenData() override;
    void Navigate(int) override {}
    // Asks the containers of the current row.
    void OpenRecord() override;
    void SelectionChanged() override;

    // Makes one package of the rows with containers assigned.
    void Confirmar();
    void CalcTotales();

    // Asks a value (the standard input box when not set); false: cancelled.
    std::function<bool(const QString& prompt, QString& valor)> PedirValor;
    // Runs before a package is made; false: none is made.
    std::function<bool()> AntesDeCrear;

    TdcAlbaranesVentasEmbalajes* dcEmbalajes = nullptr;
    TdcAlbaranesVentasLinExt* dcLineas = nullptr;
    TkxMemoryDataComponent* mdLineas = nullptr;
    masters::TdcContadores* dcContadores = nullptr;
    QAction* actConfirmar = nullptr;
    TTotalesEmbalaje Totales;

private:
    QString Numero() const;
    void CargarLineas();
    void Asignar(Money valor);
};

} // namespace sales
