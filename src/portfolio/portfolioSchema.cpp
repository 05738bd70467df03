#include "portfolio/portfolioSchema.h"

#include "portfolio/dmBancosMovimientos.h"

#include <algorithm>

namespace portfolio {

namespace {

// The version of the database in which the bills got what a customer's
// portfolio state reads and the remittances of bills to collect appeared.
constexpr int kReceivablesStateVersion = 32;
// The invoice date of a bill, which the customer windows show.
constexpr int kInvoiceDateVersion = 33;
// What the accounting's postings write on a bill: its invoice, the VAT-book
// invoice it belongs to, its kind and the collection or payment data.
constexpr int kBillPostingVersion = 34;
// The ledger accounts of a bank that the collection and payment entries
// post to: the bank itself, its discounted bills and the debt for them.
constexpr int kBankAccountsVersion = 36;
// The cash desks: the desks, their payment methods and users, the cash
// movements with their documents and payments; and what a new bill gets
// stamped (its SEPA creditor suffix, its creation and update).
constexpr int kCashDesksVersion = 44;
// The bills as the bill window and its operations keep them: the banks'
// whole record, the payment methods' transfer account, what a bill keeps
// of its collection entry, its return unpaid and its claims, the
// remittances of bills to collect and to pay with text numbers.
constexpr int kBillsVersion = 51;
// The cash desks as the cash box window keeps them: a desk's warehouse and
// free fields, the count a movement belongs to with its limit and balance
// and its analytic centre, the kinds of manual cash operation and the cash
// counts.
constexpr int kCashBoxVersion = 55;
// The bills of a book invoice read by its year and number.
constexpr int kBookInvoiceBillsVersion = 59;

// The free fields of a record of the bills version: two texts, a date, a
// whole number of the given kind and an amount.
QList<TkxColumnDecl> FreeFields(TFieldType entero, int version = kBillsVersion)
{
    using T = TFieldType;
    QList<TkxColumnDecl> columns{SchemaColumn("LibreTexto1", T::String, 100), SchemaColumn("LibreTexto2", T::String, 100),
                                 SchemaColumn("LibreFecha1", T::DateTime), SchemaColumn("LibreEntero1", entero),
                                 WithDefault(SchemaColumn("LibreNumerico1", T::BCD), "0")};
    for (TkxColumnDecl& c : columns) c.Version = version;
    return columns;
}

// A table new with the cash desks (or with the cash box): it and every
// column of it.
TkxTableDecl CashDesksTable(TkxTableDecl table, int version = kCashDesksVersion)
{
    table.Version = version;
    for (TkxColumnDecl& c : table.Columns) c.Version = version;
    table.PerCompany = true;
    return table;
}

// The cash desks and their movements.
void AddCashDesks(QList<TkxTableDecl>& tables)
{
    using T = TFieldType;
    const auto stamps = [] {
        return QList<TkxColumnDecl>{SchemaColumn("FechaCreacion", T::DateTime), SchemaColumn("FechaModificacion", T::DateTime),
                                    SchemaColumn("Operador", T::Smallint)};
    };

    // A desk: its cash account and that of count differences, whether its
    // movements are posted, and its drawer (opened through a printer).
    TkxTableDecl cajas;
    cajas.Name = QStringLiteral("Cajas");
    cajas.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 10)),
        SchemaColumn("Descripcion", T::String, 50),
        SchemaColumn("Centro", T::String, 20),
        WithDefault(SchemaColumn("Contabilizar", T::Smallint), "1", true),
        WithDefault(SchemaColumn("CajonActivo", T::Smallint), "0", true),
        SchemaColumn("DispositivoCajon", T::String, 100),
        SchemaColumn("CuentaCaja", T::String, 20),
        SchemaColumn("CuentaDiferencias", T::String, 20),
    };
    cajas.Columns << stamps();
    cajas.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    TkxTableDecl caja = CashDesksTable(std::move(cajas));
    caja.Columns.insert(3, Since(kCashBoxVersion, SchemaColumn("Almacen", T::String, 20)));
    caja.Columns << FreeFields(T::Integer, kCashBoxVersion);
    tables << caja;

    // The payment methods every desk of the company takes: Tipo 0 cash,
    // 1 card, 2 cheque, 3 credit (no money taken), 4 other; the most taken
    // in one movement (0: no limit) and the account the money goes to
    // (blank: the desk's cash account).
    TkxTableDecl formasPago;
    formasPago.Name = QStringLiteral("CajasFormasPago");
    formasPago.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 10)),
        SchemaColumn("Descripcion", T::String, 50),
        WithDefault(SchemaColumn("Tipo", T::Smallint), "4", true),
        WithDefault(SchemaColumn("Limite", T::BCD), "0"),
        SchemaColumn("Cuenta", T::String, 20),
    };
    formasPago.Columns << stamps();
    formasPago.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    tables << CashDesksTable(std::move(formasPago));

    // The users allowed on a desk; a desk without rows takes every user.
    TkxTableDecl usuarios;
    usuarios.Name = QStringLiteral("CajasUsuarios");
    usuarios.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Caja", T::String, 10)),
        NotNull(SchemaColumn("Usuario", T::Smallint)),
    };
    usuarios.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Caja"), QStringLiteral("Usuario")};
    tables << CashDesksTable(std::move(usuarios));

    // A cash movement: kind (0 collection, 1 payment, 2 process, 3 count,
    // 4 count differences), state (0 being edited, 1 registered), money in
    // (TipoOperacion 0) or out (1), and what its registration summed up of
    // its documents (counter-account, name, document list).
    TkxTableDecl movimientos;
    movimientos.Name = QStringLiteral("CajasMovimientos");
    movimientos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::String, 20)),
        WithDefault(SchemaColumn("TipoMovimiento", T::Smallint), "0", true),
        SchemaColumn("Caja", T::String, 10),
        WithDefault(SchemaColumn("Estado", T::Smallint), "0", true),
        SchemaColumn("Fecha", T::DateTime),
        SchemaColumn("Hora", T::DateTime),
        SchemaColumn("CuentaCaja", T::String, 20),
        SchemaColumn("CodOperacion", T::String, 16),
        SchemaColumn("DescripcionOperacion", T::String, 100),
        SchemaColumn("CuentaContrapartida", T::String, 20),
        WithDefault(SchemaColumn("TipoOperacion", T::Smallint), "0", true),
        SchemaColumn("Documento", T::String, 255),
        SchemaColumn("Centro", T::String, 20),
        SchemaColumn("Vendedor", T::String, 20),
        SchemaColumn("AsientoEjercicio", T::Smallint),
        SchemaColumn("AsientoNumero", T::Integer),
        SchemaColumn("Comentario", T::String, 255),
    };
    movimientos.Columns << stamps();
    movimientos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Numero")};
    // The count a movement belongs to, the limit and balance of its
    // operation and the analytic centre of its entry's lines.
    TkxTableDecl movimiento = CashDesksTable(std::move(movimientos));
    movimiento.Columns << Since(kCashBoxVersion, SchemaColumn("NumeroCierre", T::String, 20))
                       << Since(kCashBoxVersion, WithDefault(SchemaColumn("ImporteMaximo", T::BCD), "0"))
                       << Since(kCashBoxVersion, WithDefault(SchemaColumn("SaldoArqueo", T::BCD), "0"))
                       << Since(kCashBoxVersion, SchemaColumn("CentroContable", T::String, 20));
    tables << movimiento;

    // The documents a movement settles: TipoDocumento 1 a bill, 2 an
    // invoice (a sales invoice collected at the desk: TipoMovimiento 0 and
    // its number in Documento), the bill's pending amount when the line was
    // made and the amount the movement settles.
    TkxTableDecl documentos;
    documentos.Name = QStringLiteral("CajasMovimientosDocumentos");
    documentos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::String, 20)),
        NotNull(SchemaColumn("Linea", T::Integer)),
        WithDefault(SchemaColumn("TipoMovimiento", T::Smallint), "0", true),
        WithDefault(SchemaColumn("TipoDocumento", T::Smallint), "0", true),
        WithDefault(SchemaColumn("Efecto", T::Integer), "0"),
        SchemaColumn("Documento", T::String, 20),
        SchemaColumn("Cuenta", T::String, 20),
        SchemaColumn("Nombre", T::String, 100),
        WithDefault(SchemaColumn("ImportePdte", T::BCD), "0"),
        WithDefault(SchemaColumn("ImporteALiquidar", T::BCD), "0", true),
        SchemaColumn("Serie", T::Smallint),
    };
    documentos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Linea")};
    // An invoice's movements are looked for by its number.
    documentos.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Documento")}, false, false}};
    tables << CashDesksTable(std::move(documentos));

    // The money of a movement by payment method and the account it goes to
    // ("CREDITO": left owed).
    TkxTableDecl pagos;
    pagos.Name = QStringLiteral("CajasMovimientosFormasPago");
    pagos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::String, 20)),
        NotNull(SchemaColumn("FormaPago", T::String, 10)),
        SchemaColumn("Moneda", T::String, 3),
        WithDefault(SchemaColumn("Importe", T::BCD), "0", true),
        SchemaColumn("Cuenta", T::String, 20),
        WithDefault(SchemaColumn("TipoOperacion", T::Smallint), "0", true),
    };
    pagos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("FormaPago")};
    tables << CashDesksTable(std::move(pagos));

    // The kinds of manual cash operation: money in (Operacion 0) or out
    // (1), the counter-account and the most one movement takes.
    TkxTableDecl operaciones;
    operaciones.Name = QStringLiteral("CajasOperaciones");
    operaciones.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 16)),
        SchemaColumn("Descripcion", T::String, 50),
        WithDefault(SchemaColumn("Operacion", T::Smallint), "0", true),
        SchemaColumn("Cuenta", T::String, 20),
        WithDefault(SchemaColumn("ImporteMaximo", T::BCD), "0"),
    };
    operaciones.Columns << stamps();
    operaciones.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    tables << CashDesksTable(std::move(operaciones), kCashBoxVersion);

    // The cash counts of a desk: open (Estado 0) or registered (1), the
    // amount counted, the balance the desk's movements gave and the
    // difference movement the count left.
    TkxTableDecl cierres;
    cierres.Name = QStringLiteral("CajasMovimientosCierre");
    cierres.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::String, 20)),
        SchemaColumn("Caja", T::String, 10),
        WithDefault(SchemaColumn("Estado", T::Smallint), "0", true),
        SchemaColumn("Fecha", T::DateTime),
        WithDefault(SchemaColumn("ImporteContado", T::BCD), "0"),
        WithDefault(SchemaColumn("SaldoCaja", T::BCD), "0"),
        WithDefault(SchemaColumn("Diferencia", T::BCD), "0"),
        SchemaColumn("MovimientoDiferencia", T::String, 20),
        SchemaColumn("Comentario", T::String, 255),
    };
    cierres.Columns << stamps();
    cierres.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Numero")};
    cierres.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Caja"), QStringLiteral("Estado")}, false, false}};
    tables << CashDesksTable(std::move(cierres), kCashBoxVersion);
}

