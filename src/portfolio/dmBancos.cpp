/*
 * Defines the bank records and the list from which other windows pick a bank. TdcBancos binds the
 * Bancos table, describes its fields and fills values at two moments: defaults when a record is
 * created, and the time and user stamps before it is posted. TluBancos builds its own TdcBancos
 * through a factory and lists the banks whose Estatus is 0. That number links the parts: new
 * records start with it, and the display format gives it its word.
 */
#include "portfolio/dmBancos.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "masters/mastersCampos.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"

#include <QDateTime>

namespace portfolio {

using namespace masters;

// A company without a suffix, or with blanks only, gets "000", so callers never receive an empty
// text.
QString SufijoSEPAEmpresa()
{
    const QString sufijo = RegistroEmpresaActiva().SEPA_Sufijo.trimmed();
    return sufijo.isEmpty() ? QStringLiteral("000") : sufijo;
}

void MascaraIBAN(TField* field)
{
    // The groups add up to 34 characters, the longest IBAN allowed: 4, then seven groups of 4,
    // then 2.
    field->SetEditMask(QStringLiteral("cc99 cccc cccc cccc cccc cccc cccc cccc cc;0; "));
    // Takes out the blanks that separate the groups, so "ES12 3456" is stored as "ES123456"
    // whether typed or pasted. It handles the whole assignment, so the text must be written to the
    // field here.
    field->OnSetText = [](TField* f, const QString& text) {
        QString t = text;
        t.remove(u' ');
        f->SetAsString(t);
    };
}

void TdcBancos::GetParams(TkxDCParams& params)
{
    params.Table = &portfolio::Table(QStringLiteral("Bancos"));
}

void TdcBancos::DefineFields()
{
    SetCaption(QStringLiteral("Bancos"));
    // One lookup name shared by the three account fields below.
    const char* cuenta = "TqzZEV512C";
    // The column CCC holds the account number shown as IBAN and gets the mask below; the column
    // named IBAN is marked obsolete and hidden. Code that needs a bank's IBAN must therefore read
    // CCC.
    AplicarCampos(*this, {
                             {"Codigo", "Código", kRequerido | kCodigo | kSoloNuevo},
                             {"Nombre", "Nombre", 0, 30},
                             {"CuentaContable", "Cuenta Contable", 0, -1, nullptr, cuenta},
                             {"CuentaEfecDescontados", "Cuenta Efectos Descontados", 0, -1, nullptr, cuenta},
                             {"CuentaDeudasPorEfectos", "Cuenta Deudas por Efectos", 0, -1, nullptr, cuenta},
                             {"Estatus", "Estatus", kIzquierda, 12},
                             {"CCC", "IBAN", kCodigo | kMayusculas},
                             {"IBAN", "(Obsoleto)", kCodigo | kOculto},
                             {"Swift", "BIC", kCodigo | kMayusculas, 18, "TluBancosBIC"},
                             {"RemesaSufijo", "Sufijo Ordenante Remesa"},
                             {"NIF", "NIF"},
                             {"DirFiscal1", "Dir. Fiscal 1"},
                             {"DirFiscal2", "Dir. Fiscal 2"},
                             {"Poblacion", "Población"},
                             {"CPostal", "C.Postal"},
                             {"Estado", "Provincia"},
                             {"Pais", "Pais"},
                             {"Responsable", "Responsable"},
                             {"Telefono1", "Telefono 1"},
                             {"Telefono2", "Telefono 2"},
                             {"Telefono3", "Telefono 3"},
                             {"Fax", "Fax"},
                             {"EMail1", "EMail 1"},
                             {"EMail2", "EMail 2"},
                             {"PaginaWeb", "Página Web"},
                             {"Comentario", "Comentario"},
                             {"FechaAlta", "Fecha Alta", kSoloLectura},
                             {"Actualizado", "Actualizado", kSoloLectura},
                             {"Operador", "Operador", kSoloLectura, -1, "TluUsuarios"},
                             {"CuentaRiesgoCedente", "Cuenta Riesgo Cedente"},
                             {"IdentificadorCedente", "Identificador Cedente"},
                             {"LibreTexto1", "Libre Texto 1"},
                             {"LibreTexto2", "Libre Texto 2"},
                             {"LibreFecha1", "Libre Fecha 1"},
                             {"LibreEntero1", "Libre Entero 1"},
                             {"LibreNumerico1", "Libre Numérico 1"},
                         });
    // Keep "Activo" first: it goes with the 0 that OnNewRecord writes and TluBancos filters on.
    FieldByName(QStringLiteral("Estatus"))->SetDisplayFormat(JoinOptions({QStringLiteral("Activo"), QStringLiteral("Baja")}));
    MascaraIBAN(FieldByName(QStringLiteral("CCC")));
}

void TdcBancos::OnNewRecord()
{
    TkxDataComponent::OnNewRecord();
    FieldByName(QStringLiteral("FechaAlta"))->SetAsDateTime(CurrentDateTime());
    // The suffix is copied into the record, so changing the company's suffix later leaves existing
    // banks as they are.
    FieldByName(QStringLiteral("RemesaSufijo"))->SetAsString(SufijoSEPAEmpresa());
    FieldByName(QStringLiteral("Estatus"))->SetAsInteger(0);
}

// Stamps each post, of new and edited records alike, overwriting the previous time and user;
// FechaAlta is not touched, so it keeps the creation time.
void TdcBancos::BeforePost()
{
    TkxDataComponent::BeforePost();
    FieldByName(QStringLiteral("Actualizado"))->SetAsDateTime(CurrentDateTime());
    FieldByName(QStringLiteral("Operador"))->SetAsInteger(CurrentUserNumber());
}

// Moves between records by their key instead of the base class's own navigation.
bool TdcBancos::DoNavigate(int direction) { return NavigateByKey(direction); }

// The factory lets the base class create the component on the connection it supplies. Codigo is
// given as the key and the order, and Codigo and Nombre as the columns.
TluBancos::TluBancos(QObject* owner)
    : TkxDataComponentLookUpList(
          owner,
          [](QObject* o, TkxConnection* connection) -> TkxDataComponent* { return CreateDataComponent<TdcBancos>(o, connection); },
          QStringLiteral("Codigo"), QStringLiteral("Codigo;Nombre"), QStringLiteral("Codigo"))
{
    SetModuleName(QStringLiteral("TqzCA003"));
}

// Selects Estatus = 0 ordered by Codigo, so banks marked "Baja" are not offered for choosing.
// Without a data component it does nothing.
void TluBancos::RefreshList()
{
    if (TkxDataComponent* dc = DataComponent())
        dc->SelectWhere({QStringLiteral("Estatus")}, 0, QStringLiteral("Codigo"), Variant(0), Variant(QStringLiteral("=")));
}

} // namespace portfolio
