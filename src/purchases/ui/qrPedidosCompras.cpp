/*
 * Prints purchase orders and quotes through a banded page report and holds the design and address
 * helpers that purchase prints share. The constructor creates the data components and registers
 * the data sets a design can bind to; each run then loads the design and restricts the query to
 * one number of the current kind. For each copy, AcceptRecord loads the header and its lines, and
 * LlenarCabeceraVars sums them into the one-row CabeceraVars. While the lines print, scrolling
 * them refills LineasVars, except while m_sumando is set because the lines are being loaded or
 * summed. The supplier is loaded with the first copy, and the later copies rely on it staying
 * selected.
 */
#include "purchases/ui/qrPedidosCompras.h"

#include "documents/kxTotalesFra.h"
#include "documents/ui/documentsPrint.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSession.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmProyectos.h"
#include "masters/dmTransporte.h"
#include "masters/mastersCampos.h"
#include "portfolio/dmFormasPago.h"
#include "products/dmProductos.h"
#include "products/dmProductosDescriptivos.h"
#include "purchases/dmDocumentosCompras.h"
#include "purchases/dmProveedores.h"
#include "purchases/purchasesOptions.h"

#include <QStringList>

namespace purchases {

namespace {

const QString kPedCab = QStringLiteral("DocumentosComprasCab");
const QString kFormato = QStringLiteral("Formato");
const QString kClaseDiseno = QStringLiteral("TqrPedidosCompras");
const QString kCRLF = QStringLiteral("\r\n");

// The const_cast is there only to call FieldByName on a const data set; the field is read, not
// written.
QString Texto(const TDataSet& ds, const char* campo)
{
    return const_cast<TDataSet&>(ds).FieldByName(QString::fromLatin1(campo))->AsString();
}

} // namespace

// Works on plain text, with no data set, so any purchase document that can fill a TDireccionCompra
// gets the same blocks.
TDireccionesDocumento DireccionesDocumentoCompra(const TDireccionCompra& d, const QString& postal)
{
    QStringList nombres{d.Nombre};
    // Case and outer blanks don't count in the comparison: "Talleres Sol" and "TALLERES SOL " are
    // one name and print once. A fiscal name that differs goes on its own second line.
    if (!d.NombreFiscal.trimmed().isEmpty() && d.NombreFiscal.trimmed().toUpper() != d.Nombre.trimmed().toUpper())
        nombres << d.NombreFiscal;
    // Kept apart from the names because the postal block reuses the names but replaces everything
    // after them.
    QStringList resto;
    for (const QString& linea : {d.Direc1, d.Direc2})
        if (!linea.trimmed().isEmpty()) resto << linea;
    // CPostal "28001", Poblacion "Getafe" and Estado "Madrid" give "28001 Getafe (Madrid)". Unlike
    // the other address lines, this one is added without a blank check.
    QString poblacion = d.CPostal.trimmed() + u' ' + d.Poblacion;
    if (!d.Estado.trimmed().isEmpty()) poblacion += QStringLiteral(" (") + d.Estado + u')';
    resto << poblacion;
    if (!d.Pais.trimmed().isEmpty()) resto << d.Pais;
    TDireccionesDocumento b;
    b.Fiscal = (nombres + resto).join(kCRLF);
    // A blank postal address makes both blocks identical, so a design can print Postal without
    // testing it.
    b.Postal = postal.trimmed().isEmpty() ? b.Fiscal : (nombres + QStringList{postal}).join(kCRLF);
    return b;
}

// The name and address come from the document's header; only the fiscal name and the postal
// address come from the supplier. The values are matched to TDireccionCompra by position and all
// are QString, so a swapped pair would compile and print in the wrong place.
TDireccionesDocumento DireccionesPedidoCompra(const TDataSet& cab, const TDataSet& proveedor)
{
    return DireccionesDocumentoCompra({Texto(cab, "ComNombre"), Texto(proveedor, "NombreFiscal"), Texto(cab, "ComDirec1"),
                                       Texto(cab, "ComDirec2"), Texto(cab, "ComCPostal"), Texto(cab, "ComPoblacion"),
                                       Texto(cab, "ComEstado"), Texto(cab, "ComPais")},
                                      Texto(proveedor, "DireccionPostal"));
}

// The body of a purchase document's design after its title and number:
// the address block with the tax identifier, the lines' columns, their sum
// and the three VAT bases of the variables (Base1, IVA1, CuotaIVA1, RE1,
// CuotaRE1 ...).
void DisenoCuerpoCompra(documents::TDisenoInforme& d, const QString& cab, const QString& lin, const QString& vars,
                        std::initializer_list<documents::TColumnaDiseno> columnas)
{
    // The block covers 40 to 140 from the top (40 + 100), which is why the tax identifier starts
    // at 142. A taller block needs that row and the 180 of the lines moved too.
    d.Campo(340, 40, 300, 100, vars, QStringLiteral("DireccionFiscal"));
    d.Etiqueta(340, 142, 40, 18, QStringLiteral("NIF:"), true);
    d.Campo(380, 142, 160, 18, cab, QStringLiteral("NIF"));
    d.ColumnasLineas(180, lin, columnas);
    d.Pie(vars, QStringLiteral("Suma Importes:"), QStringLiteral("SumaImportes"));
    d.TitulosIVA();
    // Each band hangs from the one before it: IVA1 from TitulosIVA, IVA2 from IVA1, IVA3 from
    // IVA2. That keeps them in order below the captions, so TitulosIVA has to be called first.
    for (int i = 1; i <= 3; ++i) {
        d.Hija(QStringLiteral("IVA%1").arg(i), 18, i == 1 ? QStringLiteral("TitulosIVA") : QStringLiteral("IVA%1").arg(i - 1), false);
        // The field names and kColumnasIVA are walked by the same index, so both must keep the
        // same order and kColumnasIVA needs an entry for each name. With i = 2 the fields are
        // Base2, IVA2, CuotaIVA2, RE2 and CuotaRE2, the names AddCamposBasesIVA creates.
        for (size_t k = 0; k < std::size(kCamposBaseIVA); ++k) {
            const documents::TColumnaDiseno& c = documents::kColumnasIVA[k];
            d.Campo(c.Left, 0, c.Width, 18, vars, QString::fromLatin1(kCamposBaseIVA[k]) + QString::number(i), true);
        }
        d.FinBanda();
    }
}

// Five names by three bases make fifteen fields. The format applies to the rates (IVA1, RE1) as
// well as to the amounts.
void AddCamposBasesIVA(TkxMemoryDataComponent& vars, const QString& formato)
{
    for (int i = 1; i <= 3; ++i)
        for (const char* campo : kCamposBaseIVA) vars.AddBCDField(QString::fromLatin1(campo) + QString::number(i))->SetDisplayFormat(formato);
}

// Does nothing while the record is closed or empty, as before the first document.
// LlenarCabeceraVars sets Pagina to 0, so the next page started becomes 1 and numbering restarts
// with each copy of each document.
void ContarPagina(TkxMemoryDataComponent& vars)
{
    TDataSet* ds = vars.DataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    ds->Edit();
    ds->FieldByName(QStringLiteral("Pagina"))->SetAsInteger(ds->FieldByName(QStringLiteral("Pagina"))->AsInteger() + 1);
    ds->Post();
}

// The program's design: a detail band per document (each on a new page)
// with the title, number, date, the supplier's code and the fiscal address
// block, the column captions of the lines, a sub-detail over the lines and,
// after them, the sum of the amounts, the three VAT bases and the total.
QString DisenoPedidoCompra(int tipoDoc)
{
    const bool presupuesto = tipoDoc == kTipoDocPresupuestoCompra;
    // These texts must equal the component names given in the TqrPedidosCompras constructor, since
    // the design refers to its data by name.
    const QString cab = QStringLiteral("dcDocumentosComprasCab");
    const QString lin = QStringLiteral("dcDocumentosComprasLin");
    const QString vars = QStringLiteral("CabeceraVars");
    documents::TDisenoInforme d(QStringLiteral("PedidoCompra_Form"));
    d.Detalle(QStringLiteral("Cabecera"), 200);
    d.Etiqueta(0, 0, 400, 28, presupuesto ? QStringLiteral("PETICIÓN DE PRESUPUESTO") : QStringLiteral("PEDIDO"), true, 19);
    d.Etiqueta(0, 40, 110, 18, presupuesto ? QString::fromUtf8("Nº Presupuesto:") : QString::fromUtf8("Nº Pedido:"), true);
    d.Campo(110, 40, 150, 18, cab, QStringLiteral("Numero"));
    d.Etiqueta(0, 58, 110, 18, QStringLiteral("Fecha:"), true);
    d.Campo(110, 58, 100, 18, cab, QStringLiteral("Fecha"));
    d.Etiqueta(0, 76, 110, 18, QStringLiteral("Proveedor:"), true);
    d.Campo(110, 76, 80, 18, cab, QStringLiteral("ComProveedor"));
    // Caption, field, left, width, and a flag set on the numeric columns. Each column starts where
    // the previous one ends (400 + 70 = 470, 470 + 80 = 550) and the last ends at 640, the right
    // edge of the address block (340 + 300) and of the total's rule (400 + 240).
    DisenoCuerpoCompra(d, cab, lin, vars,
                       {{"Producto", "Producto", 0, 100, false},
                        {"Descripción", "Descripcion", 100, 300, false},
                        {"Cantidad", "Cantidad", 400, 70, true},
                        {"Precio", "PrecioCompra", 470, 80, true},
                        {"Importe", "Importe", 550, 90, true}});
    d.SubDetalle(QStringLiteral("Totales"), 32, cab);
    d.Linea(400, 2, 240);
    d.Etiqueta(400, 8, 150, 22, QStringLiteral("Total:"), true, 13);
    d.Campo(520, 8, 120, 22, vars, QStringLiteral("Total"), true, true, 13);
    d.FinBanda();
    return d.Texto();
}

TqrPedidosCompras::TqrPedidosCompras(QObject* owner, TkxConnection* connection) : TkxQueryPageReport(owner), m_connection(connection)
{
    DesignAllowed = true;
    dcCab = CreateDataComponent<TdcDocumentosComprasCab>(this, connection, QStringLiteral("dcDocumentosComprasCab"));
    dcLin = CreateDataComponent<TdcDocumentosComprasLin>(this, connection, QStringLiteral("dcDocumentosComprasLin"));
    dcProveedores = CreateDataComponent<TdcProveedores>(this, connection, QStringLiteral("dcProveedores"));
    m_clasificacion = CreateDataComponent<masters::TdcTablasClasificacion>(this, connection);
    m_productos = CreateDataComponent<products::TdcProductos>(this, connection, QStringLiteral("dcProductos"));
    m_formasPago = CreateDataComponent<portfolio::TdcFormasPago>(this, connection, QStringLiteral("dcFormasPago"));
    m_cuentas = CreateDataComponent<TdcProveedoresCtaPago>(this, connection, QStringLiteral("dcProveedoresCtaPago"));
    m_transportistas = CreateDataComponent<masters::TdcTransportistas>(this, connection, QStringLiteral("dcTransportistas"));
    m_traducciones =
        CreateDataComponent<products::TdcProductosTraducciones>(this, connection, QStringLiteral("dcProductosTraducciones"));
    // Only the header and the supplier take part in the report's query. The other components are
    // read by key as each document or line is prepared.
    GetSources().Add(dcCab);
    GetSources().Add(dcProveedores);
    // The order matters: AcceptRecord receives these values as the key, tests the second one as
    // the number and passes both on to the header and line selections.
    GetResultFields().Add(kPedCab, QStringLiteral("TipoDoc"));
    GetResultFields().Add(kPedCab, QStringLiteral("Numero"));
    GetOrder().Add(kPedCab, QStringLiteral("Numero"));

    CabeceraVars = new TkxMemoryDataComponent(this, QStringLiteral("CabeceraVars"));
    CabeceraVars->Initialize();
    for (const char* campo : {"Pagina", "Copia"}) CabeceraVars->AddIntegerField(QString::fromLatin1(campo));
    CabeceraVars->AddDateTimeField(QStringLiteral("FechaImpresion"));
    for (const char* campo : {"DireccionPostal", "DireccionFiscal"}) CabeceraVars->AddStringField(QString::fromLatin1(campo), 255);
    const QString moneda = masters::FormatoEmpresa(QStringLiteral("FmtMoneda"));
    for (const char* campo : {"SumaImportes", "TotalIVA", "Total"})
        CabeceraVars->AddBCDField(QString::fromLatin1(campo))->SetDisplayFormat(moneda);
    AddCamposBasesIVA(*CabeceraVars, moneda);
    LineasVars = new TkxMemoryDataComponent(this, QStringLiteral("LineasVars"));
    LineasVars->Initialize();
    // Both records carry the same two field names: in CabeceraVars they describe the header's free
    // keys, in LineasVars the line's.
    for (TkxMemoryDataComponent* vars : {CabeceraVars, LineasVars})
        for (const char* campo : {"Clave1Descripcion", "Clave2Descripcion"}) vars->AddStringField(QString::fromLatin1(campo), 40);
    CabeceraVars->DataSet()->Open();
    LineasVars->DataSet()->Open();

    // The data sets a design can use. m_clasificacion is not among them; its texts reach the
    // design through Clave1Descripcion and Clave2Descripcion.
    DataSets.Add(dcCab->Query());
    DataSets.Add(dcLin->Query());
    DataSets.Add(dcProveedores->Query());
    DataSets.Add(CabeceraVars->DataSet());
    DataSets.Add(m_productos->Query());
    DataSets.Add(LineasVars->DataSet());
    DataSets.Add(m_formasPago->Query());
    DataSets.Add(m_cuentas->Query());
    DataSets.Add(m_transportistas->Query());
    // Offered to the designs; the report selects no row in it.
    DataSets.Add(CreateDataComponent<masters::TdcProyectosCompra>(this, connection, QStringLiteral("dcProyectosCompra"))->Query());
    DataSets.Add(m_traducciones->Query());

    // Each line as it prints: its product, translation and key descriptions.
    dcLin->Query()->AfterScroll = [this](TDataSet*) {
        // Skipped while the lines are loaded and summed, as each step would otherwise repeat the
        // product, translation and key lookups for a line that is not being printed.
        if (!m_sumando) LineaSeleccionada();
    };
    Options.Add(kFormato, kFormato, ifText)->SetValue(Variant(QStringLiteral("Estandard")));
    Copias = PurchasesOptions().CopiasPedidosCompras;
    SetCopies(Copias);
    // Comes after the components are created because it passes the kind on to dcCab; it also sets
    // the first ReportName and Layout.
    SetTipoDoc(kTipoDocPedidoCompra);
}

TqrPedidosCompras::~TqrPedidosCompras() = default;

// Call it before SetDocumento: the filters, the format's kind and the built-in design all follow
// m_tipoDoc at run time. The code knows two kinds; a third would need its own case here, in
// ClaseFormato and in DisenoPedidoCompra.
void TqrPedidosCompras::SetTipoDoc(int tipo)
{
    m_tipoDoc = tipo;
    dcCab->SetTipoDoc(tipo);
    ReportName = tipo == kTipoDocPedidoCompra ? QStringLiteral("Pedido Compras") : QStringLiteral("Presupuesto Compras");
    Layout = DisenoPedidoCompra(tipo);
}

TDocumentKind TqrPedidosCompras::ClaseFormato() const
{
    return m_tipoDoc == kTipoDocPedidoCompra ? TDocumentKind::PedidoCompras : TDocumentKind::PresupuestoCompras;
}

// Takes effect at the next run, when BeforeExecute reads the option.
void TqrPedidosCompras::SetFormato(const QString& formato) { Options.FindByName(kFormato)->SetValue(Variant(formato)); }

// Numero must be set first, as BeforeExecute builds the filter from it.
void TqrPedidosCompras::SetDocumento()
{
    Execute();
}

void TqrPedidosCompras::DefineQuery(TkxQueryMaker* maker)
{
    maker->Joins.Add(kPedCab, QStringLiteral("ComProveedor"), QStringLiteral("Proveedores"), QStringLiteral("Codigo"), 0);
    maker->Filters.Add(kPedCab, QStringLiteral("TipoDoc"))->Expression = QString::number(m_tipoDoc);
}

void TqrPedidosCompras::BeforeExecute()
{
    // Loaded anew on each run, so a format or kind changed since the last one is respected. The
    // built-in design goes along as the last resort.
    documents::CargarDisenoDocumento(*this, m_connection, kClaseDiseno, Options.FindByName(kFormato)->GetAsString(),
                                     ClaseFormato(), DisenoPedidoCompra(m_tipoDoc));
    // Exactly this document of the kind.
    Filters.Clear();
    // Earlier filters have just been cleared, so reusing the report for another Numero doesn't
    // combine both conditions.
    Filters.Add(kPedCab, QStringLiteral("Numero"))->Expression = Numero;
    Filters.Add(kPedCab, QStringLiteral("TipoDoc"))->Expression = QString::number(m_tipoDoc);
}

// Runs for each copy. The order is fixed: the header gives the supplier's code, the supplier gives
// the addresses, and the lines must be loaded before they are summed.
void TqrPedidosCompras::AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip)
{
    // A single value is wrapped into a one-element list, which the size test below then skips, as
    // it does a null number or a header that can't be selected.
    const VariantList key = keyValues.IsArray() ? keyValues.ToArray() : VariantList{keyValues};
    skip = key.size() < 2 || key[1].IsNull() || !dcCab->SelectByPK(Variant(key));
    if (skip) return;
    TDataSet* cab = dcCab->Query();
    if (currentCopy <= 1) {
        dcProveedores->SelectByPKOrRaise(cab->FieldByName(QStringLiteral("ComProveedor"))->Value());
        // A copy count of 0 or less still prints the document once.
        copies = std::max(1, GetCopies());
        EmailAddress = dcProveedores->Query()->FieldByName(QStringLiteral("Email1"))->AsString();
        MailProgram = Session().UserUsesOutlook;
        // Printed once: an order or quote in edition becomes "Impreso".
        if (cab->FieldByName(QStringLiteral("Estado"))->AsInteger() == 0) {
            // Only state 0 moves to 1; a document in any other state keeps it. The change is
            // posted while the first copy is being prepared, before its lines are read.
            cab->Edit();
            cab->FieldByName(QStringLiteral("Estado"))->SetAsInteger(1);
            cab->Post();
        }
    }
    // Set before the selection, not just before the sums, because opening the lines can already
    // fire AfterScroll.
    m_sumando = true;
    dcLin->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), Variant(key),
                       VariantList{QStringLiteral("="), QStringLiteral("=")});
    LlenarCabeceraVars(currentCopy);
    m_sumando = false;
    // The sums leave the lines at their end, so they go back to the first for printing. The
    // explicit call that follows also covers a document without lines, which gets a blank
    // LineasVars record.
    dcLin->First();
    LineaSeleccionada();
}

