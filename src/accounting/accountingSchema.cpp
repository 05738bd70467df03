#include "accounting/accountingSchema.h"

#include "accounting/zevSubcuentasSaldos.h"

#include "framework/data/kxUtils.h"
#include <algorithm>

namespace accounting {

namespace {

constexpr int kJournalVersion = 33;
// The sums of the journal's lines kept per sub-account and period.
constexpr int kBalancesVersion = 37;
// The entry models, the report definitions and the free codes of the lines.
constexpr int kModelsVersion = 38;
// The scratch record of the windows' input fields.
constexpr int kScratchVersion = 39;
// The stamps of the bank reconciliation links.
constexpr int kReconciliationStampsVersion = 51;

using T = TFieldType;

// A table new in a version, with every column of that version or of the
// later one it is marked Since.
TkxTableDecl NewTable(TkxTableDecl table, int version)
{
    table.Version = version;
    for (TkxColumnDecl& c : table.Columns) c.Version = std::max(c.Version, version);
    return table;
}

// The chart of accounts and the fiscal years with their counters.
void ChartTables(QList<TkxTableDecl>& tables)
{
    const int v = kAccountingVersion;
    // The accounts of each company's chart: groups and sub-accounts, with
    // the name, tax and address data of the customer or supplier behind a
    // sub-account. Account codes compare byte by byte on every backend.
    // Titulo was Descripcion before version 34.
    TkxTableDecl zevCuentas;
    zevCuentas.Name = QStringLiteral("ZEVCuentas");
    zevCuentas.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        Retyped(v, T::String, 20, InByteOrder(NotNull(SchemaColumn("Cuenta", T::String, 20)))),
        Renamed(v, "Descripcion", SchemaColumn("Titulo", T::String, 100)),
        SchemaColumn("NIF", T::String, 20),
        SchemaColumn("CuentaBanco", T::String, 34),
        SchemaColumn("Swift", T::String, 11),
        Since(v, SchemaColumn("Comentario", T::Memo)),
        Since(v, SchemaColumn("FechaBloqueo", T::DateTime)),
        Since(v, WithDefault(SchemaColumn("Estatus", T::Smallint), "0", true)),
        Since(v, SchemaColumn("MensajeAviso", T::String, 255)),
        Since(v, SchemaColumn("GestionFicha", T::Smallint)),
        Since(v, SchemaColumn("GestionCodigo", T::Integer)),
        Since(v, SchemaColumn("NombreComercial", T::String, 100)),
        Since(v, SchemaColumn("Responsable", T::String, 60)),
        Since(v, SchemaColumn("TipoNIF", T::Smallint)),
        Since(v, SchemaColumn("DirFiscal1", T::String, 100)),
        Since(v, SchemaColumn("DirFiscal2", T::String, 100)),
        Since(v, SchemaColumn("Poblacion", T::String, 60)),
        Since(v, SchemaColumn("CPostal", T::String, 10)),
        Since(v, SchemaColumn("Estado", T::String, 60)),
        Since(v, SchemaColumn("Pais", T::String, 10)),
        Since(v, SchemaColumn("DireccionPostal", T::Memo)),
        Since(v, SchemaColumn("Telefono1", T::String, 20)),
        Since(v, SchemaColumn("Telefono2", T::String, 20)),
        Since(v, SchemaColumn("Telefono3", T::String, 20)),
        Since(v, SchemaColumn("Fax", T::String, 20)),
        Since(v, SchemaColumn("EMail1", T::String, 100)),
        Since(v, SchemaColumn("IBAN", T::String, 34)),
        Since(v, SchemaColumn("SEPA_TipoMandato", T::Smallint)),
        Since(v, SchemaColumn("SEPA_ReferenciaMandato", T::String, 35)),
        Since(v, SchemaColumn("SEPA_FechaFirmaMandato", T::DateTime)),
        Since(v, SchemaColumn("SEPA_TipoPago", T::Smallint)),
        Since(v, SchemaColumn("SEPA_Sufijo", T::String, 3)),
        Since(v, SchemaColumn("FormaPago", T::String, 20)),
        Since(v, SchemaColumn("DiaPago1", T::Smallint)),
        Since(v, SchemaColumn("DiaPago2", T::Smallint)),
        Since(v, SchemaColumn("DiaPago3", T::Smallint)),
        Since(v, WithDefault(SchemaColumn("LibreEntero1", T::Smallint), "0", true)),
        Since(v, WithDefault(SchemaColumn("RegimenIVA", T::Smallint), "0", true)),
        Since(v, SchemaColumn("FechaCreacion", T::DateTime)),
        Since(v, SchemaColumn("Actualizada", T::DateTime)),
        Since(v, SchemaColumn("Operador", T::Smallint)),
        Since(v, SchemaColumn("LibreTexto1", T::String, 100)),
        Since(v, SchemaColumn("LibreTexto2", T::String, 100)),
        Since(v, SchemaColumn("LibreFecha1", T::DateTime)),
        Since(v, WithDefault(SchemaColumn("LibreNumerico1", T::BCD), "0", true)),
    };
    zevCuentas.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Cuenta")};
    zevCuentas.PerCompany = true;
    tables << zevCuentas;

