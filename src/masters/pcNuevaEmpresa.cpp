#include "masters/pcNuevaEmpresa.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"

#include <QDate>

namespace masters {

namespace {

struct TDefault {
    const char* key;
    const char* value;
};

// The options of a new company, in order (TipoCalculoMArgen twice, as it
// always was written).
constexpr TDefault kDefaults[] = {
    {"BaseCalculoMargenVentas", "0"},
    {"ContableNivelesPC", "5"},
    {"ContableGruposProveedores", "40;41;173;523"},
    {"ContableGruposClientes", "43;44"},
    {"ContableRepercutidoPorcIVA", "21"},
    {"ContableRepercutidoPorcRE", "0"},
    {"ContableSoportadoPorcIVA", "21"},
    {"ContableSoportadoPorcRE", "0"},
    {"TipoCalculoMArgen", "2"},
    {"TipoCalculoMArgen", "2"},
    {"MargenMinimo", "0"},
    {"AvisaLimiteCredito", "1"},
    {"OrdenCronologicoFacturasVentas", "1"},
    {"PermiteMargenMinimo", "1"},
    {"PermiteVentaACosteZero", "1"},
    {"PromocionesVentasActivas", "0"},
    {"VentasBuscarUltimoPrecioCliente", "0"},
    {"VentasDiasBuscarUltimoPrecioCliente", "60"},
    {"VentasSoloTarifaMinimaBuscarUltimoPrecioCliente", "1"},
    {"AvisaStockNegativo", "-1"},
    {"PermiteSalidaStockNegativo", "-1"},
    {"AlmacenCentral", "Central"},
    {"CalculoComisiones", "-1"},
    {"CopiasPresupuestosVentas", "1"},
    {"CopiasPedidosVentas", "1"},
    {"CopiasAlbaranesVentas", "1"},
    {"CopiasFacturasVentas", "1"},
    {"CopiasPedidosCompras", "1"},
    {"FmtMoneda", "#,##0.00##;; "},
    {"FmtCantidad", "#,##0.########;;#,###.##"},
    {"FmtPrecioCoste", "#,##0.00##;;#,###.##"},
    {"FmtPrecioVenta", "#,##0.00##;; "},
    {"FmtDtos", "#,##0.00;;#,###.##"},
    {"FmtMargen", "#,##0.00%;; "},
    {"FmtEntero", "#,##0;;#,###"},
    {"SerieFmtDocA", "Estandard"},
    {"GrupoContableNego", "General"},
    {"GrupoContableNegoTaller", "General"},
    {"GrupoContableNegoAlquiler", "General"},
    {"CarpetaEnlaceContable", ".\\ZEV6\\DAT"},
    {"EnlaceContableCarteraVentasConceptoCliente", "Cobro"},
    {"EnlaceContableCarteraVentasConceptoTesoreria", "Remesa"},
    {"TipoIVA", "Normal"},
    {"GrupoContableProd", "General"},
    {"FormaPagoContado", "Contado"},
    {"TratarRAEEComoCoste", "-1"},
    {"ComprasActualizarTarifasProveedores", "1"},
    {"PedidosGuardarHistorico", "1"},
    {"BaseCalculoTarifas", "1"},
    {"AutoContabilizarFacturasVentas", "1"},
    {"EnlazarVentasConModuloCaja", "1"},
};

Variant S(const char* text)
{
    return Variant(QString::fromUtf8(text));
}

QStringList Names(std::initializer_list<const char*> names)
{
    QStringList out{QStringLiteral("Empresa")};
    for (const char* n : names) out << QString::fromLatin1(n);
    return out;
}

} // namespace

QString DefaultCompanyParameters()
{
    QString text;
    for (const TDefault& d : kDefaults)
        text += QString::fromUtf8(d.key) + u'=' + QString::fromUtf8(d.value) + QStringLiteral("\r\n");
    return text;
}

QList<TSeedRow> NewCompanySeedRows(int company)
{
    const Variant c(company);
    const Variant null;
    QList<TSeedRow> rows;
    auto add = [&](const char* table, const QStringList& columns, VariantList values) {
        values.prepend(c);
        rows.append({QString::fromLatin1(table), columns, values});
    };
    const QStringList codeName = Names({"Codigo", "Descripcion"});
    add("Almacenes", codeName, {S("Central"), S("Almacen Central")});
    add("Tarifas", codeName, {S("Distribuidor"), S("Tarifa para Distribuidores")});
    add("Tarifas", codeName, {S("Oferta"), S("Ofertas")});
    add("Centros", Names({"Codigo", "Descripcion", "Almacen", "Serie"}),
        {S("Central"), S("Centro Principal"), S("Central"), Variant(1)});
    add("PedidosPeriocidad", codeName, {S("Semanal"), S("Servir Semanalmente")});
    add("PedidosPeriocidad", codeName, {S("Mensual"), S("Servir Mensualmente")});
    add("PedidosPeriocidad", codeName, {S("Trimestral"), S("Servir Trimestralmente")});
    const QStringList iva = Names({"Nombre", "IVA", "RE", "CtaSoportado", "CtaRepercutido"});
    add("TiposIVA", iva, {S("Normal"), Variant(21), Variant(0), S("47200001"), S("47700001")});
    add("TiposIVA", iva, {S("Reducido"), Variant(10), Variant(0), S("47200001"), S("47700001")});
    add("GruposContablesNegocio", codeName, {S("General"), S("")});
    add("GruposContablesNegocio", codeName, {S("Garantia"), S("")});
    add("GruposContablesProductos", codeName, {S("General"), S("")});
    const QStringList ctas =
        Names({"GrupoContableNegocio", "GrupoContableProducto", "CtaVentas", "CtaCompras", "CtaExistencias", "CtaCostes"});
    const VariantList accounts{S("70000001"), S("60000001"), S("32500001"), S("60200001")};
    add("GruposContablesCtas", ctas, VariantList{S("General"), S("General")} + accounts);
    add("GruposContablesCtas", ctas, VariantList{null, S("General")} + accounts);
    add("GruposContablesCtas", ctas, VariantList{S("General"), null} + accounts);
    const QStringList efecto = Names({"Codigo", "Descripcion", "TipoeFactura"});
    add("TiposEfecto", efecto, {S("Efecto"), S(""), Variant(2)});
    add("TiposEfecto", efecto, {S("Talon"), S(""), Variant(5)});
    add("TiposEfecto", efecto, {S("Transfer"), S(""), Variant(4)});
    const QStringList pago = Names({"Codigo", "Descripcion", "NumeroPlazos", "PrimerPlazo", "RestoPlazos", "TipoEfecto",
                                    "Financiacion", "ImporteMinimo", "SiMinimoCambiarPor", "Contrapartida",
                                    "GeneraEfecto", "DescuentaAbonos", "PorcIRPF", "CalculoIRPF"});
    struct TPago {
        const char* code;
        const char* name;
        int plazos, primero, resto;
        const char* efecto;
        int genera;
    };
    const TPago pagos[] = {
        {"Contado", "Contado", 1, 0, 0, nullptr, 0},
        {"Giro1x15", "Giro a 15 Dias", 1, 15, 0, "Efecto", 1},
        {"Giro1x30", "Giro a 30 Dias", 1, 30, 0, "Efecto", 1},
        {"Giro2x0x30", "Giro a la Vista / 30 Dias", 2, 0, 30, "Efecto", 1},
        {"Giro2x30", "Giro a 30/60 Dias", 2, 30, 30, "Efecto", 1},
        {"Giro3x0x30", "Giro a la Vista/30/60 Dias", 3, 0, 30, "Efecto", 1},
        {"Giro3x30", "Giro a 30/60/90 Dias", 3, 30, 30, "Efecto", 1},
        {"Giro4x30", "Giro a 30/60/90/120 Dias", 4, 30, 30, "Efecto", 1},
        {"GiroVista", "Giro Vista", 1, 0, 0, "Efecto", 1},
        {"Talon1x30", "Talon a 30 Dias", 1, 30, 0, "Talon", 1},
        {"Trans1x30", "Transferencia a 30 Dias", 1, 30, 0, "Transfer", 1},
    };
    for (const TPago& p : pagos)
        add("FormasPago", pago,
            {S(p.code), S(p.name), Variant(p.plazos), Variant(p.primero), Variant(p.resto), p.efecto ? S(p.efecto) : null,
             Variant(0), Variant(0), null, null, Variant(p.genera), Variant(0), Variant(0), Variant(0)});
    return rows;
}

TNewCompanySteps& NewCompanySteps()
{
    static TNewCompanySteps steps;
    return steps;
}

void SeedNewCompany(TkxConnection& connection, int company, const QDate& today)
{
    for (const TSeedRow& row : NewCompanySeedRows(company)) {
        QStringList params;
        for (int i = 0; i < row.Columns.size(); ++i) params << QStringLiteral(":P%1").arg(i);
        TkxDBCommand command;
        command.SetConnection(&connection);
        command.SetCommandText(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(row.Table, row.Columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
        for (int i = 0; i < row.Values.size(); ++i) command.Parameters().Item(i).SetValue(row.Values[i]);
        command.Execute();
    }
    const TNewCompanySteps& steps = NewCompanySteps();
    if (steps.CashDesk) steps.CashDesk(connection, company);
    if (steps.FiscalYear) {
        try {
            steps.FiscalYear(connection, company, (today.isValid() ? today : QDate::currentDate()).year());
        } catch (const std::exception&) {
            // A fiscal year that cannot be added does not stop the seeding.
        }
    }
    if (steps.WithholdingTypes) steps.WithholdingTypes(connection, company);
    if (!ConfirmYesNo(QStringLiteral("¿Desea Copiar el Plan Contable Modelo?"))) return;
    if (!steps.ModelChart) return;
    try {
        steps.ModelChart(connection, company);
    } catch (const EAbort&) {
        throw;
    } catch (const EkxBase& e) {
        ShowWarning(QStringLiteral("No ha sido posible cargar el Plan Contable modelo\r\n\r\n") + e.Message());
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("No ha sido posible cargar el Plan Contable modelo\r\n\r\n") + QString::fromUtf8(e.what()));
    }
}

} // namespace masters
