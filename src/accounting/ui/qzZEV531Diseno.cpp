#include "accounting/ui/qzZEV531Diseno.h"

#include "accounting/ui/zevDisenos_p.h"

namespace accounting {

namespace {

// The header, two rows of labelled edits; the second row ends before 700
// pixels, the width the statement keeps beside the ticking panel.
const disenos::TFilas kCabeceraZEV531 = {
    {{"Texto1", "Cuenta", 100}, {"Texto2", "Titulo", 420}},
    {{"Money1", "Debe", 100}, {"Money2", "Haber", 100}, {"Money3", "Saldo", 100}, {"Money4", "Saldo Cartera", 110}},
};

} // namespace

QString ColumnasLineasZEV531()
{
    return QStringLiteral("Fecha;Numero;Concepto;Documento;Debe;Haber;Saldo;Punteo");
}

QString DisenoZEV531(TDataSet* cabecera, TDataSet* lineas)
{
    disenos::TTextoDiseno t;
    int orden = 0;
    t.Inicio(QStringLiteral("TqzZEV531"), 900, 520);
    disenos::PanelFilas(t, QStringLiteral("PanelCabecera"), QStringLiteral("alTop"), 900, 62, cabecera, kCabeceraZEV531,
                        QString(), orden);
    disenos::PanelRejilla(t, 62, 900, 458, orden++, ColumnasLineasZEV531(), lineas);
    t.Fin();
    return t.Texto();
}

void AsegurarDisenoZEV531(TkxConnection* connection, const QString& clase, TDataSet* cabecera, TDataSet* lineas)
{
    disenos::AsegurarDiseno(connection, clase, [&] { return DisenoZEV531(cabecera, lineas); });
}

} // namespace accounting
