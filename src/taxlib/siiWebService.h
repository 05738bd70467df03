// The base of the SII service clients: the holder, the certificate, the
// record-set file, the endpoint, and one SOAP call over HTTPS that presents
// the holder's client certificate and verifies the agency's server.
#pragma once

#include "framework/data/kxClientDataSet.h"
#include "framework/data/kxExceptions.h"
#include "taxlib/records/siiConversions.h"
#include "taxlib/siiCertificate.h"
#include "taxlib/siiSoap.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

namespace taxlib {

// The agency's hosts; each may be replaced through the environment
// (KX_SII_HOST, KX_SII_HOST_PRUEBAS: "https://host[:port]"), as the tests do.
QString SIIHost(bool pruebas);
// A file of further authorities the client trusts besides the system's
// (KX_SII_CA_FILE); empty when not set. Verification is never switched off.
QString SIITrustFile();

class TSIIWebServiceBase {
public:
    TSIIWebServiceBase();
    virtual ~TSIIWebServiceBase();

    QString TitularNIF;
    QString TitularNombre;
    QString FicheroDataSet;
    // The folder the copies of the last request and answer go to
    // ("SII_Enviado.xml", "SII_Recibido.xml"): only when one is asked for
    // (KX_SII_COPIES names it); made private to its owner (0700, files 0600).
    QString DebugPath;
    QString FicheroCertificado;
    QString ContrasenyaCertificado;
    QString URL;
    QString PortName;
    // Send and receive time-out, 20 minutes.
    int TimeoutMs = 1200000;
    // The expired-certificate warning of the last call, for the caller to show.
    QString CertificateWarning;

    // Picks the test or the production endpoint.
    virtual void SetModoPruebas(bool value) = 0;

    // The client's log "Veltrix.log", in the folder of the library file
    // itself (not the process's): switched off until told, and then open
    // for appending until switched off or the client is freed. No export
    // switches it on. An error of the file raises.
    bool ActiveLog() const { return m_activeLog; }
    void SetActiveLog(bool value);
    // One line, "<date> <time>; <text>" (the time left out at midnight), on
    // disk when it returns; nothing while the log is off.
    void Log(const QString& text);
    static QString LogFileName();

    // Posts one request and gives the first child of the SOAP body of an
    // answer that is not a SOAP fault (read once, for the caller to take its
    // lines from); any failure raises the communication error with its detail.
    std::unique_ptr<TXmlNode> Send(const QByteArray& request);

protected:
    // Posts one request and gives the answer's bytes; the copies are taken
    // of the exact bytes sent and received. A failure raises its detail.
    // The holder's certificate goes with it unless told otherwise.
    QByteArray Call(const QByteArray& request, bool withCertificate = true);
    // The request as it goes out (the base leaves it as it is).
    virtual QByteArray BeforeExecute(const QByteArray& request) { return request; }
    // The folder of the copies, when they are asked for.
    void SetDebugPathAsAsked();
    // The certificate for the next post: from the file, or from the store by the holder's NIF.
    TSIIClientCertificate LoadCertificate();

private:
    bool m_activeLog = false;
    QFile m_logFile;
};

// The base of the payments and collections clients: before sending, every
// bare start tag of Tipo ("Pago", "Cobro") gets the SuministroInformacion
// namespace as its default namespace.
class TSIIWebServiceBaseCobrosPagos : public TSIIWebServiceBase {
public:
    QString Tipo;

protected:
    QByteArray BeforeExecute(const QByteArray& request) override;
};

// A client of one book: its record set, its path on the agency's hosts and
// its port ("...Pruebas" in test mode, where a new client points).
template <class RecordSetClass, class Base = TSIIWebServiceBase>
class TSIILibro : public Base {
public:
    TSIILibro(const QString& path, const QString& port)
        : m_rs(CreateClientDataSet<RecordSetClass>(nullptr)), m_path(path), m_port(port)
    {
        TSIILibro::SetModoPruebas(true);
    }

    void SetModoPruebas(bool value) override
    {
        this->URL = SIIHost(value) + m_path;
        this->PortName = value ? m_port + QStringLiteral("Pruebas") : m_port;
    }

    RecordSetClass& RecordSet() { return *m_rs; }
    // The caller's file, its answer fields emptied.
    void LoadRecordSet()
    {
        m_rs->LoadFromFile(this->FicheroDataSet);
        this->SetDebugPathAsAsked();
        m_rs->ClearSIIFields();
    }

protected:
    std::unique_ptr<RecordSetClass> m_rs;

private:
    QString m_path;
    QString m_port;
};

// The repair itself: lines split at line breaks, each "<Tipo>" replaced,
// every line ended by a carriage return and a line feed.
QByteArray RepairNamespace(const QByteArray& request, const QString& tipo);

// "ERROR DE COMUNICACIÓN CON EL SISTEMA SII (AEAT).\r\rDetalle error:\r" + detail.
QString CommunicationError(const QString& detail);

// Runs f and turns what it raises into the communication error.
template <class F>
auto WithCommunicationError(F f) -> decltype(f());

// The road of a submission or cancellation: the file loaded with its answer
// fields emptied, the duplicates refused (submissions), the whole request
// built before anything is sent, the answer (read once) written into the
// records, the file saved only at the end.
template <class Client, class Build>
TSII_WebServiceEstadoEnvio RunSubmission(Client& client, bool checkDuplicates, Build build)
{
    client.LoadRecordSet();
    if constexpr (requires { client.RecordSet().CheckForDuplicates(); }) {
        if (checkDuplicates) client.RecordSet().CheckForDuplicates();
    }
    const QByteArray request = build();
    const std::unique_ptr<TXmlNode> answer = client.Send(request);
    const TSII_WebServiceEstadoEnvio result = client.ApplyAnswer(*answer);
    client.RecordSet().SaveToFile(client.FicheroDataSet);
    return result;
}

} // namespace taxlib

template <class F>
auto taxlib::WithCommunicationError(F f) -> decltype(f())
{
    try {
        return f();
    } catch (const EkxBase& e) {
        throw EkxException(CommunicationError(e.Message()));
    } catch (const std::exception& e) {
        throw EkxException(CommunicationError(QString::fromUtf8(e.what())));
    }
}