    // The company's fiscal years; Estado 0 "Abierto", 1 "Cerrado". The three
    // counters hold the last entry number and the last register numbers of
    // the received (book 0) and issued (book 1) VAT books.
    TkxTableDecl zevEjercicios;
    zevEjercicios.Name = QStringLiteral("ZEVEjercicios");
    zevEjercicios.Columns = {
        Since(kJournalVersion, NotNull(SchemaColumn("Empresa", T::Smallint))),
        Since(kJournalVersion, NotNull(SchemaColumn("Ejercicio", T::Smallint))),
        Since(kJournalVersion, WithDefault(SchemaColumn("Estado", T::Smallint), "0", true)),
        Since(v, SchemaColumn("FechaApertura", T::DateTime)),
        Since(v, SchemaColumn("FechaCierre", T::DateTime)),
        Since(v, SchemaColumn("ContadorAsientos", T::Integer)),
        Since(v, SchemaColumn("ContadorFrasCompra", T::Integer)),
        Since(v, SchemaColumn("ContadorFrasVenta", T::Integer)),
        Since(v, SchemaColumn("FechaProtegido", T::DateTime)),
        Since(v, SchemaColumn("Comentario", T::Memo)),
        Since(v, WithDefault(SchemaColumn("ContadorCambiosEstado", T::Smallint), "0", true)),
        Since(v, SchemaColumn("UltimaFechaCierre", T::DateTime)),
        Since(v, SchemaColumn("UltimaFechaAbierto", T::DateTime)),
        Since(v, SchemaColumn("UltimaFechaCierreForzoso", T::DateTime)),
        Since(v, SchemaColumn("CreadoPor", T::Smallint)),
        Since(v, SchemaColumn("FechaCreado", T::DateTime)),
        Since(v, SchemaColumn("Actualizado", T::DateTime)),
        Since(v, SchemaColumn("ActualizadoPor", T::Smallint)),
    };
    zevEjercicios.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Ejercicio")};
    zevEjercicios.PerCompany = true;
    // A company that exists when the accounting comes gets the fiscal year
    // of today (the program's date), 1 January to 31 December, open, its
    // entry counter at 1.
    const int year = CurrentDate().year();
    zevEjercicios.Upgrades = {
        {v, QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado, FechaApertura, FechaCierre, "
                           "ContadorAsientos, ContadorCambiosEstado) "
                           "SELECT e.ID, %1, 0, '%1-01-01 00:00:00.000', '%1-12-31 00:00:00.000', 1, 0 FROM Empresa e "
                           "WHERE NOT EXISTS (SELECT 1 FROM ZEVEjercicios x WHERE x.Empresa = e.ID AND x.Ejercicio = %1)")
                .arg(year)}};
    zevEjercicios.Version = kJournalVersion;
    tables << zevEjercicios;
}

