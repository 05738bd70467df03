// "Contenido Embalajes" (VE303C): what one package of a delivery note
// carries, by line of the note, with the line's product, unit, quantity per
// container and containers; the containers in the package are edited in
// place. The link component is the packages component of the packages
// window (VE303), shared, so that navigation moves through the note's
// packages; without one the window reads the packages of the note of the
// link value [Numero, Pos] and stands on that package. The totals bar adds
// the containers per unit of measure. "Agregar Líneas..." (also the button
// of the Linea cell) ticks lines still to pack in VE303L and adds them with
// their pending containers, all or none.
#pragma once

#include "framework/windows/kxModulGrid.h"
#include "sales/pcEmbalajesAlbaran.h"

class QAction;

namespace sales {

class TdcAlbaranesVentasEmbalajes;
class TdcAlbaranesVentasEmbalajesContenido;

class TqzVE303C : public TkxModuleFormGrid {
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    void OpenData() override;
    // Moves through the packages of the note (a beep at either end).
    void Navigate(int kind) override;

    // "Agregar Líneas...".
    void AgregarLineas();
    // The totals as last computed.
    const TTotalesEmbalaje& Totales() const { return m_totales; }

    TdcAlbaranesVentasEmbalajes* dcEmbalajes = nullptr;
    TdcAlbaranesVentasEmbalajesContenido* dcContenido = nullptr;
    QAction* actAgregarLineas = nullptr;

private:
    // The contents of the current package by Linea, then the totals; a row
    // being edited is never thrown away, and the same package is read again
    // only when `siempre`.
    void SelectContenido(bool siempre);
    void CalcTotales();
    // Saves the package when it is being edited or inserted.
    void PostEmbalaje();
    QString Numero() const;
    int Pos() const;

    // Reads the package's rows again for the totals, so that the grid's
    // cursor stays.
    TdcAlbaranesVentasEmbalajesContenido* dcTotales = nullptr;
    TTotalesEmbalaje m_totales;
    bool m_propio = false;
    bool m_cargado = false;
    QString m_numeroCargado;
    int m_posCargada = 0;
};

} // namespace sales
