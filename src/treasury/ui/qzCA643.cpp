/*
 * Lists collected bills with no unpaid return and registers the return of the one opened.
 * BuildQuery adds the fixed conditions to the user's design, and OpenRecord passes the current
 * row's number to RegistrarImpagoEfecto. That method loads the bill and leaves the work to
 * TpcEdicionEfectos, which calls back to ask for the data and to show the entry.
 */
#include "treasury/ui/qzCA643.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "portfolio/dmEfectos.h"
#include "treasury/pcEdicionEfectos.h"
#include "treasury/ui/qzCA401D.h"

namespace treasury {

namespace {

const QString kCa643Efectos = QStringLiteral("Efectos");
const QString kCa643Numero = QStringLiteral("Numero");

} // namespace

void TqzCA643::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Efecto Impagado"));
    m_efectos = CreateDataComponent<portfolio::TdcEfectos>(this, Connection());
    DesignQueryMaker()->Sources.Add(m_efectos, kCa643Efectos);
    // The defaults are added just when the design has no columns, so an existing view is kept.
    if (DesignQueryMaker()->Columns.Count() == 0) {
        for (const char* f : {"Numero", "Documento", "Cuenta", "Nombre", "FechaVto", "ImportePdte", "Banco"})
            DesignQueryMaker()->Columns.Add(kCa643Efectos, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kCa643Efectos, kCa643Numero);
    }
}

void TqzCA643::BuildQuery()
{
    CopyDesign();
    TkxQueryMaker* q = QueryMaker();
    q->Filters.Add(kCa643Efectos, QStringLiteral("Cartera"))->Expression = QStringLiteral("0");
    q->Filters.Add(kCa643Efectos, QStringLiteral("Cancelado"))->Expression = QStringLiteral("1");
    TkxQueryFilter* sinImpago = q->Filters.Add(kCa643Efectos, QStringLiteral("ImpagoNuevoEfecto"));
    // Passed on as raw SQL by the flag below, not as a filter expression of the kind users type.
    sinImpago->Expression = QStringLiteral("IS NULL");
    sinImpago->ExpressionIsSQL = true;
    if (!q->Columns.Find(kCa643Efectos, kCa643Numero)) q->Columns.Add(kCa643Efectos, kCa643Numero);
    q->Prepare();
    q->Open();
}

void TqzCA643::OpenRecord()
{
    TDataSet* rows = QueryMaker()->GetQuery();
    if (!rows || !rows->Active() || rows->IsEmpty()) return;
    // The window closes once the return is registered; after a cancel or a bill not found the list
    // stays open for another try.
    if (RegistrarImpagoEfecto(static_cast<int>(rows->FieldByName(kCa643Numero)->AsInteger()))) close();
}

bool TqzCA643::RegistrarImpagoEfecto(int numero)
{
    m_efectos->SetTipoCartera(portfolio::TCartera::Cobro);
    if (!m_efectos->SelectByPK(Variant(numero))) return false;
    TpcEdicionEfectos edicion(nullptr, Connection(), m_efectos);
    // Set by the AbrirAsiento callback, the one sign of success this method gets. The callback
    // holds it by reference, which works because edicion is local and does not outlive this call.
    bool registrado = false;
    edicion.PedirImpago = [this](const QString& titulo, TImpagoEfecto& impago) {
        return TqzCA401I::Pedir(this, titulo, impago);
    };
    edicion.AbrirAsiento = [this, &registrado](int ejercicio, int asiento) {
        // Set before the entry's window is created, so a return already registered still counts
        // when that window can't be opened.
        registrado = true;
        TkxModuleForm* w = CreateModule(QStringLiteral("TqzZEV521"));
        if (!w) return;
        // The entry's key is the pair of year and entry number, in that order: entry 15 of 2024
        // goes as (2024, 15).
        w->Link().InputValue = Variant(VariantList{Variant(ejercicio), Variant(asiento)});
        w->Link().SetInputKind(QStringLiteral("PK"));
        w->ShowModule();
    };
    edicion.Impagar();
    return registrado;
}

} // namespace treasury
