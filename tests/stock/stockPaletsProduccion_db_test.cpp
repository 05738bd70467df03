// The production pallets as the label reprint reaches them, once per
// backend: none is found until production registers its lookup; a box
// count changes only with the pallet-edit right, checked by the rule, and
// each change is audited. Production is faked by a pallet kept here. A
// batch's locations, with nothing registered, are a statement of no rows
// with their one column.
#include "stock/stockPaletsProduccion.h"

#include "traspasosDatabase.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/qmAudit.h"

#include <gtest/gtest.h>

using namespace stock;

namespace {

// Runs the pallet functions against a pallet held in the fixture, with a real database behind the
// audit. Registrar installs callbacks that return and change that member, so a test sees a new box
// count in palet and its trace in _Audit. Registration, the audit writer's connection and the
// session are shared outside the fixture; TearDown undoes the first two. Tests that need
// production call Registrar first, the others check the behaviour without it.
class PaletsProduccion : public TraspasosDatabase {
protected:
    void SetUp() override
    {
        // The base goes first because the audit writer is then given its connection.
        TraspasosDatabase::SetUp();
        CreateAuditComponent();
        AuditWriter()->SetConnection(conn.get());
        palet.Numero = 7;
        palet.Linea = 10000;
        palet.NumeroOrden = 3;
        palet.Producto = QStringLiteral("P");
        palet.CantPorPalet = 40;
    }
    void TearDown() override
    {
        // The callbacks capture this fixture, so they must be gone before it is destroyed.
        RegistrarPaletsProduccion({});
        // The writer lets go of the connection before the base class tears down.
        AuditWriter()->SetConnection(nullptr);
        TraspasosDatabase::TearDown();
    }
    void Registrar()
    {
        RegistrarPaletsProduccion({[this](TkxConnection*, int empresa, const QString& sscc) -> std::optional<TPaletEtiqueta> {
                                       // The code is compared exactly, so a caller's spaces must
                                       // be removed before it gets here.
                                       if (empresa != 1 || sscc != QLatin1String("100123450000000017")) return std::nullopt;
                                       return palet;
                                   },
                                   [this](TkxConnection*, int, const TPaletEtiqueta& p, int cajas) {
                                       EXPECT_EQ(p.NumeroOrden, palet.NumeroOrden);
                                       // Only the fixture's pallet changes; copies already handed
                                       // out keep their old count.
                                       palet.CantPorPalet = cajas;
                                   },
                                   {}});
    }
    QString Auditado()
    {
        return Unidas(QStringLiteral("SELECT Comment, KeyId FROM _Audit WHERE TableName = 'OrdenesProduccionPalets' ORDER BY 1"));
    }
    TPaletEtiqueta palet;
};

TEST_F(PaletsProduccion, NoPalletIsFoundUntilProductionRegistersItsLookup)
{
    EXPECT_FALSE(BuscarPaletEtiqueta(conn.get(), QStringLiteral("100123450000000017")));
    // With nothing registered the change is refused with the same message as a missing right.
    EXPECT_EQ(Intentar([&] { CambiarCajasPalet(conn.get(), palet, 36); }), kxNoPermissionMessage);
    Registrar();
    // The spaces must be trimmed for the exact comparison in Registrar to match.
    const std::optional<TPaletEtiqueta> hallado = BuscarPaletEtiqueta(conn.get(), QStringLiteral(" 100123450000000017 "));
    ASSERT_TRUE(hallado);
    EXPECT_EQ(hallado->CantPorPalet, 40);
    EXPECT_FALSE(BuscarPaletEtiqueta(conn.get(), QStringLiteral("100123450000000024")));
    EXPECT_FALSE(BuscarPaletEtiqueta(conn.get(), QString()));
}

TEST_F(PaletsProduccion, TheBoxCountChangesOnlyWithThePalletEditRightAndIsAudited)
{
    Registrar();
    Session().UserLoggedIn = true;
    // For this right 1 refuses and 0, set further down, allows.
    Session().UserProductsRight = 1;
    EXPECT_EQ(Intentar([&] { CambiarCajasPalet(conn.get(), palet, 36); }), kxNoPermissionMessage);
    EXPECT_EQ(palet.CantPorPalet, 40);
    // The refusal comes before anything is written: neither the count nor the audit has moved.
    EXPECT_EQ(Auditado(), QString());

    Session().UserProductsRight = 0;
    // A copy, so that the pallet passed still says 40 after the callback has put 36 in palet.
    const TPaletEtiqueta antes = palet;
    EXPECT_EQ(Intentar([&] { CambiarCajasPalet(conn.get(), antes, 36); }), QString());
    EXPECT_EQ(palet.CantPorPalet, 36);
    // The key is the pallet's number, line and order: 7, 10000 and 3.
    EXPECT_EQ(Auditado(), QStringLiteral("CantPorPalet: 40 -> 36|7;10000;3"));
    // The count it has changes nothing.
    EXPECT_EQ(Intentar([&] { CambiarCajasPalet(conn.get(), palet, 36); }), QString());
    // Still one row: setting 36 over 36 succeeds and is not audited.
    EXPECT_EQ(Auditado(), QStringLiteral("CantPorPalet: 40 -> 36|7;10000;3"));
}

TEST_F(PaletsProduccion, ABatchHasNoLocationsUntilProductionRegistersItsQuery)
{
    TkxQuery query(nullptr);
    query.SetConnection(conn.get());
    PrepararUbicacionesLote(query, {QStringLiteral("A1"), QStringLiteral("P"), QStringLiteral("L1"), QDate(2027, 1, 31)});
    RerunQuery(query);
    EXPECT_TRUE(query.IsEmpty());
    // The column must exist even with no rows, so that code reading it by name finds it.
    EXPECT_NE(query.FindField(QStringLiteral("Ubicacion")), nullptr);
}

} // namespace
