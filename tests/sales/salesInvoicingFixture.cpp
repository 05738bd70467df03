/*
 * Builds the rows an invoicing run needs on the test database, runs TpuFacturar over them and
 * keeps what it reported. SetUp lays down the company, the counters and one earlier invoice; a
 * test then adds notes, lines and payment data through the helpers, which merge the caller's
 * columns into a set of defaults. Contabilidad is an extra step for tests that post to the ledger
 * and has to come before Facturar. Facturar hands the notes over step by step and leaves the
 * invoice numbers and the incidences in two lists that the test reads afterwards.
 */
#include "salesInvoicingFixture.h"

#include "accounting/accountingSchema.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxUtilsCompany.h"
#include "support/kxSalesInvoicesFixture.h"
#include "masters/qzParametrosEmpresa.h"
#include "support/kxTestEmpresa.h"

using namespace sales;

void SalesInvoicingFixture::SetUp()
{
    // The base comes first: it provides conn and the customer rows, without which the UPDATEs
    // below would match nothing.
    AlbaranesDbTest::SetUp();
    KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa Uno"), QStringLiteral("B12345678"));
    Insert(QStringLiteral("Contadores"), {{"Codigo", 10},
                                          {"Serie", 1},
                                          {"FechaInicio", Dia(2000, 1, 1)},
                                          {"UltimoUsado", "A000010"},
                                          {"FechaUltUsado", Dia(2026, 3, 10)}});
    Insert(QStringLiteral("Contadores"), {{"Codigo", 10}, {"Serie", 2}, {"FechaInicio", Dia(2000, 1, 1)}, {"UltimoUsado", "B000000"}});
    // Agrees with the series 1 counter in number and date. Facturar's default date is that same
    // day, so a run without a date is never earlier than the last invoice. The order key is
    // computed rather than written out, so it follows OrdenNumeroFactura if its format changes.
    Insert(QStringLiteral("FacturasVentas"), {{"Numero", "A000010"},
                                              {"NumeroOrden", OrdenNumeroFacturaTexto("A000010")},
                                              {"Serie", 1},
                                              {"Fecha", Dia(2026, 3, 10)},
                                              {"Estado", 1},
                                              {"Cliente", 2}});
    Exec(QStringLiteral("UPDATE Clientes SET CuentaContable = '43000001', TipoNIF = 1 WHERE Empresa = 1 AND Codigo = 1"));
    Exec(QStringLiteral("UPDATE Clientes SET CuentaContable = '43000002', TipoNIF = 1 WHERE Empresa = 1 AND Codigo = 2"));
    // These options are held in memory, not in the test database, so a value left by an earlier
    // test would otherwise carry over into this one.
    masters::RegistroEmpresaActiva().RegimenCriterioIVACaja = false;
    masters::RegistroEmpresaActiva().SerieTPV = 0;
    masters::RegistroEmpresaActiva().TPVClienteContado = 0;
}

void SalesInvoicingFixture::TearDown()
{
    // Contabilidad hands out a raw pointer to conn, so the program must let go of it before the
    // base tears its stage down. This also runs for tests that never called Contabilidad.
    SetMainConnection(nullptr);
    AlbaranesDbTest::TearDown();
}

void SalesInvoicingFixture::Contabilidad()
{
    CreateTables(*conn, accounting::AccountingTables());
    SetMainConnection(conn.get());
    Exec(QStringLiteral("UPDATE TiposIVA SET CtaRepercutido = '47700021', CtaRepercutidoRE = '47710021' WHERE Nombre = 'G21'"));
    Exec(QStringLiteral("INSERT INTO GruposContablesNegocio (Empresa, Codigo) VALUES (1, 'NAC')"));
    Exec(QStringLiteral("INSERT INTO GruposContablesProductos (Empresa, Codigo) VALUES (1, 'MER')"));
    // Ties the two groups inserted just above to a sales account, so lines marked NAC and MER have
    // an account to post to.
    Insert(QStringLiteral("GruposContablesCtas"),
           {{"GrupoContableNegocio", "NAC"}, {"GrupoContableProducto", "MER"}, {"CtaVentas", "70000001"}});
    TSalesInvoicesFixture clientes;
    // Customer 2 has the account 43000002 in its row, but it is not passed to the chart here; a
    // test that posts for that customer has to add it.
    clientes.CuentasClientes = QStringList{QStringLiteral("43000001")};
    KxAddSalesPostingChart(*conn, TSalesInvoicesOptions(), clientes);
}

QString SalesInvoicingFixture::OrdenNumeroFacturaTexto(const char* numero) { return OrdenNumeroFactura(QString::fromLatin1(numero)); }

