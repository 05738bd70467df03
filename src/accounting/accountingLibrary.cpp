#include "accounting/accountingLibrary.h"

#include "accounting/accountingOptions.h"
#include "accounting/accountingSchema.h"
#include "accounting/dmZEVAnalitica.h"
#include "accounting/dmZEVAsientos.h"
#include "accounting/dmZEVConciliacion.h"
#include "accounting/dmZEVCuentas.h"
#include "accounting/dmZEVFacturas.h"
#include "accounting/dmZEVEjercicios.h"
#include "accounting/dmZEVModelos.h"
#include "accounting/dmZEVTemporal.h"
#include "accounting/qzIVACaja.h"
#include "accounting/qzZEVCuentasIE.h"
#include "accounting/qzZEVInformesIE.h"
#include "accounting/qzZEVModelosAsientoIE.h"
#include "accounting/qzZEVPlanContable.h"
#include "accounting/zevSubcuentasSaldos.h"
#include "masters/pcEditorEmpresa.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/pcNuevaEmpresa.h"
#include "masters/mastersContributions.h"
#include "masters/mastersLibrary.h"
#include "portfolio/dmBancos.h"
#include "portfolio/portfolioLibrary.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"

#include <QDir>

namespace accounting {

namespace {

// What accounting hands to masters: its company options, and the accounts'
// columns that the data-cleaning utilities walk (the holder's tax
// identifier and the account's bank account).
void RegisterContributions()
{
    using namespace masters;
    RegisterAccountingOptions();
    RegisterContributedColumn({.Kind = TDataColumnKind::TaxIdentifier,
                               .Table = QStringLiteral("ZEVCuentas"),
                               .Column = QStringLiteral("NIF"),
                               .Key = {QStringLiteral("Cuenta")},
                               .Component = ComponentFactory<TdcZEVCuentas>()});
    RegisterContributedColumn({.Kind = TDataColumnKind::BankAccount,
                               .Table = QStringLiteral("ZEVCuentas"),
                               .Column = QStringLiteral("CuentaBanco"),
                               .Key = {QStringLiteral("Cuenta")},
                               .Phase = QStringLiteral("Cuentas Contables..."),
                               .Noun = QStringLiteral("Cuenta Contable"),
                               .Component = ComponentFactory<TdcZEVCuentas>()});
    // The accounting's own columns that name a ledger account.
    RegisterLedgerAccountColumns(QStringLiteral("ZEVAsientosLin"), {QStringLiteral("Cuenta"), QStringLiteral("CuentaError")});
    RegisterLedgerAccountColumns(QStringLiteral("ZEVFacturasCab"), {QStringLiteral("Cuenta")});
    RegisterLedgerAccountColumns(QStringLiteral("ZEVInmovilizado"),
                                 {QStringLiteral("CuentaInmovilizado"), QStringLiteral("CuentaAcumulado"),
                                  QStringLiteral("CuentaDotacion")});
    RegisterLedgerAccountColumns(QStringLiteral("ZEVCuentasPresupuesto"), {QStringLiteral("Cuenta")});
    // The account whose balance distributes an indirect centre.
    RegisterLedgerAccountColumns(QStringLiteral("ZEVCentros"), {QStringLiteral("Formula")});
    // The entry models are kept for every company: after a widening their
    // accounts of the old length are named to the user.
    masters::RegisterSharedAccounts(QStringLiteral("Modelos Asiento"), [](TkxConnection& connection, int length) {
        TkxQuery query;
        query.SetConnection(&connection);
        query.SetSQL({QStringLiteral("SELECT Codigo, Linea, Cuenta FROM ZEVModelosAsientoLin "
                                     "WHERE LENGTH(Cuenta) = :LONGITUD ORDER BY Codigo, Linea")});
        query.ParamByName(QStringLiteral("LONGITUD")).SetAsInteger(length);
        query.Open();
        QStringList out;
        for (query.First(); !query.Eof(); query.Next())
            out << QStringLiteral("Modelos Asiento, Modelo %1 Línea %2: %3")
                       .arg(query.Fields()[0]->AsString(), query.Fields()[1]->AsString(), query.Fields()[2]->AsString());
        return out;
    });
    // A bill back to pending drops its last cash-basis VAT movement, on the
    // bill's connection.
    portfolio::RegisterAnularIVACajaEfecto([](portfolio::TdcEfectos& efectos) {
        TqzZEVRegistrarMovimientoIVACaja(nullptr, efectos.Connection()).Anular(efectos);
    });
}

// The company editor's work on the chart, inside its save's transaction:
// the widening, then the higher levels, and analytics switched on after it.
void RegisterChartSteps()
{
    // The length a widening just gave a company: the higher levels that
    // follow in the same save read it, since the company's parameters are
    // written after the steps.
    static std::optional<std::pair<int, int>> widened;
    masters::TChartOfAccountsSteps& steps = masters::ChartOfAccountsSteps();
    steps.LengthenSubaccounts = [](TkxConnection& connection, int company, int from, int to) {
        widened.reset();
        const bool done = TNURAmpliarLongSubcuentas(nullptr, &connection).Execute(company, from, to);
        if (done) widened = std::pair{company, to};
        return done;
    };
    // The accounts of cash-basis VAT, the stored ones or the defaults
    // the company reads when none is stored.
    steps.LengthenOptionAccounts = [](masters::TListaParametros& lista, int from, int to) {
        const TAccountingOptions opciones = AccountingOptionList().Leer(lista);
        const std::pair<const char*, const QString*> cuentas[] = {
            {"ContableCuentaIVARepercutidoCriterioCaja", &opciones.ContableCuentaIVARepercutidoCriterioCaja},
            {"ContableCuentaIVARepercutidoCobradoCriterioCaja", &opciones.ContableCuentaIVARepercutidoCobradoCriterioCaja},
            {"ContableCuentaIVASoportadoCriterioCaja", &opciones.ContableCuentaIVASoportadoCriterioCaja},
            {"ContableCuentaIVASoportadoPagoCriterioCaja", &opciones.ContableCuentaIVASoportadoPagoCriterioCaja},
        };
        for (const auto& [clave, cuenta] : cuentas)
            if (cuenta->length() == from) lista.SetValue(QString::fromLatin1(clave), CodigoAmpliado(*cuenta, from, to));
    };
    steps.RegenerateHigherLevelAccounts = [](TkxConnection& connection, int company) {
        int length = masters::RegistroEmpresaActiva().ContableSubcuentasLong;
        if (widened && widened->first == company) {
            length = widened->second;
        } else {
            bool number = false;
            const int stored =
                masters::GetParametroEmpresa(&connection, company, QStringLiteral("ContableSubcuentasLong")).toInt(&number);
            if (number) length = stored;
        }
        widened.reset();
        TNURRegenerarCuentasNivelMayor(nullptr, &connection).Execute(company, length);
    };
    steps.ActivateAnalytics = [](TkxConnection& connection, int company, const QString& groups) {
        TNURActivarAnalitica(nullptr, &connection).Execute(groups, company);
    };
}

// The chart and the fiscal years: a new company gets the fiscal year of its
// creation.
void RegisterChart()
{
    RegisterDataComponentClass<TdcZEVEjercicios>();
    RegisterLookUpListClass<TluZEVEjercicios>();
    masters::NewCompanySteps().FiscalYear = [](TkxConnection& connection, int company, int year) {
        std::unique_ptr<TdcZEVEjercicios> years(CreateDataComponent<TdcZEVEjercicios>(nullptr, &connection));
        years->AddEjercicioEmpresa(company, year);
    };
    // The company editor rebuilds the balances after changing the chart.
    masters::ChartOfAccountsSteps().RebuildBalanceViews = &RegenerarVistasSaldos;
    // A new company may take the chart the program ships, its sub-accounts
    // widened to the company's length when that is above 8.
    masters::NewCompanySteps().ModelChart = [](TkxConnection& connection, int company) {
        TqzZEVCuentasIE(nullptr, &connection).ImportarPlanPredefinido(company);
        bool number = false;
        const int length =
            masters::GetParametroEmpresa(&connection, company, QStringLiteral("ContableSubcuentasLong")).toInt(&number);
        if (number && length > 8) TNURAmpliarLongSubcuentas(nullptr, &connection).Execute(company, 8, length);
    };
    // A new database loads the report models and entry models the program
    // ships.
    masters::NewDatabaseSteps().ReportModels = [](TkxConnection& connection) {
        if (!TqzZEVInformesIE(nullptr, &connection).ImportarPredefinidos())
            throw EkxException(QStringLiteral("No hay ningún informe NURINF*.TXT en la carpeta ") +
                               QDir::toNativeSeparators(TqzZEVInformesIE::GetCarpetaPredefinida()));
    };
    masters::NewDatabaseSteps().EntryModels = [](TkxConnection& connection) {
        TqzZEVModelosAsientoIE(nullptr, &connection).ImportarPredefinidos();
    };
}

void Register()
{
    RegisterDataComponentClass<TdcZEVCuentas>();
    // The VAT books.
    RegisterDataComponentClass<TdcZEVFacturasCab>();
    RegisterDataComponentClass<TdcZEVFacturasIVA>();
    RegisterDataComponentClass<TdcZEVFacturasIVACaja>();
    RegisterDataComponentClass<TdcZEVFacturasSIILog>();
    // The journal-entry, analytic and reconciliation tables.
    RegisterDataComponentClass<TdcZEVAsientosCab>();
    RegisterDataComponentClass<TdcZEVAsientosLin>();
    RegisterDataComponentClass<TdcZEVDiarios>();
    RegisterLookUpListClass<TluZEVDiarios>();
    RegisterDataComponentClass<TdcZEVCentros>();
    RegisterDataComponentClass<TdcZEVCentrosIndirectosReparto>();
    RegisterLookUpListClass<TluZEVCentrosDirectos>();
    RegisterDataComponentClass<TdcZEVInmovilizado>();
    RegisterLookUpListClass<TluZEVInmovilizadoCategorias>();
    RegisterDataComponentClass<TdcZEVCuentasPresupuesto>();
    RegisterDataComponentClass<TdcBancosMovimientosConciliacion>();
    // The entry models, the report definitions and the free codes.
    RegisterDataComponentClass<TdcZEVModelosAsientoCab>();
    RegisterDataComponentClass<TdcZEVModelosAsientoLin>();
    RegisterLookUpListClass<TluZEVModelosAsientoCab>();
    RegisterDataComponentClass<TdcZEVInformesCab>();
    RegisterDataComponentClass<TdcZEVInformesLin>();
    RegisterLookUpListClass<TluZEVInformesCab>();
    RegisterDataComponentClass<TdcZEVTablaLibre1>();
    RegisterLookUpListClass<TluZEVTablaLibre1>();
    // The scratch record of the windows' input fields.
    RegisterDataComponentClass<TdcZEVTemporal>();
    RegisterContributions();
    RegisterChart();
    RegisterChartSteps();
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("accounting"), &AccountingTables, &Register,
                                    {&portfolio::Library(), &masters::Library()}, &AccountingViews};
    return library;
}

} // namespace accounting
