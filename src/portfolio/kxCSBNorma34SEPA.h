// The bank file of a payment remittance by SEPA credit transfer: the ISO
// 20022 customer credit transfer initiation (pain.001.001.03, XML, the
// default) or the Spanish flat file of the norm 34-14 (600-character
// records). It holds the ordering party and one line per transfer in
// memory, checks them (Validar) and writes the file (GenerarFichero); it
// knows nothing of the database.
#pragma once

#include "framework/data/kxCCC.h"
#include "framework/data/kxMoney.h"

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

namespace portfolio {

// One transfer: the beneficiary, its account and the amount.
class TCSBNorma34SEPALin {
public:
    QString IBAN;
    Money Importe;
    QString Nombre;
    QString Domicilio;
    QString Poblacion;
    QString CPostal;
    QString Provincia;
    QString Pais = QStringLiteral("ES");
    QString BIC;
    QString Concepto;
    // The beneficiary's reference (the invoice or the bill number).
    QString Referencia;
    // Category purpose code (four characters), none when empty.
    QString Proposito;
};

class TCSBNorma34SEPA {
public:
    TCSBNorma34SEPA();
    ~TCSBNorma34SEPA();
    TCSBNorma34SEPA(const TCSBNorma34SEPA&) = delete;
    TCSBNorma34SEPA& operator=(const TCSBNorma34SEPA&) = delete;

    // XML (pain.001.001.03) or the flat file of the norm 34-14.
    bool FormatoXML = true;
    // The beneficiary's country, address and town are required.
    bool DireccionObligatoria = true;
    // The remittance number: it names the file and is the ordering party's
    // reference of every transfer of the flat file.
    QString NumeroRemesa;
    QDate FechaPresentacion;
    // Requested execution date.
    QDate FechaPago;
    QString Sufijo;
    QString NombrePresentador;
    QString DomicilioPresentador;
    QString PoblacionPresentador;
    QString CPostalPresentador;
    QString ProvinciaPresentador;
    QString PaisPresentador = QStringLiteral("ES");
    QString IBANPresentador;
    QString BICPresentador;

    // The ordering party's tax identifier, upper-cased with only 0-9 and
    // A-Z kept.
    const QString& NIFPresentador() const { return m_nif; }
    void SetNIFPresentador(const QString& nif);

    void Clear();
    // A new line at the end of the list.
    TCSBNorma34SEPALin& Add();
    TCSBNorma34SEPALin& Items(int index) { return *m_lineas.at(static_cast<size_t>(index)); }
    const TCSBNorma34SEPALin& Items(int index) const { return *m_lineas.at(static_cast<size_t>(index)); }
    int Count() const { return static_cast<int>(m_lineas.size()); }
    // The account checker the validation uses.
    TkxCCC& CCC() { return m_ccc; }

    // The incidences, one a line (carriage return and line feed between
    // them); empty when all is well.
    QString Validar();

    // Writes the file into the folder and gives its name: REMESA_PAGOS_ +
    // the remittance number + ".XML" or ".TXT". Stops (EStop) without lines
    // or folder, and for a remittance number that cannot name a file (a
    // folder separator or ".."; of the rest only letters, digits, "-" and
    // "_" are kept: ParteNombreRemesa). An existing file is replaced after a question (any
    // answer but yes stops silently); the file is written under a
    // temporary name beside it and takes its name only once whole.
    QString GenerarFichero(const QString& carpeta);

    // The written texts, for the file and for a check of what would be
    // written: the XML document and the flat file's records, one a line,
    // without line ends.
    QStringList LineasXML() const;
    QStringList LineasTexto() const;
    // The XML document in one text, its lines joined by carriage return and
    // line feed.
    QString TextoXML() const;

private:
    QString m_nif;
    TkxCCC m_ccc;
    std::vector<std::unique_ptr<TCSBNorma34SEPALin>> m_lineas;
};

} // namespace portfolio
