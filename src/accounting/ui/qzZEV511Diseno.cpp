#include "accounting/ui/qzZEV511Diseno.h"

#include "framework/data/kxDCForms.h"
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

QString TextoZEV511(const QString& s) { return QString(s).replace(u'\'', QStringLiteral("''")); }

int AnchoZEV511(const TField* f)
{
    switch (f->DataType()) {
    case TFieldType::String: return std::clamp(7 * f->DisplayWidth() + 12, 60, 250);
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
    QStringList l;
    const auto line = [&l](int nivel, const QString& text) { l << QString(nivel * 2, u' ') + text; };
    const QString fuente = QStringLiteral("DS") + TkxMFData::DataSetDesignName(cuentas);
    line(0, QStringLiteral("object TqzZEV511_Form: TkxDesignDBForm"));
    line(1, QStringLiteral("Width = 900"));
    line(1, QStringLiteral("Height = 330"));
    line(1, QStringLiteral("object DesignerArea: TPanel"));
    line(2, QStringLiteral("Align = alClient"));
    line(2, QStringLiteral("object PageControl: TkxPageControl"));
    line(3, QStringLiteral("Align = alClient"));
    line(3, QStringLiteral("TabOrder = 0"));
    int orden = 0;
    for (int n = 0; n < PaginasDisenoZEV511().size(); ++n) {
        const TPaginaZEV511& p = PaginasDisenoZEV511()[n];
        line(3, QStringLiteral("object TabSheet%1: TTabSheet").arg(n + 1));
        line(4, QStringLiteral("Caption = '%1'").arg(TextoZEV511(QString::fromUtf8(p.Titulo))));
        for (int c = 0; c < p.Columnas.size(); ++c) {
            const int x = 8 + c * 430;
            int y = 10;
            for (const char* name : p.Columnas[c]) {
                const TField* f = cuentas->FindField(QString::fromLatin1(name));
                if (!f) continue;
                const QString campo = QString::fromLatin1(name);
                line(4, QStringLiteral("object lbl%1: TkxLabel").arg(campo));
                line(5, QStringLiteral("Left = %1").arg(x));
                line(5, QStringLiteral("Top = %1").arg(y + 2));
                line(5, QStringLiteral("Width = 150"));
                line(5, QStringLiteral("Alignment = taRightJustify"));
                line(5, QStringLiteral("AutoSize = False"));
                line(5, QStringLiteral("Caption = '%1:'").arg(TextoZEV511(f->DisplayLabel())));
                line(5, QStringLiteral("Font.Color = clNavy"));
                line(4, QStringLiteral("end"));
                line(4, QStringLiteral("object %1: TkxDBEdit").arg(campo));
                line(5, QStringLiteral("Left = %1").arg(x + 156));
                line(5, QStringLiteral("Top = %1").arg(y));
                line(5, QStringLiteral("Width = %1").arg(AnchoZEV511(f)));
                line(5, QStringLiteral("Height = 19"));
                line(5, QStringLiteral("TabOrder = %1").arg(orden++));
                line(5, QStringLiteral("DataSource = ") + fuente);
                line(5, QStringLiteral("DataField = '%1'").arg(campo));
                line(4, QStringLiteral("end"));
                y += 24;
            }
        }
        line(3, QStringLiteral("end"));
    }
    line(2, QStringLiteral("end"));
    line(1, QStringLiteral("end"));
    line(0, QStringLiteral("end"));
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void AsegurarDisenoZEV511(TkxConnection* connection, TDataSet* cuentas)
{
    TkxDCFormStore store(connection);
    store.Initialize();
    TkxDCFormStore::Design design;
    const QString form = QStringLiteral("Form");
    if (store.ReadDesign(QStringLiteral("TqzZEV511"), form, 1, design) && !design.Object.isEmpty()) return;
    store.WriteDesign(QStringLiteral("TqzZEV511"), form, DisenoZEV511(cuentas), 1);
}

} // namespace accounting
