// XML signing of kxDigitalSigner: an enveloped signature (the whole
// document, enveloped transform, exclusive canonicalisation, RSA-SHA256) as
// the last child of the root element, with the certificate in its KeyInfo.
#include "framework/data/kxDigitalSigner_p.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxLazyLibrary.h"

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

// xmlsec with its OpenSSL part, and libxml2 through it, loaded when the
// first XML document is signed (kxLazyLibrary.h). The functions are the
// ones the headers' macros name (xmlSecCryptoAppInit is
// xmlSecOpenSSLAppInit, xmlSecTransformSha256Id a call of
// xmlSecOpenSSLTransformSha256GetKlass, and so on).
#define KX_XMLSEC_FUNCTIONS(X)                                                                                           \
    X(xmlInitParser) X(xmlReadMemory) X(xmlDocGetRootElement) X(xmlAddChild) X(xmlDocDumpMemoryEnc) X(xmlFreeDoc)        \
    X(xmlSecErrorsDefaultCallbackEnableOutput) X(xmlSecInit) X(xmlSecCheckVersionExt) X(xmlSecOpenSSLAppInit)             \
    X(xmlSecOpenSSLInit) X(xmlSecOpenSSLAppKeyLoad) X(xmlSecTmplSignatureCreate) X(xmlSecTmplSignatureAddReference)      \
    X(xmlSecTmplReferenceAddTransform) X(xmlSecTmplSignatureEnsureKeyInfo) X(xmlSecTmplKeyInfoAddX509Data)               \
    X(xmlSecTmplX509DataAddCertificate) X(xmlSecDSigCtxCreate) X(xmlSecDSigCtxDestroy) X(xmlSecDSigCtxSign)              \
    X(xmlSecTransformExclC14NGetKlass) X(xmlSecTransformEnvelopedGetKlass) X(xmlSecOpenSSLTransformRsaSha256GetKlass)    \
    X(xmlSecOpenSSLTransformSha256GetKlass)

// The function list is expanded twice, here to declare the members and in XmlSec() to resolve
// them, so a function added to the list gets both.
struct TXmlSecApi {
    KX_XMLSEC_FUNCTIONS(KX_LAZY_FUNCTION)
    xmlFreeFunc* Free = nullptr; // libxml2's xmlFree, a variable
};

// The table is built at the first call and shared from then on; C++ makes the initialisation of a
// local static safe between threads. When the loading throws, the static stays unset and the next
// call tries again.
const TXmlSecApi& XmlSec()
{
    static const TXmlSecApi api = LoadLazyApi<TXmlSecApi>(KX_SONAME_XMLSEC, "firmar documentos XML", [](auto& api, auto& lib) {
        // xmlFree is a variable holding a function pointer, so its symbol is the address of that
        // variable. Free is therefore a pointer to a pointer and is dereferenced at each call.
        KX_XMLSEC_FUNCTIONS(KX_LAZY_RESOLVE)
        api.Free = static_cast<xmlFreeFunc*>(lib.Symbol("xmlFree"));
    });
    return api;
}

// Starts the libraries once per process. A start that fails is remembered in ready, so later calls
// throw the same error without trying again; but when XmlSec() itself throws, call_once does not
// count the run and the next call repeats it.
void InitXmlSec()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        const TXmlSecApi& x = XmlSec();
        x.xmlInitParser();
        // Errors are reported by the caller, not printed.
        x.xmlSecErrorsDefaultCallbackEnableOutput(0);
        // The chain stops at the first failure, and its order matters: the xmlsec core comes
        // before the OpenSSL part that registers with it. The version check compares the headers
        // used to build with the library loaded at run time.
        ready = x.xmlSecInit() >= 0 &&
                x.xmlSecCheckVersionExt(XMLSEC_VERSION_MAJOR, XMLSEC_VERSION_MINOR, XMLSEC_VERSION_SUBMINOR,
                                        xmlSecCheckVersionABICompatible) == 1 &&
                x.xmlSecOpenSSLAppInit(nullptr) >= 0 && x.xmlSecOpenSSLInit() >= 0;
    });
    if (!ready) throw EkxException(QStringLiteral("No se puede iniciar la librería de firma XML"));
}

// One deleter serves both owners, the overload being chosen by the pointer type. It frees through
// the loaded table, and unique_ptr does not call it for null.
struct DocDeleter {
    void operator()(xmlDoc* d) const { XmlSec().xmlFreeDoc(d); }
    void operator()(xmlSecDSigCtx* c) const { XmlSec().xmlSecDSigCtxDestroy(c); }
};

} // namespace

