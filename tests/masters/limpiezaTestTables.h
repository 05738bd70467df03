// The tables of the data-cleaning tests, in a library of their own that
// hands its columns to masters as a higher library does: holders with a
// tax identifier, the accounts holders collect from (they give the
// direct-debit mandate, and are converted even without a BIC) and pay to,
// banks, cards with a tax identifier and a bank account, and documents
// that take the mandate of the account they are collected from. The
// documents are registered first, to show that they are converted last.
#pragma once

#include "masters/mastersContributions.h"

#include "framework/data/kxLibrary.h"
#include "support/kxTestTables.h"

namespace limpiezatest {

// The holders' own data component: it refuses a tax identifier longer than
// nine characters.
class TdcPruebaTitulares : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    const char* ClassName() const override { return "TdcPruebaTitulares"; }

protected:
    // This name must match the table declared in Tables() and the one registered in Register()
    // together with this component's factory.
    void GetParams(TkxDCParams& params) override { params.TableName = QStringLiteral("PruebaTitulares"); }
    void Validate() override
    {
        // Nine characters pass and ten are refused: "12345678Z" is accepted, "ES12345678Z" raises
        // the error. The column itself takes 20 characters, so it is this check and not the column
        // width that turns a long identifier down.
        if (FieldByName(QStringLiteral("NIF"))->AsString().size() > 9) RaiseError(QStringLiteral("NIF demasiado largo"));
    }
};

// The list is built on the first call and kept in a static, so the returned reference stays valid
// for later callers. The two lambdas are used only while that list is being built.
inline const QList<TkxTableDecl>& Tables()
{
    using T = TFieldType;
    // Returns a new list on each call, so that the account tables and the documents can append the
    // same four columns with operator+ and cannot drift apart.
    const auto mandate = [] {
        return QList<TkxColumnDecl>{SchemaColumn("SEPA_ReferenciaMandato", T::String, 35),
                                    SchemaColumn("SEPA_FechaFirmaMandato", T::DateTime),
                                    WithDefault(SchemaColumn("SEPA_TipoPago", T::Smallint), "0"),
                                    WithDefault(SchemaColumn("SEPA_TipoMandato", T::Smallint), "0")};
    };
    // Collection and payment accounts share one shape. The key is holder plus Codigo, so one
    // holder may have several accounts in each table.
    const auto accounts = [&](const char* name) {
        // The list type is written out because a bare braced list cannot be the left operand of
        // operator+.
        return KxTestTable(QString::fromLatin1(name),
                           QList<TkxColumnDecl>{NotNull(SchemaColumn("Titular", T::Integer)), NotNull(SchemaColumn("Codigo", T::Smallint)),
                                                SchemaColumn("NumeroCuenta", T::String, 34), SchemaColumn("Swift", T::String, 11)} +
                               mandate(),
                           {QStringLiteral("Titular"), QStringLiteral("Codigo")}, true);
    };
    static const QList<TkxTableDecl> tables = {
        KxTestTable(QStringLiteral("PruebaTitulares"),
                    {NotNull(SchemaColumn("Codigo", T::Integer)), WithDefault(SchemaColumn("Estatus", T::Smallint), "0", true),
                     SchemaColumn("NIF", T::String, 20)},
                    {QStringLiteral("Codigo")}, true),
        accounts("PruebaCuentasCobro"),
        accounts("PruebaCuentasPago"),
        KxTestTable(QStringLiteral("PruebaBancos"),
                    {NotNull(SchemaColumn("Codigo", T::String, 10)), SchemaColumn("CCC", T::String, 34),
                     SchemaColumn("Swift", T::String, 11)},
                    {QStringLiteral("Codigo")}, true),
        KxTestTable(QStringLiteral("PruebaFichas"),
                    {NotNull(SchemaColumn("Cuenta", T::String, 20)), SchemaColumn("NIF", T::String, 20),
                     SchemaColumn("CuentaBanco", T::String, 34), SchemaColumn("Swift", T::String, 11)},
                    {QStringLiteral("Cuenta")}, true),
        KxTestTable(QStringLiteral("PruebaDocumentos"),
                    QList<TkxColumnDecl>{NotNull(SchemaColumn("Numero", T::Integer)),
                                         WithDefault(SchemaColumn("Cartera", T::Smallint), "0", true),
                                         WithDefault(SchemaColumn("Cancelado", T::Smallint), "0", true),
                                         SchemaColumn("Documento", T::String, 20), SchemaColumn("NumeroVto", T::Smallint),
                                         SchemaColumn("CCC", T::String, 34), SchemaColumn("Swift", T::String, 11),
                                         SchemaColumn("SEPA_TipoAdeudo", T::String, 4)} +
                        mandate(),
                    {QStringLiteral("Numero")}, true),
    };
    return tables;
}

