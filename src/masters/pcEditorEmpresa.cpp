/*
 * Applies the rules for creating and changing a company row, apart from any window. The editor is
 * opened on an existing company or on a new one, hands out the row and its parameter list to be
 * changed, and Save writes them back in one transaction. When the sub-account length changes, Save
 * also runs the steps that another library has put into ChartOfAccountsSteps. The list, the
 * company number and the creating flag held in memory move on only after the transaction has ended
 * well, so a failed save can be repeated.
 */
#include "masters/pcEditorEmpresa.h"

#include "masters/dmEmpresa.h"
#include "masters/pcNuevaEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"

#include <QMap>

namespace masters {

void CheckCompanyAdministration()
{
    if (Session().UserLoggedIn && !IsAdministrator()) throw EkxException(kxNoPermissionMessage);
}

TChartOfAccountsSteps& ChartOfAccountsSteps()
{
    static TChartOfAccountsSteps steps;
    return steps;
}

namespace {

// A static inside a function is built at the first call, so a library can register during its own
// static initialisation, whatever the order. The map is sorted by key, which fixes the order in
// which the readers answer, and a second registration under the same key replaces the first.
QMap<QString, TSharedAccountsReader>& SharedAccountsReaders()
{
    static QMap<QString, TSharedAccountsReader> readers;
    return readers;
}

} // namespace

void RegisterSharedAccounts(const QString& key, TSharedAccountsReader reader)
{
    // An empty function withdraws the reader of that key.
    if (reader)
        SharedAccountsReaders().insert(key, std::move(reader));
    else
        SharedAccountsReaders().remove(key);
}

QStringList SharedAccountsOfLength(TkxConnection& connection, int length)
{
    QStringList out;
    for (const TSharedAccountsReader& reader : std::as_const(SharedAccountsReaders())) out << reader(connection, length);
    return out;
}

void CheckNivelesPlanContable(int value)
{
    if (value < 5 || value > 6) RaiseStop(QStringLiteral("Valor no permito"));
}

void CheckLongitudSubcuentas(int value, int firstLength)
{
    if (value < 8 || value > 12) RaiseStop(QStringLiteral("Valor no permito"));
    // Tested after the range: with a first length of 10, a value of 7 gives the message above, 9
    // gives this one, and 10 to 12 pass.
    if (value < firstLength) RaiseStop(QStringLiteral("No es posible disminuir la longitud de las subcuentas"));
}

int DefaultOTSerie()
{
    return TqzRegistroEmpresaActiva().OTSerie;
}

TpcEditorEmpresa::TpcEditorEmpresa(TkxConnection* connection) : m_connection(connection)
{
    if (!m_connection) {
        m_own = std::make_unique<TkxConnection>(nullptr);
        m_own->Open();
        m_connection = m_own.get();
    }
    // Created without an owner, so the unique_ptr alone deletes it. m_row is declared after m_own
    // and is therefore destroyed first, while the connection still exists.
    m_row.reset(CreateDataComponent<TdcEmpresa>(nullptr, m_connection));
}

// Defaulted here because the header only forward declares TdcEmpresa, and unique_ptr needs the
// complete type to delete it.
TpcEditorEmpresa::~TpcEditorEmpresa() = default;

void TpcEditorEmpresa::OpenForEdit(int company)
{
    CheckCompanyAdministration();
    m_row->SelectByPKOrRaise(Variant(company));
    m_creating = false;
    m_company = company;
    m_lista.SetText(m_row->FieldByName(QStringLiteral("Parametros"))->AsString());
}

void TpcEditorEmpresa::OpenForCreate(bool firstCompany)
{
    CheckCompanyAdministration();
    m_creating = true;
    // The result is not looked at: creating goes on even when the current company has no row,
    // since the new one comes from Append.
    m_row->SelectByPK(Variant(CurrentCompany()));
    m_row->Append();
    m_row->FieldByName(QStringLiteral("Parametros"))->SetAsString(DefaultCompanyParameters());
    if (firstCompany) {
        m_row->FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
        m_row->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("EMPRESA 1"));
    }
    // Except for the first company the number stays 0 until Save is given one.
    m_company = firstCompany ? 1 : 0;
    m_lista.SetText(DefaultCompanyParameters());
}

