/*
 * Shows one delivery note line beside the inspection of its warehouse, and prints that line. The
 * window works on the caller's line component if the caller is one, otherwise on its own; a
 * listener on that data set looks the inspection up again as the line changes. Printing saves
 * first, then opens a second module filtered to the line's Numero and Linea. Its report reads the
 * line by key, then the header, and from these two the related records. Window and report share
 * BuscarInspeccionAlmacen, so both choose the inspection by warehouse and note date. Both designs
 * are built as text and refer to the data sets by name.
 */
#include "sales/ui/qzVE302D.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmProyectos.h"
#include "masters/dmTransporte.h"
#include "products/dmAlmacenes.h"
#include "products/dmProductos.h"
#include "products/dmProductosDescriptivos.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmClientes.h"
#include "sales/pcDetalleLineaAlbaran.h"
#include "sales/ui/qzVE302Conexion_p.h"
#include "products/ui/kxDisenosVariantes.h"

#include <QMenu>

namespace sales {

namespace {
// Used for the print filters as well as for the report's result fields and order; they have to
// name the same table for the filters to act on the listed lines.
const QString kVe302dLineas = QStringLiteral("AlbaranesVentasLin");

// The window's design shipped with the program: the line on the left, the
// inspection of its warehouse on the right.
QString ve302dDiseno(const QString& lineas, const QString& inspecciones)
{
    // Captions hold accented letters and are read as UTF-8; the field names are plain ASCII, so
    // Latin-1 is enough for them.
    struct TCampo {
        const char* Campo;
        const char* Titulo;
    };
    const TCampo linea[] = {{"Numero", "Nº Albarán"}, {"Linea", "Línea"},       {"Producto", "Producto"},
                            {"Descripcion", "Descripción"}, {"Almacen", "Almacén"}, {"Cantidad", "Cantidad"},
                            {"Unidades", "Unidades"},    {"PrecioVenta", "Precio"}, {"Importe", "Importe"}};
    const TCampo inspeccion[] = {{"Fecha", "Fecha Inspección"},
                                 {"PorcHumedad", "% Humedad"},
                                 {"PorcAcidez", "% Acidez"},
                                 {"PorcImpurezas", "% Impurezas"},
                                 {"Comentario", "Comentario"}};
    QStringList l;
    int n = 0;
    // Adds a label and its edit for one field. The counter n is shared by both columns, which
    // keeps component names unique and gives the tab order: the nine line fields take 1 to 9, so
    // the inspection's Fecha becomes Fecha10 with TabOrder 10. The edit starts 130 to the right of
    // the label, which is 120 wide, leaving a gap of 10.
    const auto poner = [&](int x, int y, const TCampo& c, const QString& fuente) {
        ++n;
        l << QStringLiteral("    object kxLabel%1: TkxLabel").arg(n) << QStringLiteral("      Left = %1").arg(x)
          << QStringLiteral("      Top = %1").arg(y + 2) << QStringLiteral("      Width = 120")
          << QStringLiteral("      Caption = '%1:'").arg(QString::fromUtf8(c.Titulo)) << QStringLiteral("    end");
        l << QStringLiteral("    object %1%2: TkxDBEdit").arg(QString::fromLatin1(c.Campo)).arg(n)
          << QStringLiteral("      Left = %1").arg(x + 130) << QStringLiteral("      Top = %1").arg(y)
          << QStringLiteral("      Width = 220") << QStringLiteral("      Height = 19") << QStringLiteral("      TabOrder = %1").arg(n)
          << QStringLiteral("      DataSource = ") + fuente
          << QStringLiteral("      DataField = '%1'").arg(QString::fromLatin1(c.Campo)) << QStringLiteral("    end");
    };
    l << QStringLiteral("object TqzVE302D_Form: TkxDesignDBForm") << QStringLiteral("  Width = 760") << QStringLiteral("  Height = 260")
      << QStringLiteral("  object DesignerArea: TPanel") << QStringLiteral("    Align = alClient");
    // Rows are 24 apart from 12 down, so the ninth line field sits at 204 and ends at 223, inside
    // the height of 260. The right column starts at 390 because the left edits end at 10 + 130 +
    // 220 = 360; its own edits end at 740 of 760.
    int y = 12;
    for (const TCampo& c : linea) {
        poner(10, y, c, lineas);
        y += 24;
    }
    y = 12;
    for (const TCampo& c : inspeccion) {
        poner(390, y, c, inspecciones);
        y += 24;
    }
    // Closes DesignerArea and then the form; each object opened in the text needs its own end.
    l << QStringLiteral("  end") << QStringLiteral("end");
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

// ------------------------------------------------------------ the line

TqzVE302D::~TqzVE302D()
{
    // The data set may belong to the caller and outlive this window, while the listener holds this
    // window's pointer; left in place it would be called on a destroyed object. An m_escucha of 0
    // means that mfOnCreate never added one.
    if (dcLineas && m_escucha) dcLineas->DataSet()->RemoveListener(m_escucha);
}

void TqzVE302D::mfOnCreate()
{
    SetTitle(QStringLiteral("Línea"));
    SetCaptionFields(QStringLiteral("Producto;Descripcion"));
    // Sharing the caller's component keeps both windows on the same record and the same edits. The
    // fallback is created with this window as parent, which is how OpenData tells the two cases
    // apart.
    dcLineas = dynamic_cast<TdcAlbaranesVentasLin*>(Link().Caller.data());
    if (!dcLineas) dcLineas = CreateDataComponent<TdcAlbaranesVentasLin>(this, Connection());
    dcInspecciones = CreateDataComponent<products::TdcAlmacenesInspecciones>(this, Connection());
    DataSets().Add(dcLineas->DataSet());
    DataSets().Add(dcInspecciones->DataSet());
    SetDataSet(dcLineas->DataSet());
    DockCaller = dcLineas;
    // A scroll, an opening, or a change of the line's warehouse.
    m_escucha = dcLineas->DataSet()->AddListener([this](TDataChange cambio, TField* campo) {
        // Field changes are narrowed to Almacen so that typing in another field does not repeat
        // the lookup. The field pointer is tested before use because a change may come without
        // one.
        if (cambio == TDataChange::Scrolled || cambio == TDataChange::Opened || cambio == TDataChange::DataSetChanged ||
            (cambio == TDataChange::FieldChanged && campo && campo->FieldName().compare(QLatin1String("Almacen"), Qt::CaseInsensitive) == 0))
            BuscarInspeccion();
    });
    // The design names its data sources after the actual data sets, so it can be built only once
    // both components exist.
    products::AsegurarDiseno(Connection(), QStringLiteral("TqzVE302D"),
                             ve302dDiseno(QStringLiteral("DS") + DataSetDesignName(dcLineas->DataSet()),
                                          QStringLiteral("DS") + DataSetDesignName(dcInspecciones->DataSet())));
    QMenu* imprimir = AddMenu(QStringLiteral("&Imprimir"), QStringLiteral("mnuImprimir"));
    // The print action hangs on the menu's own entry in the bar; no items are added under it.
    connect(imprimir->menuAction(), &QAction::triggered, this, [this] { ImprimirLinea(); });
}

// Keeps a pointer to the caller's header without owning it; null is accepted and leaves the
// inspection without a date. The lookup is not repeated here, so call this before OpenData, or
// call BuscarInspeccion afterwards.
void TqzVE302D::SetCabecera(TdcAlbaranesVentasCab* cab)
{
    dcCabecera = cab;
    if (cab) DataSets().Add(cab->DataSet());
}

void TqzVE302D::OpenData()
{
    // Only a component of the window's own is placed by the link value. The caller's already
    // stands on its line, and selecting here would move the caller too.
    if (dcLineas->parent() == this && !Link().InputValue.IsEmpty()) dcLineas->SelectByPK(Link().InputValue);
    BuscarInspeccion();
}

// Moves the line data set: 0 first, 1 previous, 2 next, 3 last, and other values do nothing. The
// inspection is not touched here, as the scroll reaches it through the listener. With a shared
// component the caller's window moves as well.
void TqzVE302D::Navigate(int kind)
{
    TDataSet* ds = dcLineas->DataSet();
    switch (kind) {
    case 0: ds->First(); break;
    case 1: ds->Prior(); break;
    case 2: ds->Next(); break;
    case 3: ds->Last(); break;
    default: break;
    }
}

void TqzVE302D::BuscarInspeccion()
{
    if (!dcInspecciones) return;
    TDataSet* l = dcLineas->DataSet();
    // A closed or empty data set has no current line to read, so the warehouse is then left empty.
    const QString almacen = l->Active() && !l->IsEmpty() ? l->FieldByName(QStringLiteral("Almacen"))->AsString() : QString();
    QDateTime fecha;
    if (dcCabecera && dcCabecera->DataSet()->Active() && !dcCabecera->DataSet()->IsEmpty())
        fecha = dcCabecera->FieldByName(QStringLiteral("Fecha"))->AsDateTime();
    // Without a valid note date the warehouse is dropped too, since the inspection cannot be
    // chosen by warehouse alone. The lookup is called even then, so that dcInspecciones is not
    // simply left on the previous line's inspection.
    BuscarInspeccionAlmacen(*dcInspecciones, fecha.isValid() ? almacen : QString(), fecha);
}

void TqzVE302D::ImprimirLinea()
{
    // The report reads through another connection, so edits still pending in this window would not
    // reach the page. Saving also comes before the keys are taken for the filters.
    SaveData();
    TDataSet* l = dcLineas->DataSet();
    if (!l->Active() || l->IsEmpty()) return;
    auto* w = dynamic_cast<TqzVE302DI*>(CreateModule(QStringLiteral("TqzVE302DI"), this));
    // The module is made by class name; if the result is not a TqzVE302DI the cast gives null and
    // nothing is printed.
    if (!w) return;
    // Both filters are needed: Numero alone would list every line of the note.
    w->GetFieldFilters().Add(kVe302dLineas, QStringLiteral("Numero"), l->FieldByName(QStringLiteral("Numero"))->AsString());
    w->GetFieldFilters().Add(kVe302dLineas, QStringLiteral("Linea"), l->FieldByName(QStringLiteral("Linea"))->AsString());
    w->ShowModuleModal();
    FreeModule(w);
}

// ------------------------------------------------------------ the line print

namespace qzVE302DI {

// Builds the page as design text. The data set names written here must be those given to the
// components in TqrLineaAlbaran's constructor, or the fields would have nothing to refer to. In
// the calls below the numbers are left, top and width.
QString DisenoLineaAlbaran()
{
    QStringList l;
    int n = 0;
    // Wraps a text in single quotes and doubles the ones inside, so that l'any becomes 'l''any'
    // and does not end the string early.
    const auto quoted = [](const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; };
    // Labels and fields draw on one counter: the title is qrLabel1, "Albarán:" is qrLabel2 and the
    // number beside it is qrDBText3.
    const auto label = [&](int x, int y, int w, const QString& caption, bool bold = false) {
        l << QStringLiteral("      object qrLabel%1: TkxQRLabel").arg(++n) << QStringLiteral("        Left = %1").arg(x)
          << QStringLiteral("        Top = %1").arg(y) << QStringLiteral("        Width = %1").arg(w)
          << QStringLiteral("        Height = 18") << QStringLiteral("        AutoSize = False")
          << QStringLiteral("        Caption = ") + quoted(caption);
        if (bold) l << QStringLiteral("        Font.Style = [fsBold]");
        l << QStringLiteral("      end");
    };
    // The data set goes in twice, as a bare reference in DataSet and as a quoted string in
    // DataSetName; both come from the same argument and so cannot differ.
    const auto field = [&](int x, int y, int w, const QString& dataSet, const QString& name) {
        l << QStringLiteral("      object qrDBText%1: TkxQRDBText").arg(++n) << QStringLiteral("        Left = %1").arg(x)
          << QStringLiteral("        Top = %1").arg(y) << QStringLiteral("        Width = %1").arg(w)
          << QStringLiteral("        Height = 18") << QStringLiteral("        AutoSize = False")
          << QStringLiteral("        DataSet = ") + dataSet << QStringLiteral("        DataField = ") + quoted(name)
          << QStringLiteral("        DataSetName = ") + quoted(dataSet) << QStringLiteral("      end");
    };
    l << QStringLiteral("object LineaAlbaran_Form: TkxDesignReport") << QStringLiteral("  object Report: TkxQuickReport")
      << QStringLiteral("    Page.PaperSize = A4") << QStringLiteral("    Page.LeftMargin = 20") << QStringLiteral("    Page.TopMargin = 20")
      << QStringLiteral("    Page.RightMargin = 20") << QStringLiteral("    Page.BottomMargin = 20")
      << QStringLiteral("    object Detalle: TkxQRBand") << QStringLiteral("      Height = 400") << QStringLiteral("      BandType = rbDetail");
    // Rows are mostly 22 apart for a height of 18, with wider steps before the bold headings. The
    // last row starts at 244 and ends at 262, well inside the band's 400.
    label(0, 0, 400, QStringLiteral("LÍNEA DE ALBARÁN"), true);
    label(0, 30, 90, QStringLiteral("Albarán:"));
    field(90, 30, 140, QStringLiteral("dcCabecera"), QStringLiteral("Numero"));
    label(260, 30, 60, QStringLiteral("Fecha:"));
    field(320, 30, 140, QStringLiteral("dcCabecera"), QStringLiteral("Fecha"));
    label(0, 52, 90, QStringLiteral("Cliente:"));
    field(90, 52, 80, QStringLiteral("dcClientes"), QStringLiteral("Codigo"));
    field(180, 52, 400, QStringLiteral("dcClientes"), QStringLiteral("Nombre"));
    label(0, 74, 90, QStringLiteral("Transportista:"));
    field(90, 74, 300, QStringLiteral("dcTransportistas"), QStringLiteral("Descripcion"));
    label(0, 96, 90, QStringLiteral("Proyecto:"));
    field(90, 96, 300, QStringLiteral("dcProyectos"), QStringLiteral("Descripcion"));
    label(0, 126, 90, QStringLiteral("Producto:"), true);
    field(90, 126, 120, QStringLiteral("dcLineas"), QStringLiteral("Producto"));
    field(220, 126, 360, QStringLiteral("dcLineas"), QStringLiteral("Descripcion"));
    label(0, 148, 90, QStringLiteral("Traducción:"));
    field(90, 148, 400, QStringLiteral("dcTraducciones"), QStringLiteral("Nombre"));
    label(0, 170, 90, QStringLiteral("Cantidad:"));
    field(90, 170, 100, QStringLiteral("dcLineas"), QStringLiteral("Cantidad"));
    label(220, 170, 70, QStringLiteral("Almacén:"));
    field(290, 170, 100, QStringLiteral("dcLineas"), QStringLiteral("Almacen"));
    label(0, 200, 200, QStringLiteral("Inspección del almacén:"), true);
    field(200, 200, 140, QStringLiteral("dcInspecciones"), QStringLiteral("Fecha"));
    label(0, 222, 90, QStringLiteral("% Humedad:"));
    field(90, 222, 80, QStringLiteral("dcInspecciones"), QStringLiteral("PorcHumedad"));
    label(190, 222, 80, QStringLiteral("% Acidez:"));
    field(270, 222, 80, QStringLiteral("dcInspecciones"), QStringLiteral("PorcAcidez"));
    label(370, 222, 100, QStringLiteral("% Impurezas:"));
    field(470, 222, 80, QStringLiteral("dcInspecciones"), QStringLiteral("PorcImpurezas"));
    label(0, 244, 90, QStringLiteral("Análisis:"));
    field(90, 244, 120, QStringLiteral("dcAnalisis"), QStringLiteral("Analisis"));
    field(220, 244, 80, QStringLiteral("dcAnalisis"), QStringLiteral("Valor"));
    // Ends Detalle and Report, so the data sets that follow belong to the form itself, which the
    // last end closes.
    l << QStringLiteral("    end") << QStringLiteral("  end");
    for (const char* ds : {"dcCabecera", "dcLineas", "dcProductos", "dcClientes", "dcTransportistas", "dcProyectos", "dcInspecciones",
                           "dcAnalisis", "dcTraducciones"})
        l << QStringLiteral("  object %1: TkxDesignDataSet").arg(QString::fromLatin1(ds)) << QStringLiteral("  end");
    l << QStringLiteral("end");
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

TqrLineaAlbaran::TqrLineaAlbaran(QObject* owner, TkxConnection* connection) : TkxQueryPageReport(owner)
{
    ReportName = QStringLiteral("Imprimir Línea");
    DesignAllowed = true;
    Layout = DisenoLineaAlbaran();
    // The third argument is the name the design uses; renaming a component here means renaming it
    // in DisenoLineaAlbaran as well.
    dcCabecera = CreateDataComponent<TdcAlbaranesVentasCab>(this, connection, QStringLiteral("dcCabecera"));
    dcLineas = CreateDataComponent<TdcAlbaranesVentasLin>(this, connection, QStringLiteral("dcLineas"));
    dcProductos = CreateDataComponent<products::TdcProductos>(this, connection, QStringLiteral("dcProductos"));
    dcClientes = CreateDataComponent<TdcClientes>(this, connection, QStringLiteral("dcClientes"));
    dcTransportistas = CreateDataComponent<masters::TdcTransportistas>(this, connection, QStringLiteral("dcTransportistas"));
    dcProyectos = CreateDataComponent<masters::TdcProyectos>(this, connection, QStringLiteral("dcProyectos"));
    dcInspecciones = CreateDataComponent<products::TdcAlmacenesInspecciones>(this, connection, QStringLiteral("dcInspecciones"));
    dcAnalisis = CreateDataComponent<products::TdcAlmacenesInspeccionesAnalisis>(this, connection, QStringLiteral("dcAnalisis"));
    dcTraducciones = CreateDataComponent<products::TdcProductosTraducciones>(this, connection, QStringLiteral("dcTraducciones"));
    // Only the lines are a source of the report. The other components are placed record by record
    // in AcceptRecord.
    GetSources().Add(dcLineas);
    // These two fields reach AcceptRecord as keyValues and go straight to SelectByPK, so they must
    // remain the key of the line, in this order.
    GetResultFields().Add(kVe302dLineas, QStringLiteral("Numero"));
    GetResultFields().Add(kVe302dLineas, QStringLiteral("Linea"));
    GetOrder().Add(kVe302dLineas, QStringLiteral("Numero"));
    GetOrder().Add(kVe302dLineas, QStringLiteral("Linea"));
    // The list's type is spelled out because the pointers are of different classes and a common
    // base would not be deduced from them.
    for (TkxDataComponent* dc : std::initializer_list<TkxDataComponent*>{dcCabecera, dcLineas, dcProductos, dcClientes, dcTransportistas,
                                                                        dcProyectos, dcInspecciones, dcAnalisis, dcTraducciones})
        DataSets.Add(dc->Query());
    Options.Add(QStringLiteral("Copias"), QStringLiteral("Copias"), ifInteger)->SetValue(Variant(1));
}

// An empty "Copias" counts as 1 and the rest goes through CopiasLineaAlbaran: 3 stays 3, 150
// becomes 1. The result is written back, so the option shows the number really used.
void TqrLineaAlbaran::BeforeExecute()
{
    TkxInputField* option = Options.FindByName(QStringLiteral("Copias"));
    const int copias = CopiasLineaAlbaran(option->GetValue().IsNull() ? 1 : option->GetValue().ToInt());
    option->SetValue(Variant(copias));
    SetCopies(copias);
}

// Nothing to add: the constructor has set the source, result fields and order, and the window
// supplies the filters.
void TqrLineaAlbaran::DefineQuery(TkxQueryMaker* maker) { Q_UNUSED(maker); }

void TqrLineaAlbaran::AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip)
{
    Q_UNUSED(copies);
    skip = !dcLineas->SelectByPK(keyValues);
    // Further copies of a line reuse the related records placed for the first one; only the line
    // itself is selected again.
    if (skip || currentCopy > 1) return;
    const auto texto = [](TkxDataComponent* dc, const char* campo) {
        return dc->FieldByName(QString::fromLatin1(campo))->AsString();
    };
    // The header has to come first, because its fields are the keys for the project, the customer
    // and the carrier, and its date chooses the inspection.
    dcCabecera->SelectByPK(dcLineas->FieldByName(QStringLiteral("Numero"))->Value());
    dcProyectos->SelectByPK(Variant(texto(dcCabecera, "Proyecto")));
    dcClientes->SelectByPK(dcCabecera->FieldByName(QStringLiteral("VenCliente"))->Value());
    dcTransportistas->SelectByPK(Variant(texto(dcCabecera, "Transportista")));
    dcProductos->SelectByPK(Variant(texto(dcLineas, "Producto")));
    // If the header was not found, an invalid date is passed instead of reading a field of an
    // empty data set.
    const bool hay = BuscarInspeccionAlmacen(*dcInspecciones, texto(dcLineas, "Almacen"),
                                            dcCabecera->DataSet()->IsEmpty() ? QDateTime()
                                                                              : dcCabecera->FieldByName(QStringLiteral("Fecha"))->AsDateTime());
    // Names, values and operators pair up by position. The select runs even without an inspection,
    // with an empty warehouse and a null date, so the analyses chosen for an earlier line are not
    // simply kept.
    dcAnalisis->SelectWhere({QStringLiteral("Almacen"), QStringLiteral("Fecha")}, 0, QStringLiteral("Analisis"),
                            VariantList{Variant(hay ? texto(dcInspecciones, "Almacen") : QString()),
                                        hay ? dcInspecciones->FieldByName(QStringLiteral("Fecha"))->Value() : Variant()},
                            VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))});
    // The translation's key is product, then language. A missing customer gives an empty language,
    // and the select still runs, for the same reason as with the analyses.
    const QString idioma = dcClientes->DataSet()->IsEmpty() ? QString() : texto(dcClientes, "Idioma");
    dcTraducciones->SelectByPK(VariantList{Variant(texto(dcLineas, "Producto")), Variant(idioma)});
}

} // namespace qzVE302DI

void TqzVE302DI::mfOnCreate()
{
    SetTitle(QStringLiteral("Imprimir Línea"));
    // The window is the parent of both the report and its connection, so they are released with
    // it. Being a separate connection, it sees the line as saved, which is why ImprimirLinea saves
    // beforehand.
    report = new qzVE302DI::TqrLineaAlbaran(this, VE302ConexionPropia(this, Connection()));
    SetReport(report);
}

} // namespace sales