// Builds an empty signature template inside the parsed tree, lets xmlsec fill it in place, and
// writes the whole tree out again. The target is touched only at the end, so an exception in an
// earlier step leaves it as it was.
void SignXmlFile(const QString& source, const QString& target, const QString& certificateFile,
                 const QString& password)
{
    InitXmlSec();
    const TXmlSecApi& x = XmlSec();
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) throw EkxException(QStringLiteral("No se puede leer el fichero: ") + source);
    const QByteArray text = in.readAll();
    // No network, no external entities, no DTD loading.
    std::unique_ptr<xmlDoc, DocDeleter> doc(
        x.xmlReadMemory(text.constData(), static_cast<int>(text.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // Text that does not parse and a document without a root both end here as a null root, so one
    // check covers the two.
    xmlNode* root = doc ? x.xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root) throw EkxException(QStringLiteral("El fichero no es un documento XML válido"));

    xmlNode* signature =
        x.xmlSecTmplSignatureCreate(doc.get(), x.xmlSecTransformExclC14NGetKlass(), x.xmlSecOpenSSLTransformRsaSha256GetKlass(), nullptr);
    if (!signature) throw EkxException(QStringLiteral("No se puede preparar la firma XML"));
    // From here the document owns the signature node and whatever is added below it, so the
    // exceptions that follow need no cleanup of their own.
    x.xmlAddChild(root, signature);
    xmlNode* reference = x.xmlSecTmplSignatureAddReference(signature, x.xmlSecOpenSSLTransformSha256GetKlass(), nullptr,
                                                         reinterpret_cast<const xmlChar*>(""), nullptr);
    // Transforms run in the order they are added. The enveloped one has to come first: it takes
    // the signature element out before the digest, which otherwise would cover the element that
    // stores it.
    if (!reference || !x.xmlSecTmplReferenceAddTransform(reference, x.xmlSecTransformEnvelopedGetKlass()) ||
        !x.xmlSecTmplReferenceAddTransform(reference, x.xmlSecTransformExclC14NGetKlass()))
        throw EkxException(QStringLiteral("No se puede preparar la firma XML"));
    // The certificate node is added empty; signing fills it from the certificate that comes with
    // the key.
    xmlNode* keyInfo = x.xmlSecTmplSignatureEnsureKeyInfo(signature, nullptr);
    xmlNode* x509 = keyInfo ? x.xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    if (!x509 || !x.xmlSecTmplX509DataAddCertificate(x509))
        throw EkxException(QStringLiteral("No se puede preparar la firma XML"));

    // No keys manager is given, because the key is set directly in signKey. The context owns that
    // key and destroys it, and being declared after doc it goes before the document whose nodes it
    // works on.
    std::unique_ptr<xmlSecDSigCtx, DocDeleter> ctx(x.xmlSecDSigCtxCreate(nullptr));
    if (!ctx) throw EkxException(QStringLiteral("No se puede preparar la firma XML"));
    {
        // The inner block ends the password's life as soon as the key is loaded, so its bytes are
        // wiped before the signing starts and also if something throws.
        const WipedPassword pwd(password);
        const QByteArray file = QFile::encodeName(certificateFile);
        ctx->signKey = x.xmlSecOpenSSLAppKeyLoad(file.constData(), xmlSecKeyDataFormatPkcs12, pwd.bytes.constData(),
                                              nullptr, nullptr);
    }
    if (!ctx->signKey) throw EkxException(QStringLiteral("No se puede abrir el certificado con la contraseña indicada"));
    // Writes the digest, the signature value and the certificate into the template's nodes; the
    // tree must not change after this except by being written out.
    if (x.xmlSecDSigCtxSign(ctx.get(), signature) < 0) throw EkxException(QStringLiteral("Error al calcular la firma XML"));

    // libxml2 allocates the buffer, so it must go back through libxml2's own free function, once
    // its bytes are copied into signedText.
    xmlChar* buffer = nullptr;
    int size = 0;
    x.xmlDocDumpMemoryEnc(doc.get(), &buffer, &size, "UTF-8");
    if (!buffer) throw EkxException(QStringLiteral("No se puede escribir el documento firmado"));
    const QByteArray signedText(reinterpret_cast<const char*>(buffer), size);
    (*x.Free)(buffer);

    // QSaveFile writes to a temporary file and replaces the target in commit(). A short write or a
    // failed commit throws and leaves an existing target untouched.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(signedText) != signedText.size() || !out.commit())
        throw EkxException(QStringLiteral("No se puede escribir el fichero: ") + target);
}

} // namespace kxsign
