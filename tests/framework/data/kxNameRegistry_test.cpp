// The registries of classes by name: a class registers under its own name,
// written once as a type, and a name is taken once, with an error that
// names the library whose registration tried to take it again.
#include "framework/data/kxNameRegistry.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDBCommand.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"

#include <gtest/gtest.h>

#include <functional>

namespace ventas {
class TdcNombreVentas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
};
class TluNombreVentas : public TkxLookUpList {
public:
    using TkxLookUpList::TkxLookUpList;
};
} // namespace ventas

namespace compras {
// The same class name in another area.
class TdcNombreVentas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
};
class TluNombreVentas : public TkxLookUpList {
public:
    using TkxLookUpList::TkxLookUpList;
};
} // namespace compras

namespace ventas {
class TNombreComponente : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};
} // namespace ventas

namespace compras {
class TNombreComponente : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};
} // namespace compras

namespace {

void Procedimiento(TkxConnection&, TkxParams&) {}

std::function<void()> g_register;
const TkxLibrary kNombres{QStringLiteral("lib_nombres"), nullptr, [] { g_register(); }};

} // namespace

TEST(kxNameRegistry, AClassIsNamedByItsOwnTypeWithOrWithoutItsArea)
{
    EXPECT_EQ(KxClassName<ventas::TdcNombreVentas>(), QStringLiteral("TdcNombreVentas"));
    EXPECT_EQ(KxQualifiedClassName<ventas::TdcNombreVentas>(), QStringLiteral("ventas::TdcNombreVentas"));
    EXPECT_EQ(KxClassName<ventas::TNombreComponente>(), QStringLiteral("TNombreComponente"));
    // A data component's class name, as messages show it, is its own.
    ventas::TdcNombreVentas dc(nullptr, nullptr);
    EXPECT_STREQ(dc.ClassName(), "TdcNombreVentas");
}

TEST(kxNameRegistry, EveryRegistryRefusesASecondClassUnderATakenName)
{
    // The first registration of each kind, then a different class under the
    // same name: the second one raises, naming the library being registered.
    const struct {
        const char* Kind;
        QString Name;
        std::function<void()> First;
        std::function<void()> Same; // the same class again: nothing happens
        std::function<void()> Other;
    } cases[] = {
        {"componente de datos", "TdcNombreVentas", [] { RegisterDataComponentClass<ventas::TdcNombreVentas>(); },
         [] { RegisterDataComponentClass<ventas::TdcNombreVentas>(); },
         [] { RegisterDataComponentClass<compras::TdcNombreVentas>(); }},
        {"lista de búsqueda", "TluNombreVentas", [] { RegisterLookUpListClass<ventas::TluNombreVentas>(); }, nullptr,
         [] { RegisterLookUpListClass<compras::TluNombreVentas>(); }},
        {"procedimiento", "procnombre", [] { TkxDBStoredProc::Register(QStringLiteral("ProcNombre"), Procedimiento); },
         nullptr, [] { TkxDBStoredProc::Register(QStringLiteral("procnombre"), Procedimiento); }},
        {"componente", "TNombreComponente",
         [] { RegisterComponentClass(ventas::TNombreComponente::staticMetaObject, [](QObject* p) { return new ventas::TNombreComponente(p); }); },
         [] { RegisterComponentClass(ventas::TNombreComponente::staticMetaObject, [](QObject* p) { return new ventas::TNombreComponente(p); }); },
         [] { RegisterComponentClass(compras::TNombreComponente::staticMetaObject, [](QObject* p) { return new compras::TNombreComponente(p); }); }},
    };
    g_register = [&] {
        for (const auto& c : cases) {
            c.First();
            if (c.Same) c.Same();
        }
    };
    RegisterLibraries({&kNombres});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        g_register = c.Other;
        const TkxLibrary again{QStringLiteral("lib_nombres_%1").arg(QString::fromUtf8(c.Kind)), nullptr,
                               [] { g_register(); }};
        try {
            RegisterLibraries({&again});
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("El nombre %1 (%2) de la biblioteca %3 ya está registrado")
                                       .arg(c.Name, QString::fromUtf8(c.Kind), again.Name));
        }
    }
    // Outside a library's registration the error names no library.
    try {
        RegisterDataComponentClass<compras::TdcNombreVentas>();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("El nombre TdcNombreVentas (componente de datos) ya está registrado"));
    }
    // The library whose registration failed is not registered.
    for (const TkxLibrary* l : RegisteredLibraries()) EXPECT_FALSE(l->Name.startsWith(QStringLiteral("lib_nombres_")));
    // An area's class under a key that carries its area.
    RegisterDataComponentClass<compras::TdcNombreVentas>(KxQualifiedClassName<compras::TdcNombreVentas>());
    EXPECT_TRUE(RegisteredDataComponentClasses().contains(QStringLiteral("compras::TdcNombreVentas")));
}

#include "kxNameRegistry_test.moc"
