/*
 * Searches journal entries by line and identifies the chosen row by year, number and line.
 * mfOnCreate opens the view on three sources that share one connection owned by the window.
 * BuildQuery copies the design, then makes sure that the key columns and the joins are there.
 * ClaveFila reads the key from the current row, and OpenRecord returns it to a caller or opens the
 * entry with it.
 */
#include "accounting/ui/qzZEV520.h"

#include "accounting/dmZEVAsientos.h"
#include "accounting/dmZEVCuentas.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"

namespace accounting {

namespace {
const QString k520Cab = QStringLiteral("ZEVAsientosCab");
const QString k520Lin = QStringLiteral("ZEVAsientosLin");
const QString k520Cuentas = QStringLiteral("ZEVCuentas");
} // namespace

TqzZEV520::TqzZEV520(QObject* caller, bool embedded) : TkxModuleQuery(caller, embedded) {}

// Defined here, where TkxConnection is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
TqzZEV520::~TqzZEV520() = default;

void TqzZEV520::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Asientos"));
    // Created before the data components, which all receive the same pointer.
    m_connection = std::make_unique<TkxConnection>();
    dcCabecera = CreateDataComponent<TdcZEVAsientosCab>(this, m_connection.get());
    dcLineas = CreateDataComponent<TdcZEVAsientosLin>(this, m_connection.get());
    dcLineas->FieldByName(QStringLiteral("Importe"))->SetVisible(true);
    dcCuentas = CreateDataComponent<TdcZEVCuentas>(this, m_connection.get());
    TkxQueryMaker* def = DesignQueryMaker();
    def->Sources.Add(dcCabecera);
    def->Sources.Add(dcLineas);
    def->Sources.Add(dcCuentas);
    // The columns are added in three groups to get their order on screen: the account title stands
    // between the line's account and its text and amounts.
    for (const char* name : {"Ejercicio", "Numero", "Fecha", "Estado"}) def->Columns.Add(k520Cab, QString::fromLatin1(name));
    for (const char* name : {"Linea", "Cuenta"}) def->Columns.Add(k520Lin, QString::fromLatin1(name));
    def->Columns.Add(k520Cuentas, QStringLiteral("Titulo"));
    for (const char* name : {"Concepto", "Documento", "Debe", "Haber"}) def->Columns.Add(k520Lin, QString::fromLatin1(name));
    def->Filters.Add(k520Cab, QStringLiteral("Ejercicio"));
    def->Filters.Add(k520Cab, QStringLiteral("Fecha"));
    def->Filters.Add(k520Lin, QStringLiteral("Cuenta"));
    def->Filters.Add(k520Lin, QStringLiteral("Concepto"));
    def->Filters.Add(k520Lin, QStringLiteral("Documento"));
    // The amount serves as a filter only and is not among the columns added above.
    def->Filters.Add(k520Lin, QStringLiteral("Importe"));
    // Year, number and line together give each entry's lines in sequence.
    def->Order.Add(k520Cab, QStringLiteral("Ejercicio"));
    def->Order.Add(k520Cab, QStringLiteral("Numero"));
    def->Order.Add(k520Lin, QStringLiteral("Linea"));
}

void TqzZEV520::BuildQuery()
{
    // Copies the user's view first, so that what follows completes the copy and leaves the design
    // as it was.
    CopyDesign();
    TkxQueryMaker& q = *QueryMaker();
    // The key of a row: the entry's year and number and the line.
    if (!q.Columns.Find(k520Cab, QStringLiteral("Ejercicio"))) q.Columns.Add(k520Cab, QStringLiteral("Ejercicio"));
    if (!q.Columns.Find(k520Cab, QStringLiteral("Numero"))) q.Columns.Add(k520Cab, QStringLiteral("Numero"));
    if (!q.Columns.Find(k520Lin, QStringLiteral("Linea"))) q.Columns.Add(k520Lin, QStringLiteral("Linea"));
    // Same order as the key that ClaveFila builds: year, number, line.
    q.ResultFields.Clear();
    q.ResultFields.Add(k520Cab, QStringLiteral("Ejercicio"));
    q.ResultFields.Add(k520Cab, QStringLiteral("Numero"));
    q.ResultFields.Add(k520Lin, QStringLiteral("Linea"));
    // Every header with its lines (none: one row), each line with its
    // account; the company on both joins.
    q.Joins.Clear();
    // Year and number are both needed here, as the same number can occur in more than one year.
    q.Joins.Add(k520Cab, QStringLiteral("Ejercicio;Numero"), k520Lin, QStringLiteral("Ejercicio;Numero"), 0);
    q.Joins.Add(k520Lin, QStringLiteral("Cuenta"), k520Cuentas, QStringLiteral("Cuenta"), 0);
    q.Prepare();
    q.Open();
}

// Reads the key from the open result and returns an empty Variant when there is no row to read. An
// entry without lines still has a row, and its third element then holds no value, so callers must
// check it before use.
Variant TqzZEV520::ClaveFila() const
{
    TDataSet* rows = QueryMaker()->GetQuery();
    if (!rows || !rows->Active() || rows->IsEmpty()) return Variant();
    // The key columns come after the user's, under their own names unless
    // the user shows them too.
    const auto valor = [rows](const QString& name) { return rows->FieldByName(name)->Value(); };
    return VarArrayOf({valor(QStringLiteral("Ejercicio")), valor(QStringLiteral("Numero")), valor(QStringLiteral("Linea"))});
}

void TqzZEV520::OpenRecord()
{
    const Variant clave = ClaveFila();
    // Without a row neither the lookup nor the opening goes on, and the window stays as it is.
    if (clave.IsEmpty()) return;
    if (Link().Mode() == QStringLiteral("LOOKUP")) {
        Link().ResultValue = clave;
        Link().SetResultKind(QStringLiteral("PK"));
        SetModalResult(mrOk);
        return;
    }
    TkxModuleForm* asiento = CreateModule(QStringLiteral("TqzZEV521"));
    // The line travels in the key, so the entry window can go straight to the row chosen here.
    asiento->Link().InputValue = clave;
    asiento->Link().SetInputKind(QStringLiteral("PK"));
    asiento->ShowModule();
}

} // namespace accounting