QList<TkxTableDecl> Build()
{
    using T = TFieldType;
    QList<TkxTableDecl> tables;

    // Bill types: what kind of bill a payment method creates and the payment
    // means it stands for in an electronic invoice.
    TkxTableDecl tiposEfecto;
    tiposEfecto.Name = QStringLiteral("TiposEfecto");
    tiposEfecto.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 10)),
        SchemaColumn("Descripcion", T::String, 50),
        WithDefault(SchemaColumn("TipoeFactura", T::Smallint), "0"),
    };
    tiposEfecto.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    tiposEfecto.PerCompany = true;
    tables << tiposEfecto;

    // Payment methods: how many bills an invoice gets and when they fall
    // due, or the account that settles it at once; since the bills
    // version, whether the method is a rent deposit, its code for the
    // credit insurer and the account customers transfer to.
    TkxTableDecl formasPago;
    formasPago.Name = QStringLiteral("FormasPago");
    formasPago.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 10)),
        SchemaColumn("Descripcion", T::String, 50),
        WithDefault(SchemaColumn("NumeroPlazos", T::Smallint), "1"),
        WithDefault(SchemaColumn("PrimerPlazo", T::Smallint), "0"),
        WithDefault(SchemaColumn("RestoPlazos", T::Smallint), "0"),
        SchemaColumn("TipoEfecto", T::String, 10),
        WithDefault(SchemaColumn("Financiacion", T::BCD), "0"),
        WithDefault(SchemaColumn("ImporteMinimo", T::BCD), "0"),
        SchemaColumn("SiMinimoCambiarPor", T::String, 10),
        SchemaColumn("Contrapartida", T::String, 20),
        WithDefault(SchemaColumn("GeneraEfecto", T::Smallint), "1"),
        WithDefault(SchemaColumn("DescuentaAbonos", T::Smallint), "0"),
        Since(kBillsVersion, WithDefault(SchemaColumn("FianzaAlquiler", T::Smallint), "0", true)),
        WithDefault(SchemaColumn("PorcIRPF", T::BCD), "0"),
        WithDefault(SchemaColumn("CalculoIRPF", T::Smallint), "0"),
        SchemaColumn("EquivalenciaEDI", T::String, 50),
        Since(kBillsVersion, SchemaColumn("CodigoCYC", T::String, 20)),
        Since(kBillsVersion, SchemaColumn("Cuenta", T::String, 34)),
        Since(kBillsVersion, SchemaColumn("Swift", T::String, 11)),
    };
    formasPago.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    formasPago.PerCompany = true;
    tables << formasPago;

    // Banks of the company: its own account (CCC, kept as IBAN) and its
    // BIC, the ledger accounts the collection and payment entries post to;
    // since the bills version, the bank's name (its former description),
    // whether it is still in use (Estatus 0 active, 1 withdrawn), the
    // presenter suffix of its remittances, its address and contacts, the
    // assignor's risk account and identifier, its stamps and free fields.
    const auto bank = [](TkxColumnDecl column) { return Since(kBillsVersion, std::move(column)); };
    TkxTableDecl bancos;
    bancos.Name = QStringLiteral("Bancos");
    bancos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 10)),
        Renamed(kBillsVersion, "Descripcion", SchemaColumn("Nombre", T::String, 50)),
        Since(kBankAccountsVersion, SchemaColumn("CuentaContable", T::String, 20)),
        Since(kBankAccountsVersion, SchemaColumn("CuentaEfecDescontados", T::String, 20)),
        Since(kBankAccountsVersion, SchemaColumn("CuentaDeudasPorEfectos", T::String, 20)),
        bank(WithDefault(SchemaColumn("Estatus", T::Smallint), "0", true)),
        SchemaColumn("CCC", T::String, 34),
        bank(SchemaColumn("IBAN", T::String, 34)),
        SchemaColumn("Swift", T::String, 11),
        bank(SchemaColumn("RemesaSufijo", T::String, 10)),
        bank(SchemaColumn("NIF", T::String, 20)),
        bank(SchemaColumn("DirFiscal1", T::String, 100)),
        bank(SchemaColumn("DirFiscal2", T::String, 100)),
        bank(SchemaColumn("Poblacion", T::String, 60)),
        bank(SchemaColumn("CPostal", T::String, 10)),
        bank(SchemaColumn("Estado", T::String, 60)),
        bank(SchemaColumn("Pais", T::String, 10)),
        bank(SchemaColumn("Responsable", T::String, 100)),
        bank(SchemaColumn("Telefono1", T::String, 20)),
        bank(SchemaColumn("Telefono2", T::String, 20)),
        bank(SchemaColumn("Telefono3", T::String, 20)),
        bank(SchemaColumn("Fax", T::String, 20)),
        bank(SchemaColumn("EMail1", T::String, 100)),
        bank(SchemaColumn("EMail2", T::String, 100)),
        bank(SchemaColumn("PaginaWeb", T::String, 100)),
        bank(SchemaColumn("Comentario", T::String, 255)),
        bank(SchemaColumn("FechaAlta", T::DateTime)),
        bank(SchemaColumn("Actualizado", T::DateTime)),
        bank(SchemaColumn("Operador", T::Smallint)),
        bank(SchemaColumn("CuentaRiesgoCedente", T::String, 20)),
        bank(SchemaColumn("IdentificadorCedente", T::String, 35)),
    };
    bancos.Columns << FreeFields(T::Integer);
    bancos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    bancos.PerCompany = true;
    tables << bancos;

    // Bills to collect (Cartera 0) and to pay (Cartera 1), in the order
    // their component shows them: the document and instalment, the account
    // and amounts, the due date, the settlement (Cancelado, its date, the
    // invoice that settled a credit), the remittance that took the bill
    // (its number as text, blank when none), the collection or payment
    // (MedioCobroPago 0 bank account, 1 cheque, 2 others, 3 not collected
    // nor paid; null when not given) and its entry, the return unpaid with
    // its entry and the bills it links, the debtor's account and mandate,
    // the VAT-book invoice the bill comes from, its stamps and free fields.
    const auto since = [](TkxColumnDecl column) { return Since(kReceivablesStateVersion, std::move(column)); };
    const auto posting = [](TkxColumnDecl column) { return Since(kBillPostingVersion, std::move(column)); };
    const auto bills = [](TkxColumnDecl column) { return Since(kBillsVersion, std::move(column)); };
    TkxTableDecl efectos;
    efectos.Name = QStringLiteral("Efectos");
    efectos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::Integer)),
        WithDefault(SchemaColumn("Cartera", T::Smallint), "0", true),
        SchemaColumn("Documento", T::String, 20),
        WithDefault(SchemaColumn("NumeroVto", T::Smallint), "1"),
        posting(SchemaColumn("Serie", T::Smallint)),
        posting(SchemaColumn("Factura", T::String, 20)),
        Since(kCashDesksVersion, SchemaColumn("Proyecto", T::String, 30)),
        since(SchemaColumn("Cuenta", T::String, 20)),
        posting(SchemaColumn("Nombre", T::String, 100)),
        posting(SchemaColumn("TipoEfecto", T::String, 10)),
        posting(SchemaColumn("Moneda", T::String, 3)),
        posting(WithDefault(SchemaColumn("Cotizacion", T::Float), "1")),
        since(WithDefault(SchemaColumn("ImportePdte", T::BCD), "0")),
        posting(WithDefault(SchemaColumn("ImporteInicial", T::BCD), "0")),
        Since(kInvoiceDateVersion, SchemaColumn("FechaFra", T::DateTime)),
        since(SchemaColumn("FechaVto", T::DateTime)),
        WithDefault(SchemaColumn("Cancelado", T::Smallint), "0", true),
        posting(SchemaColumn("FechaCancel", T::DateTime)),
        Since(kCashDesksVersion, SchemaColumn("CanceladoEnFactura", T::String, 20)),
        posting(SchemaColumn("FormaPago", T::String, 10)),
        since(Retyped(kBillsVersion, T::Integer, 0, SchemaColumn("Remesa", T::String, 20))),
        posting(SchemaColumn("FechaCobroPago", T::DateTime)),
        posting(SchemaColumn("Banco", T::String, 10)),
        posting(SchemaColumn("FechaImpago", T::DateTime)),
        bills(SchemaColumn("MotivoImpago", T::String, 255)),
        bills(WithDefault(SchemaColumn("GastosImpago", T::BCD), "0")),
        bills(SchemaColumn("FechaReclamacion", T::DateTime)),
        bills(SchemaColumn("ModelReclamacion", T::Smallint)),
        posting(SchemaColumn("IBAN", T::String, 34)),
        SchemaColumn("CCC", T::String, 34),
        SchemaColumn("Swift", T::String, 11),
        WithDefault(SchemaColumn("SEPA_TipoMandato", T::Smallint), "0"),
        SchemaColumn("SEPA_ReferenciaMandato", T::String, 35),
        SchemaColumn("SEPA_FechaFirmaMandato", T::DateTime),
        WithDefault(SchemaColumn("SEPA_TipoPago", T::Smallint), "0"),
        SchemaColumn("SEPA_TipoAdeudo", T::String, 4),
        Since(kCashDesksVersion, SchemaColumn("SEPA_Sufijo", T::String, 10)),
        posting(SchemaColumn("VendedorComprador", T::Integer)),
        posting(SchemaColumn("Comentario", T::String, 255)),
        bills(WithDefault(SchemaColumn("Seleccionado", T::Smallint), "0", true)),
        posting(WithDefault(SchemaColumn("Conforme", T::Smallint), "0")),
        posting(WithDefault(SchemaColumn("Estado", T::Smallint), "0", true)),
        since(WithDefault(SchemaColumn("Situacion", T::Smallint), "0", true)),
        bills(SchemaColumn("Interno", T::Integer)),
        posting(SchemaColumn("FraContableLibro", T::Smallint)),
        posting(SchemaColumn("FraContableEjercicio", T::Smallint)),
        posting(SchemaColumn("FraContableNumero", T::Integer)),
        posting(SchemaColumn("FraContableIVACajaLinea", T::Integer)),
        bills(SchemaColumn("CancelacionAsientoEjercicio", T::Smallint)),
        bills(SchemaColumn("CancelacionAsientoNumero", T::Integer)),
        posting(SchemaColumn("ImpagoAsientoEjercicio", T::Smallint)),
        posting(SchemaColumn("ImpagoAsientoNumero", T::Integer)),
        bills(SchemaColumn("ImpagoNuevoEfecto", T::Integer)),
        bills(SchemaColumn("ImpagoAnteriorEfecto", T::Integer)),
        posting(SchemaColumn("MedioCobroPago", T::Smallint)),
        since(SchemaColumn("ClienteProveedor", T::Integer)),
        Since(kCashDesksVersion, SchemaColumn("FechaCreado", T::DateTime)),
        Since(kCashDesksVersion, SchemaColumn("FechaActualizado", T::DateTime)),
        Since(kCashDesksVersion, SchemaColumn("Operador", T::Smallint)),
        bills(SchemaColumn("NumeroCheque", T::String, 30)),
    };
    efectos.Columns << FreeFields(T::Smallint);
    efectos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Numero")};
    // A customer's open bills are read by their account; an invoice's bills
    // by its number (the posting of each sales invoice).
    // A book invoice's bills by its year and number (its window's "Efectos").
    efectos.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Cuenta")}, false, false},
                       {QString(), {QStringLiteral("Empresa"), QStringLiteral("Factura")}, false, false},
                       {QString(),
                        {QStringLiteral("Empresa"), QStringLiteral("FraContableEjercicio"), QStringLiteral("FraContableNumero")},
                        false,
                        false}};
    // A remittance number 0 meant none: blank now.
    efectos.Upgrades = {{kBillsVersion, QStringLiteral("UPDATE Efectos SET Remesa = NULL WHERE Remesa = '0'")},
                        {kBookInvoiceBillsVersion,
                         QStringLiteral("CREATE INDEX IF NOT EXISTS IX_Efectos_Empresa_FraContableEjercicio_FraContableNumero "
                                        "ON Efectos (Empresa, FraContableEjercicio, FraContableNumero)")}};
    efectos.PerCompany = true;
    tables << efectos;

    // Remittances of bills to collect and to pay: the number (text; a
    // collection remittance's former whole number kept as its text), the
    // series, the bank, the date it is presented and the date the bank
    // discounts the collections or pays the payments, its kind, its state
    // (0 draft, 1 processed, 2 posted), the presenter's suffix, its entry,
    // its stamps and free fields. The collection remittances held only the
    // number, the state and the discount date before the bills version.
    const auto remittance = [&](const char* name, const char* fecha) {
        TkxTableDecl t;
        t.Name = QString::fromLatin1(name);
        t.Columns = {
            NotNull(SchemaColumn("Empresa", T::Smallint)),
            Retyped(kBillsVersion, T::Integer, 0, NotNull(SchemaColumn("Numero", T::String, 20))),
            bills(WithDefault(SchemaColumn("Serie", T::Smallint), "0", true)),
            bills(SchemaColumn("Banco", T::String, 10)),
            bills(SchemaColumn("Fecha", T::DateTime)),
            SchemaColumn(fecha, T::DateTime),
            bills(WithDefault(SchemaColumn("Tipo", T::Smallint), "0", true)),
            WithDefault(SchemaColumn("Estado", T::Smallint), "0", true),
            bills(SchemaColumn("Sufijo", T::String, 10)),
            bills(SchemaColumn("AsientoEjercicio", T::Smallint)),
            bills(SchemaColumn("AsientoNumero", T::Integer)),
            bills(SchemaColumn("FechaCreada", T::DateTime)),
            bills(SchemaColumn("FechaActualizada", T::DateTime)),
            bills(SchemaColumn("Comentario", T::String, 255)),
            bills(SchemaColumn("Operador", T::Smallint)),
        };
        t.Columns << FreeFields(T::Smallint);
        t.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Numero")};
        t.PerCompany = true;
        return t;
    };
    TkxTableDecl remesasCobros = remittance("RemesasCobros", "FechaDescuento");
    remesasCobros.Version = kReceivablesStateVersion;
    for (TkxColumnDecl& c : remesasCobros.Columns) c.Version = std::max(c.Version, kReceivablesStateVersion);
    tables << remesasCobros;
    TkxTableDecl remesasPagos = remittance("RemesasPagos", "FechaPago");
    remesasPagos.Version = kBillsVersion;
    for (TkxColumnDecl& c : remesasPagos.Columns) {
        c.Version = kBillsVersion;
        c.RetypedIn = 0;
    }
    tables << remesasPagos;

    AddCashDesks(tables);
    return tables;
}

} // namespace

const QList<TkxTableDecl>& PortfolioTables()
{
    static const QList<TkxTableDecl> tables = Build() + BancosMovimientosTables();
    return tables;
}

const TkxTableDecl& Table(const QString& name) { return TableOf(PortfolioTables(), name); }

} // namespace portfolio
