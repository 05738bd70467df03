/*
 * Prints purchase invoices: a design text, a report that gathers the data each invoice needs, and
 * the window that starts it. The report's constructor names its datasets as the design refers to
 * them and describes the selection that DefineQuery then narrows. AcceptRecord takes one invoice
 * and copy, loads its rows or skips it, and ends in LlenarCalculados, which writes the figures and
 * addresses into one memory record. Later copies reuse the notes, VAT rows and supplier read for
 * the first copy, so those datasets must stay on the same invoice between copies.
 */
#include "purchases/ui/qzPV410.h"

#include "documents/ui/documentsPrint.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/mastersCampos.h"
#include "portfolio/dmBancos.h"
#include "portfolio/dmFormasPago.h"
#include "products/dmProductos.h"
#include "products/dmProductosDescriptivos.h"
#include "purchases/dmFacturasCompras.h"
#include "purchases/dmProveedores.h"
#include "purchases/ui/qrPedidosCompras.h"

namespace purchases {

namespace {

// The design finds its data by dataset name. kAlbaranes and kCalculados are used both in the
// design and as the object names the constructor gives, so the two sides cannot drift apart;
// kFactura is the table name used for the selection.
const QString kFactura = QStringLiteral("FacturasCompras");
const QString kAlbaranes = QStringLiteral("dcFacturasAlbaranes");
const QString kCalculados = QStringLiteral("dcCalculados");
// Sets the due-date bands of the design, the Vto fields of the memory record and the limit of the
// loop that fills them. The three have to agree, because the loop writes fields by number.
constexpr int kVencimientos = 6;

QString Texto(TDataSet* ds, const char* campo) { return ds->FieldByName(QString::fromLatin1(campo))->AsString(); }

// The text goes to a hook. With no hook set nothing is shown, and the caller's decision to skip
// the invoice stands all the same.
void Aviso(const QString& texto)
{
    if (const auto& aviso = QueryPageReportHooks().WarningBox) aviso(texto);
}

} // namespace

// A detail band per invoice (each on a new page) with the title, number,
// dates, the supplier's invoice and code and the fiscal address block; the
// lines of its notes; then its net, the three VAT rows, its VAT,
// withholding, financing and outlays, the total and the six due dates.
QString DisenoFacturaCompra()
{
    const QString fra = QStringLiteral("dcFacturasCompras");
    const QString lin = kAlbaranes;
    const QString vars = kCalculados;
    documents::TDisenoInforme d(QStringLiteral("FacturaCompra_Form"));
    d.Detalle(QStringLiteral("Cabecera"), 200);
    d.Etiqueta(0, 0, 400, 28, QStringLiteral("FACTURA DE COMPRA"), true, 19);
    const struct {
        const char* titulo;
        const char* campo;
    } cabecera[] = {{"Nº Factura:", "Numero"}, {"Fecha:", "FechaFra"}, {"Fra. Proveedor:", "FraProveedor"}, {"Proveedor:", "Proveedor"}};
    // The four rows start at 40, 58, 76 and 94, so the last one ends at 112, inside the band's
    // height of 200.
    int y = 40;
    for (const auto& c : cabecera) {
        d.Etiqueta(0, y, 110, 18, QString::fromUtf8(c.titulo), true);
        d.Campo(110, y, 200, 18, fra, QString::fromLatin1(c.campo));
        y += 18;
    }
    // Each column gives its title, field, left edge and width, and starts where the one before
    // ends: 0+80=80, 80+80=160, 160+240=400, 400+70=470, 470+80=550. The last ends at 640, the
    // right edge the amounts below also keep (550+90), so widening one column means moving those
    // after it.
    DisenoCuerpoCompra(d, fra, lin, vars,
                       {{"Albarán", "Numero", 0, 80, false},
                        {"Producto", "Producto", 80, 80, false},
                        {"Descripción", "Descripcion", 160, 240, false},
                        {"Cantidad", "Cantidad", 400, 70, true},
                        {"Precio", "PrecioCompra", 470, 80, true},
                        {"Importe", "Importe", 550, 90, true}});
    // The invoice's own figures, then the total.
    d.SubDetalle(QStringLiteral("Importes"), 8 + 4 * 18, fra);
    d.Linea(400, 2, 240);
    const struct {
        const char* titulo;
        const char* campo;
    } importes[] = {{"Importe IVA:", "ImporteIVA"}, {"Retención IRPF:", "ImporteIRPF"}, {"Financiación:", "ImporteFinan"},
                    {"Suplidos:", "ImporteSuplidos"}};
    // The rows run from 8 to 8+4*18=80, exactly the height given to the band. Another amount in
    // the list needs a higher factor there too.
    y = 8;
    for (const auto& c : importes) {
        d.Etiqueta(400, y, 150, 18, QString::fromUtf8(c.titulo));
        d.Campo(550, y, 90, 18, fra, QString::fromLatin1(c.campo), true);
        y += 18;
    }
    d.FinBanda();
    // From here on each band names the one it hangs from: Total from Importes, TitulosVencimientos
    // from Total, then the due dates. Renaming a band means changing the name in its follower as
    // well.
    d.Hija(QStringLiteral("Total"), 30, QStringLiteral("Importes"), true);
    d.Etiqueta(400, 6, 150, 22, QStringLiteral("Total Factura:"), true, 13);
    d.Campo(520, 6, 120, 22, vars, QStringLiteral("Total"), true, true, 13);
    d.FinBanda();
    d.Hija(QStringLiteral("TitulosVencimientos"), 34, QStringLiteral("Total"), true);
    d.Etiqueta(0, 14, 120, 18, QStringLiteral("Vencimientos"), true);
    d.Etiqueta(120, 14, 100, 18, QStringLiteral("Importe"), true, 0, true);
    d.Linea(0, 32, 220);
    d.FinBanda();
    // The bands form a chain: Vencimiento1 hangs from TitulosVencimientos, Vencimiento2 from
    // Vencimiento1, and so on up to Vencimiento6, which keeps the bills in the order of their
    // numbers.
    for (int i = 1; i <= kVencimientos; ++i) {
        d.Hija(QStringLiteral("Vencimiento%1").arg(i), 18,
               i == 1 ? QStringLiteral("TitulosVencimientos") : QStringLiteral("Vencimiento%1").arg(i - 1), false);
        d.Campo(0, 0, 120, 18, vars, QStringLiteral("Vto%1Fecha").arg(i));
        d.Campo(120, 0, 100, 18, vars, QStringLiteral("Vto%1Importe").arg(i), true);
        d.FinBanda();
    }
    return d.Texto();
}

// The names given to the components here are the ones a design refers to, such as
// dcFacturasCompras in the program's own design, so changing one breaks the designs that use it.
// The connection is also kept, because LlenarCalculados builds a query of its own on it.
TqrFacturasCompras::TqrFacturasCompras(QObject* owner, TkxConnection* connection) : TkxQueryPageReport(owner), m_connection(connection)
{
    ReportName = QStringLiteral("Facturas Compras");
    DesignAllowed = true;
    Layout = DisenoFacturaCompra();
    dcProveedores = CreateDataComponent<TdcProveedores>(this, connection, QStringLiteral("dcProveedores"));
    dcFacturas = CreateDataComponent<TdcFacturasCompras>(this, connection, QStringLiteral("dcFacturasCompras"));
    dcAlba = CreateDataComponent<TdcFacturasComprasAlba>(this, connection, QStringLiteral("dcFacturasComprasAlba"));
    dcIVA = CreateDataComponent<TdcFacturasComprasIVA>(this, connection, QStringLiteral("dcFacturasComprasIVA"));
    m_productos = CreateDataComponent<products::TdcProductos>(this, connection, QStringLiteral("dcProductos"));
    m_formasPago = CreateDataComponent<portfolio::TdcFormasPago>(this, connection, QStringLiteral("dcFormasPago"));
    m_cuentas = CreateDataComponent<TdcProveedoresCtaPago>(this, connection, QStringLiteral("dcProveedoresCtaPago"));
    m_paises = CreateDataComponent<masters::TdcPaises>(this, connection, QStringLiteral("dcPaises"));
    GetSources().Add(dcFacturas);
    GetSources().Add(dcProveedores);
    // Numero is the one result field asked for, and AcceptRecord reads the first key value as the
    // invoice number.
    GetResultFields().Add(kFactura, QStringLiteral("Numero"));
    GetOrder().Add(kFactura, QStringLiteral("Numero"));

    // The delivery notes of the invoice with their lines, read through its
    // note links (the invoice's number bound, never written into the text).
    FacturasAlbaranes = new TkxQuery(this);
    FacturasAlbaranes->setObjectName(kAlbaranes);
    FacturasAlbaranes->SetConnection(connection);
    // The inner join leaves out links whose note does not exist, while the left join keeps a note
    // without lines as one row with null line columns. A note with three lines and another with
    // none give four rows. Ordering by note and then by line keeps the lines of a note together.
    FacturasAlbaranes->SetSQL({QStringLiteral("Select AlbaranesComprasCab.*, AlbaranesComprasLin.* From FacturasComprasAlba"),
                               QStringLiteral("   Join AlbaranesComprasCab"),
                               QStringLiteral("    ON (AlbaranesComprasCab.Empresa = FacturasComprasAlba.Empresa) AND"),
                               QStringLiteral("       (AlbaranesComprasCab.Numero = FacturasComprasAlba.NumAlbaran)"),
                               QStringLiteral("   Left Join AlbaranesComprasLin"),
                               QStringLiteral("    ON (AlbaranesComprasCab.Empresa = AlbaranesComprasLin.Empresa) AND"),
                               QStringLiteral("       (AlbaranesComprasCab.Numero = AlbaranesComprasLin.Numero)"),
                               QStringLiteral("   Where (FacturasComprasAlba.Empresa = :PARAM_EMPRESA) AND FacturasComprasAlba.Numero = :PARAM_FACTURA"),
                               QStringLiteral("   Order By AlbaranesComprasCab.Numero, AlbaranesComprasLin.Linea")});
    // Each row as it prints: its product.
    FacturasAlbaranes->AfterScroll = [this](TDataSet* ds) {
        // The product component follows the cursor, so product fields in a design belong to the
        // line being printed. An empty result has no line to look up, which is the case after
        // BeforeExecute.
        if (!ds->IsEmpty()) m_productos->SelectByPK(ds->FieldByName(QStringLiteral("Producto"))->Value());
    };

    // LlenarCalculados and the designs address these fields by name, so a name changed here must
    // change there too. The fields are all added before the dataset is opened.
    Calculados = new TkxMemoryDataComponent(this, kCalculados);
    Calculados->Initialize();
    for (const char* campo : {"Pagina", "Copia"}) Calculados->AddIntegerField(QString::fromLatin1(campo));
    Calculados->AddDateTimeField(QStringLiteral("FechaImpresion"));
    for (const char* campo : {"DireccionPostal", "DireccionFiscal"}) Calculados->AddStringField(QString::fromLatin1(campo), 255);
    // One company-wide currency format serves the sums, the VAT amounts and the due-date amounts,
    // so they print alike.
    const QString moneda = masters::FormatoEmpresa(QStringLiteral("FmtMoneda"));
    for (const char* campo : {"SumaImportes", "SumaOperaciones", "SumaProductos", "Total"})
        Calculados->AddBCDField(QString::fromLatin1(campo))->SetDisplayFormat(moneda);
    // Adds the VAT fields, whose names LlenarCalculados rebuilds from kCamposBaseIVA and a row
    // number from 1 to 3.
    AddCamposBasesIVA(*Calculados, moneda);
    for (const char* campo : {"Clave1Descripcion", "Clave2Descripcion"}) Calculados->AddStringField(QString::fromLatin1(campo), 40);
    for (int i = 1; i <= kVencimientos; ++i) {
        Calculados->AddDateTimeField(QStringLiteral("Vto%1Fecha").arg(i));
        Calculados->AddBCDField(QStringLiteral("Vto%1Importe").arg(i))->SetDisplayFormat(moneda);
    }
    Calculados->AddBCDField(QStringLiteral("FraOrigenSumaImportes"))->SetDisplayFormat(moneda);
    Calculados->DataSet()->Open();

    DataSets.Add(dcFacturas->Query());
    DataSets.Add(FacturasAlbaranes);
    DataSets.Add(dcProveedores->Query());
    DataSets.Add(Calculados->DataSet());
    DataSets.Add(m_productos->Query());
    DataSets.Add(m_formasPago->Query());
    // Offered to the designs; the report selects no row in them.
    DataSets.Add(CreateDataComponent<portfolio::TdcBancos>(this, connection, QStringLiteral("dcBancos"))->Query());
    DataSets.Add(m_cuentas->Query());
    DataSets.Add(
        CreateDataComponent<products::TdcProductosTraducciones>(this, connection, QStringLiteral("dcProductosTraducciones"))->Query());
    DataSets.Add(m_paises->Query());
}

TqrFacturasCompras::~TqrFacturasCompras() = default;

// Reverted invoices are never selected.
void TqrFacturasCompras::DefineQuery(TkxQueryMaker* maker)
{
    maker->Filters.Add(kFactura, QStringLiteral("Estado"))->Expression = QStringLiteral(">0");
    maker->Joins.Add(kFactura, QStringLiteral("Proveedor"), QStringLiteral("Proveedores"), QStringLiteral("Codigo"), 0);
}

// Binds an empty number, and in SQL a comparison with null is true for no row. The query is thus
// open, with its columns known, but holds no notes until AcceptRecord opens it for an invoice.
void TqrFacturasCompras::BeforeExecute() { AbrirAlbaranes(Variant()); }

// The notes of the invoice `factura`; none for an empty value.
void TqrFacturasCompras::AbrirAlbaranes(const Variant& factura)
{
    // The query is closed before its parameters change and opened again to run with the new ones.
    // The company is read at each opening, not kept from the constructor.
    FacturasAlbaranes->Close();
    FacturasAlbaranes->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    FacturasAlbaranes->ParamByName(QStringLiteral("PARAM_FACTURA")).SetValue(factura);
    FacturasAlbaranes->Open();
}

// Answers through skip whether the invoice is left out and through copies how often it prints. The
// invoice row and the calculated record are renewed on each call that is not skipped; the notes,
// VAT rows and supplier are read only while currentCopy is 0 or 1.
void TqrFacturasCompras::AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip)
{
    const Variant numero = keyValues.IsArray() ? keyValues.ToArray().value(0) : keyValues;
    // The null test comes first, so a missing key never reaches the lookup. An invoice that is not
    // found is skipped without a warning, unlike the two cases below.
    skip = numero.IsNull() || !dcFacturas->SelectByPK(numero);
    if (skip) return;
    TDataSet* fra = dcFacturas->Query();
    if (fra->FieldByName(QStringLiteral("Estado"))->AsInteger() == 0) {
        // Reverted after the selection.
        Aviso(numero.ToString() + QStringLiteral(" :Factura Retrocedida."));
        skip = true;
        return;
    }
    // A later copy does not reopen the notes, so the cursor has to go back from where the previous
    // copy left it; otherwise that copy would miss lines.
    if (FacturasAlbaranes->Active()) FacturasAlbaranes->First();
    if (currentCopy <= 1) {
        // Only the existence of note links matters here; the lines themselves come from
        // AbrirAlbaranes. The field, value and operator lists run in parallel: Numero, the number,
        // "=".
        if (!dcAlba->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("NumAlbaran"), Variant(VariantList{numero}),
                                 Variant(VariantList{QStringLiteral("=")}))) {
            Aviso(numero.ToString() + QStringLiteral(" :Factura sin albaranes."));
            skip = true;
            return;
        }
        AbrirAlbaranes(numero);
        dcIVA->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Tipo"), Variant(VariantList{numero}),
                           Variant(VariantList{QStringLiteral("=")}));
        dcProveedores->SelectByPKOrRaise(fra->FieldByName(QStringLiteral("Proveedor"))->Value());
        // A setting of 0 copies still prints one; 3 stays 3.
        copies = std::max(1, GetCopies());
        TDataSet* proveedor = dcProveedores->Query();
        // The second address wins when it holds more than blanks, otherwise the first is taken.
        // With both blank the report has no address.
        EmailAddress = Texto(proveedor, "EMail2").trimmed().isEmpty() ? Texto(proveedor, "EMail1") : Texto(proveedor, "EMail2");
        MailProgram = Session().UserUsesOutlook;
    }
    // Runs for later copies too, because the copy number and the page count belong to the copy.
    LlenarCalculados(currentCopy);
}

