/*
 * Builds the starting data of a company and writes it. The option text comes from a fixed table
 * plus the lines of the settings loaders. The master data is first put together as a plain list of
 * rows, which touches no database, and SeedNewCompany then turns each row into one INSERT and runs
 * the steps after it. Other libraries take part through static lists and step holders that are
 * read at the time of the call, so they have to register before a company is seeded.
 */
#include "masters/pcNuevaEmpresa.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxMoney.h"
#include "masters/dmAuxiliares.h"
#include "masters/qzOpcionesEmpresa.h"

#include <QDate>

namespace masters {

namespace {

struct TDefault {
    const char* key;
    const char* value;
};

// masters' options of a new company, in order.
constexpr TDefault kDefaults[] = {
    {"ContableNivelesPC", "5"},
    {"AvisaStockNegativo", "-1"},
    {"PermiteSalidaStockNegativo", "-1"},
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
    {"TipoIVA", "Normal"},
    {"GrupoContableProd", "General"},
};

// Account numbers go through here too, so "47200001" travels as text and not as an integer.
Variant S(const char* text)
{
    return Variant(QString::fromUtf8(text));
}

// Puts Empresa first because the add lambda of NewCompanySeedRows puts the company number first
// among the values. Columns and values are paired only by position, so callers leave the company
// out of both.
QStringList Names(std::initializer_list<const char*> names)
{
    QStringList out{QStringLiteral("Empresa")};
    for (const char* n : names) out << QString::fromLatin1(n);
    return out;
}

// Created at the first call, so a library may register at any moment of start-up. A list rather
// than a map keeps the order of registration, which is also the order of insertion.
QList<std::pair<QString, std::function<QList<TSeedRow>(int)>>>& ContributedRows()
{
    static QList<std::pair<QString, std::function<QList<TSeedRow>(int)>>> rows;
    return rows;
}

} // namespace

QString DefaultCompanyParameters()
{
    QString text;
    for (const TDefault& d : kDefaults)
        text += QString::fromUtf8(d.key) + u'=' + QString::fromUtf8(d.value) + QStringLiteral("\r\n");
    // Loader pairs are appended as they come; a key that is also in kDefaults gives a second line,
    // since nothing is merged here.
    for (const TCompanySettingsLoader& loader : CompanySettingsLoaders())
        for (const auto& [key, value] : loader.NuevaEmpresa) text += key + u'=' + value + QStringLiteral("\r\n");
    return text;
}

void RegisterNewCompanyRows(const QString& library, std::function<QList<TSeedRow>(int company)> rows)
{
    for (auto& entry : ContributedRows())
        if (entry.first == library) {
            // Replacing in place keeps the library's position among the others, and so the order
            // of its inserts.
            entry.second = std::move(rows);
            return;
        }
    ContributedRows().append({library, std::move(rows)});
}

QList<TSeedRow> NewCompanySeedRows(int company)
{
    const Variant c(company);
    const Variant null;
    QList<TSeedRow> rows;
    // The values are taken by copy, so putting the company in front leaves the caller's list as it
    // was.
    auto add = [&](const char* table, const QStringList& columns, VariantList values) {
        values.prepend(c);
        rows.append({QString::fromLatin1(table), columns, values});
    };
    const QStringList codeName = Names({"Codigo", "Descripcion"});
    add("Tarifas", codeName, {S("Distribuidor"), S("Tarifa para Distribuidores")});
    add("Tarifas", codeName, {S("Oferta"), S("Ofertas")});
    add("Centros", Names({"Codigo", "Descripcion", "Almacen", "Serie"}),
        {S("Central"), S("Centro Principal"), S("Central"), Variant(1)});
    add("PedidosPeriocidad", codeName, {S("Semanal"), S("Servir Semanalmente")});
    add("PedidosPeriocidad", codeName, {S("Mensual"), S("Servir Mensualmente")});
    add("PedidosPeriocidad", codeName, {S("Trimestral"), S("Servir Trimestralmente")});
    // Spain's VAT rates with their equivalence surcharges (charged only to
    // customers of that regime) and the exempt type.
    const QStringList iva = Names({"Nombre", "IVA", "RE", "CtaSoportado", "CtaRepercutido", "CtaSoportadoRE", "CtaRepercutidoRE"});
    // The rates are written as text with a decimal point, such as "5.2", and must be readable by
    // FromSqlText, whose result is dereferenced at once. The four rates share the same four
    // accounts.
    const auto tipoIVA = [&](const char* nombre, const char* porcIVA, const char* porcRE) {
        add("TiposIVA", iva,
            {S(nombre), Variant(*Money::FromSqlText(QString::fromLatin1(porcIVA))),
             Variant(*Money::FromSqlText(QString::fromLatin1(porcRE))), S("47200001"), S("47700001"), S("47200002"),
             S("47700002")});
    };
    tipoIVA("Normal", "21", "5.2");
    tipoIVA("Reducido", "10", "1.4");
    tipoIVA("Superreducido", "4", "0.5");
    tipoIVA("Exento", "0", "0");
    add("GruposContablesNegocio", codeName, {S("General"), S("")});
    add("GruposContablesNegocio", codeName, {S("Garantia"), S("")});
    add("GruposContablesProductos", codeName, {S("General"), S("")});
    const QStringList ctas =
        Names({"GrupoContableNegocio", "GrupoContableProducto", "CtaVentas", "CtaCompras", "CtaExistencias", "CtaCostes"});
    const VariantList accounts{S("70000001"), S("60000001"), S("32500001"), S("60200001")};
    add("GruposContablesCtas", ctas, VariantList{S("General"), S("General")} + accounts);
    // The same accounts are repeated with one of the two groups left unset, beside the General and
    // General pair.
    add("GruposContablesCtas", ctas, VariantList{null, S("General")} + accounts);
    add("GruposContablesCtas", ctas, VariantList{S("General"), null} + accounts);
    // These rows do not pass through add, so each library must supply the Empresa column and its
    // value itself.
    for (const auto& [library, contributed] : ContributedRows())
        if (contributed) rows << contributed(company);
    return rows;
}

TNewCompanySteps& NewCompanySteps()
{
    static TNewCompanySteps steps;
    return steps;
}

TNewDatabaseSteps& NewDatabaseSteps()
{
    static TNewDatabaseSteps steps;
    return steps;
}

void SeedNewCompany(TkxConnection& connection, int company, const QDate& today)
{
    // The whole list is built before the first INSERT, so an exception in a library's row function
    // leaves nothing written.
    for (const TSeedRow& row : NewCompanySeedRows(company)) {
        QStringList params;
        // One marker per column: Empresa, Codigo and Descripcion give :P0, :P1 and :P2. Values are
        // bound by the same index, so a row needs as many values as columns.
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
    // The component is created without an owner, so the unique_ptr is what frees it, also when the
    // seeding of the types throws.
    std::unique_ptr<TdcTiposIRPF> withholding(CreateDataComponent<TdcTiposIRPF>(nullptr, &connection));
    withholding->SeedDefaultTypes(company);
    if (!ConfirmYesNo(QStringLiteral("¿Desea Copiar el Plan Contable Modelo?"))) return;
    if (!steps.ModelChart) return;
    try {
        steps.ModelChart(connection, company);
    } catch (const EAbort&) {
        // An abort goes on to the caller without a warning. Handlers are tried in order, so this
        // one has to stay ahead of the general one.
        throw;
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("No ha sido posible cargar el Plan Contable modelo\r\n\r\n") + KxExceptionMessage(e));
    }
}

} // namespace masters
