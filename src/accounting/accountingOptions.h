// The company options of accounting: the account groups and the usual VAT
// and surcharge percentages of issued and received invoices, and the
// accounts of cash-basis VAT. Read from the company's parameters when a
// company opens (the loader accounting registers,
// masters/qzOpcionesEmpresa.h); the company editor shows and saves them
// through the same declaration. The shape of the chart (levels, sub-account
// length, analytics), which every account code follows, is masters'.
#pragma once

#include "framework/data/kxMoney.h"
#include "masters/qzOpcionesEmpresa.h"

#include <QString>

namespace accounting {

struct TAccountingOptions {
    QString ContableGruposClientes = QStringLiteral("43;44");
    QString ContableGruposProveedores = QStringLiteral("40;41;173;523");
    QString ContableGruposIVASoportado = QStringLiteral("472");
    QString ContableGruposIVARepercutido = QStringLiteral("477");
    QString ContableGruposIRPF = QStringLiteral("4751");
    Money ContableRepercutidoPorcIVA = Money::FromInt(21);
    Money ContableRepercutidoPorcRE;
    Money ContableSoportadoPorcIVA = Money::FromInt(21);
    Money ContableSoportadoPorcRE;
    QString ContableCuentaIVARepercutidoCriterioCaja = QStringLiteral("47701001");
    QString ContableCuentaIVARepercutidoCobradoCriterioCaja = QStringLiteral("47700001");
    QString ContableCuentaIVASoportadoCriterioCaja = QStringLiteral("47201001");
    QString ContableCuentaIVASoportadoPagoCriterioCaja = QStringLiteral("47200001");
};

// The open company's.
TAccountingOptions& AccountingOptions();
// Every option of accounting, bound to its member.
const masters::TOpcionesArea<TAccountingOptions>& AccountingOptionList();
// Registers the loader (from the library's registration).
void RegisterAccountingOptions();

} // namespace accounting
