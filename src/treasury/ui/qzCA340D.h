// The dialogs of the payment remittances' processing: "Contabilizar Pagos"
// (TqzCA340D: the date of the payment's entry) and "Remesa Báncaria"
// (TqzCA340C: the folder the transfer file goes to, kept per user as
// "CarpetaDestino" and proposed from the user's documents folder the
// first time).
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <QDate>

namespace treasury {

class TqzCA340D : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void Execute() override;

    QDate FechaAsiento() const;
    void SetFechaAsiento(const QDate& fecha);
    // The date proposed; true and the date accepted, false on cancel.
    static bool Pedir(QObject* caller, QDate& fecha);
};

class TqzCA340C : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void Execute() override;

    QString CarpetaDestino() const;
    // The folder kept for the user; true and the folder accepted.
    static bool Pedir(QObject* caller, QString& carpeta);
};

} // namespace treasury
