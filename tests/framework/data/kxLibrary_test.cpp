/*
 * Checks how RegisterLibraries takes a list of TkxLibrary pointers, adds the tables of those
 * libraries to the declared ones and runs their callbacks. The libraries are constants holding a
 * name, a function that returns the tables, a callback and, in some, the libraries they stand on.
 * The callbacks leave their trace in counters and in g_order. No test undoes a registration, so
 * all tests in the process share what RegisteredLibraries and DeclaredTables return. That is why
 * the expectations compare positions or filter tables by a name prefix instead of looking at whole
 * lists.
 */
#include "framework/data/kxLibrary.h"

#include "framework/data/kxExceptions.h"
#include "support/kxTestTables.h"

#include <gtest/gtest.h>

namespace {

// Raised by the callbacks of the libraries below and never reset, so a value of 1 means once in
// the whole run, not once per test. They stand at namespace scope because the callbacks capture
// nothing.
int g_ventasRegistered = 0;
int g_comprasRegistered = 0;
int g_duplicadaRegistered = 0;

// The static list is built on the first call and the reference stays valid afterwards. kVentas
// stores the function and not the list, so creating the constant builds no table.
const QList<TkxTableDecl>& VentasTables()
{
    static const QList<TkxTableDecl> t{
        KxTestTable(QStringLiteral("LibClientes"), {SchemaColumn("Codigo", TFieldType::Integer)}, {QStringLiteral("Codigo")}),
        KxTestTable(QStringLiteral("LibPedidos"), {SchemaColumn("Numero", TFieldType::Integer)}, {QStringLiteral("Numero")}),
    };
    return t;
}

const QList<TkxTableDecl>& ComprasTables()
{
    static const QList<TkxTableDecl> t{
        KxTestTable(QStringLiteral("LibProveedores"), {SchemaColumn("Codigo", TFieldType::Integer)}, {QStringLiteral("Codigo")}),
    };
    return t;
}

// Declares a table that the sales library already declares.
const QList<TkxTableDecl>& DuplicadaTables()
{
    // The new table comes before the repeated one, so a refusal has to drop a table that was fine
    // by itself. "libclientes" clashes with "LibClientes" only when case is ignored.
    static const QList<TkxTableDecl> t{
        KxTestTable(QStringLiteral("LibArticulos"), {SchemaColumn("Codigo", TFieldType::Integer)}, {QStringLiteral("Codigo")}),
        KxTestTable(QStringLiteral("libclientes"), {SchemaColumn("Codigo", TFieldType::Integer)}, {QStringLiteral("Codigo")}),
    };
    return t;
}

const TkxLibrary kVentas{QStringLiteral("lib_ventas"), &VentasTables, [] { ++g_ventasRegistered; }};
const TkxLibrary kCompras{QStringLiteral("lib_compras"), &ComprasTables, [] { ++g_comprasRegistered; }};
// With neither tables nor callback, this library must still be accepted and take its place in the
// list.
const TkxLibrary kSinNada{QStringLiteral("lib_sin_nada"), nullptr, nullptr};
const TkxLibrary kDuplicada{QStringLiteral("lib_duplicada"), &DuplicadaTables, [] { ++g_duplicadaRegistered; }};

// Keeps the declaration order and leaves out the tables of the Dep libraries. The prefix is
// matched without case so that a wrongly kept "libclientes" would show up too.
QStringList Names(const QList<TkxTableDecl>& tables)
{
    QStringList names;
    for (const TkxTableDecl& t : tables)
        if (t.Name.startsWith(QStringLiteral("Lib"), Qt::CaseInsensitive)) names << t.Name;
    return names;
}

} // namespace

TEST(kxLibrary, LibrariesRegisterOnceInTheirOrderAndBringTheirTables)
{
    RegisterLibraries({&kVentas, &kSinNada, &kCompras});
    // Again, in another order and with a library of the first list: nothing twice.
    RegisterLibraries({&kCompras, &kVentas});
    EXPECT_EQ(g_ventasRegistered, 1);
    EXPECT_EQ(g_comprasRegistered, 1);

    const TkxLibraryList libraries = RegisteredLibraries();
    const qsizetype ventas = libraries.indexOf(&kVentas);
    // indexOf gives -1 for a missing library, and then ventas + 1 would be 0, a position that
    // another library can hold. Stopping here keeps the next two checks meaningful.
    ASSERT_GE(ventas, 0);
    // If kVentas is at 0, kSinNada must be at 1 and kCompras at 2: the order of the first call,
    // which the second call does not change.
    EXPECT_EQ(libraries.indexOf(&kSinNada), ventas + 1);
    EXPECT_EQ(libraries.indexOf(&kCompras), ventas + 2);

    EXPECT_EQ(Names(DeclaredTables()), (QStringList{"LibClientes", "LibPedidos", "LibProveedores"}));
    // The search ignores case, but the table found keeps the spelling of its declaration.
    const TkxTableDecl* pedidos = FindDeclaredTable(QStringLiteral("libpedidos"));
    ASSERT_NE(pedidos, nullptr);
    EXPECT_EQ(pedidos->Name, QStringLiteral("LibPedidos"));
    EXPECT_EQ(FindDeclaredTable(QStringLiteral("LibNinguna")), nullptr);
}

