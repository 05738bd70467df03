// The stage of the tests of a delivery note's lines, once per backend: the
// company ready to take notes (albaranesDbTest.h) without the warning of
// the stock left, products "P1" (cost 60) and "P2" (cost 20) with their
// stock rows, and note "1" of customer 1 in series 1 (state 0, two
// decimals, rate 1). The editing component opens that note; Linea() posts
// a line with its amounts written out, so that the stored lines hold what
// each test says.
#pragma once

#include "albaranesDbTest.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSchema.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/pcVistasVentas.h"
#include "stock/stockLibrary.h"
#include "stock/stockSchema.h"
#include "support/kxTestQuestions.h"

#include <QDate>
#include <memory>

class AlbaranesLineasDbTest : public AlbaranesDbTest {
protected:
    void SetUp() override
    {
        AlbaranesDbTest::SetUp();
        RegisterLibraries({&sales::Library(), &stock::Library()});
        // The stock left is checked only where a test asks for it.
        masters::RegistroEmpresaActiva().AvisaStockNegativo = false;
        Producto(QStringLiteral("P1"), Money::FromInt(60));
        Producto(QStringLiteral("P2"), Money::FromInt(20));
        Insert(QStringLiteral("AlbaranesVentasCab"),
               {{"Numero", QStringLiteral("1")}, {"Serie", 1}, {"Centro", QStringLiteral("CEN")}, {"Fecha", QDate(2026, 3, 2).startOfDay()}, {"Estado", 0},
                {"VenCliente", 1}, {"FraCliente", 1}, {"Almacen", QStringLiteral("ALM")}, {"FormaPago", QStringLiteral("CON")},
                {"GrupoContable", QStringLiteral("GC")}, {"RegimenIVA", 0},
                {"MonedaDecimales", 2}, {"Cotizacion", Money::FromInt(1)}, {"PreciosConIVAIncluido", 0}});
    }
    void TearDown() override
    {
        comp.reset();
        AlbaranesDbTest::TearDown();
    }
    void Producto(const QString& codigo, Money coste)
    {
        Insert(QStringLiteral("Productos"), {{"Codigo", codigo}, {"Nombre", QStringLiteral("Producto ") + codigo},
                                             {"TipoIVA", QStringLiteral("G21")}, {"GrupoContable", QStringLiteral("GC")},
                                             {"TCCosteEstandard", coste}, {"DimVariantes", 0}});
        Insert(QStringLiteral("ProductosStocks"),
               {{"Producto", codigo}, {"Almacen", QStringLiteral("ALM")}, {"CosteMedio", coste.ToDouble()}});
    }
    // The component on note "1" with its lines loaded.
    sales::TpcEdicionAlbaranesVentas& Componente()
    {
        if (comp) return *comp;
        comp = std::make_unique<sales::TpcEdicionAlbaranesVentas>(&owner, conn.get());
        // A new line takes the number the component gave it and the note's
        // warehouse.
        auto previo = comp->Lin()->OnNewRecordHandler;
        comp->Lin()->OnNewRecordHandler = [this, previo](TkxDataComponent* dc) {
            if (previo) previo(dc);
            if (dc->FieldByName(QStringLiteral("Linea"))->IsNull())
                dc->FieldByName(QStringLiteral("Linea"))->SetAsInteger(comp->SiguienteLinea());
            if (dc->FieldByName(QStringLiteral("Almacen"))->IsNull())
                dc->FieldByName(QStringLiteral("Almacen"))->SetAsString(QStringLiteral("ALM"));
        };
        Abrir();
        return *comp;
    }
    void Abrir()
    {
        comp->Cab()->SelectByPK(Variant(QStringLiteral("1")));
        comp->Lin()->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), Variant(QStringLiteral("1")),
                                 Variant(QStringLiteral("=")));
    }
    TField* L(const char* campo) { return comp->Lin()->FieldByName(QString::fromLatin1(campo)); }
    // Fills the current line (appended when the lines are browsed): a
    // product line (a free line without product) of `cantidad` units at `precio` with the given VAT, cost
    // and the amounts a line of that price has.
    void Rellenar(const QString& producto, Money cantidad, Money precio, Money iva = Money::FromInt(21),
                  Money coste = Money())
    {
        sales::TdcAlbaranesVentasLin* lin = comp->Lin();
        if (lin->GetState() == TDataSetState::Browse || lin->GetState() == TDataSetState::Inactive) lin->Append();
        L("Producto")->SetAsString(producto);
        if (!producto.isEmpty()) L("Almacen")->SetAsString(QStringLiteral("ALM"));
        L("TipoIVA")->SetAsString(iva == Money::FromInt(10) ? QStringLiteral("R10") : QStringLiteral("G21"));
        L("GrupoContable")->SetAsString(QStringLiteral("GC"));
        L("Cantidad")->SetAsCurrency(cantidad);
        L("Unidades")->SetAsCurrency(cantidad);
        L("PrecioVenta")->SetAsCurrency(precio);
        L("PrecioNetoDL")->SetAsCurrency(precio);
        if (producto.isEmpty()) {
            // A free line carries its own cost.
            L("Descripcion")->SetAsString(QStringLiteral("Libre"));
            L("PrecioCosteManualDL")->SetAsCurrency(coste);
        } else {
            L("PrecioCosteDL")->SetAsCurrency(coste);
        }
        L("IVA")->SetAsCurrency(iva);
        L("RE")->SetAsCurrency(Money());
        const Money importe = precio * cantidad;
        L("Importe")->SetAsCurrency(importe);
        L("ImporteConIVA")->SetAsCurrency(importe + importe * iva / 100);
        L("ImporteCoste")->SetAsCurrency(coste * cantidad);
        L("ImporteSuplidos")->SetAsCurrency(Money());
    }
    void Linea(const QString& producto, Money cantidad, Money precio, Money iva = Money::FromInt(21),
               Money coste = Money())
    {
        Rellenar(producto, cantidad, precio, iva, coste);
        comp->Lin()->Post();
    }
    // The stored lines of note "1": number, product, quantity.
    QStringList Lineas()
    {
        return Rows(QStringLiteral("SELECT Linea, Producto, Cantidad FROM AlbaranesVentasLin WHERE Numero = '1' ORDER BY Linea"));
    }
    Money V(const char* nombre) { return comp->Variable(QString::fromLatin1(nombre)); }
    static Money M(const char* texto) { return *Money::FromSqlText(QString::fromLatin1(texto)); }

    std::unique_ptr<sales::TpcEdicionAlbaranesVentas> comp;
};
