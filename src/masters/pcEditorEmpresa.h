// The rules behind the company editor (TGN901B, masters/ui/qzGN901B.h),
// without windows: who may edit companies, the checks of the accounting
// options, and the saving of the company row together with the changes of
// the chart of accounts that the new options require, in one transaction.
#pragma once

#include "masters/qzParametrosEmpresa.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TkxConnection;

namespace masters {

class TdcEmpresa;

// Companies are created, changed and deleted by administrators only: a
// logged-in user of another group gets EkxException with
// kxNoPermissionMessage. Before a login the program works on its own and
// passes.
void CheckCompanyAdministration();

// The work on the chart of accounts that a change of the company's
// accounting options brings, set by the library that keeps the accounts
// when it registers; a step left empty is passed over. Every step runs on
// the editor's connection, inside the transaction of the save.
struct TChartOfAccountsSteps {
    // Lengthens every sub-account code of the company from one length to
    // the other. False: the change could not be made (the save stops).
    std::function<bool(TkxConnection&, int company, int fromLength, int toLength)> LengthenSubaccounts;
    // Lengthens, in the parameter list the save writes, the sub-accounts
    // the company's options name (the accounts of cash-basis VAT).
    std::function<void(TListaParametros&, int fromLength, int toLength)> LengthenOptionAccounts;
    // Rebuilds the higher-level accounts of the company.
    std::function<void(TkxConnection&, int company)> RegenerateHigherLevelAccounts;
    // Rebuilds the views of account balances and of bank balances.
    std::function<void(TkxConnection&)> RebuildBalanceViews;
    std::function<void(TkxConnection&)> RebuildBankBalanceView;
    // Switches analytic accounting on for the groups ("6;7").
    std::function<void(TkxConnection&, int company, const QString& groups)> ActivateAnalytics;
};
TChartOfAccountsSteps& ChartOfAccountsSteps();

// The ledger accounts kept for every company at once (the posting accounts
// of the sales entries, the entry models), which the widening of one
// company's sub-accounts cannot change: each library that keeps some
// registers, under a key of its own, a reader of those of a length as
// lines "where: account"; the editor names them to the user after a
// widening, to be reviewed by hand.
using TSharedAccountsReader = std::function<QStringList(TkxConnection&, int length)>;
void RegisterSharedAccounts(const QString& key, TSharedAccountsReader reader);
QStringList SharedAccountsOfLength(TkxConnection& connection, int length);

// "Niveles Plan Contable": 5 or 6, else EStop "Valor no permito".
void CheckNivelesPlanContable(int value);
// "Longitud Subcuentas": 8 to 12, else EStop "Valor no permito"; below the
// length the company had when the editor was filled, EStop "No es posible
// disminuir la longitud de las subcuentas".
void CheckLongitudSubcuentas(int value, int firstLength);

// The editor defaults that depend on a value the settings also default:
// the editor shows what the settings of the company would use, so opening
// and saving a company changes nothing.
int DefaultOTSerie();

// The company row an editor works on: one company of `Empresa` read on a
// connection, its parameter text as a list, and the save.
class TpcEditorEmpresa {
public:
    // Works on `connection`; nullptr: a connection of its own on the
    // program's database, opened here.
    explicit TpcEditorEmpresa(TkxConnection* connection = nullptr);
    ~TpcEditorEmpresa();
    TpcEditorEmpresa(const TpcEditorEmpresa&) = delete;
    TpcEditorEmpresa& operator=(const TpcEditorEmpresa&) = delete;

    // Selects the company (EkxDCRecordNotFound when missing) and reads its
    // parameters. Administrators only.
    void OpenForEdit(int company);
    // Appends a new row holding the default parameters of a new company;
    // the first company is proposed as number 1, "EMPRESA 1".
    // Administrators only.
    void OpenForCreate(bool firstCompany);

    TkxConnection& Connection() const { return *m_connection; }
    TdcEmpresa& Row() const { return *m_row; }
    TListaParametros& Lista() { return m_lista; }
    bool Creating() const { return m_creating; }
    int Company() const { return m_company; }

    // The row's fields (as read, or as the last Save set them).
    int GetID() const;
    QString GetNombre() const;
    QString GetNIF() const;
    QDateTime GetPeriodoProtegido() const;

    // A change of the sub-account length confirmed by the user.
    struct TCambioSubcuentas {
        int From = 0;
        int To = 0;
    };
    // Saves, in one transaction: when creating, the number below 1 raises
    // EStop "Código Empresa Incorrecto"; a blank name raises EStop "Nombre
    // Empresa Incorrecto"; the sub-account codes are lengthened (when
    // `subcuentas` is given and the lengths differ) and the accounts and
    // balance views rebuilt; then the row is posted with the fields and the
    // list's text. When any step fails everything is rolled back and the row
    // stays in edit or insert, so that OK can be pressed again and does the
    // whole work once more from the stored state. Returns false (nothing
    // saved) when the lengthening reports failure. A row changed by someone
    // else since it was read fails at the post (the framework's "record
    // changed" error). Administrators only.
    bool Save(int id, const QString& nombre, const QString& nif, const QDateTime& periodoProtegido,
              std::optional<TCambioSubcuentas> subcuentas = std::nullopt);
    // Leaves the row as stored (a new row is dropped).
    void Cancel();

private:
    std::unique_ptr<TkxConnection> m_own;
    TkxConnection* m_connection;
    std::unique_ptr<TdcEmpresa> m_row;
    TListaParametros m_lista;
    bool m_creating = false;
    int m_company = 0;
};

} // namespace masters
