// What a post refuses before its statement runs, alike on both backends
// (codes a lookup's table does not hold, texts longer than their column,
// characters the company's export cannot write, codes that must be above
// zero),
// the Spanish messages of the data layer, and the explanation the user gets
// of a value the database itself refused.
#include "framework/data/kxPostChecks.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBErr.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxErrors.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"
#include "support/kxTestMessage.h"
#include "support/kxTestTables.h"
#include "support/kxTestTrace.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using T = TFieldType;

const TkxTableDecl& PaisesTable()
{
    static const TkxTableDecl t = KxTestTable(QStringLiteral("PcPaises"),
                                              {SchemaColumn("Codigo", T::String, 3), SchemaColumn("Nombre", T::String, 20)},
                                              {QStringLiteral("Codigo")});
    return t;
}

const TkxTableDecl& AlmacenesTable()
{
    static const TkxTableDecl t =
        KxTestTable(QStringLiteral("PcAlmacenes"), {SchemaColumn("Codigo", T::String, 5)}, {QStringLiteral("Codigo")}, true);
    return t;
}

// Addresses of a company: the country and the warehouse are references the
// table declares; the country of origin only has a drop-down.
const TkxTableDecl& DireccionesTable()
{
    static const TkxTableDecl t = [] {
        TkxTableDecl d = KxTestTable(QStringLiteral("PcDirecciones"),
                                     {SchemaColumn("Id", T::Integer), NotNull(SchemaColumn("Nombre", T::String, 20)),
                                      SchemaColumn("Pais", T::String, 3), SchemaColumn("Almacen", T::String, 5),
                                      SchemaColumn("PaisOrigen", T::String, 3), SchemaColumn("Etiqueta", T::String, 10),
                                      SchemaColumn("Notas", T::Memo)},
                                     {QStringLiteral("Id")}, true);
        d.ForeignKeys = {{{QStringLiteral("Pais")}, QStringLiteral("PcPaises"), {QStringLiteral("Codigo")}},
                         {{QStringLiteral("Empresa"), QStringLiteral("Almacen")},
                          QStringLiteral("PcAlmacenes"),
                          {QStringLiteral("Empresa"), QStringLiteral("Codigo")}}};
        return d;
    }();
    return t;
}

// A table of codes, with its caption.
class TdcPcCodigos : public TkxDataComponent {
public:
    TdcPcCodigos(QObject* owner, TkxConnection* connection, const TkxTableDecl* table, const QString& caption)
        : TkxDataComponent(owner, connection), m_table(table), m_caption(caption)
    {
    }

protected:
    void GetParams(TkxDCParams& p) override
    {
        SetCaption(m_caption);
        p.Table = m_table;
    }

private:
    const TkxTableDecl* m_table;
    QString m_caption;
};

// The drop-down of a table of codes, read through its data component.
TkxLookUpListClass CodesList(const TkxTableDecl& table, const QString& caption)
{
    return [&table, caption](QObject* owner) -> TkxLookUpList* {
        return new TkxDataComponentLookUpList(
            owner,
            [&table, caption](QObject* o, TkxConnection* c) -> TkxDataComponent* {
                return CreateDataComponent<TdcPcCodigos>(o, c, &table, caption);
            },
            QStringLiteral("Codigo"), QStringLiteral("Codigo"));
    };
}

// A list of fixed texts, read from no table.
class TluEtiquetas : public TkxLookUpList {
public:
    using TkxLookUpList::TkxLookUpList;
};

// Addresses: a country from a table shared by every company, a warehouse of
// the current company, a country of origin and a label from a fixed list.
class TdcPcDirecciones : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override
    {
        SetCaption(QStringLiteral("Direcciones"));
        p.Table = &DireccionesTable();
    }
    void DefineFields() override
    {
        Decorate<TkxStringField>(QStringLiteral("Pais"), QStringLiteral("País"))->GetAnnex()->LookupListClass =
            CodesList(PaisesTable(), QStringLiteral("Países"));
        Decorate<TkxStringField>(QStringLiteral("Almacen"), QStringLiteral("Almacén"))->GetAnnex()->LookupListClass =
            CodesList(AlmacenesTable(), QStringLiteral("Almacenes"));
        Decorate<TkxStringField>(QStringLiteral("PaisOrigen"), QStringLiteral("País de Origen"))->GetAnnex()->LookupListClass =
            CodesList(PaisesTable(), QStringLiteral("Países"));
        Decorate<TkxStringField>(QStringLiteral("Etiqueta"), QStringLiteral("Etiqueta"))->GetAnnex()->LookupListClass =
            [](QObject* owner) -> TkxLookUpList* { return new TluEtiquetas(owner); };
    }
};

class PostChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db);
        CreateTables(*conn, {PaisesTable(), AlmacenesTable(), DireccionesTable()});
        CreateTables(*conn, FrameworkTables());
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
        conn->ExecuteDirect(QStringLiteral("INSERT INTO PcPaises (Codigo, Nombre) VALUES ('ES', 'España')"));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO PcPaises (Codigo, Nombre) VALUES ('FR', 'Francia')"));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO PcAlmacenes (Empresa, Codigo) VALUES (1, 'CEN')"));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO PcAlmacenes (Empresa, Codigo) VALUES (2, 'NORTE')"));
        dc = CreateDataComponent<TdcPcDirecciones>(owner.get(), conn.get());
        dc->SelectByPK(0);
    }
    void TearDown() override
    {
        owner.reset();
        conn.reset();
    }

    // Inserts an address with the values given (null for a missing one);
    // the message the post stopped with, empty when it was saved.
    QString InsertAddress(int id, const QMap<QString, QString>& values)
    {
        dc->Append();
        dc->FieldByName(QStringLiteral("Id"))->SetValue(id);
        for (auto it = values.begin(); it != values.end(); ++it) dc->FieldByName(it.key())->SetValue(it.value());
        const QString message = KxMessageOf([&] { dc->Post(); });
        if (!message.isEmpty()) dc->Cancel();
        return message;
    }
    int Saved(int id)
    {
        return KxQueryRows(*conn, QStringLiteral("SELECT Id FROM PcDirecciones WHERE Id = %1").arg(id)).size();
    }

    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    TdcPcDirecciones* dc = nullptr;
};

} // namespace

TEST_F(PostChecks, NewRecordIsRefusedForUnknownCodesAndLongTexts)
{
    const QString twenty = QString(20, QChar(0x00F1)); // ñ: one character, two bytes
    struct Case {
        const char* name;
        QMap<QString, QString> values;
        QString message; // empty: saved
    };
    const std::vector<Case> cases = {
        {"known country", {{"Nombre", "Casa"}, {"Pais", "ES"}}, QString()},
        {"unknown country", {{"Nombre", "Casa"}, {"Pais", "ZZ"}},
         QStringLiteral("El valor \"ZZ\" de País no existe en la tabla \"Países\".")},
        {"codes compare exactly", {{"Nombre", "Casa"}, {"Pais", "es"}},
         QStringLiteral("El valor \"es\" de País no existe en la tabla \"Países\".")},
        {"no country: optional", {{"Nombre", "Casa"}}, QString()},
        {"blank country is none", {{"Nombre", "Casa"}, {"Pais", " "}}, QString()},
        {"warehouse of the company", {{"Nombre", "Casa"}, {"Almacen", "CEN"}}, QString()},
        {"warehouse of another company", {{"Nombre", "Casa"}, {"Almacen", "NORTE"}},
         QStringLiteral("El valor \"NORTE\" de Almacén no existe en la tabla \"Almacenes\".")},
        {"fixed list not checked", {{"Nombre", "Casa"}, {"Etiqueta", "Cualquiera"}}, QString()},
        {"reference not declared", {{"Nombre", "Casa"}, {"PaisOrigen", "ZZ"}}, QString()},
        {"text at its size", {{"Nombre", twenty}}, QString()},
        {"text over its size", {{"Nombre", twenty + u'x'}},
         QStringLiteral("El campo Nombre admite como máximo 20 caracteres.")},
        {"required text missing", {{"Pais", "FR"}}, QStringLiteral("El campo Nombre debe tener un valor.")},
        // What the company's export could not write back is never stored.
        {"control character", {{"Nombre", "Ca\u0001sa"}},
         QStringLiteral("El campo Nombre contiene un carácter no admitido (U+0001).")},
        {"non-character in a memo", {{"Nombre", "Casa"}, {"Notas", "uno\uFFFF"}},
         QStringLiteral("El campo Notas contiene un carácter no admitido (U+FFFF).")},
        {"lone surrogate", {{"Nombre", QString(QChar(0xDC00)) + u'x'}},
         QStringLiteral("El campo Nombre contiene un carácter no admitido (U+DC00).")},
        {"tab, line breaks and pairs kept", {{"Nombre", "a\tb \U0001F600"}, {"Notas", "uno\r\ndos\n"}}, QString()},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        EXPECT_EQ(InsertAddress(id, c.values), c.message);
        EXPECT_EQ(Saved(id), c.message.isEmpty() ? 1 : 0);
    }
}

