// The dialogs of the bill window's operations: "Cobrar / Pagar Efecto"
// (TqzCA401D: the date and the bank of a collection or payment) and
// "Impago del Efecto" (TqzCA401I: the date, bank and expenses of a return
// unpaid). Each proposes the bank (and the expenses account) the user
// chose last and remembers what was accepted.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/ui/kxModulOptions.h"

#include <QDate>

namespace treasury {

struct TImpagoEfecto;

class TqzCA401D : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void Execute() override;

    // Titled `titulo`, the date and bank proposed (an empty bank: the one
    // remembered); true and the values accepted, false when cancelled.
    static bool Pedir(QObject* caller, const QString& titulo, QDate& fecha, QString& banco);
};

class TqzCA401I : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void Execute() override;

    // Likewise for a return unpaid; an empty expenses account is the one
    // remembered, "62600001" the first time.
    static bool Pedir(QObject* caller, const QString& titulo, TImpagoEfecto& impago);
};

} // namespace treasury
