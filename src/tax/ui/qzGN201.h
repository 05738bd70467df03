// "Declaración Intrastat" (GN201, Impuestos › Declaración › Intrastat): the
// options window, flow ("Introducción (Compras)" / "Expedición (Ventas)")
// and one period, by invoice date or by delivery-note date, kept as the
// user's values; "Seguir >" opens the declaration (TqzGN201D) modally: the
// grouped rows of the period in a grid, which the user may correct, and
// "Acciones › Generar Fichero para Agencia Tributaria" writing the file
// after its checks; "Ver Albaranes " (or a double click) shows a row's
// delivery notes in their search. Delivery notes of the period not
// invoiced yet are offered instead of the declaration.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"
#include "framework/windows/kxModulGrid.h"

#include <functional>

namespace tax {

class TqzIntrastat;

class TqzGN201D : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;

    // Computes the declaration; false when the user chose not to see it.
    bool Preparar(int flujo, const QString& periodo, bool porFechaAlbaran);
    // "Generar Fichero para Agencia Tributaria".
    void GenerarFichero();
    // "Ver Albaranes " and a double click: the delivery notes of the row in
    // the delivery notes' search of the flow (sales or purchases), modally.
    void VerAlbaranesFila();
    void GridDblClick() override;
    // The notes ("|"-joined numbers) in that search, as its preset filter.
    void VerAlbaranes(const QString& albaranes, bool modal);

    // The save dialog (tests answer it): the name proposed in, the file
    // chosen out; empty: cancelled.
    std::function<QString(const QString& propuesto)> RunSaveDialog;

    TqzIntrastat* Intrastat() const { return m_intrastat; }

private:
    TqzIntrastat* m_intrastat = nullptr;
    int m_flujo = 0;
    QString m_periodo;
};

class TqzGN201 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void BeforeShowModule() override;
    void Execute() override;
};

} // namespace tax
