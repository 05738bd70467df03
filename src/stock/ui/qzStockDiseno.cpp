/*
 * Builds window designs as text and stores them in the database where there is none. Both
 * generators share the header layout of DisenoCabecera and the ending of DisenoCompleto, and
 * differ in the body between them: a grid or a docked module. AsegurarDisenoStock receives the
 * generator as a function and calls it only when the store holds no usable design for the class.
 */
#include "stock/ui/qzStockDiseno.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxUMFData.h"

#include <QFont>
#include <QFontMetrics>
#include <QSet>
#include <QStringList>

namespace stock {

namespace {

// A single apostrophe would end the quoted caption in the design, so it is doubled: L'any becomes
// L''any. The copy is needed because replace changes the string itself.
QString TextoDiseno(const QString& s) { return QString(s).replace(u'\'', QStringLiteral("''")); }

} // namespace

namespace {

// The design up to the header panel's end; `orden` gives the tab order
// that follows.
QStringList DisenoCabecera(const QString& clase, int ancho, TDataSet* cabecera, const TFilasDiseno& filas, int& altoCabecera,
                           int& orden)
{
    // The label widths are measured in this font, so the edits sit well beside their labels when
    // the window draws with a similar one.
    QFont fuente(QStringLiteral("Verdana"));
    fuente.setPixelSize(11);
    const QFontMetrics medidas(fuente);
    // Each row takes 26 pixels, with 8 above and 6 below: three rows give 8 + 78 + 6 = 92. The
    // body starts at this height.
    altoCabecera = 8 + 26 * static_cast<int>(filas.size()) + 6;
    QStringList t;
    const auto linea = [&t](int nivel, const QString& texto) { t << QString(nivel * 2, u' ') + texto; };
    linea(0, QStringLiteral("object %1_Form: TkxDesignDBForm").arg(clase));
    linea(1, QStringLiteral("Width = %1").arg(ancho));
    linea(1, QStringLiteral("Height = 520"));
    linea(1, QStringLiteral("object DesignerArea: TPanel"));
    linea(2, QStringLiteral("Align = alClient"));
    linea(2, QStringLiteral("object PanelCabecera: TkxPanel"));
    for (const QString& p : {QStringLiteral("Left = 0"), QStringLiteral("Top = 0"), QStringLiteral("Width = %1").arg(ancho),
                             QStringLiteral("Height = %1").arg(altoCabecera), QStringLiteral("Align = alTop"),
                             QStringLiteral("TabOrder = 0")})
        linea(3, p);
    const QString fuenteDatos = QStringLiteral("DS") + TkxMFData::DataSetDesignName(cabecera);
    // Counts on across the rows, starting after the panel's own 0. With five fields found they get
    // 1 to 5, and the caller receives 6 for the grid.
    orden = 1;
    for (int fila = 0; fila < filas.size(); ++fila) {
        int x = 8;
        const int top = 8 + fila * 26;
        for (const TCampoDiseno& c : filas[fila]) {
            const QString campo = QString::fromLatin1(c.Campo);
            const TField* f = cabecera->FindField(campo);
            // A field that the dataset lacks is left out without a gap and without using a tab
            // number, though its row keeps its height.
            if (!f) continue;
            const QString etiqueta = f->DisplayLabel() + u':';
            const int anchoEtiqueta = medidas.horizontalAdvance(etiqueta) + 4;
            linea(3, QStringLiteral("object lbl%1: TkxLabel").arg(campo));
            linea(4, QStringLiteral("Left = %1").arg(x));
            linea(4, QStringLiteral("Top = %1").arg(top + 2));
            linea(4, QStringLiteral("Width = %1").arg(anchoEtiqueta));
            linea(4, QStringLiteral("Caption = '%1'").arg(TextoDiseno(etiqueta)));
            linea(4, QStringLiteral("Font.Color = clNavy"));
            linea(3, QStringLiteral("end"));
            linea(3, QStringLiteral("object %1: TkxDBEdit").arg(campo));
            linea(4, QStringLiteral("Left = %1").arg(x + anchoEtiqueta + 4));
            linea(4, QStringLiteral("Top = %1").arg(top));
            linea(4, QStringLiteral("Width = %1").arg(c.Ancho));
            linea(4, QStringLiteral("Height = 19"));
            linea(4, QStringLiteral("TabOrder = %1").arg(orden++));
            linea(4, QStringLiteral("DataSource = ") + fuenteDatos);
            linea(4, QStringLiteral("DataField = '%1'").arg(campo));
            linea(3, QStringLiteral("end"));
            // For a label of 64 pixels and an edit of 100, the edit starts at 8 + 64 + 4 = 76 and
            // the next label at 192. Nothing wraps at the window's width, so the caller has to
            // choose rows that fit.
            x += anchoEtiqueta + 4 + c.Ancho + 16;
        }
    }
    // Closes the header panel only. The form and DesignerArea stay open for the body, and
    // DisenoCompleto closes them.
    linea(2, QStringLiteral("end"));
    return t;
}

// The body below the header (already indented), then the design's end.
QString DisenoCompleto(QStringList t, const QString& objeto, const QStringList& propiedades)
{
    // The indentation continues that of DisenoCabecera: the body is a sibling of the header panel,
    // and the last two "end" lines belong to DesignerArea and the form.
    t << QStringLiteral("    object ") + objeto;
    for (const QString& p : propiedades) t << QStringLiteral("      ") + p;
    t << QStringLiteral("    end") << QStringLiteral("  end") << QStringLiteral("end");
    return t.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

// The grid takes what the header leaves of the 520 pixels: with three header rows, 520 - 92 = 428.
// The 520 is also written in DisenoCabecera, and both must change together.
QString DisenoCabeceraLineas(const QString& clase, int ancho, TDataSet* cabecera, const TFilasDiseno& filas, TDataSet* lineas,
                             const QString& columnas)
{
    int alto = 0;
    int orden = 0;
    QStringList t = DisenoCabecera(clase, ancho, cabecera, filas, alto, orden);
    return DisenoCompleto(t, QStringLiteral("GridPanel: TkxGridPanel"),
                          {QStringLiteral("Left = 0"), QStringLiteral("Top = %1").arg(alto), QStringLiteral("Width = %1").arg(ancho),
                           QStringLiteral("Height = %1").arg(520 - alto), QStringLiteral("Align = alClient"),
                           QStringLiteral("TabOrder = %1").arg(orden), QStringLiteral("DefaultColumns = '%1'").arg(columnas),
                           QStringLiteral("DataSource = DS") + TkxMFData::DataSetDesignName(lineas)});
}

// The same layout, with a panel that names a module in place of the grid's columns and data
// source.
QString DisenoCabeceraVentana(const QString& clase, int ancho, TDataSet* cabecera, const TFilasDiseno& filas, const QString& modulo)
{
    int alto = 0;
    int orden = 0;
    QStringList t = DisenoCabecera(clase, ancho, cabecera, filas, alto, orden);
    return DisenoCompleto(t, QStringLiteral("PanelLineas: TkxDockPanel"),
                          {QStringLiteral("Left = 0"), QStringLiteral("Top = %1").arg(alto), QStringLiteral("Width = %1").arg(ancho),
                           QStringLiteral("Height = %1").arg(520 - alto), QStringLiteral("Align = alClient"),
                           QStringLiteral("Module = '%1'").arg(modulo)});
}

void AsegurarDisenoStock(TkxConnection* connection, const QString& clase, const std::function<QString()>& diseno)
{
    // The databases and classes seen with their design (the GUI thread's).
    static QSet<QString> vistos;
    // The key tells apart databases as well as classes, and the lower case makes spellings of one
    // class share an entry. The separator is a control character, so neighbouring parts cannot run
    // together: "a" and "bc" differ from "ab" and "c".
    const QString clave = QStringList{QString::number(int(connection->Backend())), connection->Server(), QString::number(connection->Port()),
                                      connection->GetDatabase(), connection->DatabaseFile(), connection->Schema(), clase.toLower()}
                              .join(u'\x1f');
    if (vistos.contains(clave)) return;
    TkxDCFormStore store(connection);
    store.Initialize();
    TkxDCFormStore::Design guardado;
    // A stored design that is not empty is kept, so a change in the generator does not reach
    // databases that already have one. If writing fails the class is not remembered, and the next
    // call tries again.
    if (!store.ReadDesign(clase, QStringLiteral("Form"), 1, guardado) || guardado.Object.isEmpty())
        if (!store.WriteDesign(clase, QStringLiteral("Form"), diseno(), 1)) return;
    vistos.insert(clave);
}

} // namespace stock
