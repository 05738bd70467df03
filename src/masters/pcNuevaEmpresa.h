// What a company created in the company editor starts with: the default
// text of its options (Parametros: masters' lines, then those of each
// area's settings loader) and, once its row is saved, its basic master
// data: tariffs, a centre, order periodicities, VAT types, accounting
// groups and their accounts, then the rows other libraries hand in (a
// warehouse, effect types, payment methods); then the cash desk, the fiscal
// year of the current year, the withholding types and, on request, the
// model chart of accounts, which the libraries that own those tables hand
// in as steps. The steps of a new database's basic tables that other
// libraries hand in live here too.
#pragma once

#include "framework/data/kxVariant.h"

#include <QDate>

#include <QString>
#include <QStringList>
#include <functional>

class TkxConnection;

namespace masters {

// The option text of a new company: one "Key=Value" line per option,
// masters' in their fixed order and then those of the registered settings
// loaders (qzOpcionesEmpresa.h) in order of registration, lines ended by a
// carriage return and a line feed.
QString DefaultCompanyParameters();

// One row of the seeded master data: its table, columns and values (the
// company column comes first and takes the new company's number).
struct TSeedRow {
    QString Table;
    QStringList Columns;
    VariantList Values;
};
// The rows of the first part of the seeding, in order, for company c:
// masters' own, then those of the registered libraries.
QList<TSeedRow> NewCompanySeedRows(int company);
// Adds the rows a library seeds into its tables, for the company given; a
// library calls it from its registration, under its name (a second call of
// the same name replaces the first).
void RegisterNewCompanyRows(const QString& library, std::function<QList<TSeedRow>(int company)> rows);

// The steps of the seeding that belong to other libraries, set by them when
// they register; a step left empty is passed over.
struct TNewCompanySteps {
    // The default cash desk, its payment methods and operation kinds.
    std::function<void(TkxConnection&, int company)> CashDesk;
    // Adds the fiscal year of `year` (1 January to 31 December).
    std::function<void(TkxConnection&, int company, int year)> FiscalYear;
    // Imports the model chart of accounts and lengthens the sub-accounts to
    // the company's length when it is above 8.
    std::function<void(TkxConnection&, int company)> ModelChart;
};
TNewCompanySteps& NewCompanySteps();

// The steps of a new database's load of basic tables that belong to other
// libraries, set by them when they register (the accounting report models
// and entry models, from the program's data folder); each throws when it
// cannot load. A step left empty is not part of this program.
struct TNewDatabaseSteps {
    std::function<void(TkxConnection&)> ReportModels;
    std::function<void(TkxConnection&)> EntryModels;
};
TNewDatabaseSteps& NewDatabaseSteps();

// Seeds company c on the connection, row by row, without a transaction: an
// error of a row or of the cash-desk step stops the seeding there (the
// rows written stay); an error of the fiscal year is ignored. The four
// default withholding types follow (TdcTiposIRPF::SeedDefaultTypes). Then asks
// "¿Desea Copiar el Plan Contable Modelo?" (default Yes) and on Yes runs
// the model chart step; its error is shown as a warning and the seeding
// ends normally. `today` gives the fiscal year (null: today).
void SeedNewCompany(TkxConnection& connection, int company, const QDate& today = QDate());

} // namespace masters