// A code marked as one that must be above zero: blank (typed, which the
// field reads as 0, or cleared), zero and negative codes are refused naming
// the field; an edit that keeps a stored code asks nothing of it.
TEST_F(PostChecks, ACodeThatMustBePositiveRefusesBlankZeroAndNegative)
{
    TField* id = dc->FieldByName(QStringLiteral("Id"));
    GetFieldAnnex(id)->PositiveCode = true;
    const QString refused = QStringLiteral("El campo Id debe ser un número mayor que cero.");
    const struct {
        const char* typed; // nullptr: cleared
        QString message;
    } cases[] = {{"7", QString()}, {"", refused}, {nullptr, refused}, {"0", refused}, {"-1", refused}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "cleared");
        dc->Append();
        dc->FieldByName(QStringLiteral("Nombre"))->SetValue(QStringLiteral("Casa"));
        if (c.typed) id->SetAsString(QString::fromLatin1(c.typed));
        else id->Clear();
        const QString message = KxMessageOf([&] { dc->Post(); });
        if (!message.isEmpty()) dc->Cancel();
        EXPECT_EQ(message, c.message);
    }
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Id FROM PcDirecciones")), QStringList{QStringLiteral("7")});

    conn->ExecuteDirect(QStringLiteral("INSERT INTO PcDirecciones (Empresa, Id, Nombre) VALUES (1, 0, 'Antigua')"));
    ASSERT_TRUE(dc->SelectByPK(0));
    dc->Edit();
    dc->FieldByName(QStringLiteral("Nombre"))->SetValue(QStringLiteral("Antigua SL"));
    EXPECT_EQ(KxMessageOf([&] { dc->Post(); }), QString());
    dc->Edit();
    id->SetAsString(QStringLiteral("-2"));
    EXPECT_EQ(KxMessageOf([&] { dc->Post(); }), refused);
    dc->Cancel();
}