TEST(kxLibrary, ATableDeclaredTwiceKeepsTheSecondLibraryOut)
{
    // Makes the clash exist when this test runs alone. If kVentas is already registered, the call
    // changes nothing.
    RegisterLibraries({&kVentas});
    try {
        RegisterLibraries({&kDuplicada});
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        // The message spells the table as the refused library does, not as the first declaration
        // does.
        EXPECT_EQ(e.Message(), QStringLiteral("La tabla libclientes de la biblioteca lib_duplicada ya está declarada"));
    }
    // A refusal is complete: the callback has not run, the library is not listed, and
    // LibArticulos, which clashes with nothing, is not declared either.
    EXPECT_EQ(g_duplicadaRegistered, 0);
    EXPECT_FALSE(RegisteredLibraries().contains(&kDuplicada));
    EXPECT_EQ(FindDeclaredTable(QStringLiteral("LibArticulos")), nullptr);
}

namespace {

// Libraries that stand on each other: almacen on base, pedidos on almacen.
QStringList g_order;

// Takes the table by value, so a freshly built one can be extended and returned inside an
// initializer list. The reference goes from one column to "Codigo" of refTable, for example from
// DepArticulos.Unidad to DepUnidades.Codigo. refTable is only a name here, so it may point to a
// table that is not declared.
TkxTableDecl WithReference(TkxTableDecl t, const char* column, const char* refTable)
{
    t.ForeignKeys << TkxTableDecl::ForeignKey{{QString::fromLatin1(column)}, QString::fromLatin1(refTable),
                                              {QStringLiteral("Codigo")}};
    return t;
}

const QList<TkxTableDecl>& DepBaseTables()
{
    static const QList<TkxTableDecl> t{
        KxTestTable(QStringLiteral("DepUnidades"), {SchemaColumn("Codigo", TFieldType::Integer)}, {QStringLiteral("Codigo")}),
    };
    return t;
}

const QList<TkxTableDecl>& DepAlmacenTables()
{
    static const QList<TkxTableDecl> t{
        WithReference(KxTestTable(QStringLiteral("DepArticulos"),
                                  {SchemaColumn("Codigo", TFieldType::Integer), SchemaColumn("Unidad", TFieldType::Integer)},
                                  {QStringLiteral("Codigo")}),
                      "Unidad", "DepUnidades"),
    };
    return t;
}

const QList<TkxTableDecl>& DepPedidosTables()
{
    static const QList<TkxTableDecl> t{
        WithReference(KxTestTable(QStringLiteral("DepLineas"),
                                  {SchemaColumn("Codigo", TFieldType::Integer), SchemaColumn("Articulo", TFieldType::Integer)},
                                  {QStringLiteral("Codigo")}),
                      "Articulo", "DepArticulos"),
    };
    return t;
}

const TkxLibrary kDepBase{QStringLiteral("dep_base"), &DepBaseTables, [] { g_order << QStringLiteral("dep_base"); }};
// The last member lists the libraries this one stands on, by address. dep_almacen needs dep_base
// because DepArticulos references DepUnidades.
const TkxLibrary kDepAlmacen{QStringLiteral("dep_almacen"), &DepAlmacenTables,
                             [] { g_order << QStringLiteral("dep_almacen"); }, {&kDepBase}};
const TkxLibrary kDepPedidos{QStringLiteral("dep_pedidos"), &DepPedidosTables,
                             [] { g_order << QStringLiteral("dep_pedidos"); }, {&kDepAlmacen}};

// A library whose table references a table of a library it does not name.
const QList<TkxTableDecl>& SinDependenciaTables()
{
    static const QList<TkxTableDecl> t{
        WithReference(KxTestTable(QStringLiteral("SinDepLineas"),
                                  {SchemaColumn("Codigo", TFieldType::Integer), SchemaColumn("Articulo", TFieldType::Integer)},
                                  {QStringLiteral("Codigo")}),
                      "Articulo", "DepArticulos"),
    };
    return t;
}
// It names dep_base, which declares DepUnidades but not DepArticulos, so its reference falls
// outside what it stands on.
const TkxLibrary kSinDependencia{QStringLiteral("dep_sin_dependencia"), &SinDependenciaTables, nullptr, {&kDepBase}};

// A library whose first table references its second.
const QList<TkxTableDecl>& DesordenTables()
{
    // Both tables belong to one library, so only their order in the list can be the reason for the
    // refusal.
    static const QList<TkxTableDecl> t{
        WithReference(KxTestTable(QStringLiteral("DesLineas"),
                                  {SchemaColumn("Codigo", TFieldType::Integer), SchemaColumn("Cabecera", TFieldType::Integer)},
                                  {QStringLiteral("Codigo")}),
                      "Cabecera", "DesCabeceras"),
        KxTestTable(QStringLiteral("DesCabeceras"), {SchemaColumn("Codigo", TFieldType::Integer)}, {QStringLiteral("Codigo")}),
    };
    return t;
}
const TkxLibrary kDesorden{QStringLiteral("dep_desorden"), &DesordenTables, nullptr, {}};

// Two libraries that stand on each other.
extern const TkxLibrary kCirculoB;
// Only the address of kCirculoB is stored, which is allowed before that object is defined. Neither
// library has tables, so the circle is all there is to complain about.
const TkxLibrary kCirculoA{QStringLiteral("dep_circulo_a"), nullptr, nullptr, {&kCirculoB}};
const TkxLibrary kCirculoB{QStringLiteral("dep_circulo_b"), nullptr, nullptr, {&kCirculoA}};

// Gives the message of the refusal, or an empty string when the libraries were accepted.
// Exceptions of other types pass through to the test.
QString RegisterError(const TkxLibraryList& libraries)
{
    try {
        RegisterLibraries(libraries);
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(kxLibrary, ALibraryBringsWhatItStandsOnFirst)
{
    // Only the top library is named: the others come first, deepest first.
    RegisterLibraries({&kDepPedidos});
    // The callbacks follow the same order as the list. It also holds if the next test ran first,
    // since that one registers dep_base and dep_almacen in this order.
    EXPECT_EQ(g_order, (QStringList{"dep_base", "dep_almacen", "dep_pedidos"}));
    const TkxLibraryList libraries = RegisteredLibraries();
    EXPECT_LT(libraries.indexOf(&kDepBase), libraries.indexOf(&kDepAlmacen));
    EXPECT_LT(libraries.indexOf(&kDepAlmacen), libraries.indexOf(&kDepPedidos));
    QStringList tables;
    for (const TkxTableDecl& t : DeclaredTables())
        if (t.Name.startsWith(QStringLiteral("Dep"))) tables << t.Name;
    // A referenced table thus always precedes the table that references it.
    EXPECT_EQ(tables, (QStringList{"DepUnidades", "DepArticulos", "DepLineas"}));
}

TEST(kxLibrary, AReferenceOutsideWhatALibraryStandsOnIsRefused)
{
    const struct {
        const TkxLibrary* Library;
        QString Error;
    } cases[] = {
        // DepArticulos is registered (by the test above or here), but by a
        // library that dep_sin_dependencia does not stand on.
        {&kSinDependencia, "La tabla SinDepLineas de la biblioteca dep_sin_dependencia hace referencia a la tabla "
                           "DepArticulos, que no declara ninguna de las bibliotecas en las que se apoya"},
        {&kDesorden, "La tabla DesLineas de la biblioteca dep_desorden hace referencia a la tabla DesCabeceras, "
                     "declarada después de ella"},
        {&kCirculoA, "Las bibliotecas dep_circulo_a → dep_circulo_b → dep_circulo_a dependen unas de otras"},
    };
    // Makes DepArticulos a declared table, so the first case is refused for the missing dependency
    // and not because the table is unknown.
    RegisterLibraries({&kDepAlmacen});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Library->Name.toStdString());
        EXPECT_EQ(RegisterError({c.Library}), c.Error);
        EXPECT_FALSE(RegisteredLibraries().contains(c.Library));
    }
    // SinDepLineas comes from the first case and DesCabeceras from the second. DesCabeceras has no
    // reference of its own, yet it goes out with its library.
    EXPECT_EQ(FindDeclaredTable(QStringLiteral("SinDepLineas")), nullptr);
    EXPECT_EQ(FindDeclaredTable(QStringLiteral("DesCabeceras")), nullptr);
}
