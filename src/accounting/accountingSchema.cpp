#include "accounting/accountingSchema.h"

#include "framework/data/kxUtils.h"

namespace accounting {

namespace {

constexpr int kJournalVersion = 33;

using T = TFieldType;

// A table new in a version, with every column of that version.
TkxTableDecl NewTable(TkxTableDecl table, int version)
{
    table.Version = version;
    for (TkxColumnDecl& c : table.Columns) c.Version = version;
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

// The journal entries: headers and lines.
void JournalTables(QList<TkxTableDecl>& tables)
{
    // The header of a journal entry; Estado 0 "Borrador", 1 "Diario".
    TkxTableDecl asientosCab;
    asientosCab.Name = QStringLiteral("ZEVAsientosCab");
    asientosCab.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Ejercicio", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::Integer)),
        WithDefault(SchemaColumn("Estado", T::Word), "0", true),
        SchemaColumn("Fecha", T::DateTime),
    };
    asientosCab.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Numero")};
    asientosCab.PerCompany = true;
    tables << NewTable(asientosCab, kJournalVersion);

    // The lines of a journal entry: Debe and Haber are the line's debit and
    // credit amounts.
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
        WithDefault(SchemaColumn("Debe", T::BCD), "0"),
        WithDefault(SchemaColumn("Haber", T::BCD), "0"),
    };
    asientosLin.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Numero"),
                              QStringLiteral("Linea")};
    asientosLin.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Cuenta")}, false, false}};
    asientosLin.PerCompany = true;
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
    // The invoices of an account in a book.
    facturasCab.Indexes = {{QString(), key({"Empresa", "Cuenta", "Libro"}), false, false}};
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

// Analytic centres, fixed assets and budgets.
void AnalyticTables(QList<TkxTableDecl>& tables)
{
    Q_UNUSED(tables);
}

// Bank reconciliation links of entry lines.
void ReconciliationTables(QList<TkxTableDecl>& tables)
{
    Q_UNUSED(tables);
}

QList<TkxTableDecl> Build()
{
    QList<TkxTableDecl> tables;
    ChartTables(tables);
    JournalTables(tables);
    VatBookTables(tables);
    AnalyticTables(tables);
    ReconciliationTables(tables);
    return tables;
}

} // namespace

const QList<TkxTableDecl>& AccountingTables()
{
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

const TkxTableDecl& Table(const QString& name) { return TableOf(AccountingTables(), name); }

} // namespace accounting
