#include "portfolio/portfolioSchema.h"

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

// A table new with the cash desks: it and every column of it.
TkxTableDecl CashDesksTable(TkxTableDecl table)
{
    table.Version = kCashDesksVersion;
    for (TkxColumnDecl& c : table.Columns) c.Version = kCashDesksVersion;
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
    tables << CashDesksTable(std::move(cajas));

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
    tables << CashDesksTable(std::move(movimientos));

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
    // due, or the account that settles it at once.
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
        WithDefault(SchemaColumn("PorcIRPF", T::BCD), "0"),
        WithDefault(SchemaColumn("CalculoIRPF", T::Smallint), "0"),
        SchemaColumn("EquivalenciaEDI", T::String, 50),
    };
    formasPago.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    formasPago.PerCompany = true;
    tables << formasPago;
    // Banks of the company: its own accounts (CCC, kept as IBAN once
    // converted) and their BIC.
    TkxTableDecl bancos;
    bancos.Name = QStringLiteral("Bancos");
    bancos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 10)),
        SchemaColumn("Descripcion", T::String, 50),
        SchemaColumn("CCC", T::String, 34),
        SchemaColumn("Swift", T::String, 11),
        Since(kBankAccountsVersion, SchemaColumn("CuentaContable", T::String, 20)),
        Since(kBankAccountsVersion, SchemaColumn("CuentaEfecDescontados", T::String, 20)),
        Since(kBankAccountsVersion, SchemaColumn("CuentaDeudasPorEfectos", T::String, 20)),
    };
    bancos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    bancos.PerCompany = true;
    tables << bancos;

    // Bills to collect (Cartera 0) and to pay (Cartera 1): the account they
    // are paid through and their direct-debit mandate; since the receivables
    // version, what a customer's portfolio state reads of them (the ledger
    // account, the customer or supplier, the situation, the amount still
    // pending, the remittance that took the bill and its due date).
    const auto since = [](TkxColumnDecl column) { return Since(kReceivablesStateVersion, std::move(column)); };
    TkxTableDecl efectos;
    efectos.Name = QStringLiteral("Efectos");
    efectos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::Integer)),
        WithDefault(SchemaColumn("Cartera", T::Smallint), "0", true),
        WithDefault(SchemaColumn("Cancelado", T::Smallint), "0", true),
        SchemaColumn("Documento", T::String, 20),
        WithDefault(SchemaColumn("NumeroVto", T::Smallint), "1"),
        SchemaColumn("CCC", T::String, 34),
        SchemaColumn("Swift", T::String, 11),
        SchemaColumn("SEPA_FechaFirmaMandato", T::DateTime),
        WithDefault(SchemaColumn("SEPA_TipoPago", T::Smallint), "0"),
        WithDefault(SchemaColumn("SEPA_TipoMandato", T::Smallint), "0"),
        SchemaColumn("SEPA_ReferenciaMandato", T::String, 35),
        SchemaColumn("SEPA_TipoAdeudo", T::String, 4),
        since(SchemaColumn("Cuenta", T::String, 20)),
        since(SchemaColumn("ClienteProveedor", T::Integer)),
        since(WithDefault(SchemaColumn("Situacion", T::Smallint), "0", true)),
        since(WithDefault(SchemaColumn("ImportePdte", T::BCD), "0")),
        since(SchemaColumn("Remesa", T::Integer)),
        since(SchemaColumn("FechaVto", T::DateTime)),
        Since(kInvoiceDateVersion, SchemaColumn("FechaFra", T::DateTime)),
        // Since the posting version: the invoice and its VAT-book invoice
        // (FraContable...), the bill's kind, state and amounts, its
        // collection or payment (MedioCobroPago 0 bank account, 1 cheque,
        // 2 others; null when not given) and the entry of an unpaid return.
        Since(kBillPostingVersion, SchemaColumn("Factura", T::String, 20)),
        Since(kBillPostingVersion, SchemaColumn("Serie", T::Smallint)),
        Since(kBillPostingVersion, WithDefault(SchemaColumn("Estado", T::Smallint), "0", true)),
        Since(kBillPostingVersion, SchemaColumn("Banco", T::String, 10)),
        Since(kBillPostingVersion, SchemaColumn("Nombre", T::String, 100)),
        Since(kBillPostingVersion, SchemaColumn("Moneda", T::String, 3)),
        Since(kBillPostingVersion, WithDefault(SchemaColumn("Cotizacion", T::Float), "1")),
        Since(kBillPostingVersion, WithDefault(SchemaColumn("ImporteInicial", T::BCD), "0")),
        Since(kBillPostingVersion, SchemaColumn("TipoEfecto", T::String, 10)),
        Since(kBillPostingVersion, SchemaColumn("VendedorComprador", T::Integer)),
        Since(kBillPostingVersion, SchemaColumn("FormaPago", T::String, 10)),
        Since(kBillPostingVersion, SchemaColumn("IBAN", T::String, 34)),
        Since(kBillPostingVersion, WithDefault(SchemaColumn("Conforme", T::Smallint), "0")),
        Since(kBillPostingVersion, SchemaColumn("FechaCancel", T::DateTime)),
        Since(kBillPostingVersion, SchemaColumn("Comentario", T::String, 255)),
        Since(kBillPostingVersion, SchemaColumn("FechaCobroPago", T::DateTime)),
        Since(kBillPostingVersion, SchemaColumn("FechaImpago", T::DateTime)),
        Since(kBillPostingVersion, SchemaColumn("MedioCobroPago", T::Smallint)),
        Since(kBillPostingVersion, SchemaColumn("ImpagoAsientoEjercicio", T::Smallint)),
        Since(kBillPostingVersion, SchemaColumn("ImpagoAsientoNumero", T::Integer)),
        Since(kBillPostingVersion, SchemaColumn("FraContableEjercicio", T::Smallint)),
        Since(kBillPostingVersion, SchemaColumn("FraContableLibro", T::Smallint)),
        Since(kBillPostingVersion, SchemaColumn("FraContableNumero", T::Integer)),
        Since(kBillPostingVersion, SchemaColumn("FraContableIVACajaLinea", T::Integer)),
        Since(kCashDesksVersion, SchemaColumn("SEPA_Sufijo", T::String, 10)),
        Since(kCashDesksVersion, SchemaColumn("FechaCreado", T::DateTime)),
        Since(kCashDesksVersion, SchemaColumn("FechaActualizado", T::DateTime)),
        Since(kCashDesksVersion, SchemaColumn("Operador", T::Smallint)),
        // The project of the invoice a receivable comes from, and the
        // invoice that settled a credit or a receipt on account.
        Since(kCashDesksVersion, SchemaColumn("Proyecto", T::String, 30)),
        Since(kCashDesksVersion, SchemaColumn("CanceladoEnFactura", T::String, 20)),
    };
    efectos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Numero")};
    // A customer's open bills are read by their account; an invoice's bills
    // by its number (the posting of each sales invoice).
    efectos.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Cuenta")}, false, false},
                       {QString(), {QStringLiteral("Empresa"), QStringLiteral("Factura")}, false, false}};
    efectos.PerCompany = true;
    tables << efectos;

    // Remittances of bills to collect: state 0 draft, 1 processed, 2 posted,
    // and the date the bank discounted them.
    TkxTableDecl remesas;
    remesas.Name = QStringLiteral("RemesasCobros");
    remesas.Columns = {
        since(NotNull(SchemaColumn("Empresa", T::Smallint))),
        since(NotNull(SchemaColumn("Numero", T::Integer))),
        since(WithDefault(SchemaColumn("Estado", T::Smallint), "0", true)),
        since(SchemaColumn("FechaDescuento", T::DateTime)),
    };
    remesas.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Numero")};
    remesas.PerCompany = true;
    remesas.Version = kReceivablesStateVersion;
    tables << remesas;

    AddCashDesks(tables);
    return tables;
}

} // namespace

const QList<TkxTableDecl>& PortfolioTables()
{
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

const TkxTableDecl& Table(const QString& name) { return TableOf(PortfolioTables(), name); }

} // namespace portfolio