// The journal entries: headers, lines and the journals they are assigned to.
// Account codes: ZEVAsientosLin.Cuenta and .CuentaError.
void JournalTables(QList<TkxTableDecl>& tables)
{
    // The journals an entry can be assigned to.
    TkxTableDecl diarios;
    diarios.Name = QStringLiteral("ZEVDiarios");
    diarios.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::Smallint)),
        SchemaColumn("Descripcion", T::String, 60),
    };
    diarios.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    diarios.PerCompany = true;
    tables << NewTable(diarios, kAccountingVersion);

    // The header of a journal entry; Estado 0 "Borrador", 1 "Diario"; Tipo 0
    // opening, 1 normal, 2 closing; Mes the period (0 opening, 1 to 12, 13
    // closing, 99 outside the year); Origen the kind of document it came from.
    TkxTableDecl asientosCab;
    asientosCab.Name = QStringLiteral("ZEVAsientosCab");
    asientosCab.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Ejercicio", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::Integer)),
        WithDefault(SchemaColumn("Estado", T::Word), "0", true),
        SchemaColumn("Fecha", T::DateTime),
        Since(kAccountingVersion, WithDefault(SchemaColumn("Tipo", T::Word), "1", true)),
        Since(kAccountingVersion, SchemaColumn("Mes", T::Word)),
        Since(kAccountingVersion, SchemaColumn("Diario", T::Smallint)),
        Since(kAccountingVersion, SchemaColumn("Justificante", T::Largeint)),
        Since(kAccountingVersion, WithDefault(SchemaColumn("Origen", T::Smallint), "0")),
        Since(kAccountingVersion, SchemaColumn("OrigenDocumento", T::String, 50)),
        Since(kAccountingVersion, SchemaColumn("FechaCreado", T::DateTime)),
        Since(kAccountingVersion, SchemaColumn("CreadoPor", T::Smallint)),
        Since(kAccountingVersion, SchemaColumn("Actualizado", T::DateTime)),
        Since(kAccountingVersion, SchemaColumn("ActualizadoPor", T::Smallint)),
        Since(kAccountingVersion, SchemaColumn("Comentario", T::String, 255)),
    };
    asientosCab.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Numero")};
    asientosCab.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Estado")}, false, false}};
    asientosCab.PerCompany = true;
    tables << NewTable(asientosCab, kJournalVersion);

    // The lines of a journal entry. The program writes Importe and Signo
    // ('D' debit, 'H' credit); the database derives Debe and Haber from them
    // (plain columns until this version: the upgrade turns each row's Debe
    // and Haber into Importe and Signo, keeping Debe - Haber).
    TkxTableDecl asientosLin;
    asientosLin.Name = QStringLiteral("ZEVAsientosLin");
    asientosLin.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Ejercicio", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::Integer)),
        NotNull(SchemaColumn("Linea", T::Integer)),
        SchemaColumn("Cuenta", T::String, 20),
        SchemaColumn("Proyecto", T::String, 20),
        SchemaColumn("Documento", T::String, 20),
        GeneratedAs("CASE WHEN Signo = 'D' THEN Importe ELSE 0 END", WithDefault(SchemaColumn("Debe", T::BCD), "0"),
                    kAccountingVersion),
        GeneratedAs("CASE WHEN Signo = 'D' THEN 0 ELSE Importe END", WithDefault(SchemaColumn("Haber", T::BCD), "0"),
                    kAccountingVersion),
        Since(kAccountingVersion, SchemaColumn("Modelo", T::Smallint)),
        Since(kAccountingVersion, SchemaColumn("ModeloLinea", T::Integer)),
        Since(kAccountingVersion, SchemaColumn("CuentaError", T::String, 20)),
        Since(kAccountingVersion, SchemaColumn("Centro", T::String, 20)),
        Since(kAccountingVersion, SchemaColumn("Concepto", T::String, 100)),
        Since(kAccountingVersion, SchemaColumn("Signo", T::String, 1)),
        Since(kAccountingVersion, WithDefault(SchemaColumn("Importe", T::BCD), "0", true)),
        Since(kAccountingVersion, WithDefault(SchemaColumn("FacturaLibro", T::Smallint), "0")),
        Since(kAccountingVersion, SchemaColumn("FacturaNumero", T::Integer)),
        Since(kAccountingVersion, SchemaColumn("Efecto", T::Integer)),
        Since(kAccountingVersion, WithDefault(SchemaColumn("Punteo", T::Smallint), "0")),
        Since(kAccountingVersion, SchemaColumn("FechaValor", T::DateTime)),
        Since(kAccountingVersion, SchemaColumn("LibreClave1", T::String, 20)),
    };
    asientosLin.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Numero"),
                              QStringLiteral("Linea")};
    asientosLin.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Cuenta")}, false, false}};
    asientosLin.PerCompany = true;
    // A line of both sides keeps its balance as a debit of Debe - Haber.
    asientosLin.Upgrades = {
        {kAccountingVersion,
         QStringLiteral("UPDATE ZEVAsientosLin SET "
                        "Signo = CASE WHEN COALESCE(Haber, 0) <> 0 AND COALESCE(Debe, 0) = 0 THEN 'H' ELSE 'D' END, "
                        "Importe = CASE WHEN COALESCE(Haber, 0) <> 0 AND COALESCE(Debe, 0) = 0 THEN Haber "
                        "ELSE COALESCE(Debe, 0) - COALESCE(Haber, 0) END")},
    };
    tables << NewTable(asientosLin, kJournalVersion);
}

