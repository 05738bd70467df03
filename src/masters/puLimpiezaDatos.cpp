/*
 * Rewrites two kinds of stored text in the tables that contributed columns name: tax identifiers
 * and bank accounts. A shared base caches one data component per table on the process connection
 * and gathers the change lines, while each utility's ProcessStep loads the rows of its columns,
 * edits those that need it and reports progress. The account conversion first classifies a text as
 * skipped, wrong or converted, then writes IBAN, BIC and mandate fields in one Post. Columns that
 * take a mandate must run last, because they search the giving accounts by an IBAN that has to be
 * written already.
 */
#include "masters/puLimpiezaDatos.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxUtils.h"
#include "masters/dmAuxiliaresBancos.h"
#include "masters/dmContadores.h"

#include <algorithm>

namespace masters {

namespace {

const QString kCleaningLeyendo = QStringLiteral("Leyendo...");

QString CleaningText(const TkxDataComponent* dc, const QString& name)
{
    return dc->FieldByName(name)->AsString();
}

// A plain data component over a declared table, for a column whose library
// gave no component of its own.
class TdcTablaContribuida : public TkxDataComponent {
public:
    TdcTablaContribuida(QObject* owner, TkxConnection* connection, const QString& table)
        : TkxDataComponent(owner, connection), m_table(table)
    {
    }
    const char* ClassName() const override { return "TdcTablaContribuida"; }

protected:
    void GetParams(TkxDCParams& params) override { params.TableName = m_table; }

private:
    QString m_table;
};

} // namespace

// ------------------------------------------------------------ shared

TpuLimpiezaDatos::TpuLimpiezaDatos(QObject* owner, TkxConnection* connection) : TkxProcessUnit(owner)
{
    // ProcessConnection must be settled before the first Component call: components are bound to
    // it when created and then cached, so a later change would leave them on the old one.
    if (connection) {
        ProcessConnection = connection;
    } else {
        // Owned by the unit (its parent).
        ProcessConnection = CreateFormsConnection(this).release();
    }
}

void TpuLimpiezaDatos::Phase(const QString& task, const QString& phase, int steps)
{
    // OnPhase may be unset, and calling an empty std::function would throw.
    if (OnPhase) OnPhase(task, phase, steps);
}

TkxDataComponent* TpuLimpiezaDatos::Component(const QString& table, TkxDataComponentFactory factory)
{
    // The lower-case name is the cache key, so two spellings of a table share one component. The
    // first call decides its kind: a factory passed for a cached table is ignored.
    const QString name = table.toLower();
    if (TkxDataComponent* dc = m_components.value(name)) return dc;
    // The unit is passed as owner, which is why the hash can hold plain pointers and delete
    // nothing.
    TkxDataComponent* dc =
        factory ? factory(this, ProcessConnection) : CreateDataComponent<TdcTablaContribuida>(this, ProcessConnection, table);
    m_components.insert(name, dc);
    return dc;
}

QString TpuLimpiezaDatos::Task(const TContributedColumn& column)
{
    return column.Task.isEmpty() ? column.Table : column.Task;
}

QString TpuLimpiezaDatos::Order(const TContributedColumn& column, const TkxDataComponent& dc)
{
    // The key columns lead and the primary key completes them without repeating a field in another
    // case: Key "Codigo" with primary key "CODIGO;Linea" gives "Codigo, Linea".
    QStringList order = column.Key;
    for (const QString& field : dc.GetPrimaryKeyFields().split(u';', Qt::SkipEmptyParts))
        if (!order.contains(field, Qt::CaseInsensitive)) order << field;
    return order.join(QStringLiteral(", "));
}

QString TpuLimpiezaDatos::RowKey(const TContributedColumn& column, const TkxDataComponent& dc)
{
    // Key columns holding 3 and 12 give "3/12". The rest of the primary key is left out.
    QStringList values;
    for (const QString& field : column.Key) values << CleaningText(&dc, field);
    return values.join(u'/');
}

void TpuLimpiezaDatos::Changed(const QString& table, const QString& key, const QString& before, const QString& after)
{
    m_changes << table + u' ' + key + QStringLiteral(": ") + before + QStringLiteral(" -> ") + after;
}

// ------------------------------------------------------------ tax identifiers

TpuLimpiarNIF::TpuLimpiarNIF(QObject* owner, TkxConnection* connection) : TpuLimpiezaDatos(owner, connection)
{
    ProcessName = QStringLiteral("Limpiar NIF");
}

// Phase is sent twice per column: the row count is known only after SelectAll, so the reading
// phase goes out with no step count.
void TpuLimpiarNIF::ProcessStep()
{
    for (const TContributedColumn& column : ContributedColumns(TDataColumnKind::TaxIdentifier)) {
        TkxDataComponent* dc = Component(column.Table, column.Component);
        const QString task = Task(column);
        Phase(task, kCleaningLeyendo);
        dc->SelectAll(Order(column, *dc));
        Phase(task, QStringLiteral("Limpiando NIF..."), dc->DataSet()->RecordCount());
        for (dc->First(); !dc->Eof(); dc->Next()) {
            const QString before = CleaningText(dc, column.Column);
            const QString after = StripToAlphanumeric(before);
            // Rows that are clean already are neither posted nor listed. "B-12 345" becomes
            // "B12345" and is posted; "B12345" is left alone.
            if (after != before) {
                dc->Edit();
                dc->FieldByName(column.Column)->SetAsString(after);
                dc->Post();
                Changed(column.Table, RowKey(column, *dc), before, after);
            }
            // Outside the condition, so that unchanged rows count too and the steps add up to
            // RecordCount.
            DoProgress();
        }
    }
}

// ------------------------------------------------------------ SEPA

TpuConversionSEPA::TpuConversionSEPA(QObject* owner, TkxConnection* connection) : TpuLimpiezaDatos(owner, connection)
{
    ProcessName = QStringLiteral("Conversión a SEPA");
}

// An empty result has two meanings, which `qualifies` separates: the text was not a candidate
// (blank or too long), or it was one and failed the check.
QString TpuConversionSEPA::IBANDeCCC(const QString& account, bool* qualifies)
{
    const QString a = account.trimmed();
    // An account converted earlier has 24 characters ("ES", two digits and the 20 of the CCC), so
    // it drops out here and a second run skips it.
    const bool q = !a.isEmpty() && a.size() <= 20;
    if (qualifies) *qualifies = q;
    if (!q || !IsValidCCC(a)) return QString();
    try {
        // For 21000418450200051332 the prefix is "ES91". An exception while computing it counts as
        // a wrong account instead of ending the run.
        return CalcularDigitosIBAN(QStringLiteral("ES"), a) + a;
    } catch (const std::exception&) {
        return QString();
    }
}

// Three outcomes: Omitida is the starting value and stays when the text does not qualify,
// Incorrecta when it qualifies without yielding an IBAN, Convertida otherwise. A converted account
// may still have an empty BIC; ConvertirColumna decides whether that is acceptable.
TpuConversionSEPA::TCuenta TpuConversionSEPA::Convertir(const QString& account)
{
    TCuenta c;
    bool qualifies = false;
    c.IBAN = IBANDeCCC(account, &qualifies);
    if (!qualifies) return c;
    if (c.IBAN.isEmpty()) {
        c.Resultado = TResultado::Incorrecta;
        return c;
    }
    c.Resultado = TResultado::Convertida;
    // Characters 0 to 3 are "ES" and the check digits; the next four are the bank:
    // ES9121000418450200051332 gives "2100".
    c.Banco = c.IBAN.mid(4, 4);
    c.BIC = BICDeBanco(c.Banco);
    return c;
}

QString TpuConversionSEPA::BICDeBanco(const QString& bank)
{
    const auto found = m_bicCache.constFind(bank);
    if (found != m_bicCache.constEnd()) return *found;
    if (!m_bic) m_bic = CreateDataComponent<TdcBancosBIC>(this, ProcessConnection);
    QString bic;
    if (m_bic->SelectWhere({QStringLiteral("CodigoEntidadEs")}, 1, QStringLiteral("CodigoBIC"), Variant(bank),
                           Variant(QStringLiteral("="))) &&
        !m_bic->DataSet()->IsEmpty())
        bic = CleaningText(m_bic, QStringLiteral("CodigoBIC"));
    // An empty answer is cached as well, so an unknown bank is looked up once per run however many
    // accounts it has.
    m_bicCache.insert(bank, bic);
    return bic;
}

void TpuConversionSEPA::Incidencia(const QString& kind, const QString& key, const QString& message)
{
    Incidences().Add(kind + QStringLiteral(" - ") + key + QStringLiteral(" - ") + message, kxIncidenceWarning);
}

void TpuConversionSEPA::ProcessStep()
{
    // The caches hold what the tables said during one run; clearing them lets a repeated run see
    // later changes to banks and owners.
    m_bicCache.clear();
    m_titulares.clear();
    QList<TContributedColumn> columns = ContributedColumns(TDataColumnKind::BankAccount);
    // The accounts that take a mandate look it up among the converted ones.
    std::stable_partition(columns.begin(), columns.end(),
                          [](const TContributedColumn& c) { return c.Mandate != TMandateRole::Takes; });
    // Filled from the partitioned list, so TomarMandato tries the giving columns in their
    // registration order.
    m_dadoras.clear();
    for (const TContributedColumn& c : columns)
        if (c.Mandate == TMandateRole::Gives) m_dadoras << c;
    for (const TContributedColumn& c : columns) ConvertirColumna(c);
}

bool TpuConversionSEPA::TitularActivo(const TContributedColumn& column, const TkxDataComponent& dc)
{
    if (column.OwnerTable.isEmpty()) return true;
    // The cache key joins table and code, as in "clientes|12", so equal codes in different owner
    // tables do not mix.
    const Variant code = dc.FieldByName(column.OwnerLink)->Value();
    const QString cacheKey = column.OwnerTable.toLower() + u'|' + code.ToString();
    const auto found = m_titulares.constFind(cacheKey);
    if (found != m_titulares.constEnd()) return *found;
    TkxDataComponent* owner = Component(column.OwnerTable);
    // The owner is active when its column holds 0. An owner that is not found counts as inactive,
    // and its accounts are passed over without a note.
    const bool active = owner->SelectWhere({column.OwnerKey}, 1, column.OwnerKey, code, Variant(QStringLiteral("="))) &&
                        !owner->DataSet()->IsEmpty() && owner->FieldByName(column.OwnerActiveColumn)->AsInteger() == 0;
    m_titulares.insert(cacheKey, active);
    return active;
}

// The row must be in edit state already: this only sets fields, and ConvertirColumna posts them
// together with the IBAN. The reference comes from the counter, one number per call, and is
// returned for the change line.
QString TpuConversionSEPA::NuevoMandato(TkxDataComponent* dc)
{
    if (!m_contadores) m_contadores = CreateDataComponent<TdcContadores>(this, ProcessConnection);
    const QString referencia =
        m_contadores->GetNextNumber(kContadorMandatosSEPA, 0, CurrentDate(), false, QStringLiteral("00000000"));
    dc->FieldByName(QStringLiteral("SEPA_ReferenciaMandato"))->SetAsString(referencia);
    dc->FieldByName(QStringLiteral("SEPA_FechaFirmaMandato"))->SetAsDateTime(QDateTime(FechaMandato, QTime(0, 0)));
    dc->FieldByName(QStringLiteral("SEPA_TipoPago"))->SetAsInteger(0);
    dc->FieldByName(QStringLiteral("SEPA_TipoMandato"))->SetAsInteger(0);
    return referencia;
}

void TpuConversionSEPA::TomarMandato(TkxDataComponent* dc, const QString& iban, const TContributedColumn& column,
                                     const QString& key)
{
    // The first giving column with a row for this IBAN wins and the search ends there.
    for (const TContributedColumn& dadora : m_dadoras) {
        TkxDataComponent* cuentas = Component(dadora.Table, dadora.Component);
        if (!cuentas->SelectWhere({dadora.Column}, 1, Order(dadora, *cuentas), Variant(iban), Variant(QStringLiteral("="))) ||
            cuentas->DataSet()->IsEmpty())
            continue;
        for (const char* name : {"SEPA_FechaFirmaMandato", "SEPA_TipoPago", "SEPA_TipoMandato", "SEPA_ReferenciaMandato"})
            dc->FieldByName(QString::fromLatin1(name))->SetValue(cuentas->FieldByName(QString::fromLatin1(name))->Value());
        // Set here and not copied, so the taking account gets "RCUR" whatever the giving row
        // holds.
        dc->FieldByName(QStringLiteral("SEPA_TipoAdeudo"))->SetAsString(QStringLiteral("RCUR"));
        return;
    }
    // Reached only when no giving column matched. The mandate fields stay as they were, and the
    // caller still posts the IBAN.
    Incidencia(column.Noun, key,
               QStringLiteral("No se ha encontrado en clientes la cuenta IBAN: ") + iban +
                   QStringLiteral(" para buscar la referencia del mandato."));
}

void TpuConversionSEPA::ConvertirColumna(const TContributedColumn& column)
{
    TkxDataComponent* dc = Component(column.Table, column.Component);
    const QString task = Task(column);
    Phase(task, kCleaningLeyendo);
    // With an active column declared, only rows holding 0 in it are loaded, and RecordCount below
    // counts just those.
    if (column.ActiveColumn.isEmpty())
        dc->SelectAll(Order(column, *dc));
    else
        dc->SelectWhere({column.ActiveColumn}, 0, Order(column, *dc), Variant(0), Variant(QStringLiteral("=")));
    Phase(task, column.Phase, dc->DataSet()->RecordCount());
    for (dc->First(); !dc->Eof(); dc->Next()) {
        // Called before the checks because several of them leave the iteration with continue;
        // further down, skipped rows would be missing from the progress.
        DoProgress();
        if (!TitularActivo(column, *dc)) continue;
        const QString key = RowKey(column, *dc);
        const QString before = CleaningText(dc, column.Column);
        const TCuenta c = Convertir(before);
        if (c.Resultado == TResultado::Omitida) continue;
        if (c.Resultado == TResultado::Incorrecta) {
            Incidencia(column.Noun, key,
                       QStringLiteral("Cuenta Bancaria Incorrecta: ") + before + QStringLiteral(". No se ha convertido"));
            continue;
        }
        // Without a BIC the row is given up whole, before Edit, unless the column declares that it
        // can do without one.
        if (c.BIC.isEmpty() && !column.WithoutBIC) {
            Incidencia(column.Noun, key,
                       QStringLiteral("Código Banco No Reconocido: ") + c.Banco + QStringLiteral(". No se ha convertido"));
            continue;
        }
        // From here on nothing skips the row: IBAN, BIC and mandate are all set between this Edit
        // and the one Post.
        dc->Edit();
        dc->FieldByName(column.Column)->SetAsString(c.IBAN);
        QString change = c.IBAN;
        if (column.Mandate == TMandateRole::Gives && Mandato) change += QStringLiteral(" mandato ") + NuevoMandato(dc);
        if (!c.BIC.isEmpty()) {
            dc->FieldByName(column.BICColumn)->SetAsString(c.BIC);
            change += u' ' + c.BIC;
        } else {
            // Only columns with WithoutBIC get here: the new IBAN is kept, the BIC column is not
            // touched and a note is left.
            Incidencia(column.Noun, key, QStringLiteral("No se ha podido calcular el BIC para el Código de Banco: ") + c.Banco);
        }
        // An empty MandateCondition means every converted row takes a mandate; otherwise only rows
        // with 0 in that column do. The Mandato option is not consulted here, since it governs
        // only the creation of new mandates.
        if (column.Mandate == TMandateRole::Takes &&
            (column.MandateCondition.isEmpty() || dc->FieldByName(column.MandateCondition)->AsInteger() == 0))
            TomarMandato(dc, c.IBAN, column, key);
        dc->Post();
        Changed(column.Table, key, before, change);
    }
}

} // namespace masters
