/*
 * Turns tables of field names and widths into the text of the entry window's design. Each table
 * row is first given its captions, from a fixed list or from the dataset's fields, and the panels
 * and the grid are then written one after another into a single text between Inicio and Fin.
 */
#include "accounting/ui/qzZEV521Diseno.h"

#include "accounting/ui/zevDisenos_p.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"

#include <QList>

namespace accounting {

namespace {

// A labelled edit: the field and the edit's width.
struct TCampoZEV521 {
    const char* Campo;
    // The edits of a row share the form's width of 940 with their labels; the widest row takes 300
    // + 100 + 100 + 100 = 600.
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

// Captions that replace the fields' own in the lower panel, so CuentaDebe reads "Debe". A field
// without a pair here gets its DisplayLabel.
const char* const kEtiquetasVariablesZEV521[][2] = {
    {"CuentaTitulo", "Cuenta"}, {"CuentaDebe", "Debe"},      {"CuentaHaber", "Haber"},      {"CuentaSaldo", "Saldo"},
    {"Modelo", "Modelo"},       {"Centro", "Centro"},        {"TotalDebe", "Total Debe"},   {"TotalHaber", "Total Haber"},
    {"Diferencia", "Diferencia"},
};

QString EtiquetaZEV521(TDataSet* ds, const char* campo, bool variables)
{
    if (variables)
        for (const auto& e : kEtiquetasVariablesZEV521)
            if (qstrcmp(e[0], campo) == 0) return QString::fromUtf8(e[1]);
    // A field the dataset lacks is captioned with its own name, so it doesn't stop the design from
    // being built.
    const TField* f = ds->FindField(QString::fromLatin1(campo));
    return f ? f->DisplayLabel() : QString::fromLatin1(campo);
}

// The rows with each field's label.
disenos::TFilas FilasZEV521(TDataSet* ds, const TFilasZEV521& filas, bool variables)
{
    disenos::TFilas r;
    for (const auto& fila : filas) {
        QList<disenos::TCampoFila> campos;
        for (const TCampoZEV521& c : fila)
            campos << disenos::TCampoFila{QString::fromLatin1(c.Campo), EtiquetaZEV521(ds, c.Campo, variables), c.Ancho};
        r << campos;
    }
    return r;
}

} // namespace

QString ColumnasLineasZEV521()
{
    return QStringLiteral("Linea;Cuenta;Concepto;Documento;CALDebe;CALHaber;Signo;Centro;Modelo;FacturaLibro;FacturaNumero");
}

QString DisenoZEV521(TDataSet* cabecera, TDataSet* lineas, TDataSet* variables)
{
    disenos::TTextoDiseno t;
    int orden = 0;
    t.Inicio(QStringLiteral("TqzZEV521"), 940, 520);
    disenos::PanelFilas(t, QStringLiteral("PanelCabecera"), QStringLiteral("alTop"), 940, 62, cabecera,
                        FilasZEV521(cabecera, kCabeceraZEV521, false), QString(), orden);
    disenos::PanelFilas(t, QStringLiteral("PanelVariables"), QStringLiteral("alBottom"), 940, 62, variables,
                        FilasZEV521(variables, kVariablesZEV521, true), QStringLiteral("Var"), orden);
    // The grid starts below the header's 62 and takes what both panels leave of the form's 520:
    // 520 - 62 - 62 = 396. A change to either panel's height has to be carried over here.
    disenos::PanelRejilla(t, 62, 940, 396, orden++, ColumnasLineasZEV521(), lineas);
    t.Fin();
    return t.Texto();
}

void AsegurarDisenoZEV521(TkxConnection* connection, TDataSet* cabecera, TDataSet* lineas, TDataSet* variables)
{
    // The text is handed over as a callback, so it is built only if AsegurarDiseno calls it.
    disenos::AsegurarDiseno(connection, QStringLiteral("TqzZEV521"),
                            [&] { return DisenoZEV521(cabecera, lineas, variables); });
}

} // namespace accounting
