// The dialogs of "Procesar..." in the collection-remittance window:
// "Remesa Báncaria" (TqzCA640C: the destination folder of the bank file,
// kept per user as "CarpetaDestino", proposed from the user's documents
// folder the first time, its button opening the folder browser) and
// "Contabilizar Remesa" (TqzCA640D: the entry's date and whether the debts
// for discounted bills (520) are posted).
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <QDate>

namespace treasury {

class TqzCA640C : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void Execute() override;
    QString CarpetaDestino() const;

    // The folder proposed and, with OK, accepted and remembered.
    static bool Pedir(QObject* caller, QString& carpeta);
};

class TqzCA640D : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void Execute() override;

    QDate FechaAsiento() const;
    void SetFechaAsiento(const QDate& fecha);
    bool GenerarDeudasPorEfectos() const;
    void SetGenerarDeudasPorEfectos(bool generar);

    static bool Pedir(QObject* caller, QDate& fecha, bool& deudasPorEfectos);
};

} // namespace treasury
