/*
 * Runs the journal list report and the windows that show it. A window's mfOnCreate calls Preparar,
 * which creates the report for one CodDiario and hands it to the window. The report's constructor
 * sets up the sources, starting columns and order, while DefineQuery adds the kind and the joins
 * to the query it is given. SetNumero narrows the window to a single journal, and DrillDown goes
 * from a printed row back to that journal's window.
 */
#include "stock/ui/qzPR312.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "products/dmProductos.h"
#include "stock/dmDiarios.h"

namespace stock {

namespace {
const QString kCabListado = QStringLiteral("DiarioMovProductosCab");
const QString kLinListado = QStringLiteral("DiarioMovProductosLin");
const QString kProdListado = QStringLiteral("Productos");
const QString kSoloTotales = QStringLiteral("SoloTotales");
// The drill-down key's separator (the line report's).
constexpr QChar kSeparadorClave = QChar(8);
} // namespace

TqrDiarioMovProductos::TqrDiarioMovProductos(QObject* owner, int codDiario, const QString& ventana)
    : TkxQueryLineReport(owner), m_codDiario(codDiario), m_ventana(ventana)
{
    // release() takes the connection out of its smart pointer, which would otherwise delete it at
    // the end of the constructor while the three components still use it.
    TkxConnection* conexion = CreateFormsConnection(this).release();
    dcCabecera = CreateDataComponent<TdcDiarioMovProductosCab>(this, conexion);
    dcLineas = CreateDataComponent<TdcDiarioMovProductosLin>(this, conexion);
    dcProductos = CreateDataComponent<products::TdcProductos>(this, conexion);
    GetSources().Add(dcCabecera);
    GetSources().Add(dcLineas);
    GetSources().Add(dcProductos);
    FixedCols.Add(kLinListado, QStringLiteral("Unidades"));
    // The order matters: DrillDown takes the second part of the key as Numero.
    for (const char* f : {"CodDiario", "Numero", "Linea"}) DrillDownFields.Add(kLinListado, QString::fromLatin1(f));
    Options.Add(QStringLiteral("Solo Totales"), kSoloTotales, ifBoolean)->SetValue(false);
    // The columns and their widths, which fit the width of a portrait page.
    const struct {
        // A reference is enough here, since the table names are file constants that outlive this
        // array.
        const QString& Tabla;
        const char* Campo;
        int Ancho;
    } columnas[] = {{kCabListado, "Numero", 65},   {kCabListado, "Fecha", 72},    {kLinListado, "Producto", 80},
                    {kLinListado, "Descripcion", 180}, {kLinListado, "Almacen", 65}, {kLinListado, "Tipo", 60},
                    {kLinListado, "Unidades", 65}, {kLinListado, "Precio", 70},   {kLinListado, "Importe", 75}};
    // The nine widths add up to 732; a wider column has to take its room from another one.
    for (const auto& c : columnas) DesignColumns.Add(QString::fromLatin1(c.Campo), c.Tabla)->Width = c.Ancho;
    GetOrder().Add(kCabListado, QStringLiteral("Numero"));
    GetOrder().Add(kLinListado, QStringLiteral("Linea"));
}

void TqrDiarioMovProductos::DefineQuery(TkxQueryMaker* maker)
{
    maker->Filters.Add(kCabListado, QStringLiteral("CodDiario"))->Expression = QString::number(m_codDiario);
    // Empresa is part of both joins, so that equal journal numbers or product codes of two
    // companies are not mixed.
    maker->Joins.Add(kCabListado, QStringLiteral("Empresa;CodDiario;Numero"), kLinListado, QStringLiteral("Empresa;CodDiario;Numero"), 0);
    maker->Joins.Add(kLinListado, QStringLiteral("Empresa;Producto"), kProdListado, QStringLiteral("Empresa;Codigo"), 0);
    // Read here and not in the constructor, where the option has only its starting value of false.
    SetOnlyTotals(Options.FindByName(kSoloTotales)->GetValue().ToBool());
}

// Splits the key into the DrillDownFields values: "0", "000123" and "10" joined by the separator
// open journal [0, "000123"]. The kind comes from m_codDiario, not from the key, and the line
// number is not used. A key with fewer than two parts opens nothing.
void TqrDiarioMovProductos::DrillDown(const QString& key)
{
    const QStringList partes = key.split(kSeparadorClave);
    if (partes.size() < 2) return;
    TkxModuleForm* w = CreateModule(m_ventana);
    w->Link().InputValue = VarArrayOf({Variant(m_codDiario), Variant(partes.at(1).trimmed())});
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->ShowModule();
}

void TqzListadoDiarios::Preparar(const QString& titulo, int codDiario, const QString& ventana)
{
    SetTitle(titulo);
    report = new TqrDiarioMovProductos(this, codDiario, ventana);
    SetReport(report);
}

// Call it once the window is created and before it is shown, as TqzPR320::Imprimir does.
void TqzListadoDiarios::SetNumero(const QString& numero)
{
    GetFieldFilters().Add(kCabListado, QStringLiteral("Numero"), numero);
}

void TqzPR312::mfOnCreate() { Preparar(QStringLiteral("Listado Entradas/Salidas"), 0, QStringLiteral("TqzPR310")); }

void TqzPR310I::mfOnCreate() { Preparar(QStringLiteral("Imprimir"), 0, QStringLiteral("TqzPR310")); }

} // namespace stock
