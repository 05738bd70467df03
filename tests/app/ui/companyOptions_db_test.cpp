// Every company option of the program, on both backends: a company whose
// parameters hold every option of masters and of each area, none at its
// default, is opened in the company editor and saved unchanged, and its
// text stays as it was, line for line; each area reads its options into
// its own record and its loader writes them back as they were stored.
#include "masters/ui/companyEditorFixture.h"

#include "accounting/accountingOptions.h"
#include "app/ui/appProgram.h"
#include "exchange/exchangeOptions.h"
#include "masters/qzOpcionesEmpresa.h"
#include "products/productsOptions.h"
#include "purchases/purchasesOptions.h"
#include "sales/salesOptions.h"

using namespace masters;

namespace {

// Builds the one parameter text that the three tests share: it is stored as the company's
// Parametros, compared with what the database holds after a save, and parsed into the lists that
// the loaders are checked against and write into. Comparisons are of whole strings, so line order,
// spelling and line ends all count. An option newly declared by a loader needs a line here, or the
// first test reports its key.
QString EveryOption()
{
    // Values are written in their stored form: a comma for decimals ("12,5"), True or False for
    // flags, day-month-year for dates. The blank that ends format values such as
    // "FmtMoneda=#,##0.00;(#,##0.00); " belongs to the value, so trimming it would change the text
    // the tests compare. The group headings are only a reading aid; some options listed under
    // sales are read into the products record.
    QStringList lines = {
        // masters: identity, and the options every area reads
        "TipoFiscal=2", "NombreFiscal=Hermanos García, S.L.", "PersonaFisicaNombre=Ana", "PersonaFisicaApellido1=García",
        "PersonaFisicaApellido2=López", "DomicilioFiscal=Calle Mayor 1", "Poblacion=Soria", "CPostal=42001", "Estado=Soria",
        "Telefono=975000000", "Fax=975000001", "Email=info@garcia.es", "Web=garcia.es", "RegistroMercantil=Tomo 1",
        "CertificadoDigital=/srv/cert/garcia.p12", "CertificadoContrasenya=$sb1$sellada", "CarpetaImagenesProductos=/srv/fotos",
        "TPVCharLectorOptico=#", "EANPesoDigitosPrefijo=21", "EANPesoCodigoLong=5", "EANPesoPesoLong=5",
        "EANPesoPesoPosDecimales=3", "TipoIRPF=Profesional", "ContableNivelesPC=6", "ContableSubcuentasLong=10",
        "ContableAnaliticaGrupos=6;7;8", "ContableAnaliticaActivada=True", "TipoIVA=General", "RegimenCriterioIVACaja=True",
        "CarpetaVinculos=/srv/vinculos", "GrupoContableProd=Productos", "GrupoContableNego=Negocio", "ColorEscritorio=255",
        "FmtMoneda=#,##0.00;(#,##0.00); ", "FmtCantidad=#,##0.0000;; ", "FmtStocks=#,##0;; ", "FmtPrecioCoste=#,##0.0000;; ",
        "FmtPrecioVenta=#,##0.0000;; ", "FmtDtos=#,##0;; ", "FmtPorcImptos=#,##0;; ", "FmtPorcComis=#,##0;; ",
        "FmtMargen=#,##0;; ", "FmtPeso=#,##0.0000;; ", "FmtVolumen=#,##0.0000;; ", "FmtEntero=#,##0.00##;; ",
        "FmtFlotante=#,##0.0000;; ", "FmtCotizacion=#,##0.0000;; ",
        // masters, for the areas that have no folder yet: stock, point of
        // sale, tax, portfolio, work orders, rentals, glassworks
        "AvisaStockNegativo=False", "PermiteSalidaStockNegativo=False", "TPVClienteContado=9", "TPVImporteMaxSinNIF=1000,5",
        "SerieTPV=20", "TPV_RepartoPedidosActivado=True", "LiquidacionIVAContador=3", "LiquidacionIVAHastaFecha=31-03-2024",
        "SII_Activo=True", "SII_FechaInicio=01-07-2017", "SII_DiasPlazoEnvioFacturas=8", "IntrastatCompras=True",
        "IntrastatVentas=True", "DiasPago=051525", "DiasCirculante=30", "SEPA_Sufijo=001", "OTTipo=1", "OTClave=3", "OTSerie=5",
        "GrupoContableNegoTaller=Taller", "GrupoContableNegoAlquiler=Alquiler", "AlquilerDtoCliente=2", "RecargoEnergetico=1,25",
        // sales
        "FormaPagoContado=Giro1x30", "PrecioVentaIVAIncluido=True", "VentasConIVAIncluido=True", "CalculoComisiones=True",
        "AvisaLimiteCredito=False", "PromocionesVentasActivas=True", "PedidosVentasAutoRellenarCantEnviar=False",
        "PedidosGuardarHistorico=True", "OrdenCronologicoFacturasVentas=False", "SerieAbonos=18",
        "AutoContabilizarFacturasVentas=True", "FacturacionAgrupaAlbaranesPorProyecto=False", "EnlazarVentasConModuloCaja=True",
        "TipoCalculoMArgen=2", "MargenMinimo=12,5", "AvisaMargenMinimo=False", "PermiteMargenMinimo=False",
        "PermiteVentaACosteZero=False", "CopiasPresupuestosVentas=2", "CopiasPedidosVentas=3", "CopiasAlbaranesVentas=4",
        "CopiasFacturasVentas=5", "ClieLibreClave1Titulo=Zona", "ClieLibreClave2Titulo=Ruta", "ClieLibreTexto1Titulo=Contacto",
        "ClieLibreTexto2Titulo=Horario", "ClieLibreFecha1Titulo=Alta", "ClieLibreEntero1Titulo=Visitas",
        "ClieLibreNumerico1Titulo=Riesgo", "VentasBuscarUltimoPrecioCliente=True", "VentasDiasBuscarUltimoPrecioCliente=90",
        "VentasSoloTarifaMinimaBuscarUltimoPrecioCliente=False", "EmpresaIVAExento=2", "SerieIVAExento=5",
        // purchases
        "ComprasActualizarTarifasProveedores=True", "PedidosComprasGuardarHistorico=True", "ComprasAvisarPedidosDuplicados=False",
        "CopiasPedidosCompras=2", "ProvLibreClave1Titulo=Zona", "ProvLibreClave2Titulo=Sector", "ProvLibreTexto1Titulo=Contacto",
        "ProvLibreTexto2Titulo=Horario", "ProvLibreFecha1Titulo=Alta", "ProvLibreEntero1Titulo=Pedidos",
        "ProvLibreNumerico1Titulo=Descuento",
        // accounting
        "ContableGruposClientes=430;440", "ContableGruposIVARepercutido=4770", "ContableRepercutidoPorcIVA=10",
        "ContableRepercutidoPorcRE=1", "ContableCuentaIVARepercutidoCriterioCaja=47701002",
        "ContableCuentaIVARepercutidoCobradoCriterioCaja=47700002", "ContableGruposProveedores=400;410",
        "ContableGruposIVASoportado=4720", "ContableSoportadoPorcIVA=10", "ContableSoportadoPorcRE=1", "ContableGruposIRPF=4750",
        "ContableCuentaIVASoportadoCriterioCaja=47201002", "ContableCuentaIVASoportadoPagoCriterioCaja=47200002",
        // products
        "AlmacenCentral=Norte", "NumeroEANFabricante=8412345", "ControlarProductosFitosanitarios=True",
        "ProAtributo1Titulo=Color", "ProAtributo1Mascara=999-999-999", "ProAtributo2Titulo=Talla",
        "ProAtributo2Mascara=000-000-000", "ProAtributo3Titulo=Acabado", "ProAtributo3Mascara=!###0,00",
        "ProAtributo4Titulo=Lote", "ProAtributo4Mascara=!9999,99", "ProLibreClave1Titulo=Familia", "ProLibreClave2Titulo=Marca",
        "ProLibreTexto1Titulo=Origen", "ProLibreFecha1Titulo=Alta", "ProLibreEntero1Titulo=Caja", "ProLibreNumerico1Titulo=Peso",
        "ProLibreFecha2Titulo=Baja", "ProLibreEntero2Titulo=Palet", "BaseCalculoTarifas=2", "TratarRAEEComoCoste=False",
        "SepSubCategorias=.",
        // exchange
        "ConnectHostName=vumo.example.es", "ConnectPort=3307", "ConnectUser=enlace", "ConnectCAFile=/srv/cert/vumo-ca.pem",
        "URLWebService=https://vumo.example.es/webservice/soapserver.php", "PedidosSerieVumo=WB",
    };
    // Adds 26 lines, from "SerieFmtDocA=Formato A" to "SerieFmtDocZ=Formato Z"; a single arg()
    // call fills both places marked %1 with the same letter.
    for (char16_t c = u'A'; c <= u'Z'; ++c) lines << QStringLiteral("SerieFmtDoc%1=Formato %1").arg(QChar(c));
    // join() puts a line end only between lines, so the last one gets its own here; without it the
    // expected text would differ from one that ends every line with CR LF.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

class CompanyOptions : public CompanyEditorFixture {
protected:
    void SetUp() override
    {
        // The whole program's libraries are passed, not just those of masters, because the tests
        // go through the options of sales, purchases, accounting, products and exchange.
        Prepare(app::ProgramLibraries());
        // The ID 1 given here is the one that StoredText, Editor(1) and Settings(1) rely on;
        // change them together.
        Insert(1, QStringLiteral("Primera"), EveryOption());
    }
    // Reads the column straight from the table, past the editor and the option records, so the
    // comparison sees what was really written.
    QString StoredText()
    {
        return KxQueryRows(*conn, QStringLiteral("SELECT Parametros FROM Empresa WHERE ID = 1")).value(0);
    }
};

// The check runs one way: each key a loader declares must be found in the text, while a line of
// the text that no loader declares goes unreported here.
TEST_F(CompanyOptions, TheTextHoldsEveryOptionOfEveryArea)
{
    const TListaParametros lista(EveryOption());
    // With an empty list of loaders the loops below would pass without checking a single option,
    // so the test stops here if fewer than four are registered.
    ASSERT_GE(CompanySettingsLoaders().size(), 4);
    for (const TCompanySettingsLoader& loader : CompanySettingsLoaders())
        for (const TOpcionEmpresa& o : loader.Opciones)
            EXPECT_NE(lista.IndexOfName(o.Clave), -1) << loader.Area.toStdString() << " " << o.Clave.toStdString();
}

TEST_F(CompanyOptions, SavedUnchangedInTheEditorTheTextStaysAsItWas)
{
    auto w = Editor(1);
    w->PressOk();
    // If the dialog were not accepted, nothing need have been saved and the text would match for
    // the wrong reason; hence an assertion that ends the test before the comparison.
    ASSERT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(StoredText(), EveryOption());
}

TEST_F(CompanyOptions, EachAreaReadsItsOptionsAndWritesThemBackAsStored)
{
    // Comes before the other checks because the areas' records are read below without naming a
    // company: they depend on company 1 having been made the active one.
    const TqzRegistroEmpresaActiva& r = Settings(1);
    EXPECT_EQ(r.TipoIRPF, QStringLiteral("Profesional"));
    EXPECT_EQ(r.ContableSubcuentasLong, 10);
    EXPECT_EQ(r.OTSerie, 5);
    EXPECT_EQ(sales::SalesOptions().SerieAbonos, 18);
    // The text stores "12,5" and the expected amount is built from "12.5", so what is compared is
    // the amount and not its spelling.
    EXPECT_EQ(sales::SalesOptions().MargenMinimo, *Money::FromSqlText(QStringLiteral("12.5")));
    EXPECT_EQ(sales::SalesOptions().VentasDiasBuscarUltimoPrecioCliente, 90);
    EXPECT_EQ(products::ProductsOptions().TipoCalculoMArgen, 2);
    EXPECT_TRUE(products::ProductsOptions().PrecioVentaIVAIncluido);
    EXPECT_TRUE(products::ProductsOptions().VentasConIVAIncluido);
    EXPECT_EQ(purchases::PurchasesOptions().CopiasPedidosCompras, 2);
    EXPECT_EQ(purchases::PurchasesOptions().ProvLibreNumerico1Titulo, QStringLiteral("Descuento"));
    EXPECT_EQ(accounting::AccountingOptions().ContableSoportadoPorcIVA, Money::FromInt(10));
    EXPECT_EQ(accounting::AccountingOptions().ContableGruposProveedores, QStringLiteral("400;410"));
    EXPECT_EQ(products::ProductsOptions().SepSubCategorias, QChar(u'.'));
    // The array counts from 0 while the keys count from 1: index 1 holds ProAtributo2Titulo,
    // "Talla".
    EXPECT_EQ(products::ProductsOptions().ProAtributoTitulo[1], QStringLiteral("Talla"));
    EXPECT_EQ(products::ProductsOptions().ProAtributoTitulo[3], QStringLiteral("Atributo 4"));
    EXPECT_EQ(exchange::ExchangeOptions().ConnectPort, 3307);
    EXPECT_EQ(exchange::ExchangeOptions().PedidosSerieVumo, QStringLiteral("WB"));
    for (const TCompanySettingsLoader& loader : CompanySettingsLoaders()) {
        // A loader may come without a function to write back; calling an empty one would fail, so
        // such a loader is passed over.
        if (!loader.Guardar) continue;
        // Each loader gets a fresh list, so that what one writes can neither hide nor cause a
        // difference in the next one's result.
        TListaParametros lista(EveryOption());
        loader.Guardar(lista);
        // The list already held every option, so the loader must put its values back in place, in
        // the stored spelling, and leave the other areas' lines alone. Writing 12.5 or 12,50 over
        // "MargenMinimo=12,5", or moving a line, would fail here with the area's name.
        EXPECT_EQ(lista.Text(), EveryOption()) << loader.Area.toStdString();
    }
}

} // namespace