// The two VAT books: invoices, their bases, cash-basis movements and the SII log.
void VatBookTables(QList<TkxTableDecl>& tables)
{
    const auto key = [](std::initializer_list<const char*> names) {
        QStringList list;
        for (const char* n : names) list << QString::fromLatin1(n);
        return list;
    };

    // The invoices of the two VAT books: Libro 0 received, 1 issued, numbered
    // inside the book and the year; SII_ columns hold the state of the
    // invoice in the tax agency's immediate supply service.
    TkxTableDecl facturasCab;
    facturasCab.Name = QStringLiteral("ZEVFacturasCab");
    facturasCab.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Ejercicio", T::Smallint)),
        NotNull(SchemaColumn("Libro", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::Integer)),
        SchemaColumn("Fecha", T::DateTime),
        SchemaColumn("FechaEmision", T::DateTime),
        SchemaColumn("Serie", T::String, 10),
        SchemaColumn("Documento", T::String, 40),
        SchemaColumn("HastaDocumento", T::String, 40),
        WithDefault(SchemaColumn("Tipo", T::Smallint), "0", true),
        SchemaColumn("CriterioIVA", T::Smallint),
        SchemaColumn("Cuenta", T::String, 20),
        SchemaColumn("Nombre", T::String, 120),
        SchemaColumn("TipoNIF", T::Smallint),
        SchemaColumn("NIF", T::String, 20),
        SchemaColumn("Pais", T::String, 3),
        WithDefault(SchemaColumn("Naturaleza", T::Smallint), "0"),
        SchemaColumn("Comentario", T::String, 255),
        SchemaColumn("IRPFPorc", T::BCD),
        SchemaColumn("IRPFBase", T::BCD),
        SchemaColumn("IRPFImporte", T::BCD),
        SchemaColumn("Suplidos", T::BCD),
        SchemaColumn("ImporteMetalico", T::BCD),
        SchemaColumn("PPagoImporte", T::BCD),
        SchemaColumn("FinanciacionImporte", T::BCD),
        SchemaColumn("OtrosImpuestos", T::BCD),
        SchemaColumn("ImporteFactura", T::BCD),
        SchemaColumn("Origen", T::Smallint),
        SchemaColumn("OrigenDocumento", T::String, 40),
        SchemaColumn("Asiento", T::Integer),
        SchemaColumn("NumeroVinculado", T::Integer),
        SchemaColumn("TipoOperacion349", T::Smallint),
        SchemaColumn("Rectificativa349TipoOperacion", T::Smallint),
        SchemaColumn("Rectificativa349Ejercicio", T::Smallint),
        SchemaColumn("Rectificativa349Periodo", T::String, 10),
        SchemaColumn("Rectificativa349Base", T::BCD),
        SchemaColumn("DescripcionOperacion", T::String, 500),
        SchemaColumn("SII_Estado", T::Smallint),
        SchemaColumn("SII_Anulado", T::Smallint),
        SchemaColumn("SII_EstadoHacienda", T::Smallint),
        SchemaColumn("SII_CSV", T::String, 38),
        SchemaColumn("SII_TS_Presentacion", T::DateTime),
        SchemaColumn("SII_TS_UltModificacion", T::DateTime),
        SchemaColumn("SII_Ejercicio", T::Smallint),
        SchemaColumn("SII_Periodo", T::Smallint),
        SchemaColumn("SII_TipoFactura", T::String, 2),
        SchemaColumn("SII_ClaveRegimen", T::String, 2),
        SchemaColumn("SII_TipoNoExenta", T::String, 2),
        SchemaColumn("SII_CausaExencion", T::String, 2),
        SchemaColumn("SII_TipoRectificativa", T::String, 2),
        SchemaColumn("CreadoPor", T::Smallint),
        SchemaColumn("FechaCreado", T::DateTime),
        SchemaColumn("Actualizado", T::DateTime),
        SchemaColumn("ActualizadoPor", T::Smallint),
        SchemaColumn("LibreTexto1", T::String, 50),
        SchemaColumn("LibreTexto2", T::String, 50),
        SchemaColumn("LibreFecha1", T::DateTime),
        SchemaColumn("LibreEntero1", T::Integer),
        SchemaColumn("LibreNumerico1", T::BCD),
    };
    facturasCab.PrimaryKey = key({"Empresa", "Ejercicio", "Libro", "Numero"});
    // The invoices of an account in a book; the invoices of a book in a
    // period (the SII's lists and the reconciliation read a month of them;
    // an older database gets it when the program starts, as every declared
    // index it lacks).
    facturasCab.Indexes = {{QString(), key({"Empresa", "Cuenta", "Libro"}), false, false},
                           {QString(), key({"Empresa", "Libro", "Fecha"}), false, false}};
    facturasCab.PerCompany = true;
    tables << NewTable(facturasCab, kAccountingVersion);

    // The VAT bases of a book invoice, one per rate.
    TkxTableDecl facturasIVA;
    facturasIVA.Name = QStringLiteral("ZEVFacturasIVA");
    facturasIVA.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Ejercicio", T::Smallint)),
        NotNull(SchemaColumn("Libro", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::Integer)),
        NotNull(SchemaColumn("Lin", T::Integer)),
        WithDefault(SchemaColumn("Base", T::BCD), "0"),
        WithDefault(SchemaColumn("PorcIVA", T::BCD), "0"),
        WithDefault(SchemaColumn("CuotaIVA", T::BCD), "0"),
        WithDefault(SchemaColumn("PorcRE", T::BCD), "0"),
        WithDefault(SchemaColumn("CuotaRE", T::BCD), "0"),
        WithDefault(SchemaColumn("TipoBase", T::Smallint), "0"),
        SchemaColumn("BaseRectificada", T::BCD),
        SchemaColumn("CuotaRectificada", T::BCD),
        WithDefault(SchemaColumn("PorcDeducible", T::BCD), "100"),
        WithDefault(SchemaColumn("CuotaDeducible", T::BCD), "0"),
    };
    facturasIVA.PrimaryKey = key({"Empresa", "Ejercicio", "Libro", "Numero", "Lin"});
    facturasIVA.PerCompany = true;
    tables << NewTable(facturasIVA, kAccountingVersion);

    // Each collection (issued book) or payment (received book) of a
    // cash-basis invoice.
    TkxTableDecl facturasIVACaja;
    facturasIVACaja.Name = QStringLiteral("ZEVFacturasIVACaja");
    facturasIVACaja.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Ejercicio", T::Smallint)),
        NotNull(SchemaColumn("Libro", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::Integer)),
        NotNull(SchemaColumn("Lin", T::Integer)),
        SchemaColumn("Fecha", T::DateTime),
        WithDefault(SchemaColumn("Importe", T::BCD), "0"),
        WithDefault(SchemaColumn("Base", T::BCD), "0"),
        WithDefault(SchemaColumn("IVA", T::BCD), "0"),
        SchemaColumn("Medio", T::Smallint),
        SchemaColumn("IBAN", T::String, 34),
        SchemaColumn("Comentario", T::String, 255),
        SchemaColumn("Efecto", T::Integer),
        SchemaColumn("SII_Estado", T::Smallint),
        SchemaColumn("SII_CSV", T::String, 38),
        SchemaColumn("SII_TS_Presentacion", T::DateTime),
        SchemaColumn("FechaCreado", T::DateTime),
        SchemaColumn("FechaModificado", T::DateTime),
        SchemaColumn("Operador", T::Smallint),
    };
    facturasIVACaja.PrimaryKey = key({"Empresa", "Ejercicio", "Libro", "Numero", "Lin"});
    facturasIVACaja.PerCompany = true;
    tables << NewTable(facturasIVACaja, kAccountingVersion);

    // One row per exchange of an invoice with the tax agency; Accion 0 "Alta",
    // 1 "Modificación", 2 "Anulación", 3 "Consulta".
    TkxTableDecl siiLog;
    siiLog.Name = QStringLiteral("ZEVFacturasSIILog");
    siiLog.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Ejercicio", T::Smallint)),
        NotNull(SchemaColumn("Libro", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::Integer)),
        NotNull(SchemaColumn("FechaEnvio", T::DateTime)),
        SchemaColumn("Accion", T::Smallint),
        SchemaColumn("Resultado", T::String, 2000),
        SchemaColumn("Usuario", T::Smallint),
    };
    siiLog.PrimaryKey = key({"Empresa", "Ejercicio", "Libro", "Numero", "FechaEnvio"});
    siiLog.PerCompany = true;
    tables << NewTable(siiLog, kAccountingVersion);
}

