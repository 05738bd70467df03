// Picking the pending order lines of a supplier into one delivery note,
// once per backend: the lines of the supplier's open orders in the
// warehouse are loaded, the quantities typed follow each other, accepting
// writes one note with a line per received row in the order the rows were
// filled, updates the order lines and deletes the orders fully received; a
// row closed without a receipt adds no note line; a row deleted from the
// picking deletes its order line only when the picking is accepted.
#include "purchases/pcRecibirPendientes.h"

#include "framework/data/kxDataSet.h"
#include "servirComprasDbTest.h"

using namespace purchases;

namespace {

class RecibirPendientes : public ServirComprasDbTest {
protected:
    void SetUp() override
    {
        ServirComprasDbTest::SetUp();
        // Supplier 101: two open orders in A1, a line in A2 and an order in
        // history; supplier 102: an order of its own.
        Documento(2, QStringLiteral("PC0001"));
        Linea(2, QStringLiteral("PC0001"), 10000, QStringLiteral("P1"), QStringLiteral("100"), QStringLiteral("0"));
        Linea(2, QStringLiteral("PC0001"), 20000, QStringLiteral("P2"), QStringLiteral("50"), QStringLiteral("0"));
        Linea(2, QStringLiteral("PC0001"), 30000, QStringLiteral("P2"), QStringLiteral("20"), QStringLiteral("0"));
        Exec("UPDATE DocumentosComprasLin SET Almacen = 'A2' WHERE Linea = 20000");
        Documento(2, QStringLiteral("PC0002"));
        Linea(2, QStringLiteral("PC0002"), 10000, QStringLiteral("P2"), QStringLiteral("10"), QStringLiteral("0"));
        Documento(2, QStringLiteral("PC0003"), 102);
        Linea(2, QStringLiteral("PC0003"), 10000, QStringLiteral("P1"), QStringLiteral("5"), QStringLiteral("0"));
        Documento(2, QStringLiteral("PC0004"), 101, 2);
        Linea(2, QStringLiteral("PC0004"), 10000, QStringLiteral("P1"), QStringLiteral("7"), QStringLiteral("0"));
    }
    std::unique_ptr<TpcRecibirPendientes> Picker(const char* almacen = "A1")
    {
        auto p = std::make_unique<TpcRecibirPendientes>(nullptr, conn.get());
        p->Proveedor = 101;
        p->Almacen = QLatin1String(almacen);
        p->Fecha = QDate(2026, 4, 8);
        p->Serie = 1;
        p->ProvAlbaran = QStringLiteral("ALB-9");
        p->LoadPendientes();
        return p;
    }
    // The rows "Numero/Linea", in the table's order.
    static QStringList Filas(TDataSet* t)
    {
        QStringList r;
        for (t->First(); !t->Eof(); t->Next())
            r << t->FieldByName(QStringLiteral("Numero"))->AsString() + u'/' + t->FieldByName(QStringLiteral("Linea"))->AsString();
        return r;
    }
    static void Ir(TDataSet* t, const char* numero, int linea)
    {
        ASSERT_TRUE(t->Locate(QStringLiteral("Numero;Linea"), Variant(VariantList{Variant(QLatin1String(numero)), Variant(linea)})));
    }
    static void Teclear(TDataSet* t, const char* campo, const char* valor)
    {
        t->Edit();
        t->FieldByName(QLatin1String(campo))->SetAsCurrency(M(valor));
        t->Post();
    }
    static QString Valores(TDataSet* t, std::initializer_list<const char*> campos)
    {
        QStringList r;
        for (const char* c : campos) r << t->FieldByName(QLatin1String(c))->AsCurrency().ToSqlText();
        return r.join(u'|');
    }
};

TEST_F(RecibirPendientes, LinesOfTwoOrdersAreReceivedIntoOneNote)
{
    std::unique_ptr<TpcRecibirPendientes> p = Picker();
    TDataSet* t = p->Pendientes();
    QStringList filas = Filas(t);
    filas.sort();
    EXPECT_EQ(filas, (QStringList{"PC0001/10000", "PC0001/30000", "PC0002/10000"}));

    // 10 of PC0002 first, then 60 of 100 of PC0001; its units and what
    // stays pending follow the quantity.
    Ir(t, "PC0002", 10000);
    Teclear(t, "CantRecibida", "10");
    Ir(t, "PC0001", 10000);
    Teclear(t, "CantRecibida", "60");
    EXPECT_EQ(Valores(t, {"CantRecibida", "UnidadesRecibidas", "EnvasesRecibidos", "CantAFacturar", "TotCantRecibida",
                          "TotUnidadesRecibidas", "ToleranciaAcidez"}),
              QStringLiteral("60|60|60|60|40|40|2"));
    // PC0001's third line is closed without a receipt.
    Ir(t, "PC0001", 30000);
    Teclear(t, "TotCantRecibida", "0");
    p->Aceptar();

    EXPECT_EQ(p->NumAlbaran, QStringLiteral("AC0010"));
    EXPECT_EQ(Rows("SELECT Numero, Serie, ProvAlbaran, ComProveedor, ComNombre, Almacen, FormaPago, Centro FROM AlbaranesComprasCab"),
              QStringList{"AC0010|1|ALB-9|101|Papeles|A1|CONT|CEN"});
    // In the order the rows were filled.
    EXPECT_EQ(ServirComprasDbTest::Filas("SELECT Linea, PedidoCompraNumero, PedidoCompraLinea, Producto, Cantidad, CantPdte, Importe "
                                         "FROM AlbaranesComprasLin ORDER BY Linea"),
              (QStringList{"10000|PC0002|10000|P2|10|0|50", "20000|PC0001|10000|P1|60|40|300"}));
    EXPECT_EQ(ServirComprasDbTest::Filas("SELECT Numero, Linea, Cantidad, TotCantRecibida, CantRecibida FROM DocumentosComprasLin "
                                         "WHERE Numero IN ('PC0001', 'PC0002') ORDER BY Numero, Linea"),
              (QStringList{"PC0001|10000|40|60|40", "PC0001|20000|50|0|0", "PC0001|30000|0|0|0"}));
    // PC0002 was received whole.
    EXPECT_EQ(Rows("SELECT Numero FROM DocumentosComprasCab ORDER BY Numero"), (QStringList{"PC0001", "PC0003", "PC0004"}));
    EXPECT_EQ(Stock("P1"), M("60").ToSqlText());
    EXPECT_EQ(Stock("P2"), M("10").ToSqlText());
}

TEST_F(RecibirPendientes, ADeletedRowDeletesItsOrderLineOnlyWhenThePickingIsAccepted)
{
    const struct {
        const char* Caso;
        const char* NumAlbaran; // null: the picking is cancelled
        bool Borrada;
    } casos[] = {
        {"cancelled", nullptr, false},
        {"failed: the note does not exist", "AC9999", false},
        {"accepted", "", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        std::unique_ptr<TpcRecibirPendientes> p = Picker();
        Ir(p->Pendientes(), "PC0001", 10000);
        p->Pendientes()->Delete();
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM DocumentosComprasLin WHERE Numero = 'PC0001' AND Linea = 10000"), QStringList{"1"});
        if (c.NumAlbaran) {
            p->NumAlbaran = QLatin1String(c.NumAlbaran);
            if (*c.NumAlbaran) EXPECT_ANY_THROW(p->Aceptar());
            else p->Aceptar();
        }
        p.reset();
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM DocumentosComprasLin WHERE Numero = 'PC0001' AND Linea = 10000"),
                  QStringList{c.Borrada ? "0" : "1"});
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM DocumentosComprasLin"), QStringList{c.Borrada ? "5" : "6"});
    }
}

// The supplier, warehouse and product go into the query as values: a code
// with a quote reads its own lines.
TEST_F(RecibirPendientes, TheFiltersAreValuesOfTheQuery)
{
    Exec("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P''1', 'Comilla')");
    Exec("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'A''1', 'Comilla')");
    Linea(2, QStringLiteral("PC0001"), 40000, QStringLiteral("P''1"), QStringLiteral("3"), QStringLiteral("0"));
    Exec("UPDATE DocumentosComprasLin SET Almacen = 'A''1' WHERE Linea = 40000");
    std::unique_ptr<TpcRecibirPendientes> p = Picker("A'1");
    EXPECT_EQ(Filas(p->Pendientes()), QStringList{"PC0001/40000"});
    p->Almacen.clear();
    p->Producto = QStringLiteral("P'1");
    p->LoadPendientes();
    EXPECT_EQ(Filas(p->Pendientes()), QStringList{"PC0001/40000"});
    p->Producto = QStringLiteral("P2");
    p->LoadPendientes();
    EXPECT_EQ(Filas(p->Pendientes()).size(), 3); // A1 and A2 alike
}

} // namespace
