// The stage of the tests of quote and order lines: a stored document opened
// in the editing component, the lines typed by setting their fields (a new
// line gets its number from the component and the header's warehouse, and
// its units follow its quantities, as the line entry does), and the company and product options put back after each
// test.
#pragma once

#include "documentosDbTest.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "products/productsOptions.h"
#include "sales/pcCreditoClientes.h"
#include "sales/salesOptions.h"

class DocumentosControlDbTest : public DocumentosDbTest {
protected:
    void SetUp() override
    {
        DocumentosDbTest::SetUp();
        savedSalesOpt = sales::SalesOptions();
        savedProductsOpt = products::ProductsOptions();
        savedLoggedIn = Session().UserLoggedIn;
        savedChangePrices = Session().UserCanChangePrices;
        savedRestricted = Session().UserRestrictedAreaAccess;
    }
    void TearDown() override
    {
        comp.reset();
        sales::SalesOptions() = savedSalesOpt;
        products::ProductsOptions() = savedProductsOpt;
        Session().UserLoggedIn = savedLoggedIn;
        Session().UserCanChangePrices = savedChangePrices;
        Session().UserRestrictedAreaAccess = savedRestricted;
        DocumentosDbTest::TearDown();
    }

    // The stored document opened; a new line takes the component's next
    // number and the warehouse "ALM" when nothing gave them.
    sales::TpcEdicionDocumentosVentas& Preparar(int tipo, const char* numero)
    {
        Cargar(tipo, numero);
        auto previo = comp->Lin()->OnNewRecordHandler;
        comp->Lin()->OnNewRecordHandler = [this, previo](TkxDataComponent* dc) {
            if (previo) previo(dc);
            if (L("Linea")->IsNull()) L("Linea")->SetAsInteger(comp->SiguienteLinea());
            if (L("Almacen")->AsString().isEmpty()) L("Almacen")->SetAsString(QStringLiteral("ALM"));
        };
        // The units follow the quantities (no unit of measure, one per pack).
        for (const auto& [cantidad, unidades] : {std::pair{"Cantidad", "Unidades"}, {"CantAEnviar", "UnidadesAEnviar"}}) {
            TField* campo = L(cantidad);
            auto cambio = campo->OnChange;
            campo->OnChange = [this, cambio, unidades](TField* f) {
                if (cambio) cambio(f);
                if (L(unidades)->AsCurrency() != f->AsCurrency()) L(unidades)->SetAsCurrency(f->AsCurrency());
            };
        }
        return *comp;
    }

    // The stored document with its lines and totals, the credit check reset
    // (as the component opens a document).
    sales::TpcEdicionDocumentosVentas& Cargar(int tipo, const char* numero)
    {
        const VariantList clave{Variant(tipo), Variant(QString::fromLatin1(numero))};
        Componente(tipo).Cab()->SelectByPK(clave);
        comp->Lin()->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), clave,
                                 VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))});
        comp->Credito()->Reset();
        comp->CalcularTotales();
        return *comp;
    }

    // A line begun (or the current one, when already in edit) with the
    // product (empty: a free line), quantity ordered and to send, price,
    // VAT G21 at 21 %, group "GC" and the VAT-inclusive amount.
    void Rellenar(const QString& producto, Money cantidad, Money precio)
    {
        const TDataSetState estado = comp->Lin()->GetState();
        if (estado != TDataSetState::Edit && estado != TDataSetState::Insert) comp->Lin()->Append();
        if (L("Producto")->AsString() != producto) L("Producto")->SetAsString(producto);
        L("Descripcion")->SetAsString(producto.isEmpty() ? QStringLiteral("Libre") : producto);
        L("Cantidad")->SetAsCurrency(cantidad);
        L("CantAEnviar")->SetAsCurrency(cantidad);
        L("PrecioVenta")->SetAsCurrency(precio);
        L("TipoIVA")->SetAsString(QStringLiteral("G21"));
        L("IVA")->SetAsCurrency(Money::FromInt(21));
        L("ImporteSuplidos")->SetAsCurrency(Money());
        L("GrupoContable")->SetAsString(QStringLiteral("GC"));
        const Money importe = cantidad * precio;
        L("Importe")->SetAsCurrency(importe);
        L("ImporteConIVA")->SetAsCurrency(importe + importe * Money::FromInt(21) / 100);
    }

    // The message of the current line's post; empty when stored, "<abort>"
    // after a declined question. A refused line is cancelled.
    QString Grabar()
    {
        QString mensaje;
        try {
            comp->Lin()->Post();
        } catch (const EAbort&) {
            mensaje = QStringLiteral("<abort>");
        } catch (const EkxBase& e) {
            mensaje = e.Message();
        }
        if (comp->Lin()->GetState() != TDataSetState::Browse) comp->Lin()->Cancel();
        return mensaje;
    }
    // The message of a command; empty when it ran through.
    template <typename F>
    static QString Mensaje(F&& orden)
    {
        try {
            orden();
            return QString();
        } catch (const EAbort&) {
            return QStringLiteral("<abort>");
        } catch (const EkxBase& e) {
            return e.Message();
        }
    }

    // The stored line numbers with their products, "Linea|Producto".
    QStringList Numeros(int tipo, const char* numero)
    {
        return Rows(QStringLiteral("SELECT Linea, COALESCE(Producto, '') FROM DocumentosVentasLin WHERE Empresa = 1 "
                                   "AND TipoDoc = %1 "
                                   "AND Numero = '%2' ORDER BY Linea")
                        .arg(tipo)
                        .arg(QString::fromLatin1(numero)));
    }

    sales::TSalesOptions savedSalesOpt;
    products::TProductsOptions savedProductsOpt;
    bool savedLoggedIn = false;
    bool savedChangePrices = false;
    bool savedRestricted = false;
};