// Analytic centres, fixed assets and budgets. Account codes:
// ZEVCentros.Formula, ZEVInmovilizado.CuentaInmovilizado, .CuentaAcumulado,
// .CuentaDotacion, ZEVCuentasPresupuesto.Cuenta.
void AnalyticTables(QList<TkxTableDecl>& tables)
{
    const auto key = [](std::initializer_list<const char*> names) {
        QStringList out{QStringLiteral("Empresa")};
        for (const char* n : names) out << QString::fromLatin1(n);
        return out;
    };

    // Analytic centres; Tipo 0 "Directo", 1 "Indirecto"; Formula: the account
    // whose balance per direct centre distributes an indirect one (blank:
    // fixed percentages); Estatus 0 "Activo", 1 "Baja".
    TkxTableDecl centros;
    centros.Name = QStringLiteral("ZEVCentros");
    centros.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Descripcion", T::String, 60),
        WithDefault(SchemaColumn("Tipo", T::Smallint), "0", true),
        SchemaColumn("Formula", T::String, 20),
        WithDefault(SchemaColumn("Estatus", T::Smallint), "0"),
    };
    centros.PrimaryKey = key({"Codigo"});
    centros.PerCompany = true;
    tables << NewTable(centros, kAccountingVersion);

    // The share of each indirect centre given to each direct one.
    TkxTableDecl reparto;
    reparto.Name = QStringLiteral("ZEVCentrosIndirectosReparto");
    reparto.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("CentroIndirecto", T::String, 20)),
        NotNull(SchemaColumn("CentroDirecto", T::String, 20)),
        WithDefault(SchemaColumn("PorcentajeReparto", T::BCD), "0"),
    };
    reparto.PrimaryKey = key({"CentroIndirecto", "CentroDirecto"});
    reparto.PerCompany = true;
    tables << NewTable(reparto, kAccountingVersion);

    // Fixed assets with their amortisation plan and accounts.
    TkxTableDecl inmovilizado;
    inmovilizado.Name = QStringLiteral("ZEVInmovilizado");
    inmovilizado.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::Integer)),
        SchemaColumn("Nombre", T::String, 100),
        WithDefault(SchemaColumn("Estado", T::Smallint), "0"),
        SchemaColumn("Categoria", T::String, 50),
        SchemaColumn("FechaCompra", T::DateTime),
        WithDefault(SchemaColumn("ValorCompra", T::BCD), "0"),
        WithDefault(SchemaColumn("ValorPendiente", T::BCD), "0"),
        SchemaColumn("FechaAjuste", T::DateTime),
        SchemaColumn("ValorAjuste", T::BCD),
        WithDefault(SchemaColumn("Anyos", T::Smallint), "4"),
        WithDefault(SchemaColumn("Metodo", T::Smallint), "2"),
        WithDefault(SchemaColumn("MetodoImporte", T::BCD), "0"),
        WithDefault(SchemaColumn("Periodicidad", T::Smallint), "0"),
        SchemaColumn("CuentaInmovilizado", T::String, 20),
        SchemaColumn("CentroInmovilizado", T::String, 20),
        SchemaColumn("CuentaAcumulado", T::String, 20),
        SchemaColumn("CentroAcumulado", T::String, 20),
        SchemaColumn("CuentaDotacion", T::String, 20),
        SchemaColumn("Centro", T::String, 20),
        SchemaColumn("UltimoApunteAmort", T::Smallint),
        SchemaColumn("UltimaFechaAmort", T::DateTime),
        SchemaColumn("AsientoEjercicio", T::Smallint),
        SchemaColumn("AsientoNumero", T::Integer),
        SchemaColumn("NumeroSerie", T::String, 50),
        SchemaColumn("Ubicacion", T::String, 100),
        SchemaColumn("Comentario", T::String, 255),
        SchemaColumn("CreadoPor", T::Smallint),
        SchemaColumn("FechaCreado", T::DateTime),
        SchemaColumn("Actualizado", T::DateTime),
        SchemaColumn("ActualizadoPor", T::Smallint),
        SchemaColumn("LibreTexto1", T::String, 100),
        SchemaColumn("LibreTexto2", T::String, 100),
        SchemaColumn("LibreFecha1", T::DateTime),
        SchemaColumn("LibreEntero1", T::Integer),
        SchemaColumn("LibreNumerico1", T::BCD),
    };
    inmovilizado.PrimaryKey = key({"Codigo"});
    inmovilizado.PerCompany = true;
    tables << NewTable(inmovilizado, kAccountingVersion);

    // Budgeted debit and credit of an account by centre and month.
    TkxTableDecl presupuesto;
    presupuesto.Name = QStringLiteral("ZEVCuentasPresupuesto");
    presupuesto.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Ejercicio", T::Smallint)),
        NotNull(SchemaColumn("Cuenta", T::String, 20)),
        NotNull(SchemaColumn("Centro", T::String, 20)),
        NotNull(SchemaColumn("Mes", T::Smallint)),
        WithDefault(SchemaColumn("Debe", T::BCD), "0"),
        WithDefault(SchemaColumn("Haber", T::BCD), "0"),
    };
    presupuesto.PrimaryKey = key({"Ejercicio", "Cuenta", "Centro", "Mes"});
    presupuesto.PerCompany = true;
    tables << NewTable(presupuesto, kAccountingVersion);
}

