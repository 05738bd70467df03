#include "portfolio/portfolioLibrary.h"

#include "framework/data/kxFields.h"
#include "masters/mastersContributions.h"
#include "masters/mastersLibrary.h"
#include "masters/pcNuevaEmpresa.h"
#include "portfolio/dmBancos.h"
#include "portfolio/dmBancosMovimientos.h"
#include "portfolio/dmCajas.h"
#include "portfolio/dmFormasPago.h"
#include "portfolio/portfolioSchema.h"

namespace portfolio {

namespace {

// What portfolio hands to masters: the columns that the data-cleaning
// utilities walk (the accounts of the company's banks, and those of the
// open bills, which take the direct-debit mandate of the account they are
// collected from), and the bill types, payment methods and cash desk of a
// new company.
void RegisterContributions()
{
    using namespace masters;
    RegisterContributedColumn({.Kind = TDataColumnKind::BankAccount,
                               .Table = QStringLiteral("Bancos"),
                               .Column = QStringLiteral("CCC"),
                               .Key = {QStringLiteral("Codigo")},
                               .Phase = QStringLiteral("Bancos..."),
                               .Noun = QStringLiteral("Banco"),
                               .Component = ComponentFactory<TdcBancos>()});
    RegisterContributedColumn({.Kind = TDataColumnKind::BankAccount,
                               .Table = QStringLiteral("Efectos"),
                               .Column = QStringLiteral("CCC"),
                               .Key = {QStringLiteral("Documento"), QStringLiteral("NumeroVto")},
                               .Phase = QStringLiteral("Efectos..."),
                               .Noun = QStringLiteral("Efecto"),
                               .Component = ComponentFactory<TdcEfectos>(),
                               .ActiveColumn = QStringLiteral("Cancelado"),
                               .Mandate = TMandateRole::Takes,
                               .MandateCondition = QStringLiteral("Cartera")});
    // The ledger accounts of the payment methods' counterpart, of the banks,
    // of the bills and of the cash desks and their payment methods.
    RegisterLedgerAccountColumns(QStringLiteral("FormasPago"), {QStringLiteral("Contrapartida")});
    RegisterLedgerAccountColumns(QStringLiteral("Bancos"),
                                 {QStringLiteral("CuentaContable"), QStringLiteral("CuentaEfecDescontados"),
                                  QStringLiteral("CuentaDeudasPorEfectos")});
    RegisterLedgerAccountColumns(QStringLiteral("Efectos"), {QStringLiteral("Cuenta")});
    RegisterLedgerAccountColumns(QStringLiteral("Cajas"), {QStringLiteral("CuentaCaja"), QStringLiteral("CuentaDiferencias")});
    RegisterLedgerAccountColumns(QStringLiteral("CajasFormasPago"), {QStringLiteral("Cuenta")});
    masters::RegisterNewCompanyRows(QStringLiteral("portfolio"), &NewCompanyRows);
    // A new company's cash desk and the payment methods its desks take.
    masters::NewCompanySteps().CashDesk = [](TkxConnection& connection, int company) {
        TdcCajas(nullptr, &connection).AddDefaults(company);
        TdcCajasFormasPago(nullptr, &connection).AddDefaults(company);
        TdcCajasOperaciones(nullptr, &connection).AddDefaults(company);
    };
    RegisterSharedList(TSharedList::PaymentMethods, LookUpListClassOf<TluFormasPago>());
}

void Register()
{
    RegisterDataComponentClass<TdcFormasPago>();
    RegisterDataComponentClass<TdcTiposEfecto>();
    RegisterDataComponentClass<TdcBancos>();
    RegisterDataComponentClass<TdcEfectos>();
    RegisterDataComponentClass<TdcRemesasCobros>();
    RegisterDataComponentClass<TdcRemesasPagos>();
    RegisterDataComponentClass<TdcCajas>();
    RegisterDataComponentClass<TdcCajasFormasPago>();
    RegisterDataComponentClass<TdcCajasMovimientos>();
    RegisterDataComponentClass<TdcCajasMovimientosDocumentos>();
    RegisterDataComponentClass<TdcCajasMovimientosFormasPago>();
    RegisterDataComponentClass<TdcCajasOperaciones>();
    RegisterDataComponentClass<TdcCajasMovimientosCierre>();
    RegisterDataComponentClass<TdcCajasUsuarios>();
    RegisterLookUpListClass<TluCajas>();
    RegisterLookUpListClass<TluCajasFormasPago>();
    RegisterLookUpListClass<TluCajasFormasPagoNoCredito>();
    RegisterLookUpListClass<TluCajasOperaciones>();
    RegisterLookUpListClass<TluFormasPago>();
    RegisterLookUpListClass<TluTiposEfecto>();
    RegisterLookUpListClass<TluBancos>();
    RegisterContributions();
    RegisterBancosMovimientos();
}

// The tables of the schema, the bank movements and their sums last.
const QList<TkxTableDecl>& LibraryTables() { return PortfolioTables(); }

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("portfolio"), &LibraryTables, &Register,
                                    {&masters::Library()}};
    return library;
}

} // namespace portfolio
