// The tables of the framework: the audit trail, the customer-defined
// fields and event scripts of the data components, and the stored window
// designs and window variables, and the mark of the database's last
// preparation.
#include "framework/data/kxSchema.h"

namespace {

TkxColumnDecl Col(const char* name, TFieldType type, int size = 0)
{
    return SchemaColumn(name, type, size);
}

QList<TkxTableDecl> Build()
{
    using T = TFieldType;
    QList<TkxTableDecl> tables;

    // Who changed which row, who entered the program, a company or a module.
    // Rows are numbered by the database and stamped with the local time.
    TkxTableDecl audit;
    audit.Name = QStringLiteral("_Audit");
    audit.Columns = {
        AsIdentity(Col("Id", T::Largeint)),
        Col("Company", T::Smallint),
        WithDefault(Col("Date", T::DateTime), "NOW", true),
        Col("UserCode", T::Smallint),
        Col("Device", T::String, 50),
        Col("TableId", T::Smallint),
        Col("Action", T::Smallint),
        Col("TableName", T::String, 100),
        Col("KeyId", T::String, 100),
        Col("Comment", T::String, 250),
        WithDefault(Col("Lock", T::Integer), "0"),
    };
    audit.PrimaryKey = {QStringLiteral("Date"), QStringLiteral("Id")};
    tables << audit;

    // Extra fields a customer adds to any table's data component.
    TkxTableDecl fields;
    fields.Name = QStringLiteral("_CustomerDCFields");
    fields.Columns = {
        Col("TableName", T::String, 100),   Col("Pos", T::Integer),
        Col("FieldName", T::String, 100),   Col("FieldType", T::Smallint),
        Col("DisplayLabel", T::String, 100), Col("Required", T::Smallint),
        Col("LookukModule", T::String, 100), Col("DisplayFormat", T::String, 255),
        Col("EnumText", T::String, 1000),   Col("DisplayWidth", T::Integer),
    };
    fields.PrimaryKey = {QStringLiteral("TableName"), QStringLiteral("FieldName")};
    tables << fields;

    // Scripts a customer attaches to the dataset events of a table.
    TkxTableDecl events;
    events.Name = QStringLiteral("_CustomerDCEvents");
    events.Columns = {
        Col("TableName", T::String, 100),
        Col("Event", T::Smallint),
        Col("ScriptText", T::Memo),
    };
    events.PrimaryKey = {QStringLiteral("TableName"), QStringLiteral("Event")};
    tables << events;

    // Window designs and saved views: one row per window class, name and kind.
    TkxTableDecl modules;
    modules.Name = QStringLiteral("_Modules");
    modules.Columns = {
        WithDefault(Col("ID", T::String, 100), "''", true),
        WithDefault(Col("Name", T::String, 100), "''", true),
        WithDefault(Col("Type", T::Smallint), "0", true),
        Col("Description", T::String, 255),
        Col("Object", T::Memo),
        Col("Created", T::DateTime),
        Col("Modified", T::DateTime),
    };
    modules.PrimaryKey = {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Type")};
    tables << modules;

    // Window variables per company, window class and user (-1: all users,
    // 0: the model user whose variables new users receive).
    TkxTableDecl modulesUser;
    modulesUser.Name = QStringLiteral("_ModulesUser");
    modulesUser.Columns = {
        WithDefault(Col("Empresa", T::Smallint), "0", true),
        WithDefault(Col("ID", T::String, 100), "''", true),
        WithDefault(Col("Usr", T::Smallint), "0", true),
        WithDefault(Col("VarName", T::String, 100), "''", true),
        Col("V_String", T::String, 255),
        Col("V_Bool", T::Smallint),
        Col("V_Integer", T::Integer),
        Col("V_Float", T::Float),
        Col("V_Object", T::Memo),
        Col("Created", T::DateTime),
        Col("Modified", T::DateTime),
    };
    modulesUser.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("ID"), QStringLiteral("Usr"),
                              QStringLiteral("VarName")};
    tables << modulesUser;

    // The mark of the database's last preparation at the program's start
    // (kxSchemaMark.h): the fingerprint of its statements and the count of
    // the schema's objects after it. One row.
    TkxTableDecl mark;
    mark.Name = QStringLiteral("_SchemaMark");
    mark.Columns = {
        Col("Fingerprint", T::String, 64),
        Col("Objects", T::Integer),
    };
    tables << mark;

    return tables;
}

} // namespace

TkxColumnDecl SchemaColumn(const char* name, TFieldType type, int size)
{
    TkxColumnDecl c;
    c.Name = QString::fromLatin1(name);
    c.Type = type;
    c.Size = size;
    return c;
}

TkxColumnDecl WithDefault(TkxColumnDecl c, const char* value, bool notNull)
{
    c.Default = QString::fromLatin1(value);
    c.NotNull = notNull;
    return c;
}

TkxColumnDecl NotNull(TkxColumnDecl c)
{
    c.NotNull = true;
    return c;
}

TkxColumnDecl AsIdentity(TkxColumnDecl c)
{
    c.Identity = true;
    return c;
}

TkxColumnDecl Since(int version, TkxColumnDecl c)
{
    c.Version = version;
    return c;
}

TkxColumnDecl InByteOrder(TkxColumnDecl c)
{
    c.ByteOrder = true;
    return c;
}

TkxColumnDecl Renamed(int version, const char* formerName, TkxColumnDecl c)
{
    c.RenamedIn = version;
    c.FormerName = QString::fromUtf8(formerName);
    return c;
}

TkxColumnDecl Retyped(int version, TFieldType formerType, int formerSize, TkxColumnDecl c)
{
    c.RetypedIn = version;
    c.FormerType = formerType;
    c.FormerSize = formerSize;
    return c;
}

TkxColumnDecl GeneratedAs(const char* expression, TkxColumnDecl c, int since)
{
    c.Generated = QString::fromLatin1(expression);
    c.GeneratedIn = since;
    return c;
}

TkxTableDecl DeclareTable(const char* name, QList<TkxColumnDecl> columns, QStringList key, bool perCompany)
{
    TkxTableDecl t;
    t.Name = QString::fromLatin1(name);
    if (perCompany) {
        columns.prepend(NotNull(SchemaColumn("Empresa", TFieldType::Smallint)));
        if (!key.isEmpty()) key.prepend(QStringLiteral("Empresa"));
    }
    t.Columns = std::move(columns);
    t.PrimaryKey = std::move(key);
    t.PerCompany = perCompany;
    return t;
}

const QList<TkxTableDecl>& FrameworkTables()
{
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

const TkxTableDecl& FrameworkTable(const QString& name) { return TableOf(FrameworkTables(), name); }