// Bank reconciliation links of entry lines: the bank movement (NumOperacion)
// matched with an entry line.
void ReconciliationTables(QList<TkxTableDecl>& tables)
{
    TkxTableDecl conciliacion;
    conciliacion.Name = QStringLiteral("BancosMovimientosConciliacion");
    conciliacion.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("NumOperacion", T::Integer)),
        NotNull(SchemaColumn("AsientoEjercicio", T::Smallint)),
        NotNull(SchemaColumn("AsientoNumero", T::Integer)),
        NotNull(SchemaColumn("AsientoLinea", T::Integer)),
        // Who made the link and when (with the bank movements).
        Since(kReconciliationStampsVersion, SchemaColumn("FechaCreado", T::DateTime)),
        Since(kReconciliationStampsVersion, SchemaColumn("Operador", T::Smallint)),
    };
    conciliacion.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("NumOperacion"), QStringLiteral("AsientoEjercicio"),
                               QStringLiteral("AsientoNumero"), QStringLiteral("AsientoLinea")};
    // The links of an entry's lines, which its return to the draft removes.
    conciliacion.Indexes = {{QString(),
                             {QStringLiteral("Empresa"), QStringLiteral("AsientoEjercicio"), QStringLiteral("AsientoNumero")},
                             false,
                             false}};
    conciliacion.PerCompany = true;
    tables << NewTable(conciliacion, kAccountingVersion);
}

