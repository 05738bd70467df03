#include "support/sii/siiEntorno.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxSession.h"
#include "masters/dmEmpresa.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include <memory>

TkxEntornoSII::TkxEntornoSII()
{
    // An unset variable and an empty one both read as an empty array, so this flag is what lets
    // the destructor choose between restoring and unsetting.
    m_habiaLibreria = qEnvironmentVariableIsSet("KX_VELTRIX_LIBRARY");
    m_libreriaAntes = qgetenv("KX_VELTRIX_LIBRARY");
    qputenv("KX_VELTRIX_LIBRARY", Libreria().toUtf8());
    TSIIStandIn::Instance();
}

TkxEntornoSII::~TkxEntornoSII()
{
    if (m_habiaLibreria) qputenv("KX_VELTRIX_LIBRARY", m_libreriaAntes);
    else qunsetenv("KX_VELTRIX_LIBRARY");
}

QString TkxEntornoSII::Libreria() { return QStringLiteral(KX_VELTRIX); }

void TkxEntornoSII::EmpresaSII(TkxConnection& connection, int empresa, const QDate& inicio) const
{
    std::unique_ptr<masters::TdcEmpresa> fila(CreateDataComponent<masters::TdcEmpresa>(nullptr, &connection));
    if (fila->SelectByPK(Variant(empresa))) {
        fila->Edit();
    } else {
        fila->AppendRecord();
        fila->FieldByName(QStringLiteral("ID"))->SetAsInteger(empresa);
        fila->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Empresa %1").arg(empresa));
        fila->FieldByName(QStringLiteral("Decimales"))->SetAsInteger(2);
    }
    // Set in both cases: an existing row keeps its name and decimals but takes the NIF written in
    // the holder's certificate.
    fila->FieldByName(QStringLiteral("NIF"))->SetAsString(TSIIStandIn::HolderNIF());
    fila->Post();
    fila->Close();

    masters::TqzParametrosEmpresa parametros(&connection, empresa);
    masters::TListaParametros& lista = parametros.Lista();
    lista.SetValue(QStringLiteral("SII_Activo"), QStringLiteral("True"));
    lista.SetValue(QStringLiteral("SII_FechaInicio"), inicio.toString(QStringLiteral("dd-MM-yyyy")));
    lista.SetValue(QStringLiteral("NombreFiscal"), NombreTitular());
    lista.SetValue(QStringLiteral("CertificadoDigital"), StandIn().HolderP12());
    parametros.SetCertificadoContrasenya(TSIIStandIn::Password());
    parametros.Save();

    // With company 1 current, enrolling company 2 leaves the open record as it was.
    if (empresa == CurrentCompany()) {
        masters::RegistroEmpresaActiva().SII_Activo = true;
        masters::RegistroEmpresaActiva().SII_FechaInicio = inicio;
    }
}
