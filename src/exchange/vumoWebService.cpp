/*
 * Speaks SOAP to the Vumo service over libcurl. Login, Call and EndSession each name an operation
 * and its parameters and hand them to Invoke, which builds the request with Envelope, posts it on
 * a fresh curl handle and gives the collected bytes and HTTP status to Result. Result returns the
 * answer's text or turns a fault into an exception. The text returned by Login is the session that
 * Call and EndSession expect, so it comes first; the object itself keeps only the address and the
 * CA file.
 */
#include "exchange/vumoWebService.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxLazyLibrary.h"

#include <QXmlStreamReader>

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace exchange {

namespace {

// libcurl, loaded when the web service is first called (kxLazyLibrary.h).
#define KX_VUMO_CURL_FUNCTIONS(X)                                                                                       \
    X(curl_easy_cleanup) X(curl_easy_init) X(curl_easy_perform) X(curl_easy_setopt) X(curl_easy_strerror)               \
    X(curl_easy_getinfo) X(curl_global_init) X(curl_slist_append) X(curl_slist_free_all)

// A libcurl function has to be in the list above before the code can call it through VumoCurl().
KX_LAZY_API(TVumoCurlApi, VumoCurl, KX_VUMO_CURL_FUNCTIONS, KX_SONAME_CURL, "el servicio web de Vumo")

struct CurlDeleter {
    void operator()(CURL* c) const { VumoCurl().curl_easy_cleanup(c); }
    void operator()(curl_slist* l) const { VumoCurl().curl_slist_free_all(l); }
};

// The request's body, wiped when it goes (it may carry the password).
struct TWipedBody {
    QByteArray Bytes;
    ~TWipedBody()
    {
        // explicit_bzero is used because a plain memset on memory about to be freed may be
        // optimised away. Bytes must stay unshared: with a second QByteArray on the same data,
        // data() would detach and only the new copy would be wiped.
        if (!Bytes.isEmpty()) explicit_bzero(Bytes.data(), static_cast<size_t>(Bytes.size()));
    }
};

size_t Collect(char* data, size_t size, size_t count, void* answer)
{
    // libcurl may deliver the answer in several pieces, so each is appended. Returning a count
    // other than the one received would make it abort the transfer.
    static_cast<QByteArray*>(answer)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// Text for an ISO-8859-1 XML document: markup escaped, characters beyond
// Latin-1 as character references.
QByteArray XmlText(const QString& text)
{
    QByteArray out;
    // Whole code points are needed, not UTF-16 units: U+1F600 must become the single reference
    // &#128512;, where its two surrogates would give two invalid ones.
    const QList<uint> codes = text.toUcs4();
    for (const uint c : codes) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        // A raw carriage return would be turned into a line feed by the receiving XML parser; the
        // reference survives.
        case '\r': out += "&#13;"; break;
        default:
            // The euro sign (U+20AC) becomes &#8364;, while é (U+00E9) goes out as the single byte
            // 0xE9, which agrees with the encoding declared in Envelope.
            if (c > 0xFF || (c < 0x20 && c != '\n' && c != '\t')) out += "&#" + QByteArray::number(c) + ';';
            else out += static_cast<char>(c);
        }
    }
    return out;
}

const QByteArray kSoapAction = "SOAPAction: \"urn:apiAction\"";

} // namespace

TVumoWebService::TVumoWebService(QString address, QString caFile) : m_address(std::move(address)), m_caFile(std::move(caFile)) {}

QByteArray TVumoWebService::Envelope(const QString& operation, const QList<QPair<QString, QString>>& params)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                     "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                     "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                     "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                     "xmlns:ns1=\"urn:WSDL_API_Vumo\" "
                     "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                     "<SOAP-ENV:Body><ns1:";
    // Operation and parameter names are written unescaped, so they must be valid XML names in
    // Latin-1; only the values pass through XmlText.
    xml += operation.toLatin1() + '>';
    for (const auto& [name, value] : params)
        xml += '<' + name.toLatin1() + " xsi:type=\"xsd:string\">" + XmlText(value) + "</" + name.toLatin1() + '>';
    xml += "</ns1:" + operation.toLatin1() + "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return xml;
}