// The balances: the sums of the lines of the journal and of the draft per
// company, fiscal year, entry state, sub-account, centre, project and period
// of the entry, with the number of lines summed (a null account, centre or
// project is a group of its own). Every balance reads them, never the lines.
void BalanceTables(QList<TkxTableDecl>& tables)
{
    TkxTableDecl saldos;
    saldos.Name = QStringLiteral("ZEVSubcuentasSaldos");
    saldos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Ejercicio", T::Smallint)),
        NotNull(SchemaColumn("Estado", T::Smallint)),
        InByteOrder(SchemaColumn("Cuenta", T::String, 20)),
        SchemaColumn("Centro", T::String, 20),
        SchemaColumn("Proyecto", T::String, 20),
        SchemaColumn("Mes", T::Word),
        WithDefault(SchemaColumn("Debe", T::BCD), "0", true),
        WithDefault(SchemaColumn("Haber", T::BCD), "0", true),
        WithDefault(SchemaColumn("Apuntes", T::Integer), "0", true),
    };
    // One row per group: the unique index on the group, nulls included, and
    // the triggers that keep the sums come with the table.
    saldos.Companions = &SubcuentasSaldosStatements;
    saldos.PerCompany = true;
    tables << NewTable(saldos, kBalancesVersion);
}

// The entry models with their lines and the financial report definitions
// with theirs, shared by every company; the free codes a journal line can
// carry (ZEVAsientosLin.LibreClave1), per company.
void ModelTables(QList<TkxTableDecl>& tables)
{
    // The header of an entry model; Codigo 1 to 32767.
    TkxTableDecl modelosCab;
    modelosCab.Name = QStringLiteral("ZEVModelosAsientoCab");
    modelosCab.Columns = {
        NotNull(SchemaColumn("Codigo", T::Smallint)),
        SchemaColumn("Descripcion", T::String, 60),
        SchemaColumn("Grupo", T::String, 60),
        SchemaColumn("Comentario", T::String, 255),
        SchemaColumn("CreadoPor", T::Smallint),
        SchemaColumn("FechaCreado", T::DateTime),
        SchemaColumn("Actualizado", T::DateTime),
        SchemaColumn("ActualizadoPor", T::Smallint),
    };
    modelosCab.PrimaryKey = {QStringLiteral("Codigo")};
    modelosCab.PerCompany = false;
    tables << NewTable(modelosCab, kModelsVersion);

    // The lines of an entry model: the account, side and amount formula of
    // each line the model generates; LibroFras, TipoIVA, Cartera and
    // Condicion are option numbers (0 none).
    TkxTableDecl modelosLin;
    modelosLin.Name = QStringLiteral("ZEVModelosAsientoLin");
    modelosLin.Columns = {
        NotNull(SchemaColumn("Codigo", T::Smallint)),
        NotNull(SchemaColumn("Linea", T::Integer)),
        SchemaColumn("Descripcion", T::String, 100),
        SchemaColumn("Cuenta", T::String, 20),
        WithDefault(SchemaColumn("Signo", T::Smallint), "0"),
        SchemaColumn("Importe", T::String, 255),
        WithDefault(SchemaColumn("LibroFras", T::Smallint), "0"),
        WithDefault(SchemaColumn("TipoIVA", T::Smallint), "0"),
        WithDefault(SchemaColumn("Cartera", T::Smallint), "0"),
        WithDefault(SchemaColumn("Condicion", T::Smallint), "0"),
    };
    modelosLin.PrimaryKey = {QStringLiteral("Codigo"), QStringLiteral("Linea")};
    modelosLin.PerCompany = false;
    tables << NewTable(modelosLin, kModelsVersion);

    // The header of a financial report definition.
    TkxTableDecl informesCab;
    informesCab.Name = QStringLiteral("ZEVInformesCab");
    informesCab.Columns = {
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Nombre", T::String, 100),
        SchemaColumn("CreadoPor", T::Smallint),
        SchemaColumn("FechaCreado", T::DateTime),
        SchemaColumn("Actualizado", T::DateTime),
        SchemaColumn("ActualizadoPor", T::Smallint),
        SchemaColumn("Comentario", T::String, 255),
    };
    informesCab.PrimaryKey = {QStringLiteral("Codigo")};
    informesCab.PerCompany = false;
    tables << NewTable(informesCab, kModelsVersion);

    // The lines of a report definition: a text and a formula for the left
    // (I) and the right (D) half, when each half prints, and the lettering.
    TkxTableDecl informesLin;
    informesLin.Name = QStringLiteral("ZEVInformesLin");
    informesLin.Columns = {
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        NotNull(SchemaColumn("Linea", T::Integer)),
        SchemaColumn("TextoI", T::String, 100),
        SchemaColumn("FormulaI", T::String, 255),
        WithDefault(SchemaColumn("ImprimirI", T::Smallint), "0"),
        SchemaColumn("TextoD", T::String, 100),
        SchemaColumn("FormulaD", T::String, 255),
        WithDefault(SchemaColumn("ImprimirD", T::Smallint), "0"),
        WithDefault(SchemaColumn("EstiloLetra", T::Smallint), "0"),
    };
    informesLin.PrimaryKey = {QStringLiteral("Codigo"), QStringLiteral("Linea")};
    informesLin.PerCompany = false;
    tables << NewTable(informesLin, kModelsVersion);

    // The free codes of a company.
    TkxTableDecl libre;
    libre.Name = QStringLiteral("ZEVTablaLibre1");
    libre.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Descripcion", T::String, 60),
    };
    libre.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    libre.PerCompany = true;
    tables << NewTable(libre, kModelsVersion);
}

