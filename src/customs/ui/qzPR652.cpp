/*
 * Defines two reports and the windows that host them. Each constructor declares sources, options,
 * columns and order, and DefinirConsulta later adds the joins and conditions, reading the options
 * as they stand then. The inventory sums the deposit lines in a sub-select and joins the products
 * to it, while the movements report joins the tables directly and lists line by line. Each window
 * creates its report and hands it over with SetReport.
 */
#include "customs/ui/qzPR652.h"

#include "customs/dmDepositoAlmacen.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "purchases/dmProveedores.h"
#include "sales/dmClientes.h"

namespace customs {

namespace {

// Not a table but the name under which DefinirConsulta joins its grouped sub-select; the derived
// columns, the order, the joins and the stock filter all refer to it.
const QString kInv = QStringLiteral("Inventario");
const QString kCab = QStringLiteral("DepositoAlmacenCab");
const QString kLin = QStringLiteral("DepositoAlmacenLin");

TkxDataComponent* Fuente(TkxDataComponent* dc) { return dc; }

} // namespace

// ------------------------------------------------------------ Inventario Depositos

TqrIventario::TqrIventario(QObject* owner) : stock::TqrInformeStock(owner)
{
    GetSources().Add(Fuente(CreateDataComponent<products::TdcProductos>(this, Conexion())));
    GetSources().Add(Fuente(CreateDataComponent<products::TdcProductosCategorias>(this, Conexion())));
    GetSources().Add(Fuente(CreateDataComponent<sales::TdcClientes>(this, Conexion())));
    GetResultFields().Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    AddOpcionAlmacen();
    Options.Add(QStringLiteral("Periodo"), QStringLiteral("PeriodoActual"), ifText)->FilterKind = ifkDate;
    TkxInputField* situacion = Options.Add(QString::fromUtf8("Situación"), QStringLiteral("Situacion"), ifList);
    situacion->GetItems() = SituacionOptions();
    // 0 is preselected and means no restriction: DefinirConsulta adds a condition only for values
    // above 0.
    situacion->SetValue(Variant(0));
    AddOpcionSiNo(QStringLiteral("Mostrar Sin Stock"), QStringLiteral("MostrarSinStock"), false);
    AddOpcionSiNo(QStringLiteral("Solo Totales"), QStringLiteral("SoloTotales"), false);

    // The derived columns carry their type, title and format here because no data component
    // describes the sub-select. Their names must match the column names and aliases of the SQL in
    // DefinirConsulta, so renaming one means renaming the other.
    AddColumnaDerivada(kInv, QStringLiteral("VenCliente"), TFieldType::Integer, QStringLiteral("Cliente"), QString(), 50);
    DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Clientes"))->Width = 130;
    DesignColumns.Add(QStringLiteral("Codigo"), QStringLiteral("Productos"))->Width = 60;
    DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Productos"))->Width = 130;
    AddColumnaDerivada(kInv, QStringLiteral("Partida"), TFieldType::String, QStringLiteral("Partida"), QString(), 70);
    AddColumnaDerivada(kInv, QStringLiteral("FechaCaducidad"), TFieldType::DateTime, QStringLiteral("Fecha Caducidad"), QString(), 75);
    for (const auto& [campo, titulo] : {std::pair{"Unidades", "Unidades"}, std::pair{"Cantidad", "Cantidad"},
                                        std::pair{"CantidadDUA", "Cantidad DUA"}})
        AddColumnaDerivada(kInv, QString::fromLatin1(campo), TFieldType::BCD, QString::fromLatin1(titulo), stock::FormatoStocks(), 66)
            ->Total = true;
    AddColumnaDerivada(kInv, QStringLiteral("Importe"), TFieldType::BCD, QStringLiteral("Importe"), stock::FormatoMoneda(), 70)->Total =
        true;
    GetOrder().Add(kInv, QStringLiteral("VenCliente"));
    GetOrder().Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
    GetOrder().Add(kInv, QStringLiteral("Partida"));
}

void TqrIventario::DefinirConsulta(TkxQueryMaker* maker)
{
    const TkxDialect& d = maker->Dialect();
    const int situacion = Options.FindByName(QStringLiteral("Situacion"))->GetValue().ToInt();
    // These conditions go into the WHERE of the sub-select, before grouping, so the period,
    // situation and warehouses decide which lines are summed rather than which sums are shown.
    QStringList condiciones{Condicion(maker, QStringLiteral("DepositoAlmacenLin.Fecha"), TFieldType::DateTime,
                                      TextoOpcion(QStringLiteral("PeriodoActual")))};
    if (situacion > 0)
        condiciones << Condicion(maker, QStringLiteral("DepositoAlmacenLin.Situacion"), TFieldType::Smallint, QString::number(situacion));
    condiciones << Condicion(maker, QStringLiteral("DepositoAlmacenLin.Almacen"), TFieldType::String, AlmacenesOpcion());
    // Used both in the SELECT and in the GROUP BY, so the two lists cannot drift apart. Two lines
    // that differ only in expiry date give two rows.
    const QString grupo = QStringLiteral("DepositoAlmacenLin.Empresa, DepositoAlmacenCab.VenCliente, DepositoAlmacenLin.Producto, "
                                         "DepositoAlmacenLin.Partida, DepositoAlmacenLin.FechaCaducidad");
    // Two lines of one batch with 10 and -4 units come out as one row with 6. The LEFT JOIN keeps
    // lines without a header, whose VenCliente is then null. The five texts go into one arg call,
    // so a percent sign inside one of them is not taken for a placeholder.
    QString sql = QStringLiteral("SELECT %1, %2 AS Unidades, %3 AS Cantidad, %4 AS CantidadDUA, %5 AS Importe FROM DepositoAlmacenLin "
                                 "LEFT JOIN DepositoAlmacenCab ON DepositoAlmacenLin.Empresa = DepositoAlmacenCab.Empresa AND "
                                 "DepositoAlmacenLin.Numero = DepositoAlmacenCab.Numero WHERE DepositoAlmacenLin.Empresa = :depEmpresa")
                      .arg(grupo, d.SumMoney(QStringLiteral("DepositoAlmacenLin.Unidades")),
                           d.SumMoney(QStringLiteral("DepositoAlmacenLin.Cantidad")),
                           d.SumMoney(QStringLiteral("DepositoAlmacenLin.CantidadDUA")),
                           d.SumMoney(QStringLiteral("DepositoAlmacenLin.Importe")));
    for (const QString& c : condiciones)
        if (!c.trimmed().isEmpty()) sql += QStringLiteral(" AND (") + c + u')';
    sql += QStringLiteral(" GROUP BY ") + grupo;
    maker->SQLParams.append({QStringLiteral("depEmpresa"), Variant(maker->Company)});
    // Every batch of the deposit is listed, also one whose product has no
    // row (its product's fields are then empty): the products are joined to
    // the grouped rows, which are bounded by the company themselves.
    maker->FilterByCompany = false;
    SinProductoPermitido = true;
    // SubSelect makes the name Inventario stand for the grouped SQL. The join pairs the company as
    // well as the code, so a product of another company with the same code does not match.
    maker->Joins.Add(QStringLiteral("Productos"), QStringLiteral("Empresa;Codigo"), kInv, QStringLiteral("Empresa;Producto"), 1)->SubSelect =
        sql;
    maker->Joins.Add(QStringLiteral("Productos"), QStringLiteral("Categoria"), QStringLiteral("ProductosCategorias"),
                     QStringLiteral("Codigo"), 0);
    maker->Joins.Add(kInv, QStringLiteral("Empresa;VenCliente"), QStringLiteral("Clientes"), QStringLiteral("Empresa;Codigo"), 0);
    if (!Marcada(QStringLiteral("MostrarSinStock"))) {
        // This filter works on the summed units, outside the sub-select. Set on the lines instead,
        // it would drop the exits before they were subtracted, and a batch with 10 in and 10 out
        // would still show 10. Batches whose sum is negative are left out too.
        TkxQueryFilter* f = maker->Filters.Add(kInv, QStringLiteral("Unidades"));
        f->ExpressionIsSQL = true;
        f->Expression = QStringLiteral("> 0");
    }
    // Set on every run, ticked or not, so an earlier run's choice does not linger.
    SetOnlyTotals(Marcada(QStringLiteral("SoloTotales")));
}

void TqzPR652::mfOnCreate()
{
    SetTitle(QStringLiteral("Inventario Depositos"));
    report = new TqrIventario(this);
    // Reads the title back from the window, so SetTitle has to come first.
    report->DesignTitle = QStringList{Title()};
    SetReport(report);
}

// ------------------------------------------------------------ Movimientos de Depositos

TqrDepositoAlmacen::TqrDepositoAlmacen(QObject* owner) : stock::TqrInformeStock(owner)
{
    auto* cab = CreateDataComponent<TdcDepositoAlmacenCab>(this, Conexion());
    auto* lin = CreateDataComponent<TdcDepositoAlmacenLin>(this, Conexion());
    GetSources().Add(cab);
    GetSources().Add(lin);
    GetSources().Add(Fuente(CreateDataComponent<sales::TdcClientes>(this, Conexion())));
    GetSources().Add(Fuente(CreateDataComponent<products::TdcProductos>(this, Conexion())));
    GetSources().Add(Fuente(CreateDataComponent<purchases::TdcProveedores>(this, Conexion())));
    AddOpcionSiNo(QStringLiteral("Solo Totales"), QStringLiteral("SoloTotales"), false);
    // The order matters: DrillDown takes the first part of the row's key as the deposit number.
    for (const char* f : {"Numero", "Linea"}) DrillDownFields.Add(kLin, QString::fromLatin1(f));
    // The amount and the rate are fixed columns, apart from the design ones, so that "_ImporteDL"
    // has its operands even when the user shows neither. The pointers are kept for the callback
    // below.
    m_importe = FixedCols.Add(kLin, QStringLiteral("Importe"));
    m_cotizacion = FixedCols.Add(kCab, QStringLiteral("Cotizacion"));
    for (const auto& [tabla, campo, ancho] :
         {std::tuple{&kLin, "Numero", 60}, std::tuple{&kLin, "Fecha", 65}, std::tuple{&kLin, "TipoMov", 50},
          std::tuple{&kCab, "VenNombre", 120}, std::tuple{&kLin, "Producto", 60}, std::tuple{&kLin, "Partida", 60},
          std::tuple{&kLin, "Almacen", 50}, std::tuple{&kLin, "Unidades", 55}, std::tuple{&kLin, "Importe", 65}})
        DesignColumns.Add(QString::fromLatin1(campo), *tabla)->Width = ancho;
    AddColumnaCalculada(QStringLiteral("_ImporteDL"), QStringLiteral("Importe (DL)"), TLineContentsType::ctCurrency, stock::FormatoMoneda(),
                        true, true, [this](TLineReportCol* c, TLineSummaryLevel level) {
                            // Only detail lines are computed here; at a summary level the callback
                            // leaves the column as it is. A column without a field also ends it.
                            if (level != TLineSummaryLevel::slNone || !m_importe->Field || !m_cotizacion->Field) return;
                            const Money importe = m_importe->Field->IsNull() ? Money() : m_importe->Field->AsCurrency();
                            // A missing rate counts as 1 and a missing amount as zero: 100 at a
                            // rate of 1.25 gives 125, and 100 without a rate stays 100.
                            const Money cotizacion = Money::FromDouble(m_cotizacion->Field->IsNull() ? 1 : m_cotizacion->Field->AsFloat());
                            c->SetAsCurrency(importe * cotizacion);
                        });
    GetOrder().Add(kLin, QStringLiteral("Numero"));
    GetOrder().Add(kLin, QStringLiteral("Linea"));
}

void TqrDepositoAlmacen::DefinirConsulta(TkxQueryMaker* maker)
{
    // The line is the centre: header, product and addressee hang from it, the customer from the
    // header. Each join includes Empresa, so equal numbers or codes of two companies do not mix.
    // The addressee is looked up among the suppliers.
    maker->Joins.Add(kCab, QStringLiteral("Empresa;Numero"), kLin, QStringLiteral("Empresa;Numero"), 0);
    maker->Joins.Add(kCab, QStringLiteral("Empresa;VenCliente"), QStringLiteral("Clientes"), QStringLiteral("Empresa;Codigo"), 0);
    maker->Joins.Add(kLin, QStringLiteral("Empresa;Producto"), QStringLiteral("Productos"), QStringLiteral("Empresa;Codigo"), 0);
    maker->Joins.Add(kLin, QStringLiteral("Empresa;Destinatario"), QStringLiteral("Proveedores"),
                     QStringLiteral("Empresa;Codigo"), 0);
    SetOnlyTotals(Marcada(QStringLiteral("SoloTotales")));
}

void TqrDepositoAlmacen::DrillDown(const QString& key)
{
    const QStringList partes = stock::PartesClave(key);
    // A key without a deposit number opens nothing.
    if (partes.isEmpty() || partes.at(0).trimmed().isEmpty()) return;
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzPR601"));
    // The link is filled before ShowModule, so that the window already knows its deposit when it
    // is shown.
    w->Link().InputValue = Variant(partes.at(0).trimmed());
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
}

void TqzPR631::mfOnCreate()
{
    SetTitle(QStringLiteral("Movimientos de Depositos"));
    report = new TqrDepositoAlmacen(this);
    report->DesignTitle = QStringList{Title()};
    SetReport(report);
}

} // namespace customs