QString TVumoWebService::Result(const QByteArray& answer, long httpStatus)
{
    // Elements are matched by depth and local name, so the namespace prefixes the server chooses
    // do not matter. Elements inside a SOAP Header are passed over because inBody is still false
    // there.
    QXmlStreamReader xml(answer);
    // Envelope > Body > the response (or Fault) > its first element.
    int depth = 0;
    bool inBody = false, inFault = false;
    int responseDepth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            const QStringView name = xml.name();
            if (depth == 2 && name == u"Body") {
                inBody = true;
            } else if (inBody && depth == 3) {
                if (name == u"Fault") inFault = true;
                responseDepth = depth;
            } else if (inFault && name == u"faultstring") {
                throw EStop(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            } else if (!inFault && responseDepth && depth == responseDepth + 1) {
                // Read before the text, since readElementText moves the reader on to the end tag
                // and the attributes would be gone.
                const bool nil = xml.attributes().value(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                                                        QStringLiteral("nil")) == u"true";
                // This consumes the end tag as well, so depth would no longer be right; that does
                // no harm because the function returns at once.
                const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                return nil ? QString() : text;
            }
        } else if (xml.isEndElement()) {
            // The depth 3 element closes without having yielded anything: a fault without
            // faultstring raises a general message, and a response with no child gives an empty
            // text.
            if (inBody && depth == 3) {
                if (inFault) throw EStop(QStringLiteral("Error del servicio web de Vumo"));
                return QString(); // a response without result
            }
            --depth;
        }
    }
    // Reached when the XML ends or breaks before a response or fault was settled. The status is
    // looked at only here, so a fault sent with HTTP 500 still raises its own text.
    if (httpStatus != 200) throw EkxException(QStringLiteral("El servicio web respondió HTTP %1").arg(httpStatus));
    throw EkxException(QStringLiteral("Respuesta no válida del servicio web"));
}

QString TVumoWebService::Invoke(const QString& operation, const QList<QPair<QString, QString>>& params)
{
    static std::once_flag once;
    // libcurl's global set-up must come before the first handle and run once, even when several
    // threads make the first call. If loading throws, the flag stays unset and the next call tries
    // again.
    std::call_once(once, [] { VumoCurl().curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, CurlDeleter> curl(VumoCurl().curl_easy_init());
    if (!curl) throw EkxException(QStringLiteral("No se puede iniciar la conexión con el servicio web"));
    CURL* c = curl.get();
    const auto& api = VumoCurl();
    const QByteArray url = m_address.trimmed().toUtf8();
    api.curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // HTTPS only, the server verified; no redirects.
    api.curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    api.curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    api.curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    api.curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = m_caFile.trimmed().toLocal8Bit();
    if (!ca.isEmpty()) api.curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    // Keeps libcurl from using signals for its timeouts, which is unsuitable in a program with
    // several threads.
    api.curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    api.curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
    // The 60 seconds cover the whole transfer, the 15 allowed for connecting included.
    api.curl_easy_setopt(c, CURLOPT_TIMEOUT, 60L);

    std::unique_ptr<curl_slist, CurlDeleter> headers;
    for (const QByteArray& h : {QByteArray("Content-Type: text/xml; charset=ISO-8859-1"), kSoapAction}) {
        // On failure the append returns null and leaves the old list intact, so headers gives up
        // ownership only after the check. Calling reset without release would free the list that
        // next still points to.
        curl_slist* next = api.curl_slist_append(headers.get(), h.constData());
        if (!next) throw EkxException(QStringLiteral("Sin memoria"));
        (void)headers.release();
        headers.reset(next);
    }
    api.curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    TWipedBody body{Envelope(operation, params)};
    // libcurl keeps this pointer and makes no copy, so body must stay alive and unchanged until
    // the transfer ends.
    api.curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.Bytes.constData());
    api.curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.Bytes.size()));
    QByteArray answer;
    api.curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Collect);
    api.curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
    char errorText[CURL_ERROR_SIZE] = {};
    api.curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    // An HTTP error status is not a failure here, because CURLOPT_FAILONERROR is not set; such
    // answers go on to Result.
    const CURLcode result = api.curl_easy_perform(c);
    if (result != CURLE_OK) {
        // The buffer starts empty, so a failure that wrote no detail is recognised and gets
        // libcurl's general text for the code.
        QString detail = QString::fromUtf8(errorText).trimmed();
        if (detail.isEmpty()) detail = QString::fromUtf8(api.curl_easy_strerror(result));
        throw EkxException(detail);
    }
    long status = 0;
    api.curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    return Result(answer, status);
}

QString TVumoWebService::Login(const QString& user, const QString& pwd)
{
    return Invoke(QStringLiteral("login"), {{QStringLiteral("user"), user}, {QStringLiteral("pwd"), pwd}});
}

QString TVumoWebService::Call(const QString& session, const QString& method, const QString& args)
{
    return Invoke(QStringLiteral("call"),
                  {{QStringLiteral("session"), session}, {QStringLiteral("method"), method}, {QStringLiteral("args"), args}});
}

void TVumoWebService::EndSession(const QString& session)
{
    // The answer is dropped, but a transport failure or a fault still raises.
    Invoke(QStringLiteral("endSession"), {{QStringLiteral("session1"), session}});
}

} // namespace exchange