// The scratch record windows keep behind their input fields (never stored
// as a rule), shared by every company; the database numbers its rows.
void ScratchTables(QList<TkxTableDecl>& tables)
{
    TkxTableDecl temporal;
    temporal.Name = QStringLiteral("ZEVTemporal");
    temporal.Columns = {NotNull(AsIdentity(SchemaColumn("Contador", T::Integer)))};
    const auto grupo = [&](const char* prefijo, T type, int size) {
        for (int n = 1; n <= 12; ++n)
            temporal.Columns << SchemaColumn((QByteArray(prefijo) + QByteArray::number(n)).constData(), type, size);
    };
    grupo("Texto", T::String, 255);
    grupo("Entero", T::Integer, 0);
    grupo("Money", T::BCD, 0);
    grupo("Float", T::Float, 0);
    grupo("Fecha", T::DateTime, 0);
    temporal.PerCompany = false;
    tables << NewTable(temporal, kScratchVersion);
}

QList<TkxTableDecl> Build()
{
    QList<TkxTableDecl> tables;
    ChartTables(tables);
    JournalTables(tables);
    VatBookTables(tables);
    AnalyticTables(tables);
    ReconciliationTables(tables);
    BalanceTables(tables);
    ModelTables(tables);
    ScratchTables(tables);
    return tables;
}

// The balances of every account: those of the sub-accounts and, for every
// code length from 1 to 6, the same sums under the first characters of the
// sub-account (the group accounts 4, 43, 430, 4300 ...).
QList<TkxViewDecl> BuildViews()
{
    TkxViewDecl cuentas;
    cuentas.Name = QStringLiteral("ZEVCuentasSaldos");
    cuentas.Columns = {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Estado"),
                       QStringLiteral("Cuenta"),  QStringLiteral("Centro"),    QStringLiteral("Proyecto"),
                       QStringLiteral("Mes"),     QStringLiteral("Debe"),      QStringLiteral("Haber")};
    QStringList partes;
    for (int n = 1; n <= 6; ++n)
        partes << QStringLiteral("SELECT Empresa, Ejercicio, Estado, substr(Cuenta, 1, %1), Centro, Proyecto, Mes, "
                                 "%2, %3 FROM ZEVSubcuentasSaldos "
                                 "GROUP BY Empresa, Ejercicio, Estado, substr(Cuenta, 1, %1), Centro, Proyecto, Mes")
                      .arg(n)
                      .arg(ViewSumMoney(QStringLiteral("Debe")), ViewSumMoney(QStringLiteral("Haber")));
    partes << QStringLiteral("SELECT Empresa, Ejercicio, Estado, Cuenta, Centro, Proyecto, Mes, Debe, Haber "
                             "FROM ZEVSubcuentasSaldos");
    cuentas.Select = partes.join(QStringLiteral(" UNION ALL "));
    return {cuentas};
}

} // namespace

const QList<TkxTableDecl>& AccountingTables()
{
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

const TkxTableDecl& Table(const QString& name) { return TableOf(AccountingTables(), name); }

const QList<TkxViewDecl>& AccountingViews()
{
    static const QList<TkxViewDecl> views = BuildViews();
    return views;
}

} // namespace accounting
