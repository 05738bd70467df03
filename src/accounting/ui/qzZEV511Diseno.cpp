#include "accounting/ui/qzZEV511Diseno.h"

#include "accounting/ui/zevDisenos_p.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxUMFData.h"

#include <QList>

namespace accounting {

namespace {

struct TPaginaZEV511 {
    const char* Titulo;
    QList<QList<const char*>> Columnas;
};

const QList<TPaginaZEV511>& PaginasDisenoZEV511()
{
    static const QList<TPaginaZEV511> paginas = {
        {"Cuenta",
         {{"Cuenta", "Titulo", "NombreComercial", "Responsable", "TipoNIF", "NIF", "Estatus", "FechaBloqueo", "MensajeAviso",
           "Comentario"},
          {"DirFiscal1", "DirFiscal2", "CPostal", "Poblacion", "Estado", "Pais", "Telefono1", "Telefono2", "Telefono3", "Fax",
           "EMail1"}}},
        {"Banco y Pagos",
         {{"CuentaBanco", "Swift", "FormaPago", "DiaPago1", "DiaPago2", "DiaPago3", "RegimenIVA", "LibreEntero1"},
          {"SEPA_TipoMandato", "SEPA_ReferenciaMandato", "SEPA_FechaFirmaMandato", "SEPA_TipoPago", "SEPA_Sufijo"}}},
        {"Varios",
         {{"DireccionPostal", "GestionFicha", "GestionCodigo", "LibreTexto1", "LibreTexto2", "LibreFecha1", "LibreNumerico1"},
          {"FechaCreacion", "Actualizada", "Operador"}}},
    };
    return paginas;
}

int AnchoZEV511(const TField* f)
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

QStringList PaginasZEV511()
{
    QStringList titulos;
    for (const TPaginaZEV511& p : PaginasDisenoZEV511()) titulos << QString::fromUtf8(p.Titulo);
    return titulos;
}

QString DisenoZEV511(TDataSet* cuentas)
{
    disenos::TTextoDiseno t;
    const QString fuente = QStringLiteral("DS") + TkxMFData::DataSetDesignName(cuentas);
    t.Inicio(QStringLiteral("TqzZEV511"), 900, 330);
    t.Linea(2, QStringLiteral("object PageControl: TkxPageControl"));
    t.Linea(3, QStringLiteral("Align = alClient"));
    t.Linea(3, QStringLiteral("TabOrder = 0"));
    int orden = 0;
    for (int n = 0; n < PaginasDisenoZEV511().size(); ++n) {
        const TPaginaZEV511& p = PaginasDisenoZEV511()[n];
        t.Linea(3, QStringLiteral("object TabSheet%1: TTabSheet").arg(n + 1));
        t.Linea(4, QStringLiteral("Caption = '%1'").arg(disenos::Literal(QString::fromUtf8(p.Titulo))));
        for (int c = 0; c < p.Columnas.size(); ++c) {
            const int x = 8 + c * 430;
            int y = 10;
            for (const char* name : p.Columnas[c]) {
                const TField* f = cuentas->FindField(QString::fromLatin1(name));
                if (!f) continue;
                disenos::TEtiquetaEdit e;
                e.Nombre = e.Campo = QString::fromLatin1(name);
                e.Etiqueta = f->DisplayLabel();
                e.Left = x;
                e.Top = y;
                e.AnchoEtiqueta = 150;
                e.Derecha = true;
                e.LeftEdit = x + 156;
                e.AnchoEdit = AnchoZEV511(f);
                e.Orden = orden++;
                e.Fuente = fuente;
                disenos::EtiquetaEdit(t, 4, e);
                y += 24;
            }
        }
        t.Linea(3, QStringLiteral("end"));
    }
    t.Linea(2, QStringLiteral("end"));
    t.Fin();
    return t.Texto();
}

void AsegurarDisenoZEV511(TkxConnection* connection, TDataSet* cuentas)
{
    disenos::AsegurarDiseno(connection, QStringLiteral("TqzZEV511"), [&] { return DisenoZEV511(cuentas); });
}

} // namespace accounting
