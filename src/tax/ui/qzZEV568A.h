// The settlement's option windows opened from "Cuadre y Liquidación IVA":
// "Asiento Liquidación IVA" (TqzZEV568A) posts the entry that empties the
// VAT accounts into the tax office's creditor or debtor account, offsetting
// what is left to compensate, and opens it; "Cerrar Periodo IVA"
// (TqzZEV568C) moves the date up to which the VAT periods are declared,
// proposing no date before the stored one.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

#include <QDate>

class TkxDataSheet;
class TkxDataSheetNode;

namespace tax {

class TqzZEV568A : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void BeforeShowModule() override;
    void Execute() override;
    // Keeps the period; the entry's date the day after its end.
    void SetPeriodo(const QString& periodo);

private:
    QString m_periodo;
};

class TqzZEV568C : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void Execute() override;
    // Keeps the period; proposes the stored date, or the period's end when
    // that is later.
    void SetPeriodo(const QString& periodo);

private:
    QString m_periodo;
    QDate m_leida;
};

// A destination folder's row of a declaration window: typed, or chosen
// with its button (F2) in the folder picker, which starts at the folder
// typed.
TkxDataSheetNode* AnadirFilaCarpeta(TkxDataSheet* sheet, const QString& caption, const QString& name);

// The last day of a period text (named periods through their dates); null
// when it has none.
QDate FinPeriodo(const QString& periodo);

} // namespace tax
