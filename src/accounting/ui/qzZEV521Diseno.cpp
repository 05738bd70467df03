#include "accounting/ui/qzZEV521Diseno.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxUMFData.h"

#include <QList>

namespace accounting {

namespace {

// A labelled edit: the field and the edit's width. The edits of a row
// follow one another, each after its label.
struct TCampoZEV521 {
    const char* Campo;
    int Ancho;
};
using TFilasZEV521 = QList<QList<TCampoZEV521>>;

// The header, two rows.
const TFilasZEV521 kCabeceraZEV521 = {
    {{"Ejercicio", 60}, {"Numero", 80}, {"Fecha", 90}, {"Tipo", 90}, {"Estado", 90}, {"Mes", 40}},
    {{"Diario", 60}, {"Justificante", 80}, {"Origen", 110}, {"OrigenDocumento", 100}, {"Comentario", 120}},
};

// The figures below the lines, two rows.
const TFilasZEV521 kVariablesZEV521 = {
    {{"CuentaTitulo", 300}, {"CuentaDebe", 100}, {"CuentaHaber", 100}, {"CuentaSaldo", 100}},
    {{"Modelo", 150}, {"Centro", 120}, {"TotalDebe", 90}, {"TotalHaber", 90}, {"Diferencia", 90}},
};

const char* const kEtiquetasVariablesZEV521[][2] = {
    {"CuentaTitulo", "Cuenta"}, {"CuentaDebe", "Debe"},      {"CuentaHaber", "Haber"},      {"CuentaSaldo", "Saldo"},
    {"Modelo", "Modelo"},       {"Centro", "Centro"},        {"TotalDebe", "Total Debe"},   {"TotalHaber", "Total Haber"},
    {"Diferencia", "Diferencia"},
};

QString TextoZEV521(const QString& s) { return QString(s).replace(u'\'', QStringLiteral("''")); }

QString EtiquetaZEV521(TDataSet* ds, const char* campo, bool variables)
{
    if (variables)
        for (const auto& e : kEtiquetasVariablesZEV521)
            if (qstrcmp(e[0], campo) == 0) return QString::fromUtf8(e[1]);
    const TField* f = ds->FindField(QString::fromLatin1(campo));
    return f ? f->DisplayLabel() : QString::fromLatin1(campo);
}

} // namespace

QString ColumnasLineasZEV521()
{
    return QStringLiteral("Linea;Cuenta;Concepto;Documento;CALDebe;CALHaber;Signo;Centro;Modelo;FacturaLibro;FacturaNumero");
}

QString DisenoZEV521(TDataSet* cabecera, TDataSet* lineas, TDataSet* variables)
{
    QStringList l;
    const auto line = [&l](int nivel, const QString& text) { l << QString(nivel * 2, u' ') + text; };
    int orden = 0;
    // A panel of labelled edits over one dataset.
    const auto panel = [&](const QString& nombre, const char* align, int alto, TDataSet* ds, const TFilasZEV521& filas,
                           const QString& prefijo, bool variables) {
        line(2, QStringLiteral("object %1: TkxPanel").arg(nombre));
        line(3, QStringLiteral("Left = 0"));
        line(3, QStringLiteral("Top = 0"));
        line(3, QStringLiteral("Width = 940"));
        line(3, QStringLiteral("Height = %1").arg(alto));
        line(3, QStringLiteral("Align = %1").arg(QLatin1String(align)));
        line(3, QStringLiteral("TabOrder = %1").arg(orden++));
        const QString fuente = QStringLiteral("DS") + TkxMFData::DataSetDesignName(ds);
        for (int fila = 0; fila < filas.size(); ++fila) {
            int x = 8;
            const int top = 8 + fila * 26;
            for (const TCampoZEV521& c : filas[fila]) {
                const QString campo = QString::fromLatin1(c.Campo);
                if (!ds->FindField(campo)) continue;
                const QString etiqueta = EtiquetaZEV521(ds, c.Campo, variables);
                const int anchoEtiqueta = 6 * static_cast<int>(etiqueta.size()) + 8;
                line(3, QStringLiteral("object lbl%1%2: TkxLabel").arg(prefijo, campo));
                line(4, QStringLiteral("Left = %1").arg(x));
                line(4, QStringLiteral("Top = %1").arg(top + 2));
                line(4, QStringLiteral("Width = %1").arg(anchoEtiqueta));
                line(4, QStringLiteral("Caption = '%1:'").arg(TextoZEV521(etiqueta)));
                line(4, QStringLiteral("Font.Color = clNavy"));
                line(3, QStringLiteral("end"));
                line(3, QStringLiteral("object %1%2: TkxDBEdit").arg(prefijo, campo));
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
    };
    line(0, QStringLiteral("object TqzZEV521_Form: TkxDesignDBForm"));
    line(1, QStringLiteral("Width = 940"));
    line(1, QStringLiteral("Height = 520"));
    line(1, QStringLiteral("object DesignerArea: TPanel"));
    line(2, QStringLiteral("Align = alClient"));
    panel(QStringLiteral("PanelCabecera"), "alTop", 62, cabecera, kCabeceraZEV521, QString(), false);
    panel(QStringLiteral("PanelVariables"), "alBottom", 62, variables, kVariablesZEV521, QStringLiteral("Var"), true);
    line(2, QStringLiteral("object GridPanel: TkxGridPanel"));
    line(3, QStringLiteral("Left = 0"));
    line(3, QStringLiteral("Top = 62"));
    line(3, QStringLiteral("Width = 940"));
    line(3, QStringLiteral("Height = 396"));
    line(3, QStringLiteral("Align = alClient"));
    line(3, QStringLiteral("TabOrder = %1").arg(orden++));
    line(3, QStringLiteral("DefaultColumns = '%1'").arg(ColumnasLineasZEV521()));
    line(3, QStringLiteral("DataSource = DS") + TkxMFData::DataSetDesignName(lineas));
    line(2, QStringLiteral("end"));
    line(1, QStringLiteral("end"));
    line(0, QStringLiteral("end"));
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void AsegurarDisenoZEV521(TkxConnection* connection, TDataSet* cabecera, TDataSet* lineas, TDataSet* variables)
{
    TkxDCFormStore store(connection);
    store.Initialize();
    TkxDCFormStore::Design design;
    const QString form = QStringLiteral("Form");
    if (store.ReadDesign(QStringLiteral("TqzZEV521"), form, 1, design) && !design.Object.isEmpty()) return;
    store.WriteDesign(QStringLiteral("TqzZEV521"), form, DisenoZEV521(cabecera, lineas, variables), 1);
}

} // namespace accounting
