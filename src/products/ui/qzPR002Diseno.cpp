/*
 * Builds the form text of the product card and its statistics from lists of dataset fields and
 * stores it as the window's design. The two window-specific functions choose pages, columns and
 * fields, InstalarDiseno decides whether a design is needed, and TextoDiseno lays the fields out
 * and writes the text. Positions come from measured label and edit widths, so the columns adapt to
 * the captions. The windows must have created their datasets first, because labels, types and
 * display formats are read from the fields.
 */
#include "products/ui/qzPR002Diseno.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/windows/kxUMFData.h"
#include "products/dmProductos.h"
#include "products/ui/qzPR002.h"
#include "products/ui/qzPR002E.h"
#include "stock/dmMovimientos.h"

#include <QFont>
#include <QFontMetrics>

namespace products {

namespace {

// Quotes a string for the form text, where an apostrophe inside it is written twice: D'Or becomes
// 'D''Or'. Captions and field names go through here so that such a character can't end the string
// early.
QString QuotedPR002(const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }

// Gives an edit's width in pixels. The options test comes before the type, so a numeric field with
// options is sized by its choices: a longest choice of 90 pixels gives 126, while one of 50 gives
// 86 and is raised to the minimum of 100.
int EditWidthPR002(const TField* f, const QFontMetrics& metrics)
{
    // A field of options ("Base Cálculo") shows its longest choice whole
    // beside the drop-down button.
    if (f->DisplayFormat().startsWith(u'|')) {
        QStringList options;
        SplitOptions(f->DisplayFormat(), options);
        int widest = 0;
        for (const QString& o : options) widest = std::max(widest, metrics.horizontalAdvance(o));
        return std::max(100, widest + 36);
    }
    switch (f->DataType()) {
    // Eight pixels per character within limits: a display width of 10 gives 80 and is raised to
    // 120, 20 gives 160, and 40 gives 320 and is cut to 260.
    case TFieldType::String: return std::clamp(8 * f->DisplayWidth(), 120, 260);
    // A memo ("Mensaje Aviso") shows its first words on one line; the
    // whole text opens from its button.
    case TFieldType::Memo: return 260;
    case TFieldType::DateTime:
    case TFieldType::Date: return 120;
    default: return 100;
    }
}

} // namespace

QString TextoDiseno(const QList<TPaginaDiseno>& paginas)
{
    // The measuring font has to match the Font.Name and Font.Height written for each label below.
    // The labels have a fixed width with AutoSize off, so a different font there could cut their
    // captions.
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    QString s;
    const auto line = [&s](int indent, const QString& text) { s += QString(indent, u' ') + text + QStringLiteral("\r\n"); };
    // The longest column of all pages sets the form height, at 22 pixels a row plus 140 for the
    // rest. Twelve fields give 12 * 22 + 140 = 404. Fields the dataset lacks are counted here too,
    // although they take no row later.
    int alto = 0;
    for (const TPaginaDiseno& p : paginas)
        for (const TColumnaDiseno& c : p.Columnas) alto = std::max(alto, static_cast<int>(c.size()));
    line(0, QStringLiteral("object Ficha_Form: TkxDesignDBForm"));
    line(2, QStringLiteral("Left = 16"));
    line(2, QStringLiteral("Top = 99"));
    line(2, QStringLiteral("Width = 900"));
    line(2, QStringLiteral("Height = %1").arg(alto * 22 + 140));
    line(2, QStringLiteral("PixelsPerInch = 96"));
    line(2, QStringLiteral("TextHeight = 13"));
    line(2, QStringLiteral("object DesignerArea: TPanel"));
    line(4, QStringLiteral("Align = alClient"));
    line(4, QStringLiteral("BevelOuter = bvNone"));
    line(4, QStringLiteral("Color = 15921906"));
    line(4, QStringLiteral("TabOrder = 0"));
    line(4, QStringLiteral("object PageControl: TkxPageControl"));
    line(6, QStringLiteral("ActivePage = TabSheet1"));
    line(6, QStringLiteral("Align = alClient"));
    line(6, QStringLiteral("HotTrack = True"));
    line(6, QStringLiteral("TabOrder = 0"));
    // Both counters run on across columns and pages. Restarting n on a new page would repeat
    // component names such as kxLabel1 within the same form.
    int n = 0, order = 0;
    for (int page = 0; page < paginas.size(); ++page) {
        const TPaginaDiseno& p = paginas[page];
        line(6, QStringLiteral("object TabSheet%1: TTabSheet").arg(page + 1));
        line(8, QStringLiteral("Caption = ") + QuotedPR002(p.Titulo));
        line(8, QStringLiteral("object kxFrame%1: TkxFrame").arg(page + 1));
        line(10, QStringLiteral("Align = alClient"));
        line(10, QStringLiteral("Color = 15921906"));
        line(10, QStringLiteral("InnerEdges = []"));
        line(10, QStringLiteral("OuterEdges = []"));
        line(10, QStringLiteral("TabOrder = 0"));
        int x = 10;
        for (const TColumnaDiseno& columna : p.Columnas) {
            int etiquetas = 0, edits = 0;
            QList<const TField*> campos;
            for (const TCampoDiseno& c : columna) {
                const TField* f = c.DataSet ? c.DataSet->FindField(c.Campo) : nullptr;
                // A missing field is kept as null so that campos[i] still belongs to columna[i];
                // the second pass needs that match to name the edit's dataset.
                campos << f;
                if (!f) continue;
                etiquetas = std::max(etiquetas, metrics.horizontalAdvance(f->DisplayLabel() + u':'));
                edits = std::max(edits, EditWidthPR002(f, metrics));
            }
            // The edits of a column share one left edge, 8 pixels after its widest label. With x =
            // 10, labels of 100 and edits of 120, the edits start at 118 and the next column at
            // 118 + 120 + 30 = 268.
            const int right = x + etiquetas + 8;
            int y = 12;
            for (int i = 0; i < columna.size(); ++i) {
                const TField* f = campos[i];
                if (!f) continue;
                ++n;
                line(10, QStringLiteral("object kxLabel%1: TkxLabel").arg(n));
                line(12, QStringLiteral("Left = %1").arg(x));
                line(12, QStringLiteral("Top = %1").arg(y + 2));
                line(12, QStringLiteral("Width = %1").arg(etiquetas));
                line(12, QStringLiteral("Alignment = taRightJustify"));
                line(12, QStringLiteral("AutoSize = False"));
                line(12, QStringLiteral("Caption = ") + QuotedPR002(f->DisplayLabel() + u':'));
                line(12, QStringLiteral("Font.Color = clNavy"));
                line(12, QStringLiteral("Font.Height = -11"));
                line(12, QStringLiteral("Font.Name = 'Verdana'"));
                line(12, QStringLiteral("Font.Style = []"));
                line(10, QStringLiteral("end"));
                line(10, QStringLiteral("object kxDBEdit%1: TkxDBEdit").arg(n));
                line(12, QStringLiteral("Left = %1").arg(right));
                line(12, QStringLiteral("Top = %1").arg(y));
                line(12, QStringLiteral("Width = %1").arg(EditWidthPR002(f, metrics)));
                line(12, QStringLiteral("Height = 17"));
                line(12, QStringLiteral("DataSource = DS") + TkxMFData::DataSetDesignName(columna[i].DataSet));
                line(12, QStringLiteral("DataField = ") + QuotedPR002(f->FieldName()));
                line(12, QStringLiteral("TabOrder = %1").arg(++order));
                line(10, QStringLiteral("end"));
                // Only a field actually written moves down a row, so a missing one leaves no gap.
                y += 22;
            }
            x = right + edits + 30;
        }
        // Each object opened above needs its own end: these two close the frame and the tab sheet,
        // and the three after the loop close the page control, the panel and the form.
        line(8, QStringLiteral("end"));
        line(6, QStringLiteral("end"));
    }
    line(4, QStringLiteral("end"));
    line(2, QStringLiteral("end"));
    line(0, QStringLiteral("end"));
    return s;
}

void InstalarDiseno(TkxMFData& window, const QList<TPaginaDiseno>& paginas)
{
    const QString id = window.ClassName().isEmpty() ? QString::fromLatin1(window.metaObject()->className()) : window.ClassName();
    TkxDCFormStore store(window.Connection());
    store.Initialize();
    TkxDCFormStore::Design design;
    const QString form = QStringLiteral("Form");
    // Any stored design with content wins, including one written here on an earlier opening. A
    // change to the field lists therefore reaches only windows with nothing stored under this id;
    // a stored but empty design is replaced.
    if (store.ReadDesign(id, form, 1, design) && !design.Object.isEmpty()) return;
    store.WriteDesign(id, form, TextoDiseno(paginas), 1);
}

void InstalarDisenoFicha(TqzPR002& w)
{
    TDataSet* p = w.dcProductos->Query();
    TDataSet* s = w.dcStocks->Query();
    TDataSet* v = w.Variables->DataSet();
    // Pairs each name with its dataset without checking it. A name the dataset lacks is dropped
    // silently by TextoDiseno, so a misspelt one shows up only as an edit that isn't there.
    const auto campos = [](TDataSet* ds, std::initializer_list<const char*> names) {
        TColumnaDiseno c;
        for (const char* n : names) c << TCampoDiseno{ds, QString::fromLatin1(n)};
        return c;
    };
    TColumnaDiseno generales1 = campos(p, {"Codigo", "Nombre", "Alias", "Referencia", "CodBarras", "Categoria"});
    // One column can mix datasets, because each entry carries its own. The list order is the order
    // on screen and of the tab stops, which puts the category's description right below its code.
    generales1 << campos(v, {"DescripcionCategoria"});
    generales1 << campos(p, {"TipoIVA", "GrupoContable", "UnidadMedidaBase", "UnidadMedidaCompra", "UnidadMedidaVenta"});
    TColumnaDiseno generales2 = campos(p, {"Estatus", "Bloqueado", "MensajeAviso"});
    generales2 << campos(s, {"Almacen", "StockActual", "StockPdtServir", "StockPdtRecibir", "StockMinimo", "Ubicacion"});
    TColumnaDiseno precios1 = campos(p, {"TCCosteEstandard", "TCDto1", "TCDto2", "TCRecargo1", "TCRecargo2", "CALCosteNeto",
                                         "UltimoCoste"});
    TColumnaDiseno precios2 = campos(p, {"TVBaseCalculo", "TVMargen", "TVRedondeo", "TVTarifaVenta", "CALPrecioConIVA",
                                         "PreveedorHabitual"});
    precios2 << campos(v, {"NombreProveedorHabitual"}) << campos(p, {"ProveedorUltimo"}) << campos(v, {"NombreProveedorUltimo"});
    TColumnaDiseno varios1 = campos(p, {"Trazabilidad", "AccesoRestringido", "Fitosanitario", "NumRegistroFitosanitario",
                                        "CALClasificacionFitosanitario", "CodDtoCantVent", "eCommerceId"});
    TColumnaDiseno varios2 = campos(p, {"FechaAlta", "TCActualizada", "TVActualizada", "Comentario"});
    InstalarDiseno(w, {{QStringLiteral("Generales"), {generales1, generales2}},
                       {QStringLiteral("Precios"), {precios1, precios2}},
                       {QStringLiteral("Varios"), {varios1, varios2}}});
}

void InstalarDisenoEstadisticas(TqzPR002E& w)
{
    TDataSet* p = w.ProductosDataSet();
    TDataSet* e = w.Estadisticas->DataSet();
    TColumnaDiseno producto{{p, QStringLiteral("Codigo")}, {p, QStringLiteral("Nombre")}};
    for (const char* n : {"UltimoMovimiento", "UltimaCompra", "UltimaVenta"}) producto << TCampoDiseno{e, QString::fromLatin1(n)};
    QList<TColumnaDiseno> columnas{producto};
    // Last year comes first, so its column stands to the left of this year's. Each has 14 rows:
    // the period, Mes1 to Mes12 and the total, named as the sales component defines them.
    for (TkxMemoryDataComponent* ventas : {w.VentasAnteriores, w.VentasActuales}) {
        TColumnaDiseno c{{ventas->DataSet(), QStringLiteral("Periodo")}};
        for (int m = 1; m <= 12; ++m) c << TCampoDiseno{ventas->DataSet(), QStringLiteral("Mes%1").arg(m)};
        c << TCampoDiseno{ventas->DataSet(), QStringLiteral("Total")};
        columnas << c;
    }
    InstalarDiseno(w, {{QStringLiteral("Estadísticas"), columnas}});
}

} // namespace products
