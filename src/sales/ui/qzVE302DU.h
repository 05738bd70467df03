// "Duplicar Albarán Venta" (VE302DU): the options of the copy of one
// delivery note, opened by the note's window with the note's number as link
// value: the new date ("Nueva Fecha", today at every opening) and, under
// "Destino (Opcional)", the series, the centre and the company of the copy,
// remembered per user. "Aceptar" makes the copy (TpuDuplicarAlbaran) on the
// shared connection in one transaction; a failed check shows the incidence
// list, an error its message, and the window closes either way. A copy into
// another company names the new note in an information box; a copy in the
// current one opens in the delivery-note window, which asks whether its
// lines take new prices.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <QDate>
#include <QString>

namespace sales {

class TqzVE302DU : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void BeforeShowModule() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void Execute() override;

    // The copy with the options on the sheet; true when every check passed.
    bool Duplicar();

    // The source note (the link value when the window opens).
    QString NumeroOrigen;
    // The options on the sheet.
    QDate Fecha() const;
    int SerieDestino() const;
    QString Centro() const;
    int EmpresaDestino() const;
    // The number of the copy, once made.
    const QString& NuevoNumero() const { return m_nuevoNumero; }

private:
    QString m_nuevoNumero;
};

} // namespace sales
