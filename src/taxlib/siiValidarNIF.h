// The identifier checks: a Spanish tax identifier and name against the
// agency's register (VNifV2, with the holder's certificate), and an EU VAT
// number against the Commission's VIES service (checkVat, over HTTPS).
#pragma once

#include "taxlib/siiWebService.h"

namespace taxlib {

class TSIIValidarNIF : public TSIIWebServiceBase {
public:
    TSIIValidarNIF();
    // The service has no test environment.
    void SetModoPruebas(bool) override {}
    // True when the agency identifies the pair (the last identified name
    // in nombreSII); errors raise "Error llamando al Servicio de hacienda
    // para Validar un NIF " + the detail.
    bool ValidarNIF(const QString& nif, const QString& nombre, QString& nombreSII);
    static QByteArray BuildRequest(const QString& nif, const QString& nombre);
};

class TSIIValidarNIF_IVA : public TSIIWebServiceBase {
public:
    TSIIValidarNIF_IVA();
    void SetModoPruebas(bool) override {}
    // The number split after its two-letter prefix, the rest sent as it is;
    // true when VIES says it is valid (its name in nombreOficial).
    bool ValidarNIF_IVA(const QString& nif, const QString& nombre, QString& nombreOficial);
    static QByteArray BuildRequest(const QString& nif);
};

} // namespace taxlib
