// "Generar Traspaso" (PR355T): the options of the one-line transfer of a
// batch that the batch inventory makes ("Fecha Traspaso", product,
// quantity, batch, expiry date, origin and destination warehouses, the
// destination remembered per user). "Aceptar" writes it in one transaction
// (GenerarTraspasoLote) and opens it in "Traspasos"; a quantity of 0 stops
// with "Debe rellenar el campo Cantidad" and writes nothing.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/ui/kxModulOptions.h"

namespace stock {

struct TTraspasoLote;

class TqzPR355T : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void Execute() override;

    // The line's values.
    void Preparar(const QString& almacenOrigen, const QString& producto, const QString& lote, const QString& fechaCaducidad,
                  const Money& cantidad);
    // The options on the sheet.
    TTraspasoLote Datos() const;
    // The number of the transfer made.
    QString Numero;
};

} // namespace stock
