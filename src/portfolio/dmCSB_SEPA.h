// SEPA direct debits: TCSBRemesaSEPA holds one direct-debit remittance in
// memory and writes it as the ISO 20022 message pain.008.001.02 (XML) or as
// the Spanish flat file of 600-character records in its three versions,
// "19143" (CORE), "19154" (COR1) and "19445" (B2B). It lists the
// remittance's incidences and knows nothing of the database: the
// collection-remittance process fills it.
#pragma once

#include "framework/data/kxCCC.h"
#include "framework/data/kxMoney.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace portfolio {

// One debit.
class TCSBRemesaSEPALin {
public:
    QString Nombre;
    Money Importe;
    QString Documento;
    int NumeroVto = 0;
    QString Concepto;
    QString Domicilio;
    QString CPostal;
    QString Poblacion;
    QString Pais;
    QString IBAN;
    QString BIC;
    QString ReferenciaMandato;
    QDate FechaFirmaMandato;
    QString TipoAdeudo; // "FRST", "RCUR", "OOFF"...
    QDate FechaCobro;   // requested collection date (XML)
};

class TCSBRemesaSEPA {
public:
    int Esquema = 0; // 0 CORE, 1 B2B, 2 COR1
    bool FormatoXML = true;
    QDate FechaPresentacion;
    QDate FechaCobro; // the flat file's one collection date
    bool SinFechaCobro = false;
    QString NIFPresentador; // upper-cased, only 0-9 and A-Z
    QString Sufijo = QStringLiteral("001");
    QString NombrePresentador;
    QString DomicilioPresentador;
    QString CPostalPresentador;
    QString PoblacionPresentador;
    QString ProvinciaPresentador;
    QString PaisPresentador;
    QString IBANPresentador;
    QString BICPresentador;
    // The moment the file is made (identifiers and creation time); the
    // program's clock when not set.
    QDateTime Momento;

    void Clear() { m_lineas.clear(); m_orden.clear(); }
    TCSBRemesaSEPALin& Add();
    TCSBRemesaSEPALin& Items(int index) { return *m_lineas.at(static_cast<size_t>(index)); }
    const TCSBRemesaSEPALin& Items(int index) const { return *m_lineas.at(static_cast<size_t>(index)); }
    int Count() const { return static_cast<int>(m_lineas.size()); }

    void SetNIFPresentador(const QString& nif) { NIFPresentador = StripToAlphanumeric(nif); }
    // The SEPA creditor identifier of PaisPresentador, Sufijo and
    // NIFPresentador.
    QString IdentificadorAcreedor() const;
    // "19143", "19445" or "19154" after the scheme.
    QString Version() const;

    QString Validar() const;
    // Fills the line order of the XML: grouped by sequence type, then by
    // collection date.
    void OrdenarLineas();
    // The XML message, its lines joined by carriage return and line feed;
    // the flat file's records.
    QString ExportarXML();
    QStringList ExportarTexto() const;
    // Stops (EStop) without lines or file name; then writes the file.
    void GenerarFichero(const QString& fileName, bool preguntar = true);

private:
    QDateTime Ahora() const;
    std::vector<std::unique_ptr<TCSBRemesaSEPALin>> m_lineas;
    std::vector<int> m_orden;
};

} // namespace portfolio
