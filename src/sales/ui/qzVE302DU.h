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

#include "framework/data/kxVariant.h"
#include "framework/reports/ui/kxModulOptions.h"

#include <QDate>
#include <QString>

namespace sales {

class TpuDuplicarVentas;

// What the options windows of the copy of a delivery note and of a quote or
// order share: the sheet ("Nueva Fecha", today at every opening, and under
// "Destino (Opcional)" the series, centre and company, remembered per user
// and shown open when any is set), the copy run on the shared connection
// with its incidences shown when a check fails, and what follows a copy.
class TqzDuplicarVentas : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;

    // The source document (from the link value when the window opens).
    QString NumeroOrigen;
    // The options on the sheet.
    QDate Fecha() const;
    int SerieDestino() const;
    QString Centro() const;
    int EmpresaDestino() const;
    // The number of the copy, once made.
    const QString& NuevoNumero() const { return m_nuevoNumero; }

protected:
    // The copy with the options on the sheet; on a failed check the
    // incidence list is shown and the answer is false.
    bool Copiar(TpuDuplicarVentas& copia);
    // After a copy: into another company an information box `creado` + the
    // number + " en la Empresa: " + the company; in the current one the
    // window `clase` on `clave`, asking whether its lines take new prices.
    void MostrarCopia(const QString& creado, const QString& clase, const Variant& clave);

private:
    QString m_nuevoNumero;
};

class TqzVE302DU : public TqzDuplicarVentas {
    Q_OBJECT
public:
    using TqzDuplicarVentas::TqzDuplicarVentas;

    void mfOnCreate() override;
    void BeforeShowModule() override;
    void Execute() override;

    // The copy with the options on the sheet; true when every check passed.
    bool Duplicar();
};

} // namespace sales
