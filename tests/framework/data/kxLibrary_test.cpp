#include "framework/data/kxLibrary.h"

#include "framework/data/kxExceptions.h"
#include "support/kxTestTables.h"

#include <gtest/gtest.h>

namespace {

int g_ventasRegistered = 0;
int g_comprasRegistered = 0;
int g_duplicadaRegistered = 0;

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
    static const QList<TkxTableDecl> t{
        KxTestTable(QStringLiteral("LibArticulos"), {SchemaColumn("Codigo", TFieldType::Integer)}, {QStringLiteral("Codigo")}),
        KxTestTable(QStringLiteral("libclientes"), {SchemaColumn("Codigo", TFieldType::Integer)}, {QStringLiteral("Codigo")}),
    };
    return t;
}

const TkxLibrary kVentas{QStringLiteral("lib_ventas"), &VentasTables, [] { ++g_ventasRegistered; }};
const TkxLibrary kCompras{QStringLiteral("lib_compras"), &ComprasTables, [] { ++g_comprasRegistered; }};
const TkxLibrary kSinNada{QStringLiteral("lib_sin_nada"), nullptr, nullptr};
const TkxLibrary kDuplicada{QStringLiteral("lib_duplicada"), &DuplicadaTables, [] { ++g_duplicadaRegistered; }};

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
    ASSERT_GE(ventas, 0);
    EXPECT_EQ(libraries.indexOf(&kSinNada), ventas + 1);
    EXPECT_EQ(libraries.indexOf(&kCompras), ventas + 2);

    EXPECT_EQ(Names(DeclaredTables()), (QStringList{"LibClientes", "LibPedidos", "LibProveedores"}));
    const TkxTableDecl* pedidos = FindDeclaredTable(QStringLiteral("libpedidos"));
    ASSERT_NE(pedidos, nullptr);
    EXPECT_EQ(pedidos->Name, QStringLiteral("LibPedidos"));
    EXPECT_EQ(FindDeclaredTable(QStringLiteral("LibNinguna")), nullptr);
}

TEST(kxLibrary, ATableDeclaredTwiceKeepsTheSecondLibraryOut)
{
    RegisterLibraries({&kVentas});
    try {
        RegisterLibraries({&kDuplicada});
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La tabla libclientes de la biblioteca lib_duplicada ya está declarada"));
    }
    EXPECT_EQ(g_duplicadaRegistered, 0);
    EXPECT_FALSE(RegisteredLibraries().contains(&kDuplicada));
    EXPECT_EQ(FindDeclaredTable(QStringLiteral("LibArticulos")), nullptr);
}
