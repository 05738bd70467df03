/*
 * Turns a table of field names and widths into the text of a form design and offers it for
 * storage. FilasDiseno matches the table with the dataset and adds the captions, DisenoCA003 lays
 * the rows out in one panel, and AsegurarDisenoCA003 passes that work on as a function. The
 * dataset's fields must be defined beforehand, because names it lacks drop out of the design.
 */
#include "treasury/ui/qzCA003Diseno.h"

#include "accounting/ui/zevDisenos_p.h"
#include "framework/data/kxDataSet.h"

namespace treasury {

namespace {

namespace disenos = accounting::disenos;

// Each row: the fields and the width of their edits.
const QList<QList<QPair<const char*, int>>> kFilasCA003 = {
    {{"Codigo", 80}, {"Nombre", 300}, {"Estatus", 90}},
    {{"CuentaContable", 90}, {"CuentaEfecDescontados", 90}, {"CuentaDeudasPorEfectos", 90}},
    {{"CCC", 280}, {"Swift", 120}, {"RemesaSufijo", 50}},
    {{"NIF", 110}, {"IdentificadorCedente", 150}, {"CuentaRiesgoCedente", 90}},
    {{"DirFiscal1", 300}, {"DirFiscal2", 300}},
    {{"CPostal", 70}, {"Poblacion", 220}, {"Estado", 160}, {"Pais", 40}},
    {{"Responsable", 220}, {"Telefono1", 110}, {"Telefono2", 110}},
    {{"Telefono3", 110}, {"Fax", 110}},
    {{"EMail1", 240}, {"EMail2", 240}},
    {{"PaginaWeb", 320}},
    {{"Comentario", 560}},
    {{"FechaAlta", 150}, {"Actualizado", 150}, {"Operador", 110}},
    {{"LibreTexto1", 220}, {"LibreTexto2", 220}},
    {{"LibreFecha1", 110}, {"LibreEntero1", 80}, {"LibreNumerico1", 100}},
};

} // namespace

disenos::TFilas FilasDiseno(TDataSet* ds, const QList<QList<QPair<const char*, int>>>& definicion)
{
    disenos::TFilas filas;
    for (const auto& fila : definicion) {
        QList<disenos::TCampoFila> campos;
        for (const auto& [nombre, ancho] : fila) {
            // FindField gives null for an unknown name, which lets the row go on with its
            // remaining fields.
            const TField* f = ds->FindField(QString::fromLatin1(nombre));
            if (!f) continue;
            disenos::TCampoFila c;
            c.Campo = QString::fromLatin1(nombre);
            c.Etiqueta = f->DisplayLabel();
            c.Ancho = ancho;
            campos << c;
        }
        // A row whose fields are all missing is still added, empty, so the row count stays that of
        // the table.
        filas << campos;
    }
    return filas;
}

QString DisenoCA003(const QString& clase, TDataSet* bancos)
{
    const disenos::TFilas filas = FilasDiseno(bancos, kFilasCA003);
    disenos::TTextoDiseno t;
    int orden = 0;
    // The height grows by 26 for each row over a base of 16: the 14 rows here give 16 + 364 = 380.
    const int alto = 16 + 26 * static_cast<int>(filas.size());
    t.Inicio(clase, 1000, alto);
    disenos::PanelFilas(t, QStringLiteral("PanelBanco"), QStringLiteral("alClient"), 1000, alto, bancos, filas, QString(), orden);
    t.Fin();
    return t.Texto();
}

void AsegurarDisenoCA003(TkxConnection* connection, const QString& clase, TDataSet* bancos)
{
    // The lambda captures by reference, so it has to be called before this call returns and must
    // not be kept.
    disenos::AsegurarDiseno(connection, clase, [&] { return DisenoCA003(clase, bancos); });
}

} // namespace treasury
