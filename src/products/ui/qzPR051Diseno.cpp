/*
 * Builds the default design of the sheet window as text, in the nested "object ... end" notation
 * of Delphi forms. Two static tables hold the content: the header's fields, and the pages with
 * their fields and docked windows. DisenoPR051 walks them in order and writes each line through
 * TEscritor, which does the indentation and the placing of fields. One tab-order counter passes
 * through the whole walk, so fields are numbered in the order they are written. PaginasPR051 takes
 * its titles from the same table and so stays in step with the tabs.
 */
#include "products/ui/qzPR051Diseno.h"

#include <QList>

namespace products {

namespace {

// Written without quotes, since it refers to a component, while DataField is a quoted string.
const QString kFuente = QStringLiteral("DSdcProductosFichaTecnica");

// Nombre is used three ways: as the edit's name, after "lbl" as the label's name, and as the
// DataField. It must therefore be a plain identifier, and unique in the design. Ancho should stay
// under 206, the room left in a 330 column after the edit's offset of 124.
struct TCampo {
    const char* Nombre;
    const char* Titulo;
    int Ancho;
};

// With alClient the size is not written and stands as 0 in the table.
struct TPanel {
    const char* Titulo; // the caption above the docked window
    const char* Modulo;
    const char* Align; // alTop, alClient, alRight, alLeft
    int Medida;        // height (alTop) or width (alRight, alLeft)
};

struct TPagina {
    const char* Titulo;
    QList<TCampo> Campos; // a row of fields above the panels
    QList<TPanel> Paneles;
};

// Doubles the quotes, as a quoted string in form text requires: d'or becomes d''or. The tables
// hold UTF-8, hence the conversion for accented titles.
QString Texto(const char* s)
{
    return QString::fromUtf8(s).replace(u'\'', QStringLiteral("''"));
}

class TEscritor {
public:
    // Two spaces per level, so level 3 starts six spaces in.
    void Linea(int nivel, const QString& texto) { m_lineas << QString(nivel * 2, u' ') + texto; }
    // Lines are joined with CRLF, and the last one is ended too.
    QString Fin() const { return m_lineas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

    // Labels and edits in rows of `porFila`, from (left, top).
    void Campos(int nivel, const QList<TCampo>& campos, int porFila, int top, int& orden)
    {
        // Fields fill a row from left to right, then go down 24. With three per row and top 8,
        // field 4 falls in column 1 of row 1: x is 8 + 330 = 338 and y is 8 + 24 = 32, which puts
        // its label at 338, 34 and its edit at 462, 32.
        const int anchoColumna = 330;
        for (int i = 0; i < campos.size(); ++i) {
            const int x = 8 + (i % porFila) * anchoColumna;
            const int y = top + (i / porFila) * 24;
            const TCampo& c = campos[i];
            Linea(nivel, QStringLiteral("object lbl%1: TkxLabel").arg(QString::fromLatin1(c.Nombre)));
            Linea(nivel + 1, QStringLiteral("Left = %1").arg(x));
            Linea(nivel + 1, QStringLiteral("Top = %1").arg(y + 2));
            Linea(nivel + 1, QStringLiteral("Width = 120"));
            Linea(nivel + 1, QStringLiteral("Caption = '%1:'").arg(Texto(c.Titulo)));
            Linea(nivel + 1, QStringLiteral("Font.Color = clNavy"));
            Linea(nivel, QStringLiteral("end"));
            Linea(nivel, QStringLiteral("object %1: TkxDBEdit").arg(QString::fromLatin1(c.Nombre)));
            Linea(nivel + 1, QStringLiteral("Left = %1").arg(x + 124));
            Linea(nivel + 1, QStringLiteral("Top = %1").arg(y));
            Linea(nivel + 1, QStringLiteral("Width = %1").arg(c.Ancho));
            Linea(nivel + 1, QStringLiteral("Height = 19"));
            // The counter belongs to the caller and is advanced here, so the next group of fields
            // carries on from it.
            Linea(nivel + 1, QStringLiteral("TabOrder = %1").arg(orden++));
            Linea(nivel + 1, QStringLiteral("DataSource = ") + kFuente);
            Linea(nivel + 1, QStringLiteral("DataField = '%1'").arg(QString::fromLatin1(c.Nombre)));
            Linea(nivel, QStringLiteral("end"));
        }
    }

private:
    QStringList m_lineas;
};

// The order of the entries is the order on screen, three to a row, and also the tab order. The
// list is built on the first call and shared afterwards.
const QList<TCampo>& CamposCabecera()
{
    static const QList<TCampo> campos = {
        {"CodProducto", "Producto", 150},      {"Revision", "Revisión", 60},           {"FechaRevision", "Fecha Revisión", 90},
        {"Descripcion", "Descripción", 190},   {"Estado", "Estado", 110},              {"FormatoImpresion", "Formato Impresión", 150},
        {"Pack", "Pack", 190},                 {"CodigoEnvase", "Código Envase", 150}, {"CodigoFCE", "Código FCE", 150},
    };
    return campos;
}

// Page order gives the tab order, and panel order the docking order. Each page ends with an
// alClient panel, which takes the space the earlier ones leave; keep it last when adding panels.
const QList<TPagina>& Paginas()
{
    static const QList<TPagina> paginas = {
        {"Descripción", {}, {{"Descripción", "TqzPR051DE", "alTop", 150}, {"Ingredientes", "TqzPR051IN", "alTop", 150}, {"Grupos Sensibles", "TqzPR051GS", "alClient", 0}}},
        {"Proceso y Claims", {}, {{"Proceso Productivo", "TqzPR051PP", "alTop", 230}, {"Claims", "TqzPR051CL", "alClient", 0}}},
        {"Caracteres", {}, {{"Caracteres Organolépticos", "TqzPR051CO", "alTop", 150}, {"Caracteres Físico-Químicos", "TqzPR051CF", "alTop", 150}, {"Caracteres Microbiológicos", "TqzPR051CM", "alClient", 0}}},
        {"Conservación y Envase", {}, {{"Utilización y Conservación", "TqzPR051UC", "alTop", 150}, {"Envase", "TqzPR051EN", "alTop", 150}, {"Embalaje", "TqzPR051EM", "alClient", 0}}},
        {"Paletización", {}, {{"Esquema de Paletización", "TqzPR051IP", "alRight", 330}, {"Paletización", "TqzPR051PA", "alClient", 0}}},
        {"Alérgenos", {}, {{"Alérgenos", "TqzPR051AL", "alClient", 0}}},
        {"Análisis Nutricional",
         {{"AnalisisNutricionalCant", "Cantidad Base", 80},
          {"AnalisisNutricionalUnidadMedida", "Unidad", 80},
          {"AnalisisNutricionalRacionCant", "Ración", 80},
          {"AnalisisNutricionalRacionesEnvase", "Raciones Envase", 80},
          {"AnalisisNutricionalTexto", "Texto", 190},
          {"AnalisisNutricionalRacionTexto", "Texto Ración", 190}},
         {{"Imagen Información Nutricional", "TqzPR051IIN", "alRight", 300}, {"Análisis Nutricional", "TqzPR051AN", "alClient", 0}}},
        {"Normas", {}, {{"Instrucciones de Etiquetado", "TqzPR051IE", "alTop", 150}, {"Instrucciones de Calidad", "TqzPR051IC", "alTop", 150}, {"Otras Normas", "TqzPR051ON", "alClient", 0}}},
        {"Imágenes", {}, {{"Imagen", "TqzPR051I", "alLeft", 480}, {"Logo", "TqzPR051IL", "alClient", 0}}},
    };
    return paginas;
}

} // namespace

// Titles are returned as they are read, without the doubled quotes that the design text needs.
QStringList PaginasPR051()
{
    QStringList titulos;
    for (const TPagina& p : Paginas()) titulos << QString::fromUtf8(p.Titulo);
    return titulos;
}

QString DisenoPR051()
{
    TEscritor e;
    int orden = 0;
    // Adding 2 before dividing by 3 rounds the rows up: nine fields give 11 / 3 = 3 rows, so 8 +
    // 72 + 4 = 84. A tenth field would open a fourth row and give 108.
    const int alturaCabecera = 8 + ((CamposCabecera().size() + 2) / 3) * 24 + 4;
    e.Linea(0, QStringLiteral("object TqzPR051_Form: TkxDesignDBForm"));
    e.Linea(1, QStringLiteral("Width = 1000"));
    e.Linea(1, QStringLiteral("Height = 600"));
    e.Linea(1, QStringLiteral("object DesignerArea: TPanel"));
    e.Linea(2, QStringLiteral("Align = alClient"));
    e.Linea(2, QStringLiteral("object Cabecera: TkxPanel"));
    e.Linea(3, QStringLiteral("Align = alTop"));
    e.Linea(3, QStringLiteral("Height = %1").arg(alturaCabecera));
    e.Campos(3, CamposCabecera(), 3, 8, orden);
    e.Linea(2, QStringLiteral("end"));
    e.Linea(2, QStringLiteral("object PageControl: TkxPageControl"));
    e.Linea(3, QStringLiteral("Align = alClient"));
    // The nine header edits take 0 to 8, so the page control gets 9 and the fields inside its
    // pages start at 10.
    e.Linea(3, QStringLiteral("TabOrder = %1").arg(orden++));
    // Counts across all pages, not per page, so the names built from it stay unique in the form.
    int panel = 0;
    for (int n = 0; n < Paginas().size(); ++n) {
        const TPagina& p = Paginas()[n];
        e.Linea(3, QStringLiteral("object TabSheet%1: TTabSheet").arg(n + 1));
        e.Linea(4, QStringLiteral("Caption = '%1'").arg(Texto(p.Titulo)));
        if (!p.Campos.isEmpty()) {
            // The name is fixed, which works while a single page of the table has fields. A second
            // such page would need a name of its own.
            e.Linea(4, QStringLiteral("object Cantidades: TkxPanel"));
            e.Linea(5, QStringLiteral("Align = alTop"));
            // The same rounding as for the header: six fields make two rows and a height of 60.
            e.Linea(5, QStringLiteral("Height = %1").arg(8 + ((p.Campos.size() + 2) / 3) * 24 + 4));
            e.Campos(5, p.Campos, 3, 8, orden);
            e.Linea(4, QStringLiteral("end"));
        }
        // Each docked window under its caption, both in a block of the page.
        for (const TPanel& d : p.Paneles) {
            ++panel;
            e.Linea(4, QStringLiteral("object Bloque%1: TkxPanel").arg(panel));
            e.Linea(5, QStringLiteral("Align = %1").arg(QString::fromLatin1(d.Align)));
            // A block docked to the top needs a height, one docked to a side a width, and alClient
            // neither.
            if (qstrcmp(d.Align, "alTop") == 0) e.Linea(5, QStringLiteral("Height = %1").arg(d.Medida));
            else if (qstrcmp(d.Align, "alClient") != 0) e.Linea(5, QStringLiteral("Width = %1").arg(d.Medida));
            e.Linea(5, QStringLiteral("object Titulo%1: TkxPanel").arg(panel));
            e.Linea(6, QStringLiteral("Align = alTop"));
            e.Linea(6, QStringLiteral("Height = 20"));
            e.Linea(6, QStringLiteral("object lblTitulo%1: TkxLabel").arg(panel));
            e.Linea(7, QStringLiteral("Left = 8"));
            e.Linea(7, QStringLiteral("Top = 3"));
            e.Linea(7, QStringLiteral("Caption = '%1'").arg(Texto(d.Titulo)));
            e.Linea(7, QStringLiteral("Font.Color = clNavy"));
            e.Linea(7, QStringLiteral("Font.Style = [fsBold]"));
            e.Linea(6, QStringLiteral("end"));
            e.Linea(5, QStringLiteral("end"));
            // Fills the block below the 20 high title, so a block of 150 leaves 130 for the docked
            // window.
            e.Linea(5, QStringLiteral("object Panel%1: TkxDockPanel").arg(panel));
            e.Linea(6, QStringLiteral("Align = alClient"));
            e.Linea(6, QStringLiteral("Module = '%1'").arg(QString::fromLatin1(d.Modulo)));
            e.Linea(5, QStringLiteral("end"));
            e.Linea(4, QStringLiteral("end"));
        }
        // Each "end" closes the object last opened at its level, so a new object must be closed
        // before its parent's "end".
        e.Linea(3, QStringLiteral("end"));
    }
    e.Linea(2, QStringLiteral("end"));
    e.Linea(1, QStringLiteral("end"));
    e.Linea(0, QStringLiteral("end"));
    return e.Fin();
}

} // namespace products