void SalesInvoicingFixture::Albaran(const char* numero, int cliente, const TValores& mas)
{
    NuevoAlbaran(numero, cliente,
                 Mezclar({{"Conforme", 1}, {"MonedaDecimales", 2}, {"PreciosConIVAIncluido", 0}, {"VenNombre", "Nombre del albarán"},
                          {"NIF", "12345678Z"}, {"TipoNIF", 1}},
                         mas));
}

// The percentages are derived from the tipoIVA argument and written into the line. Changing
// TipoIVA through `mas` therefore leaves IVA and RE as they were; pass those too.
void SalesInvoicingFixture::Linea(const char* numero, int linea, const char* precio, const char* tipoIVA, bool recargo,
                                  const TValores& mas)
{
    const QString tipo = QString::fromLatin1(tipoIVA);
    const char* iva = tipo == QLatin1String("G21") ? "21" : tipo == QLatin1String("R10") ? "10" : tipo == QLatin1String("S4") ? "4" : "0";
    // No surcharge is decided first, then the type. "R10" with recargo gives IVA 10 and RE 1.4;
    // without it, 10 and 0; "EX" gives 0 and 0 even with recargo.
    const char* re = !recargo                         ? "0"
                     : tipo == QLatin1String("G21") ? "5.2"
                     : tipo == QLatin1String("R10") ? "1.4"
                     : tipo == QLatin1String("S4")  ? "0.5"
                                                    : "0";
    // The product is P21 whatever the VAT type, and the price is passed twice, as price and as
    // amount. A test that changes the quantity through `mas` must also change CantAFacturar and
    // the amount, as nothing here recalculates them.
    NuevaLinea(numero, linea, "P21", "1", precio, precio,
               Mezclar({{"TipoIVA", tipoIVA},
                        {"IVA", D(iva)},
                        {"RE", D(re)},
                        {"CantAFacturar", D("1")},
                        {"Descripcion", QStringLiteral("Línea %1 de %2").arg(linea).arg(QString::fromLatin1(numero))}},
                       mas));
}

void SalesInvoicingFixture::FormaPago(const char* codigo, const TValores& mas)
{
    Insert(QStringLiteral("FormasPago"),
           Mezclar({{"Codigo", codigo}, {"Descripcion", codigo}, {"NumeroPlazos", 1}, {"PrimerPlazo", 0}, {"RestoPlazos", 0}}, mas));
}

void SalesInvoicingFixture::CuentaPago(int cliente, const char* codigo, const TValores& mas)
{
    // The account number and mandate are the same on each call, so two accounts differ just by
    // customer and code unless `mas` says otherwise.
    Insert(QStringLiteral("ClientesCtaPago"), Mezclar({{"Cliente", cliente},
                                                       {"Codigo", codigo},
                                                       {"NumeroCuenta", "ES7620770024003102575766"},
                                                       {"Swift", "CAHMESMMXXX"},
                                                       {"SEPA_ReferenciaMandato", "MANDATO-1"},
                                                       {"SEPA_FechaFirmaMandato", Dia(2026, 1, 1)},
                                                       {"SEPA_TipoPago", 0},
                                                       {"ContadorUsada", 0},
                                                       {"Cancelada", 0}},
                                                      mas));
}

void SalesInvoicingFixture::Parametro(const char* clave, const QString& valor)
{
    masters::SetParametroEmpresa(conn.get(), 1, QString::fromLatin1(clave), valor);
}

bool SalesInvoicingFixture::Facturar(const QList<QStringList>& pasos, const QDate& fecha,
                                     const std::function<void(TpuFacturar&)>& preparar)
{
    TpuFacturar proceso(nullptr, conn.get());
    proceso.ShowIncidencesAtEnd = false;
    proceso.FechaFactura = fecha;
    int siguiente = 0;
    // Hands out one step per call. With two steps, the first two calls give pasos 0 and 1, and the
    // third finds siguiente at 2 and sets done. With no steps the first call is already done.
    proceso.OnNextItem = [&](TkxProcessUnit*, bool& done) {
        done = siguiente >= pasos.size();
        if (!done) proceso.Albaranes = pasos.at(siguiente++);
    };
    facturas.clear();
    // Takes the number at the moment of each progress call. The list is not emptied when the run
    // fails, so it can hold numbers although Facturar returns false.
    proceso.OnProgress = [&](TkxProcessUnit*) { facturas << proceso.NumFactura; };
    // Runs after the defaults are in place so that it can override them. If it replaces
    // OnProgress, facturas is no longer filled from here.
    if (preparar) preparar(proceso);
    const bool ok = proceso.Execute(false);
    // Gathered whether or not the run was committed, so a test can check why an invoice was
    // refused.
    incidencias.clear();
    for (int i = 0; i < proceso.Incidences().Count(); ++i) {
        const TkxIncidenceItem& item = proceso.Incidences().GetItem(i);
        if (!item.Text.isEmpty()) incidencias << QStringLiteral("%1|%2").arg(item.Kind).arg(item.Text);
    }
    return ok;
}