inline void Register()
{
    using namespace masters;
    // Fills what the bank-account columns have in common and returns the description unregistered,
    // so that a caller can still set owner, mandate or active column. Nothing takes effect until
    // the result goes to RegisterContributedColumn.
    const auto bank = [](const char* table, const char* column, QStringList key, const char* noun) {
        TContributedColumn c;
        c.Kind = TDataColumnKind::BankAccount;
        c.Table = QString::fromLatin1(table);
        c.Column = QString::fromLatin1(column);
        c.Key = std::move(key);
        // The plural is made by adding "s...", so "Documento" gives "Documentos..." and "Pago"
        // gives "Pagos...". A noun with an irregular plural would need its own text.
        c.Phase = QString::fromLatin1(noun) + QStringLiteral("s...");
        c.Noun = QString::fromLatin1(noun);
        return c;
    };
    // The key given here is document plus due number, not the table's own primary key, which is
    // Numero.
    TContributedColumn documentos = bank("PruebaDocumentos", "CCC", {QStringLiteral("Documento"), QStringLiteral("NumeroVto")}, "Documento");
    documentos.ActiveColumn = QStringLiteral("Cancelado");
    documentos.Mandate = TMandateRole::Takes;
    // Cartera is a column of PruebaDocumentos itself, declared there with default 0.
    documentos.MandateCondition = QStringLiteral("Cartera");
    RegisterContributedColumn(documentos);

    // The factory ties this column to TdcPruebaTitulares, whose Validate() sets the nine-character
    // limit.
    RegisterContributedColumn({.Kind = TDataColumnKind::TaxIdentifier,
                               .Table = QStringLiteral("PruebaTitulares"),
                               .Column = QStringLiteral("NIF"),
                               .Key = {QStringLiteral("Codigo")},
                               .Component = ComponentFactory<TdcPruebaTitulares>()});
    // No component is given for this one, so the nine-character rule of the holders is not
    // attached to the cards' identifiers.
    RegisterContributedColumn(
        {.Kind = TDataColumnKind::TaxIdentifier, .Table = QStringLiteral("PruebaFichas"), .Column = QStringLiteral("NIF"), .Key = {QStringLiteral("Cuenta")}});

    // Both account tables get the same description; the differences between them hang on the cobro
    // flag.
    for (const char* table : {"PruebaCuentasCobro", "PruebaCuentasPago"}) {
        // Wrapping both sides in QLatin1String compares the text. Comparing the bare const char*
        // values would compare addresses.
        const bool cobro = QLatin1String(table) == QLatin1String("PruebaCuentasCobro");
        // Only the holder is named as key although the table's key also has Codigo, so two
        // accounts of one holder carry the same key value.
        TContributedColumn c = bank(table, "NumeroCuenta", {QStringLiteral("Titular")}, cobro ? "Cobro" : "Pago");
        c.Task = QStringLiteral("PruebaTitulares");
        // The link reads as account.Titular = PruebaTitulares.Codigo: an account with Titular 7
        // belongs to the holder whose Codigo is 7. Estatus is likewise a column of the holder, not
        // of the account.
        c.OwnerTable = QStringLiteral("PruebaTitulares");
        c.OwnerLink = QStringLiteral("Titular");
        c.OwnerKey = QStringLiteral("Codigo");
        c.OwnerActiveColumn = QStringLiteral("Estatus");
        c.WithoutBIC = cobro;
        // Payment accounts keep the default role, even though their table has the mandate columns
        // too.
        if (cobro) c.Mandate = TMandateRole::Gives;
        RegisterContributedColumn(c);
    }
    // Banks and cards have no owner table and no mandate role, so the description goes in just as
    // bank() returns it.
    RegisterContributedColumn(bank("PruebaBancos", "CCC", {QStringLiteral("Codigo")}, "Banco"));
    RegisterContributedColumn(bank("PruebaFichas", "CuentaBanco", {QStringLiteral("Cuenta")}, "Ficha"));
}

inline const TkxLibrary& Library()
{
    // The library receives the addresses of Tables and Register, not their results, so building it
    // neither creates the table list nor registers a column. Being static, it outlives the callers
    // that hold the reference.
    static const TkxLibrary library{QStringLiteral("pruebas de limpieza"), &Tables, &Register};
    return library;
}

} // namespace limpiezatest
