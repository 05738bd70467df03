/*
 * Composes the default form layout of the remittance window as design text. DisenoCA340 stacks a
 * header of field rows, a total panel at the bottom and a grid in the space between;
 * AsegurarDisenoCA340 passes that text on as the design for a class.
 */
#include "treasury/ui/qzCA340Diseno.h"

#include "accounting/ui/zevDisenos_p.h"
#include "treasury/ui/qzCA003Diseno.h"
#include "framework/data/kxDataSet.h"

namespace treasury {

namespace {

namespace disenos = accounting::disenos;

const QList<QList<QPair<const char*, int>>> kFilasCA340 = {
    {{"Numero", 110}, {"Serie", 50}, {"Tipo", 230}, {"Estado", 120}},
    {{"Banco", 80}, {"Fecha", 110}, {"FechaPago", 110}},
    {{"Comentario", 520}},
};

} // namespace

QString DisenoCA340(const QString& clase, TDataSet* remesas, TDataSet* lineas, TDataSet* variables)
{
    const disenos::TFilas cabecera = FilasDiseno(remesas, kFilasCA340);
    // The header grows 26 per row over a base of 16: three rows give 16 + 26 * 3 = 94.
    const int alto = 16 + 26 * static_cast<int>(cabecera.size());
    disenos::TTextoDiseno t;
    int orden = 0;
    t.Inicio(clase, 1000, 560);
    disenos::PanelFilas(t, QStringLiteral("PanelRemesa"), QStringLiteral("alTop"), 1000, alto, remesas, cabecera, QString(), orden);
    disenos::PanelFilas(t, QStringLiteral("PanelTotal"), QStringLiteral("alBottom"), 1000, 36, variables,
                        FilasDiseno(variables, {{{"TotalRemesa", 120}}}), QStringLiteral("Var"), orden);
    // The grid starts where the header ends and takes what the total panel leaves: 560 - 94 - 36 =
    // 430 with three rows. Another header row would shrink it by 26.
    disenos::PanelRejilla(t, alto, 1000, 560 - alto - 36, orden++,
                          QStringLiteral("Documento;NumeroVto;FechaVto;Dias;ImportePdte;Cuenta;Nombre;CCC;TipoEfecto;"
                                         "FechaFra;Cancelado;Comentario"),
                          lineas);
    t.Fin();
    return t.Texto();
}

void AsegurarDisenoCA340(TkxConnection* connection, const QString& clase, TDataSet* remesas, TDataSet* lineas,
                         TDataSet* variables)
{
    // The text is built inside the lambda, so only if AsegurarDiseno calls it. It captures the
    // arguments by reference and must not outlive this call.
    disenos::AsegurarDiseno(connection, clase, [&] { return DisenoCA340(clase, remesas, lineas, variables); });
}

} // namespace treasury