int TpcEditorEmpresa::GetID() const
{
    return m_row->FieldByName(QStringLiteral("ID"))->AsInteger();
}

QString TpcEditorEmpresa::GetNombre() const
{
    return m_row->FieldByName(QStringLiteral("Nombre"))->AsString();
}

QString TpcEditorEmpresa::GetNIF() const
{
    return m_row->FieldByName(QStringLiteral("NIF"))->AsString();
}

QDateTime TpcEditorEmpresa::GetPeriodoProtegido() const
{
    TField* f = m_row->FieldByName(QStringLiteral("PeriodoProtegido"));
    // Null becomes an invalid date, which Save turns back into null.
    return f->IsNull() ? QDateTime() : f->AsDateTime();
}

bool TpcEditorEmpresa::Save(int id, const QString& nombre, const QString& nif, const QDateTime& periodoProtegido,
                            std::optional<TCambioSubcuentas> subcuentas)
{
    CheckCompanyAdministration();
    TdcEmpresa& row = *m_row;
    if (m_creating) {
        if (id < 1) RaiseStop(QStringLiteral("Código Empresa Incorrecto"));
    } else if (row.GetState() != TDataSetState::Edit) {
        // A save that failed before leaves the row in edit, so Edit is called only when it is not
        // there yet.
        row.Edit();
    }
    if (nombre.trimmed().isEmpty()) RaiseStop(QStringLiteral("Nombre Empresa Incorrecto"));
    if (m_creating) row.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
    row.FieldByName(QStringLiteral("Nombre"))->SetAsString(nombre);
    TField* nifField = row.FieldByName(QStringLiteral("NIF"));
    if (nif.isEmpty()) nifField->Clear();
    else nifField->SetAsString(nif);
    TField* periodo = row.FieldByName(QStringLiteral("PeriodoProtegido"));
    if (periodoProtegido.isNull()) periodo->Clear();
    else periodo->SetAsDateTime(periodoProtegido);
    // The lengthening below changes this copy. A retry copies m_lista afresh and overwrites the
    // row's text, so the option accounts are not lengthened twice.
    TListaParametros lista = m_lista;
    row.FieldByName(QStringLiteral("Parametros"))->SetAsString(lista.Text());

    // The accounts and the option that gives their length change together:
    // a save that fails leaves both as they were, and the next OK starts
    // again from the stored length.
    bool saved = false;
    const int company = m_creating ? id : m_company;
    RunInTransaction(*m_connection, [&] {
        if (subcuentas && subcuentas->From != subcuentas->To) {
            const TChartOfAccountsSteps& steps = ChartOfAccountsSteps();
            // A false answer leaves the lambda by a plain return, not by an exception: the later
            // steps and the Post are skipped and saved stays false.
            if (steps.LengthenSubaccounts &&
                !steps.LengthenSubaccounts(*m_connection, company, subcuentas->From, subcuentas->To))
                return;
            if (steps.LengthenOptionAccounts) {
                steps.LengthenOptionAccounts(lista, subcuentas->From, subcuentas->To);
                row.FieldByName(QStringLiteral("Parametros"))->SetAsString(lista.Text());
            }
            if (steps.RegenerateHigherLevelAccounts) steps.RegenerateHigherLevelAccounts(*m_connection, company);
            if (steps.RebuildBalanceViews) steps.RebuildBalanceViews(*m_connection);
            if (steps.RebuildBankBalanceView) steps.RebuildBankBalanceView(*m_connection);
        }
        row.Post();
        saved = true;
    });
    // An exception in the transaction skips this block as well. After a creation the next Save is
    // an edit of the same company.
    if (saved) {
        m_lista = lista;
        m_company = company;
        m_creating = false;
    }
    return saved;
}

void TpcEditorEmpresa::Cancel()
{
    const TDataSetState state = m_row->GetState();
    if (state == TDataSetState::Edit || state == TDataSetState::Insert) m_row->Cancel();
}

} // namespace masters
