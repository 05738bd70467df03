#include "accounting/ui/qzZEV531Diseno.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxUMFData.h"

#include <QList>

namespace accounting {

namespace {

// A labelled edit: the field, its label and the edit's width.
struct TCampoZEV531 {
    const char* Campo;
    const char* Etiqueta;
    int Ancho;
};

const QList<QList<TCampoZEV531>> kCabeceraZEV531 = {
    {{"Texto1", "Cuenta", 100}, {"Texto2", "Titulo", 420}},
    {{"Money1", "Debe", 110}, {"Money2", "Haber", 110}, {"Money3", "Saldo", 110}, {"Money4", "Saldo Cartera", 120}},
};

QString TextoZEV531(const QString& s) { return QString(s).replace(u'\'', QStringLiteral("''")); }

} // namespace

QString ColumnasLineasZEV531()
{
    return QStringLiteral("Fecha;Numero;Concepto;Documento;Debe;Haber;Saldo;Punteo");
}

QString DisenoZEV531(TDataSet* cabecera, TDataSet* lineas)
{
    QStringList l;
    const auto line = [&l](int nivel, const QString& text) { l << QString(nivel * 2, u' ') + text; };
    int orden = 0;
    line(0, QStringLiteral("object TqzZEV531_Form: TkxDesignDBForm"));
    line(1, QStringLiteral("Width = 900"));
    line(1, QStringLiteral("Height = 520"));
    line(1, QStringLiteral("object DesignerArea: TPanel"));
    line(2, QStringLiteral("Align = alClient"));
    line(2, QStringLiteral("object PanelCabecera: TkxPanel"));
    line(3, QStringLiteral("Left = 0"));
    line(3, QStringLiteral("Top = 0"));
    line(3, QStringLiteral("Width = 900"));
    line(3, QStringLiteral("Height = 62"));
    line(3, QStringLiteral("Align = alTop"));
    line(3, QStringLiteral("TabOrder = %1").arg(orden++));
    const QString fuente = QStringLiteral("DS") + TkxMFData::DataSetDesignName(cabecera);
    for (int fila = 0; fila < kCabeceraZEV531.size(); ++fila) {
        int x = 8;
        const int top = 8 + fila * 26;
        for (const TCampoZEV531& c : kCabeceraZEV531[fila]) {
            const QString campo = QString::fromLatin1(c.Campo);
            if (!cabecera->FindField(campo)) continue;
            const QString etiqueta = QString::fromUtf8(c.Etiqueta);
            const int anchoEtiqueta = 6 * static_cast<int>(etiqueta.size()) + 8;
            line(3, QStringLiteral("object lbl%1: TkxLabel").arg(campo));
            line(4, QStringLiteral("Left = %1").arg(x));
            line(4, QStringLiteral("Top = %1").arg(top + 2));
            line(4, QStringLiteral("Width = %1").arg(anchoEtiqueta));
            line(4, QStringLiteral("Caption = '%1:'").arg(TextoZEV531(etiqueta)));
            line(4, QStringLiteral("Font.Color = clNavy"));
            line(3, QStringLiteral("end"));
            line(3, QStringLiteral("object %1: TkxDBEdit").arg(campo));
            line(4, QStringLiteral("Left = %1").arg(x + anchoEtiqueta + 4));
            line(4, QStringLiteral("Top = %1").arg(top));
            line(4, QStringLiteral("Width = %1").arg(c.Ancho));
            line(4, QStringLiteral("Height = 19"));
            line(4, QStringLiteral("TabOrder = %1").arg(orden++));
            line(4, QStringLiteral("DataSource = ") + fuente);
            line(4, QStringLiteral("DataField = '%1'").arg(campo));
            line(3, QStringLiteral("end"));
            x += anchoEtiqueta + 4 + c.Ancho + 16;
        }
    }
    line(2, QStringLiteral("end"));
    line(2, QStringLiteral("object GridPanel: TkxGridPanel"));
    line(3, QStringLiteral("Left = 0"));
    line(3, QStringLiteral("Top = 62"));
    line(3, QStringLiteral("Width = 900"));
    line(3, QStringLiteral("Height = 458"));
    line(3, QStringLiteral("Align = alClient"));
    line(3, QStringLiteral("TabOrder = %1").arg(orden++));
    line(3, QStringLiteral("DefaultColumns = '%1'").arg(ColumnasLineasZEV531()));
    line(3, QStringLiteral("DataSource = DS") + TkxMFData::DataSetDesignName(lineas));
    line(2, QStringLiteral("end"));
    line(1, QStringLiteral("end"));
    line(0, QStringLiteral("end"));
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void AsegurarDisenoZEV531(TkxConnection* connection, const QString& clase, TDataSet* cabecera, TDataSet* lineas)
{
    TkxDCFormStore store(connection);
    store.Initialize();
    TkxDCFormStore::Design design;
    const QString form = QStringLiteral("Form");
    if (store.ReadDesign(clase, form, 1, design) && !design.Object.isEmpty()) return;
    store.WriteDesign(clase, form, DisenoZEV531(cabecera, lineas), 1);
}

} // namespace accounting
