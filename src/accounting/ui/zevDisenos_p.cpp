/*
 * Writes form designs as text, line by line, and stores them for a window class. A design is built
 * in order: Inicio opens the form and its area, the page, row and grid functions add objects at
 * level 2, and Fin closes both. The builders share one TTextoDiseno, which only appends, so the
 * order of calls is the order of the text. Labels and edits all come from EtiquetaEdit, while its
 * callers work out positions, widths and tab order.
 */
#include "accounting/ui/zevDisenos_p.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxUMFData.h"

#include <algorithm>

namespace accounting::disenos {

void TTextoDiseno::Linea(int nivel, const QString& text) { FLineas << QString(nivel * 2, u' ') + text; }

// Leaves two objects open, the form and DesignerArea, which the two "end" lines of Fin close;
// without Fin the text is unbalanced.
void TTextoDiseno::Inicio(const QString& clase, int ancho, int alto)
{
    Linea(0, QStringLiteral("object %1_Form: TkxDesignDBForm").arg(clase));
    Linea(1, QStringLiteral("Width = %1").arg(ancho));
    Linea(1, QStringLiteral("Height = %1").arg(alto));
    Linea(1, QStringLiteral("object DesignerArea: TPanel"));
    Linea(2, QStringLiteral("Align = alClient"));
}

void TTextoDiseno::Fin()
{
    Linea(1, QStringLiteral("end"));
    Linea(0, QStringLiteral("end"));
}

QString TTextoDiseno::Texto() const { return FLineas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

// Works on a copy: "Cta. d'ordre" becomes "Cta. d''ordre", so the quote does not end the design's
// string early.
QString Literal(const QString& s) { return QString(s).replace(u'\'', QStringLiteral("''")); }

void EtiquetaEdit(TTextoDiseno& t, int nivel, const TEtiquetaEdit& e)
{
    t.Linea(nivel, QStringLiteral("object lbl%1: TkxLabel").arg(e.Nombre));
    t.Linea(nivel + 1, QStringLiteral("Left = %1").arg(e.Left));
    // The label sits two pixels below the edit's top, to line its text up with the edit's: with
    // Top 10 the label is at 12 and the edit at 10.
    t.Linea(nivel + 1, QStringLiteral("Top = %1").arg(e.Top + 2));
    t.Linea(nivel + 1, QStringLiteral("Width = %1").arg(e.AnchoEtiqueta));
    if (e.Derecha) {
        t.Linea(nivel + 1, QStringLiteral("Alignment = taRightJustify"));
        // An autosized label would shrink to its text and lose the fixed width that the right
        // alignment needs.
        t.Linea(nivel + 1, QStringLiteral("AutoSize = False"));
    }
    t.Linea(nivel + 1, QStringLiteral("Caption = '%1:'").arg(Literal(e.Etiqueta)));
    t.Linea(nivel + 1, QStringLiteral("Font.Color = clNavy"));
    t.Linea(nivel, QStringLiteral("end"));
    t.Linea(nivel, QStringLiteral("object %1: TkxDBEdit").arg(e.Nombre));
    t.Linea(nivel + 1, QStringLiteral("Left = %1").arg(e.LeftEdit));
    t.Linea(nivel + 1, QStringLiteral("Top = %1").arg(e.Top));
    t.Linea(nivel + 1, QStringLiteral("Width = %1").arg(e.AnchoEdit));
    t.Linea(nivel + 1, QStringLiteral("Height = 19"));
    t.Linea(nivel + 1, QStringLiteral("TabOrder = %1").arg(e.Orden));
    t.Linea(nivel + 1, QStringLiteral("DataSource = ") + e.Fuente);
    t.Linea(nivel + 1, QStringLiteral("DataField = '%1'").arg(e.Campo));
    t.Linea(nivel, QStringLiteral("end"));
}

namespace {

int AnchoCampo(const TField* f)
{
    switch (f->DataType()) {
    // A short code keeps room for its button (the postal code's five digits).
    case TFieldType::String: return std::clamp(7 * f->DisplayWidth() + 12, 64, 250);
    case TFieldType::DateTime:
    case TFieldType::Date: return 110;
    default: return 90;
    }
}

} // namespace

void PaginasCampos(TTextoDiseno& t, TDataSet* ds, const QList<TPaginaCampos>& paginas)
{
    const QString fuente = QStringLiteral("DS") + TkxMFData::DataSetDesignName(ds);
    t.Linea(2, QStringLiteral("object PageControl: TkxPageControl"));
    t.Linea(3, QStringLiteral("Align = alClient"));
    t.Linea(3, QStringLiteral("TabOrder = 0"));
    // Counted on across columns and pages, so no two edits of the page control share a tab order.
    int orden = 0;
    for (int n = 0; n < paginas.size(); ++n) {
        const TPaginaCampos& p = paginas[n];
        t.Linea(3, QStringLiteral("object TabSheet%1: TTabSheet").arg(n + 1));
        t.Linea(4, QStringLiteral("Caption = '%1'").arg(Literal(QString::fromUtf8(p.Titulo))));
        for (int c = 0; c < p.Columnas.size(); ++c) {
            // Columns start at 8, 438, 868. An edit starts 156 after its column and is at most 250
            // wide, so the first column ends by 414, clear of the second.
            const int x = 8 + c * 430;
            int y = 10;
            for (const char* name : p.Columnas[c]) {
                const TField* f = ds->FindField(QString::fromLatin1(name));
                // Skipped before y and orden advance, so a missing field leaves neither a gap nor
                // an unused tab order.
                if (!f) continue;
                TEtiquetaEdit e;
                e.Nombre = e.Campo = QString::fromLatin1(name);
                e.Etiqueta = f->DisplayLabel();
                e.Left = x;
                e.Top = y;
                e.AnchoEtiqueta = 150;
                e.Derecha = true;
                e.LeftEdit = x + 156;
                e.AnchoEdit = AnchoCampo(f);
                e.Orden = orden++;
                e.Fuente = fuente;
                EtiquetaEdit(t, 4, e);
                y += 24;
            }
        }
        t.Linea(3, QStringLiteral("end"));
    }
    t.Linea(2, QStringLiteral("end"));
}

TFilas FilasDeCampos(TDataSet* ds, const QList<QList<TCampoAncho>>& filas)
{
    TFilas r;
    for (const auto& fila : filas) {
        QList<TCampoFila> campos;
        for (const TCampoAncho& c : fila) {
            // A field the dataset lacks still gets its entry here, under its own name; PanelFilas
            // is what leaves it out.
            const TField* f = ds->FindField(QString::fromLatin1(c.Campo));
            campos << TCampoFila{QString::fromLatin1(c.Campo), f ? f->DisplayLabel() : QString::fromLatin1(c.Campo), c.Ancho};
        }
        r << campos;
    }
    return r;
}

void PanelFilas(TTextoDiseno& t, const QString& nombre, const QString& align, int ancho, int alto, TDataSet* ds,
                const TFilas& filas, const QString& prefijo, int& orden)
{
    t.Linea(2, QStringLiteral("object %1: TkxPanel").arg(nombre));
    t.Linea(3, QStringLiteral("Left = 0"));
    t.Linea(3, QStringLiteral("Top = 0"));
    t.Linea(3, QStringLiteral("Width = %1").arg(ancho));
    t.Linea(3, QStringLiteral("Height = %1").arg(alto));
    t.Linea(3, QStringLiteral("Align = %1").arg(align));
    // The panel takes one tab order and its edits the following ones. As orden is a reference, the
    // caller can pass it on to the next panel or grid.
    t.Linea(3, QStringLiteral("TabOrder = %1").arg(orden++));
    const QString fuente = QStringLiteral("DS") + TkxMFData::DataSetDesignName(ds);
    for (int fila = 0; fila < filas.size(); ++fila) {
        int x = 8;
        const int top = 8 + fila * 26;
        for (const TCampoFila& c : filas[fila]) {
            if (!ds->FindField(c.Campo)) continue;
            TEtiquetaEdit e;
            // The prefix keeps object names apart when two panels show the same field; the
            // DataField stays the bare field name.
            e.Nombre = prefijo + c.Campo;
            e.Campo = c.Campo;
            e.Etiqueta = c.Etiqueta;
            e.Left = x;
            e.Top = top;
            // A six-character label gets 6 * 6 + 8 = 44. Starting at x = 8, its edit stands at 56,
            // and with an edit 80 wide the next label starts at 152.
            e.AnchoEtiqueta = c.AnchoEtiqueta > 0 ? c.AnchoEtiqueta : 6 * static_cast<int>(c.Etiqueta.size()) + 8;
            e.LeftEdit = x + e.AnchoEtiqueta + 4;
            e.AnchoEdit = c.Ancho;
            e.Orden = orden++;
            e.Fuente = fuente;
            EtiquetaEdit(t, 3, e);
            x += e.AnchoEtiqueta + 4 + c.Ancho + 16;
        }
    }
    t.Linea(2, QStringLiteral("end"));
}

void PanelRejilla(TTextoDiseno& t, int top, int ancho, int alto, int orden, const QString& columnas, TDataSet* lineas)
{
    t.Linea(2, QStringLiteral("object GridPanel: TkxGridPanel"));
    t.Linea(3, QStringLiteral("Left = 0"));
    t.Linea(3, QStringLiteral("Top = %1").arg(top));
    t.Linea(3, QStringLiteral("Width = %1").arg(ancho));
    t.Linea(3, QStringLiteral("Height = %1").arg(alto));
    t.Linea(3, QStringLiteral("Align = alClient"));
    t.Linea(3, QStringLiteral("TabOrder = %1").arg(orden));
    t.Linea(3, QStringLiteral("DefaultColumns = '%1'").arg(columnas));
    t.Linea(3, QStringLiteral("DataSource = DS") + TkxMFData::DataSetDesignName(lineas));
    t.Linea(2, QStringLiteral("end"));
}

// A stored design is never overwritten, so a change to the shipped text does not reach a database
// that already has one.
void AsegurarDiseno(TkxConnection* connection, const QString& clase, const std::function<QString()>& diseno)
{
    TkxDCFormStore store(connection);
    store.Initialize();
    TkxDCFormStore::Design design;
    const QString form = QStringLiteral("Form");
    // A stored design with an empty object counts as missing and is written again.
    if (store.ReadDesign(clase, form, 1, design) && !design.Object.isEmpty()) return;
    store.WriteDesign(clase, form, diseno(), 1);
}

} // namespace accounting::disenos