// Rebuilds the record for one invoice and copy. Append gives a new row with null fields, so
// whatever this invoice does not fill, such as Vto3Fecha when it has two bills, prints nothing
// from the invoice before. AcceptRecord must have placed the invoice, VAT and supplier datasets
// first.
void TqrFacturasCompras::LlenarCalculados(int copia)
{
    TDataSet* fra = dcFacturas->Query();
    TDataSet* vars = Calculados->DataSet();
    const auto importe = [fra](const char* campo) { return fra->FieldByName(QString::fromLatin1(campo))->AsCurrency(); };
    vars->Close();
    vars->Open();
    vars->Append();
    vars->FieldByName(QStringLiteral("SumaImportes"))->SetAsCurrency(importe("ImporteNeto"));
    // With net 1000, VAT 210, withholding 150, financing 10 and outlays 25 the total is
    // 1000+210-150-10+25 = 1075.
    vars->FieldByName(QStringLiteral("Total"))
        ->SetAsCurrency(importe("ImporteNeto") + importe("ImporteIVA") - importe("ImporteIRPF") - importe("ImporteFinan") +
                        importe("ImporteSuplidos"));
    // The first three VAT rows.
    TDataSet* iva = dcIVA->Query();
    // The limit of 3 matches the numbered fields of the record; a fourth VAT row is not printed,
    // though its amount is still in the invoice's ImporteIVA.
    int n = 0;
    for (iva->First(); !iva->Eof() && n < 3; iva->Next()) {
        // The counter rises before the name is built, so the first row fills Base1 and the third
        // Base3. Names and source columns are paired by position, so kCamposBaseIVA and
        // kColumnasIVA must keep the same order.
        const QString i = QString::number(++n);
        // The rows' columns as the VAT breakdown names them.
        for (size_t k = 0; k < std::size(kCamposBaseIVA); ++k)
            vars->FieldByName(QString::fromLatin1(kCamposBaseIVA[k]) + i)
                ->SetAsCurrency(iva->FieldByName(QString::fromLatin1(documents::kColumnasIVA[k].Campo))->AsCurrency());
    }
    // The first six bills of the invoice by due date.
    TkxQuery efectos;
    efectos.SetConnection(m_connection);
    // NumeroVto settles the order of bills that fall due on the same day, so repeated prints list
    // them alike. The amount is the initial one, not what is still owed.
    efectos.SetSQL({QStringLiteral("SELECT FechaVto, ImporteInicial FROM Efectos"),
                    QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Cartera = 1 AND Factura = :PARAM_FACTURA ORDER BY FechaVto, NumeroVto")});
    efectos.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    efectos.ParamByName(QStringLiteral("PARAM_FACTURA")).SetAsString(Texto(fra, "Numero"));
    efectos.Open();
    n = 0;
    // An invoice with eight bills shows the first six; the dates and amounts printed then do not
    // add up to the total.
    for (efectos.First(); !efectos.Eof() && n < kVencimientos; efectos.Next()) {
        ++n;
        vars->FieldByName(QStringLiteral("Vto%1Fecha").arg(n))->SetValue(efectos.FieldByName(QStringLiteral("FechaVto"))->Value());
        vars->FieldByName(QStringLiteral("Vto%1Importe").arg(n))->SetAsCurrency(efectos.FieldByName(QStringLiteral("ImporteInicial"))->AsCurrency());
    }
    // Each copy starts its page count again from 0, and StartPage passes this record on for
    // counting.
    vars->FieldByName(QStringLiteral("Pagina"))->SetAsInteger(0);
    vars->FieldByName(QStringLiteral("Copia"))->SetAsInteger(copia);
    vars->FieldByName(QStringLiteral("FechaImpresion"))->SetAsDateTime(CurrentDateTime());
    // The results of these two lookups are ignored: an invoice without a known payment method or
    // account still prints. The account is found by supplier and account together.
    m_formasPago->SelectByPK(fra->FieldByName(QStringLiteral("FormaPago"))->Value());
    m_cuentas->SelectByPK(
        Variant(VariantList{fra->FieldByName(QStringLiteral("Proveedor"))->Value(), fra->FieldByName(QStringLiteral("CtaPago"))->Value()}));
    // The country's name, or its code when it has none.
    QString pais = Texto(fra, "Pais");
    // A blank code is not looked up, and one that is unknown or has no description stays as it is.
    if (!pais.trimmed().isEmpty() && m_paises->SelectByPK(Variant(pais)) &&
        !Texto(m_paises->Query(), "Descripcion").trimmed().isEmpty())
        pais = Texto(m_paises->Query(), "Descripcion");
    // Name and address come from the invoice row itself; only DireccionPostal is taken from the
    // supplier's record, which AcceptRecord selected on the first copy.
    const TDireccionesDocumento direcciones =
        DireccionesDocumentoCompra({Texto(fra, "Nombre"), Texto(fra, "NombreFiscal"), Texto(fra, "Direc1"), Texto(fra, "Direc2"),
                                    Texto(fra, "CPostal"), Texto(fra, "Poblacion"), Texto(fra, "ProveedorEstado"), pais},
                                   Texto(dcProveedores->Query(), "DireccionPostal"));
    vars->FieldByName(QStringLiteral("DireccionFiscal"))->SetAsString(direcciones.Fiscal);
    vars->FieldByName(QStringLiteral("DireccionPostal"))->SetAsString(direcciones.Postal);
    vars->Post();
}

void TqrFacturasCompras::StartPage() { ContarPagina(*Calculados); }

void TqzPV410::mfOnCreate()
{
    SetTitle(QStringLiteral("Imprimir Factura de Compra"));
    report = new TqrFacturasCompras(this, Connection());
    // Replaces the name set by the report's constructor with the window title, so the title has to
    // be set before.
    report->ReportName = Title();
    SetReport(report);
}

// Opened on one invoice: its number filters the report (set before the
// view shows the filters).
void TqzPV410::BeforeShowModule()
{
    const Variant numero = Link().InputValue;
    // Without a link value, or with a list, no filter is added and the choice is left to the user.
    if (!numero.IsEmpty() && !numero.IsArray())
        GetFieldFilters().Add(QStringLiteral("FacturasCompras"), QStringLiteral("Numero"), numero.ToString());
    TkxModulePageReport::BeforeShowModule();
}

} // namespace purchases
