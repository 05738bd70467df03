/*
 * Shared building blocks for the list reports over bills: they attach the data sources, join them
 * to the bills and offer small helpers for columns, options and totals. AnadirFuentesEfectos sets
 * the sources up once, and CambiarCarteraFuentes later swaps the part that depends on the
 * portfolio. UnirFuentesEfectos looks at which sources the query really has and joins just those,
 * so it adapts to the swap by itself. NivelResumen turns a summary level into the index that
 * TAcumulados uses for its sums.
 */
#include "treasury/ui/qrEfectosComun.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxProcess.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "portfolio/dmEfectos.h"

namespace treasury {

namespace {

const QString kComEfectos = QStringLiteral("Efectos");

// Goes from the last source to the first because a deletion shifts those behind it: deleting item
// 3 moves item 4 to 3, which an upward loop would step over. Sources without a component are
// passed by.
void QuitarFuente(TkxQueryLineReport* report, const QString& tabla)
{
    TkxQuerySources& fuentes = report->GetSources();
    for (int i = fuentes.Count() - 1; i >= 0; --i)
        if (fuentes.Items(i)->DataComponent() &&
            fuentes.Items(i)->DataComponent()->TableName().compare(tabla, Qt::CaseInsensitive) == 0)
            fuentes.Delete(i);
}

// The class is looked up by name. When no component results, the source is left out, and
// UnirFuentesEfectos then adds no join for its table.
void AnadirFuente(TkxQueryLineReport* report, const char* clase, TkxConnection* connection)
{
    if (TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(clase), report, connection))
        report->GetSources().Add(dc);
}

} // namespace

portfolio::TdcEfectos* AnadirFuentesEfectos(TkxQueryLineReport* report, TkxConnection* connection, portfolio::TCartera cartera)
{
    auto* efectos = CreateDataComponent<portfolio::TdcEfectos>(report, connection);
    efectos->SetTipoCartera(cartera);
    report->GetSources().Add(efectos);
    AnadirFuente(report, "TdcZEVCuentas", connection);
    AnadirFuente(report, cartera == portfolio::TCartera::Pago ? "TdcProveedores" : "TdcClientes", connection);
    for (const char* clase : {"TdcBancos", "TdcTiposEfecto", "TdcFormasPago", "TdcVendedores"}) AnadirFuente(report, clase, connection);
    return efectos;
}

void CambiarCarteraFuentes(TkxQueryLineReport* report, portfolio::TdcEfectos* efectos, TkxConnection* connection,
                           portfolio::TCartera cartera)
{
    efectos->SetTipoCartera(cartera);
    // Both tables are removed whatever the previous portfolio was, so calling this twice with the
    // same portfolio leaves one source, not two.
    QuitarFuente(report, QStringLiteral("Clientes"));
    QuitarFuente(report, QStringLiteral("Proveedores"));
    AnadirFuente(report, cartera == portfolio::TCartera::Pago ? "TdcProveedores" : "TdcClientes", connection);
}

void UnirFuentesEfectos(TkxQueryMaker* maker)
{
    // Adds a left join only if the table is among the query's sources. Customers and suppliers can
    // therefore both be listed below on the same field, ClienteProveedor, although the set-up
    // above attaches one of them.
    const auto unir = [maker](const char* campo, const char* tabla, const char* clave) {
        if (maker->Sources.Find(QString::fromLatin1(tabla)))
            maker->Joins.Add(kComEfectos, QString::fromLatin1(campo), QString::fromLatin1(tabla), QString::fromLatin1(clave), 0);
    };
    unir("Cuenta", "ZEVCuentas", "Cuenta");
    unir("ClienteProveedor", "Clientes", "Codigo");
    unir("ClienteProveedor", "Proveedores", "Codigo");
    unir("TipoEfecto", "TiposEfecto", "Codigo");
    unir("Banco", "Bancos", "Codigo");
    unir("FormaPago", "FormasPago", "Codigo");
    // The sales agent: the bill keeps his code as a number, the agents'
    // table as a text.
    if (maker->Sources.Find(QStringLiteral("Vendedores")))
        maker->Joins.AddSQLDirect(QStringLiteral("LEFT JOIN Vendedores ON (Efectos.Empresa = Vendedores.Empresa) AND (%1 = Vendedores.Codigo)")
                                      .arg(maker->Dialect().IntegerAsText(QStringLiteral("Efectos.VendedorComprador"))));
}

int NivelResumen(TLineSummaryLevel level)
{
    switch (level) {
    case TLineSummaryLevel::slEndReport: return 0;
    case TLineSummaryLevel::sl1: return 1;
    case TLineSummaryLevel::sl2: return 2;
    case TLineSummaryLevel::sl3: return 3;
    case TLineSummaryLevel::sl4: return 4;
    // Levels outside the list, such as a detail line, give -1, which Reiniciar takes as nothing to
    // reset.
    default: return -1;
    }
}

TkxQueryReportCol* ColumnaImporte(TkxQueryLineReport* report, const QString& nombre, const QString& titulo, int ancho)
{
    TkxQueryReportCol* c = report->ReportColumns.Add(nombre);
    c->Title().SetCaption(titulo);
    c->ContentsType = TLineContentsType::ctCurrency;
    c->Format = QStringLiteral("#,##0.00##;; ");
    c->Alignment = TReportAlignment::Right;
    c->Title().Alignment = TReportAlignment::Right;
    c->Width = ancho;
    return c;
}

// A missing option and one without a value both count as not set, so callers need no check of
// their own.
bool OpcionActiva(const TkxQueryLineReport* report, const QString& nombre)
{
    const TkxInputField* o = report->Options.FindByName(nombre);
    if (!o) return false;
    const Variant v = o->GetValue();
    return !v.IsEmpty() && v.ToBool();
}

void AbrirEfecto(portfolio::TCartera cartera, int numero)
{
    TkxModuleForm* window =
        CreateModule(cartera == portfolio::TCartera::Pago ? QStringLiteral("TqzCA401") : QStringLiteral("TqzCA601"));
    if (!window) return;
    // The key and its kind are put on the link before the window is shown, so that it can open on
    // this bill.
    window->Link().InputValue = Variant(numero);
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

// Clears one sum and leaves the others running: after a level 2 total, index 2 restarts at zero
// while 0 and 1 keep adding.
void TAcumulados::Reiniciar(TLineSummaryLevel level)
{
    const int nivel = NivelResumen(level);
    if (nivel >= 0) m_sumas[static_cast<size_t>(nivel)] = Money();
}

} // namespace treasury
