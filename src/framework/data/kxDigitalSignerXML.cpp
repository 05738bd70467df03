// XML signing of kxDigitalSigner: an enveloped signature (the whole
// document, enveloped transform, exclusive canonicalisation, RSA-SHA256) as
// the last child of the root element, with the certificate in its KeyInfo.
#include "framework/data/kxDigitalSigner_p.h"

#include "framework/data/kxExceptions.h"

#include <QFile>
#include <QSaveFile>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <memory>
#include <mutex>

namespace kxsign {

namespace {

void InitXmlSec()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        xmlInitParser();
        // Errors are reported by the caller, not printed.
        xmlSecErrorsDefaultCallbackEnableOutput(0);
        ready = xmlSecInit() >= 0 && xmlSecCheckVersion() == 1 && xmlSecCryptoAppInit(nullptr) >= 0 &&
                xmlSecCryptoInit() >= 0;
    });
    if (!ready) throw EkxException(QStringLiteral("No se puede iniciar la librería de firma XML"));
}

struct DocDeleter {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
    void operator()(xmlSecDSigCtx* c) const { xmlSecDSigCtxDestroy(c); }
};

} // namespace

void SignXmlFile(const QString& source, const QString& target, const QString& certificateFile,
                 const QString& password)
{
    InitXmlSec();
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) throw EkxException(QStringLiteral("No se puede leer el fichero: ") + source);
    const QByteArray text = in.readAll();
    // No network, no external entities, no DTD loading.
    std::unique_ptr<xmlDoc, DocDeleter> doc(
        xmlReadMemory(text.constData(), static_cast<int>(text.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root) throw EkxException(QStringLiteral("El fichero no es un documento XML válido"));

    xmlNode* signature =
        xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformExclC14NId, xmlSecTransformRsaSha256Id, nullptr);
    if (!signature) throw EkxException(QStringLiteral("No se puede preparar la firma XML"));
    xmlAddChild(root, signature);
    xmlNode* reference = xmlSecTmplSignatureAddReference(signature, xmlSecTransformSha256Id, nullptr,
                                                         reinterpret_cast<const xmlChar*>(""), nullptr);
    if (!reference || !xmlSecTmplReferenceAddTransform(reference, xmlSecTransformEnvelopedId) ||
        !xmlSecTmplReferenceAddTransform(reference, xmlSecTransformExclC14NId))
        throw EkxException(QStringLiteral("No se puede preparar la firma XML"));
    xmlNode* keyInfo = xmlSecTmplSignatureEnsureKeyInfo(signature, nullptr);
    xmlNode* x509 = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    if (!x509 || !xmlSecTmplX509DataAddCertificate(x509))
        throw EkxException(QStringLiteral("No se puede preparar la firma XML"));

    std::unique_ptr<xmlSecDSigCtx, DocDeleter> ctx(xmlSecDSigCtxCreate(nullptr));
    if (!ctx) throw EkxException(QStringLiteral("No se puede preparar la firma XML"));
    {
        const WipedPassword pwd(password);
        const QByteArray file = QFile::encodeName(certificateFile);
        ctx->signKey = xmlSecCryptoAppKeyLoad(file.constData(), xmlSecKeyDataFormatPkcs12, pwd.bytes.constData(),
                                              nullptr, nullptr);
    }
    if (!ctx->signKey) throw EkxException(QStringLiteral("No se puede abrir el certificado con la contraseña indicada"));
    if (xmlSecDSigCtxSign(ctx.get(), signature) < 0) throw EkxException(QStringLiteral("Error al calcular la firma XML"));

    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc.get(), &buffer, &size, "UTF-8");
    if (!buffer) throw EkxException(QStringLiteral("No se puede escribir el documento firmado"));
    const QByteArray signedText(reinterpret_cast<const char*>(buffer), size);
    xmlFree(buffer);

    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(signedText) != signedText.size() || !out.commit())
        throw EkxException(QStringLiteral("No se puede escribir el fichero: ") + target);
}

} // namespace kxsign
