/*
 * Builds and runs the invoice search of one VAT book and hands on the chosen row. mfOnCreate
 * describes in the design what the user can see and filter by; BuildQuery works from CopyDesign
 * and adds what the window itself needs: the key, the join and the book. OpenRecord then takes the
 * key from ClaveFila and either returns it to the caller or opens the invoice. IsEmitidas is the
 * one switch between the two books.
 */
#include "tax/ui/qzZEV562.h"

#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"

namespace tax {

namespace {
const QString k562Cab = QStringLiteral("ZEVFacturasCab");
const QString k562IVA = QStringLiteral("ZEVFacturasIVA");
} // namespace

TqzZEV562::TqzZEV562(QObject* caller, bool embedded) : TkxModuleQuery(caller, embedded) {}

// Defined where TkxConnection can be a complete type, as the unique_ptr member needs to delete it.
TqzZEV562::~TqzZEV562() = default;

void TqzZEV562::mfOnCreate()
{
    // IsEmitidas is virtual, so it is asked here and not in the constructor, where the subclass's
    // answer would not yet apply.
    SetTitle(IsEmitidas() ? QStringLiteral("Buscar Facturas Emitidas") : QStringLiteral("Buscar Facturas Recibida"));
    m_connection = std::make_unique<TkxConnection>();
    dcCab = CreateDataComponent<accounting::TdcZEVFacturasCab>(this, m_connection.get());
    dcCab->SetEmitidas(IsEmitidas());
    dcIVA = CreateDataComponent<accounting::TdcZEVFacturasIVA>(this, m_connection.get());
    TkxQueryMaker* def = DesignQueryMaker();
    def->Sources.Add(dcCab);
    def->Sources.Add(dcIVA);
    for (const char* name : {"Ejercicio", "Numero", "Fecha", "Documento", "Tipo", "Cuenta", "Nombre", "NIF", "ImporteFactura"})
        def->Columns.Add(k562Cab, QString::fromLatin1(name));
    for (const char* name : {"Ejercicio", "Fecha", "Documento", "Cuenta", "Nombre", "NIF", "ImporteFactura"})
        def->Filters.Add(k562Cab, QString::fromLatin1(name));
    def->Filters.Add(k562IVA, QStringLiteral("Base"));
    def->Order.Add(k562Cab, QStringLiteral("Ejercicio"));
    def->Order.Add(k562Cab, QStringLiteral("Numero"));
}

void TqzZEV562::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker& q = *QueryMaker();
    q.Company = CurrentCompany();
    // The join repeats an invoice for each of its bases. One with two bases gives two equal rows,
    // which become one as long as no column of the bases is shown.
    q.Distinct = true;
    // The key of a row.
    for (const char* name : {"Ejercicio", "Libro", "Numero"})
        if (!q.Columns.Find(k562Cab, QString::fromLatin1(name))) q.Columns.Add(k562Cab, QString::fromLatin1(name));
    q.ResultFields.Clear();
    for (const char* name : {"Ejercicio", "Libro", "Numero"}) q.ResultFields.Add(k562Cab, QString::fromLatin1(name));
    // Every invoice with its bases (none: one row), the company on the join.
    q.Joins.Clear();
    q.Joins.Add(k562Cab, QStringLiteral("Ejercicio;Libro;Numero"), k562IVA, QStringLiteral("Ejercicio;Libro;Numero"), 0);
    // The book, as a bound value.
    q.Filters.Add(k562Cab, QStringLiteral("Libro"))->Expression = IsEmitidas() ? QStringLiteral("1") : QStringLiteral("0");
    q.Prepare();
    q.Open();
}

// The order of the values is that of the key: invoice 5 of the received book in 2026 gives [2026,
// 0, 5].
Variant TqzZEV562::ClaveFila() const
{
    TDataSet* rows = QueryMaker()->GetQuery();
    if (!rows || !rows->Active() || rows->IsEmpty()) return Variant();
    const auto valor = [rows](const char* name) { return rows->FieldByName(QString::fromLatin1(name))->Value(); };
    return VarArrayOf({valor("Ejercicio"), valor("Libro"), valor("Numero")});
}

void TqzZEV562::OpenRecord()
{
    const Variant clave = ClaveFila();
    if (clave.IsEmpty()) return;
    if (Link().Mode() == QStringLiteral("LOOKUP")) {
        Link().ResultValue = clave;
        Link().SetResultKind(QStringLiteral("PK"));
        SetModalResult(mrOk);
        return;
    }
    TkxModuleForm* factura = CreateModule(IsEmitidas() ? QStringLiteral("TqzZEV565") : QStringLiteral("TqzZEV561"));
    if (!factura) return;
    // The key is set before ShowModule so that the window has it when it opens its data.
    factura->Link().InputValue = clave;
    factura->Link().SetInputKind(QStringLiteral("PK"));
    factura->ShowModule();
}

} // namespace tax