// A component kept in a static object is destroyed when the program ends,
// after what the post checks keep of its fields: ending the program must
// not touch that again (fuzzing found the use after free; a sanitizer
// build reports it). One backend is enough: the child process shares the
// parent's connection.
TEST_F(PostChecks, AComponentDestroyedAsTheProgramEndsEndsCleanly)
{
    if (db.Backend() != TkxBackend::SQLite) GTEST_SKIP() << "the end of the program is the same on both backends";
    EXPECT_EXIT(
        {
            static std::unique_ptr<QObject> kept = std::make_unique<QObject>();
            TdcPcDirecciones* d = CreateDataComponent<TdcPcDirecciones>(kept.get(), conn.get());
            d->SelectByPK(0);
            d->Append();
            d->FieldByName(QStringLiteral("Id"))->SetValue(1);
            d->FieldByName(QStringLiteral("Nombre"))->SetValue(QStringLiteral("Casa"));
            d->FieldByName(QStringLiteral("Pais"))->SetValue(QStringLiteral("ES"));
            d->Post();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(PostChecks, EditChecksOnlyTheValuesItChanges)
{
    ASSERT_EQ(InsertAddress(1, {{"Nombre", "Casa"}, {"Pais", "FR"}}), QString());
    // An edit that keeps the country asks nothing of the countries' table.
    dc->Edit();
    dc->FieldByName(QStringLiteral("Nombre"))->SetValue(QStringLiteral("Oficina"));
    {
        TkxTraceCapture trace;
        EXPECT_EQ(KxMessageOf([&] { dc->Post(); }), QString());
        EXPECT_FALSE(trace.Lines.join(u'\n').contains(QStringLiteral("PcPaises"))) << trace.Lines.join(u'\n').toStdString();
    }
    // One that picks an unknown country is refused, a known one saved.
    dc->Edit();
    dc->FieldByName(QStringLiteral("Pais"))->SetValue(QStringLiteral("ZZ"));
    EXPECT_EQ(KxMessageOf([&] { dc->Post(); }), QStringLiteral("El valor \"ZZ\" de País no existe en la tabla \"Países\"."));
    dc->FieldByName(QStringLiteral("Pais"))->SetValue(QStringLiteral("ES"));
    EXPECT_EQ(KxMessageOf([&] { dc->Post(); }), QString());
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Nombre, Pais FROM PcDirecciones WHERE Id = 1")),
              QStringList{QStringLiteral("Oficina|ES")});
}

// The explanation the user reads of a value refused by the database itself
// (statements that no data component checked), with the server's own text
// kept as the technical details.
TEST_F(PostChecks, DatabaseRefusalsAreExplainedNamingTheField)
{
    const bool pg = db.Backend() == TkxBackend::PostgreSQL;
    conn->ExecuteDirect(QStringLiteral("CREATE TABLE PcReglas (N INTEGER CONSTRAINT ck_pcreglas_n CHECK (N > 0))"));
    conn->ExecuteDirect(QStringLiteral("CREATE TABLE PcHijos (Pais VARCHAR(3) REFERENCES PcPaises (Codigo))"));
    struct Case {
        const char* name;
        const char* sql;
        QString lead; // the explanation before the details, compared ignoring letter case
        bool bothBackends;
    };
    const std::vector<Case> cases = {
        {"unique key", "INSERT INTO PcPaises (Codigo, Nombre) VALUES ('ES', 'Otra')",
         QStringLiteral("Clave Duplicada. Existe otro registro con esta misma clave. Valor repetido en: Codigo") +
             (pg ? QString() : QStringLiteral(" (tabla PcPaises)")) + u'.',
         true},
        {"missing value", "INSERT INTO PcDirecciones (Empresa, Id, Pais) VALUES (1, 9, 'ES')",
         QStringLiteral("El campo Nombre (tabla PcDirecciones) debe tener un valor."), true},
        {"check rule", "INSERT INTO PcReglas (N) VALUES (0)",
         QStringLiteral("Un valor no cumple la regla ck_pcreglas_n") + (pg ? QStringLiteral(" (tabla PcReglas)") : QString()) +
             u'.',
         true},
        // SQLite keeps a longer text and checks no reference: the post
        // checks are what refuse them there.
        {"text too long", "INSERT INTO PcPaises (Codigo, Nombre) VALUES ('ABCD', 'X')",
         QStringLiteral("Un texto es más largo de lo que admite su campo (como máximo 3 caracteres)."), false},
        {"missing referenced row", "INSERT INTO PcHijos (Pais) VALUES ('ZZ')",
         QStringLiteral("El valor ZZ de Pais no existe en la tabla PcPaises."), false},
    };
    QList<TkxMessageRequest> shown;
    const TkxMessagePresenter saved = SetMessagePresenter([&](const TkxMessageRequest& r) {
        shown.append(r);
        return mrOk;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bothBackends && !pg) continue;
        shown.clear();
        std::optional<QString> raw;
        try {
            conn->ExecuteDirect(QString::fromLatin1(c.sql));
        } catch (const std::exception& e) {
            raw = KxExceptionMessage(e);
            HandleApplicationException(nullptr, e);
        }
        ASSERT_TRUE(raw.has_value());
        ASSERT_EQ(shown.size(), 1);
        const QString text = shown[0].message;
        const QString details = QStringLiteral("Detalles Técnicos: \r\n") + *raw;
        EXPECT_TRUE(text.endsWith(details)) << text.toStdString();
        EXPECT_EQ(text.section(QStringLiteral("\r\n"), 0, 0).toLower(), c.lead.toLower());
    }
    SetMessagePresenter(saved);
}