// The sums of the document's lines: the amount of each line into the base
// of its VAT type at its VAT and surcharge rates (a type seen already with
// other rates keeps its first ones), the quotas of each base, the first
// three bases into the record and the total of them all.
void TqrPedidosCompras::LlenarCabeceraVars(int copia)
{
    // Created with the first document and reused afterwards, so Clear must run before each sum or
    // the previous document's bases would be added in.
    if (!m_totales) m_totales = std::make_unique<documents::TTotalesFra>(m_connection);
    TDataSet* cab = dcCab->Query();
    TDataSet* vars = CabeceraVars->DataSet();
    // Reopened before the Append so that the record holds just this copy's row.
    vars->Close();
    vars->Open();
    vars->Append();
    m_totales->Clear();
    m_totales->SetDecimales(cab->FieldByName(QStringLiteral("MonedaDecimales"))->AsInteger());
    m_totales->Cotizacion = cab->FieldByName(QStringLiteral("Cotizacion"))->AsFloat();
    Money base;
    TDataSet* lin = dcLin->Query();
    for (lin->First(); !lin->Eof(); lin->Next()) {
        const Money importe = lin->FieldByName(QStringLiteral("Importe"))->AsCurrency();
        base += importe;
        m_totales->Importe += importe;
        m_totales->Bases.AddBase(lin->FieldByName(QStringLiteral("TipoIVA"))->AsString(), false, importe,
                                 lin->FieldByName(QStringLiteral("IVA"))->AsCurrency(),
                                 lin->FieldByName(QStringLiteral("RE"))->AsCurrency(), Money());
    }
    vars->FieldByName(QStringLiteral("SumaImportes"))->SetAsCurrency(base);
    // Needs all lines added. Lines of 100.00 and 50.00 of one type at 21% VAT and 5.2% surcharge
    // make a base of 150.00, quotas of 31.50 and 7.80 and a total of 189.30, while SumaImportes
    // stays at 150.00.
    m_totales->Calcular();
    // With fewer than three bases the remaining fields are left unset rather than zero.
    for (int i = 0; i < std::min(3, m_totales->Bases.Count()); ++i) {
        const documents::TBaseIVA& b = m_totales->Bases.GetItem(i);
        const QString n = QString::number(i + 1);
        vars->FieldByName(QStringLiteral("Base") + n)->SetAsCurrency(b.Base);
        vars->FieldByName(QStringLiteral("IVA") + n)->SetAsCurrency(b.PorcIVA);
        vars->FieldByName(QStringLiteral("CuotaIVA") + n)->SetAsCurrency(b.CuotaIVA);
        vars->FieldByName(QStringLiteral("RE") + n)->SetAsCurrency(b.PorcRE);
        vars->FieldByName(QStringLiteral("CuotaRE") + n)->SetAsCurrency(b.CuotaRE);
    }
    vars->FieldByName(QStringLiteral("Total"))->SetAsCurrency(m_totales->GetTotal());
    vars->FieldByName(QStringLiteral("Pagina"))->SetAsInteger(0);
    vars->FieldByName(QStringLiteral("Copia"))->SetAsInteger(copia);
    vars->FieldByName(QStringLiteral("FechaImpresion"))->SetAsDateTime(CurrentDateTime());
    vars->FieldByName(QStringLiteral("Clave1Descripcion"))
        ->SetAsString(DescripcionClave(QStringLiteral("PV01"), cab->FieldByName(QStringLiteral("LibreClave1"))->AsString()));
    vars->FieldByName(QStringLiteral("Clave2Descripcion"))
        ->SetAsString(DescripcionClave(QStringLiteral("PV02"), cab->FieldByName(QStringLiteral("LibreClave2"))->AsString()));
    // These lookups only position the data sets for the design. Their results are not checked, so
    // a document without payment method, account or carrier still prints.
    m_formasPago->SelectByPK(cab->FieldByName(QStringLiteral("FormaPago"))->Value());
    m_cuentas->SelectByPK(Variant(VariantList{cab->FieldByName(QStringLiteral("ComProveedor"))->Value(),
                                              cab->FieldByName(QStringLiteral("CtaPago"))->Value()}));
    m_transportistas->SelectByPK(cab->FieldByName(QStringLiteral("Transportista"))->Value());
    // Relies on the supplier AcceptRecord selected with the first copy.
    const TDireccionesDocumento direcciones = DireccionesPedidoCompra(*cab, *dcProveedores->Query());
    vars->FieldByName(QStringLiteral("DireccionFiscal"))->SetAsString(direcciones.Fiscal);
    vars->FieldByName(QStringLiteral("DireccionPostal"))->SetAsString(direcciones.Postal);
    vars->Post();
}

