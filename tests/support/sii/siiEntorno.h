// What the tests of the program's SII side share: the binding pointed at
// the built libveltrix.so (KX_VELTRIX_LIBRARY), the library pointed at the
// agency's stand-in (TSIIStandIn), and a company enrolled in the SII whose
// holder is the stand-in's, with its client certificate and password.
#pragma once

#include "support/kxTestSecrets.h"
#include "support/sii/siiStandIn.h"

#include <QByteArray>
#include <QDate>
#include <QString>

class TkxConnection;

// While it lives: the library the binding loads is the built one and the
// secret store is a temporary one (the certificate password is sealed in
// it). The stand-in is started on first use and lives for the program.
class TkxEntornoSII {
public:
    TkxEntornoSII();
    ~TkxEntornoSII();
    TkxEntornoSII(const TkxEntornoSII&) = delete;
    TkxEntornoSII& operator=(const TkxEntornoSII&) = delete;

    // Empty when the stand-in runs; else why not.
    QString Error() const { return TSIIStandIn::Instance().Error(); }
    bool Listo() const { return TSIIStandIn::Instance().Ready(); }
    TSIIStandIn& StandIn() const { return TSIIStandIn::Instance(); }

    // The built libveltrix.so.
    static QString Libreria();

    // Company `empresa` enrolled in the SII from `inicio`: its NIF the
    // stand-in's holder, NombreFiscal "EMPRESA DE PRUEBA SL", the holder's
    // PKCS#12 as its certificate with its password (sealed). A company
    // without a row gets one. When it is the current company its open
    // record (RegistroEmpresaActiva) gets SII_Activo and SII_FechaInicio too.
    void EmpresaSII(TkxConnection& connection, int empresa = 1, const QDate& inicio = QDate(2017, 7, 1)) const;

    static QString NombreTitular() { return QStringLiteral("EMPRESA DE PRUEBA SL"); }

private:
    TkxTestSecretStore m_secretos;
    QByteArray m_libreriaAntes;
    bool m_habiaLibreria = false;
};