// Rebuilds the one-row LineasVars for the current line and positions the product and its
// translation. With no line it still posts a row, with empty descriptions.
void TqrPedidosCompras::LineaSeleccionada()
{
    TDataSet* lin = dcLin->Query();
    TDataSet* vars = LineasVars->DataSet();
    vars->Close();
    vars->Open();
    vars->Append();
    if (lin->Active() && !lin->IsEmpty()) {
        const QString producto = lin->FieldByName(QStringLiteral("Producto"))->AsString();
        m_productos->SelectByPK(Variant(producto));
        // The translation's key is the product plus the supplier's language, so it can be looked
        // up only once a supplier has been opened.
        if (dcProveedores->Query()->Active())
            m_traducciones->SelectByPK(
                Variant(VariantList{Variant(producto), dcProveedores->Query()->FieldByName(QStringLiteral("Idioma"))->Value()}));
        vars->FieldByName(QStringLiteral("Clave1Descripcion"))
            ->SetAsString(DescripcionClave(QStringLiteral("PR01"), lin->FieldByName(QStringLiteral("LibreClave1"))->AsString()));
        vars->FieldByName(QStringLiteral("Clave2Descripcion"))
            ->SetAsString(DescripcionClave(QStringLiteral("PR02"), lin->FieldByName(QStringLiteral("LibreClave2"))->AsString()));
    }
    vars->Post();
}

// A blank or unknown key gives an empty text. All four descriptions share m_clasificacion, and
// each call moves it, so the text is returned at once instead of leaving the caller to read the
// data set.
QString TqrPedidosCompras::DescripcionClave(const QString& tabla, const QString& clave)
{
    if (clave.trimmed().isEmpty() || !m_clasificacion->SelectByPK(Variant(VariantList{Variant(tabla), Variant(clave)}))) return QString();
    return m_clasificacion->Query()->FieldByName(QStringLiteral("Descripcion"))->AsString();
}

void TqrPedidosCompras::StartPage() { ContarPagina(*CabeceraVars); }

} // namespace purchases
