// The library as the program uses it: libveltrix.so loaded by name, its
// exports called with record-set files, against the agency's stand-in.
// Every request the stand-in receives is validated against the agency's
// schemas; a test fails when one is not valid.
#include "taxlib/records/dmSII.h"
#include "support/sii/siiStandIn.h"
#include "taxlibTest.h"

#include "support/kxTestCertificate.h"

#include "framework/data/kxDataSet.h"

#include <QDomDocument>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace taxlib;
using namespace taxlib_test;

namespace {

using InitFn = uint8_t (*)(const char*);
using SubmissionFn = int32_t (*)(uint8_t, const char*, const char*, const char*, const char*, const char*, uint8_t, char*,
                                 int32_t, char*, int32_t);
using QueryFn = int32_t (*)(const char*, const char*, const char*, const char*, const char*, int32_t, int32_t, uint8_t,
                            char*, int32_t, char*, int32_t);

// Loaded on the first call and kept for the whole run: the object is never deleted, so the
// function pointers Export hands out stay usable in every test. The result of load is not looked
// at here; SetUp asserts isLoaded and shows the library's own error text.
QLibrary& Library()
{
    static QLibrary* library = [] {
        auto* l = new QLibrary(QStringLiteral(KX_VELTRIX));
        l->load();
        return l;
    }();
    return *library;
}

// The texts of the elements of that local name, in document order.
QStringList Texts(const QByteArray& xml, const QString& name)
{
    // Namespace processing has to be on, since without it localName() is empty and no name would
    // match. Bytes that do not parse leave an empty document and so an empty list.
    QDomDocument doc;
    doc.setContent(xml, true);
    QStringList out;
    // A std::function, because the lambda calls itself for the children. An element is added
    // before its children are visited, which gives document order, and the prefix plays no part:
    // sii:NIF and siiLRRC:NIF would both be found under NIF.
    std::function<void(const QDomElement&)> walk = [&](const QDomElement& e) {
        if (e.localName() == name) out.append(e.text());
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) walk(c);
    };
    walk(doc.documentElement());
    return out;
}

// The parts are separated by carriage returns alone, with no line feeds. The text after the last
// one is the cause, which the tests append or look for.
QString CommunicationPrefix()
{
    return QStringLiteral("ERROR DE COMUNICACIÓN CON EL SISTEMA SII (AEAT).\r\rDetalle error:\r");
}

// Sets fields of the record being appended or edited by name.
void Set(TdmSII& rs, std::initializer_list<std::pair<const char*, Variant>> values)
{
    // Only writes the fields: the record must already be in append or edit state, and the caller
    // posts it. Fields not named keep what they have, so those never set stay null.
    for (const auto& [f, v] : values) rs.DataSet()->FieldByName(QString::fromLatin1(f))->SetValue(v);
}

// A date at midnight, the form the date fields of these record sets are given throughout the
// tests.
Variant Fecha(int y, int m, int d) { return Variant(QDateTime(QDate(y, m, d), QTime(0, 0))); }

// The name is looked up at run time, so nothing checks F against the real export: the function
// type must match it parameter by parameter. A name the library does not export gives a null
// pointer.
template <class F>
F Export(const char* name)
{
    return reinterpret_cast<F>(Library().resolve(name));
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What one call gave back, with both texts already copied out of the caller's buffers, so a Result
// can outlive the call.
struct Result {
    int32_t Value;
    QString Error;
    QString Aviso;
};

class Veltrix : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Library().isLoaded()) << Library().errorString().toStdString();
        ASSERT_TRUE(TSIIStandIn::Instance().Ready()) << TSIIStandIn::Instance().Error().toStdString();
        ASSERT_TRUE(m_dir.isValid());
        // Drops the requests and the plan left by the test before, so that counts and indexes of
        // requests refer to this test alone.
        TSIIStandIn::Instance().Reset();
        // Only the path is set here. A test creates the file by saving a record set to it, and the
        // exports then read and rewrite that same path.
        File = m_dir.filePath(QStringLiteral("SII_emitidas"));
    }
    // Runs after every test of the fixture, so each request sent is covered by the schema check
    // without the tests asking for it.
    void TearDown() override { EXPECT_EQ(TSIIStandIn::Instance().Invalid(), QString()); }

    // An issued-invoices file: one record per number, a national customer, one goods base.
    std::unique_ptr<TdmFrasEmitidasSII> Emitidas(std::initializer_list<const char*> numbers)
    {
        std::unique_ptr<TdmFrasEmitidasSII> rs(CreateClientDataSet<TdmFrasEmitidasSII>(nullptr));
        rs->OpenEmpty();
        // Numbers the records from 1 whatever their invoice numbers are: {"A-1", "A-2"} gives
        // "Cliente 1" with key "1|1" and "Cliente 2" with key "1|2". It grows in the name's line,
        // so the key, set after it, must use it unchanged.
        int k = 0;
        for (const char* num : numbers) {
            TDataSet* ds = rs->DataSet();
            ds->Append();
            auto set = [&](const char* f, const Variant& v) { ds->FieldByName(QString::fromLatin1(f))->SetValue(v); };
            set("NumFra", QString::fromLatin1(num));
            set("FechaExpedicion", QDateTime(QDate(2019, 1, 5), QTime(0, 0)));
            set("PeriodoEjercicio", 2019);
            set("PeriodoMes", 1);
            set("TipoFra", QStringLiteral("F1"));
            set("ContraParteNIF", QStringLiteral("B12345674"));
            set("ContraParteNombre", QStringLiteral("Cliente %1").arg(++k));
            set("ClaveOrigen", QStringLiteral("1|%1").arg(k));
            set("Base1", M("100"));
            set("Tipo1", M("21"));
            set("Cuota1", M("21"));
            set("ImporteTotal", M("121"));
            ds->Post();
            rs->SetClaseFactura(cfeComun);
            ds->Post();
        }
        return rs;
    }

    // The file of one issued invoice "A-1" with the fields given changed.
    std::unique_ptr<TdmFrasEmitidasSII> SaveEmitida(std::initializer_list<std::pair<const char*, Variant>> fields)
    {
        // Starts from a record that is accepted as it stands, so a test changes just the fields it
        // is about; Variant::Null() empties one.
        auto rs = Emitidas({"A-1"});
        rs->DataSet()->First();
        rs->DataSet()->Edit();
        for (const auto& [f, v] : fields) rs->DataSet()->FieldByName(QString::fromLatin1(f))->SetValue(v);
        rs->DataSet()->Post();
        rs->SaveToFile(File);
        // Returned still standing on its record, so the caller can ask GetCurrentFraID for the
        // text the library is expected to put in its message.
        return rs;
    }

    // Calls a submission export on File. In these tests operation 0 registers, 1 modifies and 2
    // cancels. A null certificate or password stands for the holder's; an empty one that is not
    // null is passed on as an empty text, which is how the test of the store asks for a
    // certificate to be looked up.
    Result Submit(uint8_t operacion, const QString& certificate = QString(), const QString& password = QString(),
                  const char* exportName = "LRFacturasEmitidas")
    {
        const auto fn = Export<SubmissionFn>(exportName);
        // Both buffers start as "x", so an empty text afterwards shows that the export wrote it
        // and not merely that it left the buffer alone.
        char error[4096] = "x";
        char aviso[1024] = "x";
        const QString cert = certificate.isNull() ? TSIIStandIn::Instance().HolderP12() : certificate;
        const QString pass = password.isNull() ? TSIIStandIn::Password() : password;
        // The byte arrays made by toUtf8 live until the end of this whole expression, so the
        // pointers into them are good for the length of the call and no longer.
        const int32_t r = fn(operacion, TSIIStandIn::HolderNIF().toUtf8().constData(), "EMPRESA DE PRUEBA SL",
                             cert.toUtf8().constData(), pass.toUtf8().constData(), File.toUtf8().constData(), 1, error,
                             sizeof error, aviso, sizeof aviso);
        return {r, QString::fromUtf8(error), QString::fromUtf8(aviso)};
    }

    // The counterpart of Submit for the exports that take a year and a period. Here Value is the
    // number of records received rather than a state, and the records replace what File held.
    Result Query(const char* exportName, int32_t ejercicio, int32_t periodo)
    {
        const auto fn = Export<QueryFn>(exportName);
        char error[4096] = "x";
        char aviso[1024] = "x";
        const int32_t r = fn(TSIIStandIn::HolderNIF().toUtf8().constData(), "EMPRESA DE PRUEBA SL",
                             TSIIStandIn::Instance().HolderP12().toUtf8().constData(),
                             TSIIStandIn::Password().toUtf8().constData(), File.toUtf8().constData(), ejercicio, periodo, 1,
                             error, sizeof error, aviso, sizeof aviso);
        return {r, QString::fromUtf8(error), QString::fromUtf8(aviso)};
    }

    // Read by Submit and Query at each call, so a test can point it elsewhere between two calls.
    QString File;

private:
    QTemporaryDir m_dir;
};

TEST_F(Veltrix, InitAcceptsOnlyTheInterfaceVersion)
{
    const auto init = Export<InitFn>("Init");
    // Asserted, not just expected: the next line would call through a null pointer.
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init("1.5"), 1);
    // The comparison is exact: a trailing space, a further digit, a further part, an older number
    // and an empty text are all turned away.
    for (const char* other : {"1.5 ", "1.50", "1.4", "", "1.5.1"}) EXPECT_EQ(init(other), 0) << other;
}

// Correcto / AceptadoConErrores / Incorrecto: states 0, 1, 2, the
// submission's CSV and time on the first two, codes and texts, result 1.
TEST_F(Veltrix, PartialAnswerIsWrittenIntoEachRecord)
{
    // Three records, one for each state the agency can give a line; the plan below lists its
    // states in the same order.
    Emitidas({"A-1", "A-2", "A-3"})->SaveToFile(File);
    TSIIStandIn::Instance().Reset(QStringLiteral(
        R"([{"action": "lines", "estados": ["Correcto", "AceptadoConErrores", "Incorrecto"],
             "codigos": [null, [2011, "Aviso de prueba"], [1117, "El NIF no está identificado"]],
             "csv": "ABC123XYZ", "timestamp": "18-12-2026 10:20:30"}])"));
    // The result is 1 because the answer arrived but not every line was accepted outright. That is
    // no error, so the error text stays empty.
    const Result r = Submit(0);
    EXPECT_EQ(r.Error, QString());
    EXPECT_EQ(r.Value, 1);
    ASSERT_EQ(TSIIStandIn::Instance().Requests().size(), 1);

    std::unique_ptr<TdmFrasEmitidasSII> back(CreateClientDataSet<TdmFrasEmitidasSII>(nullptr));
    back->LoadFromFile(File);
    TDataSet* ds = back->DataSet();
    // The states expected in file order. A null csv means that the refused record must have
    // neither a CSV nor a time of presentation.
    struct Expected {
        int estado;
        const char* csv;
        long long codigo;
        const char* texto;
    } const expected[] = {{0, "ABC123XYZ", 0, ""}, {1, "ABC123XYZ", 2011, "Aviso de prueba"}, {2, nullptr, 1117, "El NIF no está identificado"}};
    int i = 0;
    // The record's position picks the expected row, so this also checks that the library kept the
    // order of the file.
    for (ds->First(); !ds->Eof(); ds->Next(), ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(ds->FieldByName(QStringLiteral("RecepcionConfirmada"))->AsInteger(), 1) << i;
        EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_EstadoRegistro"))->AsInteger(), e.estado) << i;
        if (e.csv) {
            EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_CSV"))->AsString(), QString::fromLatin1(e.csv)) << i;
            // The plan's "18-12-2026 10:20:30" is read with the day first and kept with its
            // seconds.
            EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_TimestampPresentacion"))->AsDateTime(),
                      QDateTime(QDate(2026, 12, 18), QTime(10, 20, 30)))
                << i;
        } else {
            // Null, not an empty text: the refused record is left without the values that the
            // submission as a whole received.
            EXPECT_TRUE(ds->FieldByName(QStringLiteral("SII_CSV"))->IsNull()) << i;
            EXPECT_TRUE(ds->FieldByName(QStringLiteral("SII_TimestampPresentacion"))->IsNull()) << i;
        }
        EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_CodigoError"))->AsInteger(), e.codigo) << i;
        EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_DescripcionError"))->AsString(), QString::fromUtf8(e.texto)) << i;
    }
    // The holder's certificate went with the request, with the SOAP headers of the service.
    const QJsonObject info = TSIIStandIn::Instance().RequestInfo().value(0);
    EXPECT_EQ(info.value(QStringLiteral("subject")).toObject().value(QStringLiteral("serialNumber")).toString(),
              QStringLiteral("IDCES-") + TSIIStandIn::HolderNIF());
    EXPECT_EQ(info.value(QStringLiteral("path")).toString(), u"/wlpl/SSII-FACT/ws/fe/SiiFactFEV1SOAP");
    // The header holds two quotation marks with nothing between them, so the value compared is two
    // characters long, not empty.
    EXPECT_EQ(info.value(QStringLiteral("soapaction")).toString(), u"\"\"");
}

// An operation code the export does not take: result 2, no error, no call, file untouched.
TEST_F(Veltrix, UnknownOperationCallsNothing)
{
    Emitidas({"A-1"})->SaveToFile(File);
    const QByteArray before = ReadAll(File);
    // 3 is the first code past registration, modification and cancellation.
    const Result r = Submit(3);
    EXPECT_EQ(r.Value, 2);
    EXPECT_EQ(r.Error, QString());
    EXPECT_EQ(ReadAll(File), before);
    EXPECT_TRUE(TSIIStandIn::Instance().Requests().isEmpty());
    // The lambda changes File before submitting, and the change stays, which matters to nobody
    // because this is the last call of the test. A missing file gives the same result 2 as an
    // unknown operation, but with an error text.
    const Result missing = [&] {
        File += QStringLiteral("_no_existe");
        return Submit(0);
    }();
    EXPECT_EQ(missing.Value, 2);
    EXPECT_TRUE(missing.Error.contains(u"no existe")) << missing.Error.toStdString();
}

// The stand-in closes the connection: the communication error, the file
// byte for byte as it was.
TEST_F(Veltrix, TransportFailureLeavesTheFileAsItWas)
{
    Emitidas({"A-1", "A-2"})->SaveToFile(File);
    const QByteArray before = ReadAll(File);
    // Two ways for a call to fail: the service answers with a fault, or the connection closes
    // without an answer. Both must give the same opening text and leave the file alone.
    for (const char* plan : {R"([{"action": "fault", "text": "Servicio no disponible"}])", R"([{"action": "close"}])"}) {
        TSIIStandIn::Instance().Reset(QString::fromLatin1(plan));
        const Result r = Submit(0);
        EXPECT_EQ(r.Value, 2) << plan;
        EXPECT_TRUE(r.Error.startsWith(QStringLiteral("ERROR DE COMUNICACIÓN CON EL SISTEMA SII (AEAT).\r\rDetalle error:\r")))
            << r.Error.toStdString();
        // Compared byte for byte, so even a rewrite with the same records would be noticed if it
        // changed the bytes.
        EXPECT_EQ(ReadAll(File), before) << plan;
        // Only the fault brings a text of its own, which must come last in the message; for the
        // closed connection the detail is not compared.
        if (QByteArray(plan).contains("fault")) {
            EXPECT_TRUE(r.Error.endsWith(u"Servicio no disponible")) << r.Error.toStdString();
        }
    }
}

// A wrong password, an expired certificate, an authority the agency does not trust.
TEST_F(Veltrix, CertificateFailuresAndTheExpiryWarning)
{
    Emitidas({"A-1"})->SaveToFile(File);
    // The null certificate makes Submit use the holder's file, so the password is the one thing
    // wrong in this call.
    const Result wrong = Submit(0, QString(), QStringLiteral("otra"));
    EXPECT_EQ(wrong.Value, 2);
    // The certificate's path is part of the message, between the fixed text and the line about
    // loading it. What follows is the cause, which is not compared.
    const QString prefix = QStringLiteral("ERROR DE COMUNICACIÓN CON EL SISTEMA SII (AEAT).\r\rDetalle error:\r") +
                           QStringLiteral("CERTIFICATE ERROR (CAPICOM.DLL) - ") + TSIIStandIn::Instance().HolderP12() +
                           QStringLiteral("\rLoading Certificate: ");
    EXPECT_TRUE(wrong.Error.startsWith(prefix)) << wrong.Error.toStdString();
    // The password fails while the certificate is being loaded, before anything is sent.
    EXPECT_TRUE(TSIIStandIn::Instance().Requests().isEmpty());

    // The expired certificate is still presented (the agency refuses it),
    // and the warning reaches the caller beside the error.
    const Result expired = Submit(0, TSIIStandIn::Instance().ExpiredP12());
    // Two texts come back from one call: the refusal in the error buffer and the expiry warning in
    // the other one, so neither overwrites the other.
    EXPECT_EQ(expired.Value, 2);
    EXPECT_TRUE(expired.Error.contains(u"expired")) << expired.Error.toStdString();
    EXPECT_TRUE(expired.Aviso.startsWith(QStringLiteral("Certificado Caducado: ") + TSIIStandIn::Instance().ExpiredP12() +
                                         QStringLiteral(". Fecha Expiración: ")))
        << expired.Aviso.toStdString();

    // This certificate loads without trouble and is turned down by the other end, so only the
    // fixed opening of the communication error is compared.
    const Result untrusted = Submit(0, TSIIStandIn::Instance().UntrustedP12());
    EXPECT_EQ(untrusted.Value, 2);
    EXPECT_TRUE(untrusted.Error.startsWith(u"ERROR DE COMUNICACIÓN CON EL SISTEMA SII (AEAT).")) << untrusted.Error.toStdString();
}

// A message about a record keeps its key whole, however long the name.
TEST_F(Veltrix, MessagesKeepTheKeyWhole)
{
    auto rs = Emitidas({"A-1"});
    TDataSet* ds = rs->DataSet();
    ds->First();
    ds->Edit();
    // Each Ñ takes two bytes in UTF-8, so the name alone is 240 bytes. With 35 bytes before it and
    // 13 after it the message comes to 288, which is what makes the check against 255 below mean
    // something.
    ds->FieldByName(QStringLiteral("ContraParteNombre"))->SetAsString(QString(120, u'Ñ'));
    // Emitidas fills just this one slot. With base, rate and quota emptied the record has no base
    // left, and the library refuses it with the message under test.
    ds->FieldByName(QStringLiteral("Base1"))->Clear();
    ds->FieldByName(QStringLiteral("Tipo1"))->Clear();
    ds->FieldByName(QStringLiteral("Cuota1"))->Clear();
    ds->Post();
    rs->SaveToFile(File);
    const Result r = Submit(0);
    EXPECT_EQ(r.Value, 2);
    EXPECT_EQ(r.Error, QStringLiteral("Factura sin Bases Imponibles  A-1 (") + QString(120, u'Ñ') + QStringLiteral(") {Clave:1|1}"));
    EXPECT_GT(r.Error.toUtf8().size(), 255);

    // A buffer too small for the message loses text before the key, never the key.
    const auto fn = Export<SubmissionFn>("LRFacturasEmitidas");
    // Chosen to leave no room for the name: 47 bytes besides the closing zero, of which "Factura
    // sin Bases Imponibles  A-1 (" takes 35 and " {Clave:1|1}" takes 12. The name has to be
    // dropped entirely for both ends to fit.
    char small[48];
    char aviso[8];
    // Called directly because Submit's buffers are large enough for the whole message.
    fn(0, TSIIStandIn::HolderNIF().toUtf8().constData(), "EMPRESA", TSIIStandIn::Instance().HolderP12().toUtf8().constData(),
       TSIIStandIn::Password().toUtf8().constData(), File.toUtf8().constData(), 1, small, sizeof small, aviso, sizeof aviso);
    const QByteArray cut(small);
    EXPECT_LT(cut.size(), static_cast<qsizetype>(sizeof small));
    EXPECT_TRUE(cut.startsWith("Factura sin Bases Imponibles  A-1 (")) << cut.constData();
    EXPECT_TRUE(cut.endsWith(" {Clave:1|1}")) << cut.constData();
    // A sequence cut in the middle would decode to a replacement character, and encoding it again
    // would give other bytes.
    EXPECT_TRUE(QString::fromUtf8(cut).toUtf8() == cut); // no character cut in half
}

} // namespace

namespace {

// What the issued-invoices request says of one record: the breakdown, the
// exempt base (the sum of the filled slots), "S1" by default, the
// surcharge only with rate and quota, the reference and description always.
TEST_F(Veltrix, IssuedRecordsAsTheAgencyReadsThem)
{
    struct Case {
        const char* what;
        std::initializer_list<std::pair<const char*, Variant>> fields;
        const char* element;  // the element looked at
        const char* expected; // its texts joined by "|"
        const char* also = nullptr; // an element that must be there (or "!name": must not)
    } const cases[] = {
        {"exempt, slots 2 and 3, foreign: both goods bases",
         {{"TipoAplicacionIVA", 1}, {"CausaExencion", QStringLiteral("e5")}, {"TipoNoExenta", Variant::Null()},
          {"Base1", Variant::Null()}, {"Tipo1", Variant::Null()}, {"Cuota1", Variant::Null()}, {"Base2", M("100")},
          {"Base3", M("50.25")}, {"ContraParteNIF", Variant::Null()}, {"ContraPartePais", QStringLiteral("fr")},
          {"ContraParteTipoID", QStringLiteral("02")}, {"ContraParteOtroID", QStringLiteral("FR44732829320")}},
         "BaseImponible", "150.25", "Entrega"},
        {"exempt, national, only slot 2: that base",
         {{"TipoAplicacionIVA", 1}, {"CausaExencion", QStringLiteral("E1")}, {"TipoNoExenta", Variant::Null()},
          {"Base1", Variant::Null()}, {"Tipo1", Variant::Null()}, {"Cuota1", Variant::Null()}, {"Base2", M("80")}},
         "BaseImponible", "80.00", "DesgloseFactura"},
        {"not exempt, no kind: S1", {{"TipoNoExenta", Variant::Null()}}, "TipoNoExenta", "S1", "DesgloseFactura"},
        {"services: operation breakdown", {{"BaseServicios1", M("10")}, {"TipoServicios1", M("21")}, {"CuotaServicios1", M("2.1")}},
         "BaseImponible", "10.00|100.00", "PrestacionServicios"},
        {"surcharge rate without quota", {{"TipoRE1", M("5.2")}, {"CuotaRE1", M("0")}}, "TipoRecargoEquivalencia", "",
         "!CuotaRecargoEquivalencia"},
        {"surcharge with both", {{"TipoRE1", M("5.2")}, {"CuotaRE1", M("5.2")}}, "CuotaRecargoEquivalencia", "5.20"},
        {"empty reference and description still sent", {{"ClaveOrigen", QString()}, {"DescripcionOperacion", Variant::Null()}},
         "RefExterna", "", "DescripcionOperacion"},
        {"no total, no operation date", {{"ImporteTotal", Variant::Null()}}, "ImporteTotal", "", "!FechaOperacion"},
        {"summary end only for F4", {{"TipoFra", QStringLiteral("f4")}, {"NumFraResumenFin", QStringLiteral("A-9")}},
         "NumSerieFacturaEmisorResumenFin", "A-9"},
    };
    for (const Case& c : cases) {
        // Needed in every round: the count of requests and front() below refer to the current case
        // only.
        TSIIStandIn::Instance().Reset();
        auto rs = SaveEmitida(c.fields);
        const Result r = Submit(0);
        ASSERT_EQ(r.Error, QString()) << c.what;
        ASSERT_EQ(TSIIStandIn::Instance().Requests().size(), 1) << c.what;
        const QByteArray request = TSIIStandIn::Instance().Requests().front();
        // Texts come joined in document order. The exempt case with two slots gives the single sum
        // 100 + 50.25 = "150.25"; the case with services gives "10.00|100.00", the base of the
        // services before that of the goods.
        EXPECT_EQ(Texts(request, QString::fromLatin1(c.element)).join(u'|'), QString::fromLatin1(c.expected)) << c.what;
        if (c.also && c.also[0] == '!') {
            // Steps over the exclamation mark to reach the element's name.
            EXPECT_TRUE(Texts(request, QString::fromLatin1(c.also + 1)).isEmpty()) << c.what;
        } else if (c.also) {
            // Exactly one: present, and not repeated.
            EXPECT_EQ(Texts(request, QString::fromLatin1(c.also)).size(), 1) << c.what;
        }
    }
}

// Each row changes a good record in one respect, and the library must stop before sending. In the
// two exempt rows the difference is Cuota1: kept at 21, the record is refused for having a quota;
// emptied, it is refused because Base1 and Base2 make two bases.
TEST_F(Veltrix, IssuedRecordsRefusedBeforeSending)
{
    struct Case {
        std::initializer_list<std::pair<const char*, Variant>> fields;
        const char* error; // followed by the record's identification
    } const cases[] = {
        {{{"TipoFra", QStringLiteral("F5")}}, "Error Conversion en TSII_TipoFactura: F5"},
        {{{"TipoFra", QStringLiteral("LC")}}, "Error Conversion en TSII_TipoFactura: LC"},
        {{{"Regimen", QStringLiteral("17")}}, "Error Conversion en ToSIIClaveRegimen: 17"},
        {{{"TipoNoExenta", QStringLiteral("S4")}}, "Error Conversion en ToSIITipoOperacionSujetaNoExenta: S4"},
        {{{"TipoAplicacionIVA", 1}, {"CausaExencion", QStringLiteral("E1")}}, "Este tipo de factura no puede tener cuota de IVA"},
        {{{"TipoAplicacionIVA", 1}, {"CausaExencion", QStringLiteral("E1")}, {"Cuota1", Variant::Null()}, {"Base2", M("1")}},
         "Este tipo de factura solo puede tener 1 base"},
        {{{"ContraPartePais", QStringLiteral("XX")}, {"ContraParteTipoID", QStringLiteral("02")}}, "País Desconocido: XX en "},
        {{{"ContraPartePais", QStringLiteral("FR")}, {"ContraParteTipoID", QStringLiteral("01")}},
         "Tipo de Identificacion Incorrecto en "},
    };
    for (const Case& c : cases) {
        TSIIStandIn::Instance().Reset();
        auto rs = SaveEmitida(c.fields);
        // Taken after the save and before the call, since each case writes a new file.
        const QByteArray before = ReadAll(File);
        const Result r = Submit(0);
        EXPECT_EQ(r.Value, 2) << c.error;
        // The library's message is the row's text followed by the identification of the record,
        // which the set kept in memory builds by itself; a difference in either part fails the
        // case.
        EXPECT_EQ(r.Error, QString::fromUtf8(c.error) + rs->GetCurrentFraID()) << c.error;
        EXPECT_TRUE(TSIIStandIn::Instance().Requests().isEmpty()) << c.error;
        EXPECT_EQ(ReadAll(File), before) << c.error;
    }
    // Two records of one identity anywhere in the file.
    TSIIStandIn::Instance().Reset();
    // The repeated numbers are not next to each other, so comparing neighbours would not find
    // them. The message names the later one: "Cliente 3" and "1|3" belong to the third record.
    Emitidas({"A-1", "A-2", "A-1"})->SaveToFile(File);
    EXPECT_EQ(Submit(0).Error, u"Factura Duplicada en remesa de envio: A-1 (Cliente 3) {Clave:1|3}");
}

// A page of the issued-invoices query holding the given numbers.
QString PaginaEmitidas(std::initializer_list<const char*> numbers, const char* more, const char* resultado = "ConDatos")
{
    // The records differ only in their number, which also makes the CSV: E-1 gives "CSVE-1". Their
    // amounts agree with one another, 100.00 + 21.00 = 121.00.
    QString records;
    for (const char* n : numbers)
        records += QStringLiteral(
                       "<siiLRRC:RegistroRespuestaConsultaLRFacturasEmitidas><siiLRRC:IDFactura><sii:IDEmisorFactura>"
                       "<sii:NIF>12345678Z</sii:NIF></sii:IDEmisorFactura><sii:NumSerieFacturaEmisor>%1</sii:NumSerieFacturaEmisor>"
                       "<sii:FechaExpedicionFacturaEmisor>05-01-2019</sii:FechaExpedicionFacturaEmisor></siiLRRC:IDFactura>"
                       "<siiLRRC:DatosFacturaEmitida><sii:TipoFactura>F1</sii:TipoFactura>"
                       "<sii:ClaveRegimenEspecialOTrascendencia>01</sii:ClaveRegimenEspecialOTrascendencia>"
                       "<sii:ImporteTotal>121.00</sii:ImporteTotal><sii:DescripcionOperacion>Venta</sii:DescripcionOperacion>"
                       "<sii:Contraparte><sii:NombreRazon>Cliente</sii:NombreRazon><sii:NIF>B12345674</sii:NIF></sii:Contraparte>"
                       "<sii:TipoDesglose><sii:DesgloseFactura><sii:Sujeta><sii:NoExenta><sii:TipoNoExenta>S1</sii:TipoNoExenta>"
                       "<sii:DesgloseIVA><sii:DetalleIVA><sii:TipoImpositivo>21</sii:TipoImpositivo>"
                       "<sii:BaseImponible>100.00</sii:BaseImponible><sii:CuotaRepercutida>21.00</sii:CuotaRepercutida>"
                       "</sii:DetalleIVA></sii:DesgloseIVA></sii:NoExenta></sii:Sujeta></sii:DesgloseFactura></sii:TipoDesglose>"
                       "</siiLRRC:DatosFacturaEmitida><siiLRRC:DatosPresentacion><sii:NIFPresentador>12345678Z</sii:NIFPresentador>"
                       "<sii:TimestampPresentacion>06-01-2019 09:00:00</sii:TimestampPresentacion><sii:CSV>CSV%1</sii:CSV>"
                       "</siiLRRC:DatosPresentacion><siiLRRC:EstadoFactura><siiLRRC:EstadoCuadre>2</siiLRRC:EstadoCuadre>"
                       "<siiLRRC:TimestampUltimaModificacion>07-01-2019 10:00:00</siiLRRC:TimestampUltimaModificacion>"
                       "<siiLRRC:EstadoRegistro>Correcta</siiLRRC:EstadoRegistro></siiLRRC:EstadoFactura>"
                       "</siiLRRC:RegistroRespuestaConsultaLRFacturasEmitidas>")
                       .arg(QString::fromLatin1(n));
    // The more argument is "S" when further pages follow and "N" on the last. The three texts are
    // put in by one call of arg, in a single pass, so nothing inside the records is taken for a
    // placeholder.
    return QStringLiteral("<siiLRRC:RespuestaConsultaLRFacturasEmitidas xmlns:siiLRRC=\"https://www2.agenciatributaria.gob.es/"
                          "static_files/common/internet/dep/aplicaciones/es/aeat/ssii/fact/ws/RespuestaConsultaLR.xsd\" "
                          "xmlns:sii=\"https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/"
                          "es/aeat/ssii/fact/ws/SuministroInformacion.xsd\"><sii:Cabecera><sii:IDVersionSii>1.1</sii:IDVersionSii>"
                          "<sii:Titular><sii:NombreRazon>EMPRESA</sii:NombreRazon><sii:NIF>12345678Z</sii:NIF></sii:Titular>"
                          "</sii:Cabecera><siiLRRC:PeriodoLiquidacion><sii:Ejercicio>2019</sii:Ejercicio>"
                          "<sii:Periodo>01</sii:Periodo></siiLRRC:PeriodoLiquidacion><siiLRRC:IndicadorPaginacion>%1"
                          "</siiLRRC:IndicadorPaginacion><siiLRRC:ResultadoConsulta>%2</siiLRRC:ResultadoConsulta>%3"
                          "</siiLRRC:RespuestaConsultaLRFacturasEmitidas>")
        .arg(QString::fromLatin1(more), QString::fromLatin1(resultado), records);
}

// Makes a plan in which each call gets the next body as its answer, unchanged. Passing the pages
// in order is therefore enough to play a query of several pages.
QString Plan(std::initializer_list<QString> bodies)
{
    QStringList steps;
    for (const QString& body : bodies) {
        QString escaped = body;
        // Backslashes are doubled before the quotation marks are escaped; the other way round, the
        // backslashes just added would be doubled too and the text would end early. Line breaks
        // are not escaped, so a body must not contain any.
        escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        steps.append(QStringLiteral("{\"action\": \"raw\", \"body\": \"%1\"}").arg(escaped));
    }
    return u'[' + steps.join(u',') + u']';
}

// Pages S, S, N: every record in answer order; requests 2 and 3 carry the
// key of the last record of the page before.
TEST_F(Veltrix, IssuedQueryFollowsThePages)
{
    TSIIStandIn::Instance().Reset(Plan({PaginaEmitidas({"E-1", "E-2"}, "S"), PaginaEmitidas({"E-3"}, "S"),
                                        PaginaEmitidas({"E-4", "E-5"}, "N")}));
    const Result r = Query("LRFacturasEmitidasConsulta", 2019, 1);
    EXPECT_EQ(r.Error, QString());
    // The result counts the records of all pages together: 2 + 1 + 2.
    EXPECT_EQ(r.Value, 5);
    const QList<QByteArray> requests = TSIIStandIn::Instance().Requests();
    // The third page says "N", and no fourth request may follow it.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_TRUE(Texts(requests[0], QStringLiteral("ClavePaginacion")).isEmpty());
    // The query is by year and month and names no invoice of its own, so the only number in a
    // request is that of the page key: E-2, the last record of the first page, and not E-1.
    EXPECT_EQ(Texts(requests[1], QStringLiteral("NumSerieFacturaEmisor")), QStringList{u"E-2"_qs});
    EXPECT_EQ(Texts(requests[2], QStringLiteral("NumSerieFacturaEmisor")), QStringList{u"E-3"_qs});
    // Month 1 goes out with two digits.
    EXPECT_EQ(Texts(requests[0], QStringLiteral("Periodo")), QStringList{u"01"_qs});

    std::unique_ptr<TdmFrasEmitidasSII> back(CreateClientDataSet<TdmFrasEmitidasSII>(nullptr));
    back->LoadFromFile(File);
    QStringList numbers;
    TDataSet* ds = back->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) numbers.append(ds->FieldByName(QStringLiteral("NumFra"))->AsString());
    EXPECT_EQ(numbers.join(u','), u"E-1,E-2,E-3,E-4,E-5");
    // Back to the first record, whose fields are now compared with the values PaginaEmitidas gave
    // E-1.
    ds->First();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_CSV"))->AsString(), u"CSVE-1");
    EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_EstadoCuadre"))->AsInteger(), 2);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Base1"))->AsCurrency(), M("100"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ClaseFactura"))->AsString(), u"cfeComun");
    // The answer's "Correcta" is stored as 0.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_EstadoRegistroSII"))->AsInteger(), 0);
    // The key is the program's own and the agency's answer has nothing to fill it with, so it must
    // be null in queried records.
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("ClaveOrigen"))->IsNull());
}

TEST_F(Veltrix, IssuedQueryWithoutDataAndBrokenPages)
{
    // Covers the ends of a query. "SinDatos" is a normal end, both at once and after a page with
    // records. The failures return 0, since the result of a query is a number of records, and they
    // are told apart by the error text.
    struct Case {
        const char* what;
        QString plan;
        int32_t value;
        const char* error; // start of the error, or "" for none
        int records;       // in the file afterwards, -1: file untouched
    } const cases[] = {
        {"nothing", Plan({PaginaEmitidas({}, "N", "SinDatos")}), 0, "", 0},
        {"SinDatos after a page: the records saved", Plan({PaginaEmitidas({"E-1", "E-2"}, "S"), PaginaEmitidas({}, "N", "SinDatos")}), 2, "", 2},
        {"more pages announced without a record", Plan({PaginaEmitidas({}, "S")}), 0,
         "La respuesta de la consulta anuncia más páginas", -1},
        {"the same key again", Plan({PaginaEmitidas({"E-1"}, "S"), PaginaEmitidas({"E-1"}, "S")}), 0,
         "La respuesta de la consulta anuncia más páginas", -1},
        {"an unknown result", Plan({PaginaEmitidas({}, "N", "Quizas")}), 0, "Valor ConsultaDatos imprevisto: Quizas", -1},
    };
    for (const Case& c : cases) {
        TSIIStandIn::Instance().Reset(c.plan);
        // The file starts with a record that no page contains. That makes a file emptied by a
        // query without data differ from one that was left alone.
        Emitidas({"Z-1"})->SaveToFile(File);
        const QByteArray before = ReadAll(File);
        const Result r = Query("LRFacturasEmitidasConsulta", 2019, 1);
        EXPECT_EQ(r.Value, c.value) << c.what;
        EXPECT_TRUE(r.Error.startsWith(QString::fromUtf8(c.error))) << c.what << ": " << r.Error.toStdString();
        if (c.records < 0) {
            // When a query fails midway, the pages already received must not reach the file: it
            // keeps Z-1 and its exact bytes.
            EXPECT_EQ(ReadAll(File), before) << c.what;
        } else {
            std::unique_ptr<TdmFrasEmitidasSII> back(CreateClientDataSet<TdmFrasEmitidasSII>(nullptr));
            back->LoadFromFile(File);
            EXPECT_EQ(back->DataSet()->RecordCount(), c.records) << c.what;
        }
    }
    TSIIStandIn::Instance().Reset();
    // One past the last month; the message repeats the number given.
    const Result period = Query("LRFacturasEmitidasConsulta", 2019, 13);
    EXPECT_EQ(period.Error, u"Error Conversión ToSIIPeriodo: 13");
}

// Received invoices: the issuer's identity finds the answer line's record;
// service slots alone are the VAT lines; reverse charge in its own list.
TEST_F(Veltrix, ReceivedInvoices)
{
    std::unique_ptr<TdmFrasRecibidaSII> rs(CreateClientDataSet<TdmFrasRecibidaSII>(nullptr));
    rs->OpenEmpty();
    // An empty text means the field is not to be set at all. The three rows share invoice number
    // and date, so the issuer alone, by NIF or by foreign identifier, tells their answer lines
    // apart.
    struct Row {
        const char* nif;
        const char* pais;
        const char* otro;
        TClaseFacturaRecibida clase;
        bool servicios;
    } const rows[] = {
        {"B11111119", "", "", cfrComun, false},
        {"B22222228", "", "", cfrComun, true},
        {"", "FR", "FR44732829320", cfrInversionSujetoPasivo, false},
    };
    int k = 0;
    for (const Row& row : rows) {
        rs->DataSet()->Append();
        // The kind of invoice is given in lower case on purpose; the request is expected to carry
        // "F1" three times.
        Set(*rs, {{"NumFra", QStringLiteral("R-7")}, {"FechaExpedicion", Fecha(2019, 2, 1)}, {"PeriodoEjercicio", 2019},
                  {"PeriodoMes", 2}, {"TipoFra", QStringLiteral("f1")}, {"ContraParteNombre", QStringLiteral("Proveedor %1").arg(++k)},
                  {"ClaveOrigen", QStringLiteral("R|%1").arg(k)}, {"FechaRegContable_Operacion", Fecha(2019, 2, 3)},
                  {"CuotaDeducible", M("21")}, {"ImporteTotal", M("121")}, {"DescripcionOperacion", QStringLiteral("Compra")}});
        // Left null when the row has none, rather than set to an empty text, so each record has
        // just one way of identifying the issuer.
        if (*row.nif) Set(*rs, {{"ContraParteNIF", QString::fromLatin1(row.nif)}});
        if (*row.pais)
            Set(*rs, {{"ContraPartePais", QString::fromLatin1(row.pais)}, {"ContraParteTipoID", QStringLiteral("02")},
                      {"ContraParteOtroID", QString::fromLatin1(row.otro)}});
        // The same amounts go either into the services slots or into the goods slots, and the
        // request must show no difference between the two.
        if (row.servicios) Set(*rs, {{"BaseServicios1", M("100")}, {"TipoServicios1", M("21")}, {"CuotaServicios1", M("21")}});
        else Set(*rs, {{"Base1", M("100")}, {"Tipo1", M("21")}, {"Cuota1", M("21")}});
        rs->SetClaseFactura(row.clase);
        rs->DataSet()->Post();
    }
    rs->SaveToFile(File);
    // The states are mixed and not in numeric order, so a line written into the wrong record
    // changes the list of states compared below.
    TSIIStandIn::Instance().Reset(QStringLiteral(R"([{"action": "lines", "estados": ["Correcto", "Incorrecto", "AceptadoConErrores"]}])"));
    const Result r = Submit(0, QString(), QString(), "LRFacturasRecibidas");
    EXPECT_EQ(r.Error, QString());
    EXPECT_EQ(r.Value, 1);
    const QByteArray request = TSIIStandIn::Instance().Requests().value(0);
    // One base per record. Two of them sit in a DesgloseIVA and the reverse-charge one in
    // InversionSujetoPasivo, as the next two counts show.
    EXPECT_EQ(Texts(request, QStringLiteral("BaseImponible")).join(u'|'), u"100.00|100.00|100.00");
    EXPECT_EQ(Texts(request, QStringLiteral("InversionSujetoPasivo")).size(), 1);
    EXPECT_EQ(Texts(request, QStringLiteral("DesgloseIVA")).size(), 2);
    EXPECT_EQ(Texts(request, QStringLiteral("TipoFactura")).join(u'|'), u"F1|F1|F1");

    std::unique_ptr<TdmFrasRecibidaSII> back(CreateClientDataSet<TdmFrasRecibidaSII>(nullptr));
    back->LoadFromFile(File);
    // Two digits per record: the state, then the confirmation of receipt. "01,21,11" reads as
    // accepted, refused and accepted with errors, all three confirmed; the refused line is
    // confirmed too, because the agency did answer it.
    QStringList states;
    TDataSet* ds = back->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
        states.append(ds->FieldByName(QStringLiteral("SII_EstadoRegistro"))->AsString() +
                      ds->FieldByName(QStringLiteral("RecepcionConfirmada"))->AsString());
    EXPECT_EQ(states.join(u','), u"01,21,11");

    // Codes of the issued book that the received one refuses.
    for (const auto& [field, value, error] :
         {std::tuple{"TipoFra", "lc", "Error Conversion en TSII_TipoFactura: LC"},
          std::tuple{"Regimen", "10", "Error Conversion en ToSIIClaveRegimen: 10"}}) {
        // Edits the first record of the set still in memory, which has none of the states that the
        // submission wrote into the file.
        rs->DataSet()->First();
        rs->DataSet()->Edit();
        Set(*rs, {{field, QString::fromLatin1(value)}});
        rs->DataSet()->Post();
        rs->SaveToFile(File);
        const Result refused = Submit(0, QString(), QString(), "LRFacturasRecibidas");
        // The code is given as stored or in lower case, and the message shows it in upper case:
        // "lc" is reported as LC.
        EXPECT_EQ(refused.Error, QString::fromLatin1(error) + rs->GetCurrentFraID());
        // Puts both fields back to good values, so that the next round fails because of its own
        // field and not the one before.
        rs->DataSet()->Edit();
        Set(*rs, {{"TipoFra", QStringLiteral("F1")}, {"Regimen", QStringLiteral("01")}});
        rs->DataSet()->Post();
    }
}

} // namespace

namespace {

using CheckFn = uint8_t (*)(const char*, const char*, const char*, const char*, const char*, char*, int32_t, char*, int32_t);

struct CheckResult {
    uint8_t Value;
    QString Name;
    QString Error;
};

// Both checks share one signature. The name to check is passed empty, and the password is the
// holder's whichever certificate is given.
CheckResult CallCheck(const char* exportName, const QString& nif, const QString& certificate)
{
    const auto fn = Export<CheckFn>(exportName);
    char name[512] = "x";
    char error[2048] = "x";
    const uint8_t r = fn(nif.toUtf8().constData(), "", TSIIStandIn::HolderNIF().toUtf8().constData(),
                         certificate.toUtf8().constData(), TSIIStandIn::Password().toUtf8().constData(), name, sizeof name,
                         error, sizeof error);
    return {r, QString::fromUtf8(name), QString::fromUtf8(error)};
}

// One Contribuyente per pair of name and result, with a fixed NIF. An empty list gives an answer
// that is well formed but identifies no one.
QString VNifAnswer(std::initializer_list<std::pair<const char*, const char*>> contribuyentes)
{
    QString inner;
    for (const auto& [nombre, resultado] : contribuyentes)
        inner += QStringLiteral("<vnifs:Contribuyente><vnifs:Nif>12345678Z</vnifs:Nif><vnifs:Nombre>%1</vnifs:Nombre>"
                                "<vnifs:Resultado>%2</vnifs:Resultado></vnifs:Contribuyente>")
                     .arg(QString::fromUtf8(nombre), QString::fromUtf8(resultado));
    return QStringLiteral("<vnifs:VNifV2Sal xmlns:vnifs=\"http://www2.agenciatributaria.gob.es/static_files/common/internet/"
                          "dep/aplicaciones/es/aeat/burt/jdit/ws/VNifV2Sal.xsd\">%1</vnifs:VNifV2Sal>")
        .arg(inner);
}

// The agency's identifier check: "identificado" in any case, the last
// identified name; a pair it does not identify is no error.
TEST_F(Veltrix, TaxIdentifierCheck)
{
    // The expected name is empty where nobody was identified: a name that comes with "NO
    // IDENTIFICADO" must not be handed to the caller.
    struct Case {
        const char* what;
        QString plan;
        uint8_t value;
        const char* name;
    } const cases[] = {
        {"identified", Plan({VNifAnswer({{"EMPRESA DE PRUEBA SL", "IDENTIFICADO"}})}), 1, "EMPRESA DE PRUEBA SL"},
        {"lower case, two names", Plan({VNifAnswer({{"PRIMERA", "identificado"}, {"SEGUNDA", "Identificado"}})}), 1, "SEGUNDA"},
        {"not identified", Plan({VNifAnswer({{"OTRA", "NO IDENTIFICADO"}})}), 0, ""},
        {"no one", Plan({VNifAnswer({})}), 0, ""},
    };
    for (const Case& c : cases) {
        TSIIStandIn::Instance().Reset(c.plan);
        const CheckResult r = CallCheck("ValidarNIF", QStringLiteral("12345678Z"), TSIIStandIn::Instance().HolderP12());
        EXPECT_EQ(r.Value, c.value) << c.what;
        EXPECT_EQ(r.Name, QString::fromUtf8(c.name)) << c.what;
        // Empty in all four cases, so a caller can tell "not identified" from a failed call only
        // by looking at this text, since both return 0.
        EXPECT_EQ(r.Error, QString()) << c.what;
    }
    // The last round's request is still held, because Reset comes at the start of a round.
    const QByteArray request = TSIIStandIn::Instance().Requests().value(0);
    EXPECT_EQ(Texts(request, QStringLiteral("Nif")), QStringList{u"12345678Z"_qs});
    // A list with one empty text, not an empty list: the element is sent even though no name was
    // given.
    EXPECT_EQ(Texts(request, QStringLiteral("Nombre")), QStringList{QString()});
    EXPECT_EQ(TSIIStandIn::Instance().RequestInfo().value(0).value(QStringLiteral("subject")).toObject().value(
                  QStringLiteral("serialNumber")).toString(),
              QStringLiteral("IDCES-") + TSIIStandIn::HolderNIF());

    TSIIStandIn::Instance().Reset();
    // The file is missing, so the call ends while loading the certificate. The message joins the
    // service's own opening to the same certificate error the submissions give.
    const CheckResult missing = CallCheck("ValidarNIF", QStringLiteral("12345678Z"), QStringLiteral("/no/existe.p12"));
    EXPECT_EQ(missing.Value, 0);
    EXPECT_TRUE(missing.Error.startsWith(u"Error llamando al Servicio de hacienda para Validar un NIF CERTIFICATE ERROR (CAPICOM.DLL) - /no/existe.p12\rLoading Certificate: "))
        << missing.Error.toStdString();
    EXPECT_TRUE(TSIIStandIn::Instance().Requests().isEmpty());
}

// A null name leaves the element out altogether. Country and number are the same in every answer,
// so the values the test compares have to come from the request.
QString ViesAnswer(const char* valid, const char* name)
{
    return QStringLiteral("<ns2:checkVatResponse xmlns:ns2=\"urn:ec.europa.eu:taxud:vies:services:checkVat:types\">"
                          "<ns2:countryCode>ES</ns2:countryCode><ns2:vatNumber>B12345674</ns2:vatNumber>"
                          "<ns2:requestDate>2026-12-18+01:00</ns2:requestDate><ns2:valid>%1</ns2:valid>%2"
                          "</ns2:checkVatResponse>")
        .arg(QString::fromLatin1(valid),
             name ? QStringLiteral("<ns2:name>%1</ns2:name>").arg(QString::fromUtf8(name)) : QString());
}

// VIES: the number split after two letters and sent as it is, over HTTPS
// without the holder's certificate.
TEST_F(Veltrix, EuVatNumberCheck)
{
    // The split is by position. "ES B12345674" gives "ES" and " B12345674" with its space kept,
    // and "XX1" gives "XX" and "1". A number that is not valid gives no name even if the answer
    // has one, and the text of a fault becomes the error as it is.
    struct Case {
        const char* nif;
        QString plan;
        uint8_t value;
        const char* name;
        const char* country;
        const char* number;
        const char* error;
    } const cases[] = {
        {"ESB12345674", Plan({ViesAnswer("true", "EMPRESA SL")}), 1, "EMPRESA SL", "ES", "B12345674", ""},
        {"ES B12345674", Plan({ViesAnswer("true", nullptr)}), 1, "", "ES", " B12345674", ""},
        {"FR44732829320", Plan({ViesAnswer("false", "NADIE")}), 0, "", "FR", "44732829320", ""},
        {"XX1", QStringLiteral(R"([{"action": "fault", "text": "INVALID_INPUT"}])"), 0, "", "XX", "1", "INVALID_INPUT"},
    };
    for (const Case& c : cases) {
        TSIIStandIn::Instance().Reset(c.plan);
        // The certificate's path leads nowhere, yet the calls must work: this check has no use for
        // it and may not fail on account of it.
        const CheckResult r = CallCheck("ValidarNIF_IVA", QString::fromLatin1(c.nif), QStringLiteral("/no/existe.p12"));
        EXPECT_EQ(r.Value, c.value) << c.nif;
        EXPECT_EQ(r.Name, QString::fromUtf8(c.name)) << c.nif;
        EXPECT_EQ(r.Error, QString::fromUtf8(c.error)) << c.nif;
        const QByteArray request = TSIIStandIn::Instance().Requests().value(0);
        EXPECT_EQ(Texts(request, QStringLiteral("countryCode")), QStringList{QString::fromLatin1(c.country)}) << c.nif;
        EXPECT_EQ(Texts(request, QStringLiteral("vatNumber")), QStringList{QString::fromLatin1(c.number)}) << c.nif;
        // No subject was noted, so the connection was made without a client certificate.
        EXPECT_TRUE(TSIIStandIn::Instance().RequestInfo().value(0).value(QStringLiteral("subject")).toObject().isEmpty());
    }
}

// The identifiers the tests use are valid by python-stdnum's rules.
TEST_F(Veltrix, TestIdentifiersAreValid)
{
    // A failing assert ends the Python script with an exit code other than 0, and its output then
    // goes into the failure message. The interpreter named by the build must have the stdnum
    // package.
    const TkxToolRun run = KxRunTool(QStringLiteral(KX_SYSTEM_PYTHON),
                                     {QStringLiteral("-c"),
                                      QStringLiteral("from stdnum.es import nif\nfrom stdnum.eu import vat\n"
                                                     "assert all(nif.is_valid(n) for n in ['12345678Z', '87654321X', "
                                                     "'B12345674', 'B11111119', 'B22222228'])\n"
                                                     "assert all(vat.is_valid(v) for v in ['ESB12345674', 'FR44732829320', 'DE136695976'])\n"
                                                     "print('ok')")});
    EXPECT_EQ(run.Code, 0) << run.Output.toStdString();
}

} // namespace

namespace {

// Cash receipts: "0A" for the whole year, the counterpart as the answer
// line's key, the foreign counterpart's refusals naming the record.
TEST_F(Veltrix, CashReceipts)
{
    std::unique_ptr<TdmCobrosSII> rs(CreateClientDataSet<TdmCobrosSII>(nullptr));
    rs->OpenEmpty();
    rs->DataSet()->Append();
    // PeriodoMes is not set here, whereas the second record sets it to 0. Both must be sent as
    // "0A".
    Set(*rs, {{"PeriodoEjercicio", 2019}, {"ContraParteNIF", QStringLiteral("b12345674")}, {"ContraParteNombre", QStringLiteral("Cliente")},
              {"ImporteTotal", M("6000")}, {"ClaveOrigen", QStringLiteral("C|1")}});
    rs->DataSet()->Post();
    rs->DataSet()->Append();
    Set(*rs, {{"PeriodoEjercicio", 2019}, {"PeriodoMes", 0}, {"ContraPartePais", QStringLiteral("fr")},
              {"ContraParteTipoID", QStringLiteral("02")}, {"ContraParteOtroID", QStringLiteral("FR44732829320")},
              {"ContraParteNombre", QStringLiteral("Client")}, {"ImporteTotal", M("1234.5")}, {"ClaveOrigen", QStringLiteral("C|2")}});
    rs->DataSet()->Post();
    rs->SaveToFile(File);
    // One CSV for the whole submission, yet only the accepted line may receive it: the first
    // record, refused, keeps a null CSV.
    TSIIStandIn::Instance().Reset(QStringLiteral(R"([{"action": "lines", "estados": ["Incorrecto", "Correcto"], "csv": "CSVMET"}])"));
    const Result r = Submit(0, QString(), QString(), "LRCobrosMetalico");
    EXPECT_EQ(r.Error, QString());
    EXPECT_EQ(r.Value, 1);
    const QByteArray request = TSIIStandIn::Instance().Requests().value(0);
    EXPECT_EQ(Texts(request, QStringLiteral("Periodo")).join(u'|'), u"0A|0A");
    // Amounts are sent with two decimals, whether they were given as 6000 or as 1234.5.
    EXPECT_EQ(Texts(request, QStringLiteral("ImporteTotal")).join(u'|'), u"6000.00|1234.50");
    EXPECT_EQ(Texts(request, QStringLiteral("CodigoPais")).join(u'|'), u"FR");
    std::unique_ptr<TdmCobrosSII> back(CreateClientDataSet<TdmCobrosSII>(nullptr));
    back->LoadFromFile(File);
    TDataSet* ds = back->DataSet();
    ds->First();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_EstadoRegistro"))->AsInteger(), 2);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("SII_CSV"))->IsNull());
    ds->Next();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_EstadoRegistro"))->AsInteger(), 0);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_CSV"))->AsString(), u"CSVMET");

    // The first row spoils the period and the second the country. The second message shows the
    // country twice: in upper case as it was looked up, and in lower case as the record holds it
    // within its identification.
    for (const auto& [field, value, error] :
         {std::tuple{"PeriodoMes", Variant(13), "Error Conversión ToSIIPeriodo: 13"},
          std::tuple{"ContraPartePais", Variant(QStringLiteral("zz")), "País Desconocido: ZZ en zz - FR44732829320 (Client) {Clave:C|2}"}}) {
        TSIIStandIn::Instance().Reset();
        // The last record is the foreign one, the only one whose country is sent.
        rs->DataSet()->Last();
        rs->DataSet()->Edit();
        rs->DataSet()->FieldByName(QString::fromLatin1(field))->SetValue(value);
        rs->DataSet()->Post();
        rs->SaveToFile(File);
        EXPECT_EQ(Submit(0, QString(), QString(), "LRCobrosMetalico").Error, QString::fromUtf8(error));
        EXPECT_TRUE(TSIIStandIn::Instance().Requests().isEmpty());
        // Undoes the change; without this the bad period would still be there when the country is
        // tried.
        rs->DataSet()->Edit();
        Set(*rs, {{"PeriodoMes", 0}, {"ContraPartePais", QStringLiteral("FR")}});
        rs->DataSet()->Post();
    }
}

// The cancellations of received invoices and of cash receipts: the
// cancellation's own request (no TipoComunicacion, RefExterna or amounts;
// the issuer's name first in a received invoice's identity), no bases or
// duplicate check, and each answer line written into the record it names,
// a foreign counterpart found by its country, kind and identifier.
TEST_F(Veltrix, CancellationsOfReceivedInvoicesAndCashReceipts)
{
    struct Counterpart {
        const char* nif;
        const char* pais;
        const char* otro;
    };
    // A national counterpart and two foreign ones, so the answer lines of the last two can be
    // matched only by country and identifier. The first country is in lower case and is expected
    // back as "FR".
    const Counterpart counterparts[] = {{"B11111119", "", ""}, {"", "fr", "FR44732829320"}, {"", "DE", "DE136695976"}};
    // Takes the base class, so one lambda fills either record set; the flag says which fields the
    // set needs. It saves to File as well, ready for Submit.
    auto fill = [&](TdmSII& rs, bool recibidas) {
        rs.OpenEmpty();
        int k = 0;
        for (const Counterpart& c : counterparts) {
            rs.DataSet()->Append();
            // Month 2 is to appear as "02", and month 0, used for the cash receipts, as "0A".
            Set(rs, {{"PeriodoEjercicio", 2019}, {"PeriodoMes", recibidas ? 2 : 0}, {"ContraParteNombre", QStringLiteral("Tercero %1").arg(++k)},
                     {"ClaveOrigen", QStringLiteral("K|%1").arg(k)}, {"ImporteTotal", M("121")}});
            if (*c.nif) Set(rs, {{"ContraParteNIF", QString::fromLatin1(c.nif)}});
            else
                Set(rs, {{"ContraPartePais", QString::fromLatin1(c.pais)}, {"ContraParteTipoID", QStringLiteral("02")},
                         {"ContraParteOtroID", QString::fromLatin1(c.otro)}});
            // A received invoice without bases is cancelled all the same.
            if (recibidas) Set(rs, {{"NumFra", QStringLiteral("R-%1").arg(k)}, {"FechaExpedicion", Fecha(2019, 2, k)}});
            rs.DataSet()->Post();
        }
        rs.SaveToFile(File);
    };
    struct Case {
        const char* exportName;
        const char* request;
        const char* record;
        const char* periodos;
        const char* nombres; // the holder's, then the records'
    } const cases[] = {
        {"LRFacturasRecibidas", "BajaLRFacturasRecibidas", "RegistroLRBajaRecibidas", "02|02|02",
         "EMPRESA DE PRUEBA SL|Tercero 1|Tercero 2|Tercero 3"},
        {"LRCobrosMetalico", "BajaLRCobrosMetalico", "RegistroLRBajaCobrosMetalico", "0A|0A|0A",
         "EMPRESA DE PRUEBA SL|Tercero 1|Tercero 2|Tercero 3"},
    };
    for (const Case& c : cases) {
        const bool recibidas = QByteArray(c.exportName) == "LRFacturasRecibidas";
        // The two branches create different types, and the casts give them the common one that the
        // conditional needs.
        std::unique_ptr<TdmSII> rs(recibidas ? static_cast<TdmSII*>(CreateClientDataSet<TdmFrasRecibidaSII>(nullptr))
                                             : static_cast<TdmSII*>(CreateClientDataSet<TdmCobrosSII>(nullptr)));
        fill(*rs, recibidas);
        TSIIStandIn::Instance().Reset(
            QStringLiteral(R"([{"action": "lines", "estados": ["Incorrecto", "Correcto", "AceptadoConErrores"], "codigos": [[3001, "No existe"]], "csv": "CSVBAJA"}])"));
        const Result r = Submit(2, QString(), QString(), c.exportName);
        EXPECT_EQ(r.Error, QString()) << c.exportName;
        EXPECT_EQ(r.Value, 1) << c.exportName;
        const QByteArray request = TSIIStandIn::Instance().Requests().value(0);
        QDomDocument doc;
        doc.setContent(request, true);
        // Walks from the envelope to its first child, the Header, then to the Body and the request
        // inside it. An envelope without a Header would lead this to the wrong element.
        EXPECT_EQ(doc.documentElement().firstChildElement().nextSiblingElement().firstChildElement().localName(),
                  QString::fromLatin1(c.request))
            << c.exportName;
        EXPECT_EQ(Texts(request, QString::fromLatin1(c.record)).size(), 3) << c.exportName;
        for (const char* absent : {"TipoComunicacion", "RefExterna", "ImporteTotal", "DesgloseIVA"})
            EXPECT_TRUE(Texts(request, QString::fromLatin1(absent)).isEmpty()) << c.exportName << " " << absent;
        // One period per record, in the order of the file.
        EXPECT_EQ(Texts(request, QStringLiteral("Periodo")).join(u'|'), QString::fromLatin1(c.periodos)) << c.exportName;
        // The first name is that of the holder in the request's header and the rest follow record
        // by record, which also shows that every record sends its name.
        EXPECT_EQ(Texts(request, QStringLiteral("NombreRazon")).join(u'|'), QString::fromLatin1(c.nombres)) << c.exportName;
        EXPECT_EQ(Texts(request, QStringLiteral("CodigoPais")).join(u'|'), u"FR|DE") << c.exportName;
        if (recibidas) {
            EXPECT_EQ(Texts(request, QStringLiteral("NumSerieFacturaEmisor")).join(u'|'), u"R-1|R-2|R-3");
            // The day of each date is the record's number, so a date sent with the wrong invoice
            // would show here.
            EXPECT_EQ(Texts(request, QStringLiteral("FechaExpedicionFacturaEmisor")).join(u'|'), u"01-02-2019|02-02-2019|03-02-2019");
        }

        std::unique_ptr<TdmSII> back(recibidas ? static_cast<TdmSII*>(CreateClientDataSet<TdmFrasRecibidaSII>(nullptr))
                                               : static_cast<TdmSII*>(CreateClientDataSet<TdmCobrosSII>(nullptr)));
        back->LoadFromFile(File);
        QStringList states;
        TDataSet* ds = back->DataSet();
        auto text = [&](const char* f) { return ds->FieldByName(QString::fromLatin1(f))->AsString(); };
        // One line of text per record: key, state and confirmation, CSV, code and description.
        for (ds->First(); !ds->Eof(); ds->Next())
            states.append(text("ClaveOrigen") + u'=' + text("SII_EstadoRegistro") + text("RecepcionConfirmada") + u' ' +
                          text("SII_CSV") + u' ' + text("SII_CodigoError") + u' ' + text("SII_DescripcionError"));
        // In "K|1=21  3001 No existe" the two spaces in a row are the empty CSV of a refused line;
        // in "K|2=01 CSVBAJA 0 " the space at the end stands before an empty description.
        EXPECT_EQ(states.join(u','), u"K|1=21  3001 No existe,K|2=01 CSVBAJA 0 ,K|3=11 CSVBAJA 1100 Error de prueba") << c.exportName;
    }
}

// Builds payments of one and the same invoice, F-9, that differ in their date, 11 March for the
// first and 12 for the second, and in their key, "P|1" and "P|2". The invoice's identity therefore
// cannot tell their answer lines apart.
std::unique_ptr<TdmPagosCobrosSII> PagosFile(const QString& file, int count)
{
    std::unique_ptr<TdmPagosCobrosSII> rs(CreateClientDataSet<TdmPagosCobrosSII>(nullptr));
    rs->OpenEmpty();
    for (int k = 1; k <= count; ++k) {
        rs->DataSet()->Append();
        Set(*rs, {{"NumFra", QStringLiteral("F-9")}, {"FechaExpedicion", Fecha(2019, 3, 1)}, {"Fecha", Fecha(2019, 3, 10 + k)},
                  {"TipoMedio", QStringLiteral("01")}, {"CuentaOMedio", QStringLiteral("ES9121000418450200051332")},
                  {"ImporteTotal", M("60.5")}, {"ContraParteNIF", QStringLiteral("B11111119")},
                  {"ContraParteNombre", QStringLiteral("Proveedor")}, {"ClaveOrigen", QStringLiteral("P|%1").arg(k)}});
        rs->DataSet()->Post();
    }
    rs->SaveToFile(file);
    return rs;
}

// Two payments of one invoice: one entry each, with its Pago given the
// namespace by the repair, and the answer lines in record order.
TEST_F(Veltrix, PaymentsAndCollectionsUnderTheCashCriterion)
{
    for (const char* exportName : {"LRPagosRecibidas", "LRCobrosEmitidas"}) {
        // The third letter after "LR" is taken as the sign: 'P' in LRPagosRecibidas, 'C' in
        // LRCobrosEmitidas.
        const bool pagos = exportName[2] == 'P';
        PagosFile(File, 2);
        TSIIStandIn::Instance().Reset(QStringLiteral(R"([{"action": "lines", "estados": ["Correcto", "Incorrecto"]}])"));
        const Result r = Submit(0, QString(), QString(), exportName);
        EXPECT_EQ(r.Error, QString()) << exportName;
        EXPECT_EQ(r.Value, 1) << exportName;
        const QByteArray request = TSIIStandIn::Instance().Requests().value(0);
        // Compared as raw bytes, not through Texts, because the point is how the element is
        // written: without a prefix and with the namespace declared on it, once for each of the
        // two records.
        const QByteArray repaired = "<" + QByteArray(pagos ? "Pago" : "Cobro") +
                                    " xmlns=\"https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/"
                                    "aplicaciones/es/aeat/ssii/fact/ws/SuministroInformacion.xsd\">";
        EXPECT_EQ(request.count(repaired), 2) << exportName;
        // The body ends with a line break, which parsing the request would not reveal.
        EXPECT_TRUE(request.endsWith("\r\n")) << exportName;
        // The first NIF is the holder's, from the header. After it, a payment names the supplier
        // that issued the invoice, while a collection names the holder, who is the issuer there.
        EXPECT_EQ(Texts(request, QStringLiteral("NIF")).join(u'|'),
                  pagos ? u"12345678Z|B11111119|B11111119"_qs : u"12345678Z|12345678Z|12345678Z"_qs)
            << exportName;
        std::unique_ptr<TdmPagosCobrosSII> back(CreateClientDataSet<TdmPagosCobrosSII>(nullptr));
        back->LoadFromFile(File);
        QStringList states;
        TDataSet* ds = back->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            states.append(ds->FieldByName(QStringLiteral("ClaveOrigen"))->AsString() + u'=' +
                          ds->FieldByName(QStringLiteral("SII_EstadoRegistro"))->AsString() +
                          ds->FieldByName(QStringLiteral("RecepcionConfirmada"))->AsString());
        // The two lines concern the same invoice, so this result depends on the first line going
        // to the first record and the second to the second.
        EXPECT_EQ(states.join(u','), u"P|1=01,P|2=21") << exportName;

        // Only the registration exists in these books.
        TSIIStandIn::Instance().Reset();
        // Read again here, because the submission above has rewritten the file with its answer.
        const QByteArray before = ReadAll(File);
        // The modification is an unknown operation for these two exports and gets the same
        // treatment: result 2, no message, nothing sent.
        const Result other = Submit(1, QString(), QString(), exportName);
        EXPECT_EQ(other.Value, 2);
        EXPECT_EQ(other.Error, QString());
        EXPECT_EQ(ReadAll(File), before);
        EXPECT_TRUE(TSIIStandIn::Instance().Requests().isEmpty());
    }
}

// The copies of the request and the answer: only when asked, byte for byte,
// in a folder and files only their owner reads.
TEST_F(Veltrix, CopiesOfRequestAndAnswerOnlyWhenAsked)
{
    QTemporaryDir copies;
    // A folder that does not exist yet inside the temporary one, so the library has to create it,
    // and its permissions are the library's doing.
    const QString folder = copies.filePath(QStringLiteral("sii"));
    Emitidas({"A-1"})->SaveToFile(File);
    // First without the variable, and no copy may appear beside the record-set file.
    EXPECT_EQ(Submit(0).Error, QString());
    EXPECT_FALSE(QFile::exists(QFileInfo(File).dir().filePath(QStringLiteral("SII_Enviado.xml"))));
    // The library runs in this same process, so it sees the variable. It is read again at the
    // call, since the library was loaded long before.
    qputenv("KX_SII_COPIES", folder.toUtf8());
    TSIIStandIn::Instance().Reset();
    const Result r = Submit(0);
    // Removed before anything is compared, so the tests that follow do not write copies.
    qunsetenv("KX_SII_COPIES");
    EXPECT_EQ(r.Error, QString());
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/SII_Enviado.xml")), TSIIStandIn::Instance().Requests().value(0));
    EXPECT_TRUE(ReadAll(folder + QStringLiteral("/SII_Recibido.xml")).contains("RespuestaLRFacturasEmitidas"));
    // 0x0077 covers Qt's read, write and execute bits of group and others.
    EXPECT_EQ(QFile::permissions(folder) & 0x0077, 0); // nothing for group and others
    // Qt reports the owner's rights and those of the current user separately. The test runs as the
    // owner, so both pairs are set, and the equality leaves no room for any other right.
    EXPECT_EQ(QFile::permissions(folder + QStringLiteral("/SII_Enviado.xml")),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

} // namespace

namespace {

// The store: the holder's certificate picked by its exact NIF among
// others, expired ones skipped, another holder's never taken, two refused.
TEST_F(Veltrix, CertificateFromTheStoreByTheHoldersNIF)
{
    // The folder starts empty and no file is taken out, so each step sees those of the steps
    // before it.
    QTemporaryDir store;
    auto put = [&](const QString& from, const char* name) { QFile::copy(from, store.filePath(QString::fromLatin1(name))); };
    TSIIStandIn& standIn = TSIIStandIn::Instance();
    qputenv("KX_SII_CERTIFICATE_STORE", store.path().toUtf8());
    Emitidas({"A-1"})->SaveToFile(File);
    // The order of the steps is the test. Another holder's certificate is not enough, nor is an
    // expired one beside it; the holder's makes the call work; a second copy of it, under another
    // name and extension, makes the choice ambiguous and is refused.
    struct Step {
        const char* add;  // the file copied into the store before the call
        QString from;
        const char* error; // after the communication prefix; "" for none
    } const steps[] = {
        {"a_other.p12", standIn.OtherP12(), "CERTIFICATE ERROR (CAPICOM.DLL)\rNo hay ningún certificado vigente del NIF 12345678Z"},
        {"b_expired.p12", standIn.ExpiredP12(), "CERTIFICATE ERROR (CAPICOM.DLL)\rNo hay ningún certificado vigente del NIF 12345678Z"},
        {"c_holder.p12", standIn.HolderP12(), ""},
        {"d_holder_again.pfx", standIn.HolderP12(), "CERTIFICATE ERROR (CAPICOM.DLL)\rHay más de un certificado vigente del NIF 12345678Z"},
    };
    for (const Step& s : steps) {
        put(s.from, s.add);
        TSIIStandIn::Instance().Reset();
        // Empty but not null, so Submit passes it on as it is and the library goes to the store.
        // QString() would have given it the path of the holder's file.
        const Result r = Submit(0, QStringLiteral(""));
        if (*s.error) {
            // The same fixed opening as any communication error, then a certificate text without a
            // path, since none was given.
            EXPECT_EQ(r.Error, CommunicationPrefix() + QString::fromUtf8(s.error)) << s.add;
            EXPECT_TRUE(TSIIStandIn::Instance().Requests().isEmpty()) << s.add;
        } else {
            EXPECT_EQ(r.Error, QString()) << s.add;
            // Shows that the certificate taken was the holder's and not one of the other two lying
            // in the folder.
            EXPECT_EQ(TSIIStandIn::Instance().RequestInfo().value(0).value(QStringLiteral("subject")).toObject().value(
                          QStringLiteral("commonName")).toString(),
                      u"EMPRESA DE PRUEBA")
                << s.add;
        }
    }
    // The variable belongs to the whole process; left in place, it would point later tests to a
    // folder that is deleted with this one.
    qunsetenv("KX_SII_CERTIFICATE_STORE");
}

// Cash receipts have no invoice number, so the counterpart's NIF is what varies: it also makes the
// name and the CSV. Every record is marked "Anulada".
QString PaginaMetalico(std::initializer_list<const char*> nifs, const char* more, const char* periodo = "0A")
{
    QString records;
    for (const char* nif : nifs)
        records += QStringLiteral("<siiLRRC:RegistroRespuestaConsultaLRCobrosMetalico><siiLRRC:DatosCobroMetalico>"
                                  "<sii:Contraparte><sii:NombreRazon>Cliente %1</sii:NombreRazon><sii:NIF>%1</sii:NIF></sii:Contraparte>"
                                  "<sii:ImporteTotal>6000.00</sii:ImporteTotal></siiLRRC:DatosCobroMetalico>"
                                  "<siiLRRC:DatosPresentacion><sii:NIFPresentador>12345678Z</sii:NIFPresentador>"
                                  "<sii:TimestampPresentacion>06-01-2020 09:00:00</sii:TimestampPresentacion><sii:CSV>M%1</sii:CSV>"
                                  "</siiLRRC:DatosPresentacion><siiLRRC:EstadoCobroMetalico>"
                                  "<siiLRRC:TimestampUltimaModificacion>07-01-2020 10:00:00</siiLRRC:TimestampUltimaModificacion>"
                                  "<siiLRRC:EstadoRegistro>Anulada</siiLRRC:EstadoRegistro></siiLRRC:EstadoCobroMetalico>"
                                  "</siiLRRC:RegistroRespuestaConsultaLRCobrosMetalico>")
                       .arg(QString::fromLatin1(nif));
    return QStringLiteral("<siiLRRC:RespuestaConsultaLRCobrosMetalico xmlns:siiLRRC=\"https://www2.agenciatributaria.gob.es/"
                          "static_files/common/internet/dep/aplicaciones/es/aeat/ssii/fact/ws/RespuestaConsultaLR.xsd\" "
                          "xmlns:sii=\"https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/"
                          "es/aeat/ssii/fact/ws/SuministroInformacion.xsd\"><siiLRRC:PeriodoLiquidacion><sii:Ejercicio>2019"
                          "</sii:Ejercicio><sii:Periodo>%1</sii:Periodo></siiLRRC:PeriodoLiquidacion><siiLRRC:IndicadorPaginacion>%2"
                          "</siiLRRC:IndicadorPaginacion><siiLRRC:ResultadoConsulta>ConDatos</siiLRRC:ResultadoConsulta>%3"
                          "</siiLRRC:RespuestaConsultaLRCobrosMetalico>")
        .arg(QString::fromLatin1(periodo), QString::fromLatin1(more), records);
}

// The cash receipts of a year: pages followed by the counterpart of the
// last record, "0A" written as month 0.
TEST_F(Veltrix, CashReceiptsQuery)
{
    using MetalicoQueryFn = int32_t (*)(const char*, const char*, const char*, const char*, const char*, int32_t, uint8_t,
                                        char*, int32_t, char*, int32_t);
    // This export takes the year but no period, so its type differs from QueryFn and Query cannot
    // be used for it.
    const auto fn = Export<MetalicoQueryFn>("LRCobrosMetalicoConsulta");
    TSIIStandIn::Instance().Reset(Plan({PaginaMetalico({"B11111119"}, "S"), PaginaMetalico({"B22222228", "B12345674"}, "N")}));
    char error[1024] = "x";
    char aviso[256] = "x";
    const int32_t r = fn(TSIIStandIn::HolderNIF().toUtf8().constData(), "EMPRESA", TSIIStandIn::Instance().HolderP12().toUtf8().constData(),
                         TSIIStandIn::Password().toUtf8().constData(), File.toUtf8().constData(), 2019, 1, error, sizeof error,
                         aviso, sizeof aviso);
    EXPECT_EQ(QString::fromUtf8(error), QString());
    // One record from the first page and two from the second.
    EXPECT_EQ(r, 3);
    const QList<QByteArray> requests = TSIIStandIn::Instance().Requests();
    ASSERT_EQ(requests.size(), 2);
    // The caller gave no period; the library fills in the one for the whole year.
    EXPECT_EQ(Texts(requests[0], QStringLiteral("Periodo")), QStringList{u"0A"_qs});
    // The holder's NIF from the header, then that of the page key: the last counterpart of the
    // first page.
    EXPECT_EQ(Texts(requests[1], QStringLiteral("NIF")).join(u'|'), u"12345678Z|B11111119");
    std::unique_ptr<TdmCobrosSII> back(CreateClientDataSet<TdmCobrosSII>(nullptr));
    back->LoadFromFile(File);
    TDataSet* ds = back->DataSet();
    QStringList seen;
    for (ds->First(); !ds->Eof(); ds->Next())
        seen.append(ds->FieldByName(QStringLiteral("ContraParteNIF"))->AsString() + u'/' +
                    ds->FieldByName(QStringLiteral("PeriodoMes"))->AsString() + u'/' +
                    ds->FieldByName(QStringLiteral("SII_EstadoRegistroSII"))->AsString() + u'/' +
                    ds->FieldByName(QStringLiteral("ImporteTotal"))->AsCurrency().ToSqlText());
    // Each record shows NIF, month, state and amount. The answer's "0A" is stored as 0 and
    // "Anulada" as 2, and ToSqlText writes 6000.00 without its decimals.
    EXPECT_EQ(seen.join(u','), u"B11111119/0/2/6000,B22222228/0/2/6000,B12345674/0/2/6000");
}

} // namespace

namespace {

// Here the page key is an element of the answer itself, not the identity of a record. A null clave
// leaves it out, as on the last page.
QString PaginaPagos(std::initializer_list<const char*> fechas, const char* more, const char* clave)
{
    QString records;
    for (const char* fecha : fechas)
        records += QStringLiteral("<siiLRRC:RegistroRespuestaConsultaPagos><siiLRRC:DatosPago><sii:Fecha>%1</sii:Fecha>"
                                  "<sii:Importe>60.50</sii:Importe><sii:Medio>02</sii:Medio></siiLRRC:DatosPago>"
                                  "<siiLRRC:DatosPresentacion><sii:NIFPresentador>12345678Z</sii:NIFPresentador>"
                                  "<sii:TimestampPresentacion>06-04-2019 09:00:00</sii:TimestampPresentacion><sii:CSV>P%1</sii:CSV>"
                                  "</siiLRRC:DatosPresentacion></siiLRRC:RegistroRespuestaConsultaPagos>")
                       .arg(QString::fromLatin1(fecha));
    return QStringLiteral("<siiLRRC:RespuestaConsultaPagos xmlns:siiLRRC=\"https://www2.agenciatributaria.gob.es/"
                          "static_files/common/internet/dep/aplicaciones/es/aeat/ssii/fact/ws/RespuestaConsultaLR.xsd\" "
                          "xmlns:sii=\"https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/"
                          "es/aeat/ssii/fact/ws/SuministroInformacion.xsd\"><siiLRRC:IndicadorPaginacion>%1"
                          "</siiLRRC:IndicadorPaginacion><siiLRRC:ResultadoConsulta>ConDatos</siiLRRC:ResultadoConsulta>%2%3"
                          "</siiLRRC:RespuestaConsultaPagos>")
        .arg(QString::fromLatin1(more), records,
             clave ? QStringLiteral("<siiLRRC:ClavePaginacion>%1</siiLRRC:ClavePaginacion>").arg(QString::fromLatin1(clave)) : QString());
}

// The payments of one received invoice: the agency's own page key asked
// back, the invoice and issuer as given, a "3503" fault ends the query.
TEST_F(Veltrix, PaymentsQuery)
{
    using PagosQueryFn = int32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*, double,
                                     const char*, const char*, const char*, const char*, const char*, uint8_t, char*, int32_t,
                                     char*, int32_t);
    const auto fn = Export<PagosQueryFn>("LRPagosRecibidasConsulta");
    // The export takes the date as a number of days counted from 30 December 1899, so 1 March 2019
    // is passed as 43525.
    const double fecha = QDate(1899, 12, 30).daysTo(QDate(2019, 3, 1));
    auto call = [&](char* error, int32_t size) {
        char aviso[256];
        return fn(TSIIStandIn::HolderNIF().toUtf8().constData(), "EMPRESA", TSIIStandIn::Instance().HolderP12().toUtf8().constData(),
                  TSIIStandIn::Password().toUtf8().constData(), File.toUtf8().constData(), "F-9", fecha, "B11111119",
                  "Proveedor", "", "", "", 1, error, size, aviso, sizeof aviso);
    };
    TSIIStandIn::Instance().Reset(Plan({PaginaPagos({"11-03-2019"}, "S", "12345"), PaginaPagos({"12-03-2019"}, "N", nullptr)}));
    char error[1024] = "x";
    // The result is the number of payments, one from each page.
    EXPECT_EQ(call(error, sizeof error), 2);
    EXPECT_EQ(QString::fromUtf8(error), QString());
    const QList<QByteArray> requests = TSIIStandIn::Instance().Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(Texts(requests[0], QStringLiteral("ClavePaginacion")).isEmpty());
    // The key comes back exactly as the first answer gave it, and the first request had none.
    EXPECT_EQ(Texts(requests[1], QStringLiteral("ClavePaginacion")), QStringList{u"12345"_qs});
    // The number passed as 43525 is a date again in the request, and it is repeated when asking
    // for the next page.
    EXPECT_EQ(Texts(requests[1], QStringLiteral("FechaExpedicionFacturaEmisor")), QStringList{u"01-03-2019"_qs});
    std::unique_ptr<TdmPagosCobrosSII> back(CreateClientDataSet<TdmPagosCobrosSII>(nullptr));
    back->LoadFromFile(File);
    TDataSet* ds = back->DataSet();
    ASSERT_EQ(ds->RecordCount(), 2);
    // The last record comes from the second page, which shows that the pages were put together in
    // order.
    ds->Last();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date(), QDate(2019, 3, 12));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("TipoMedio"))->AsString(), u"02");
    // The answer's records hold only the payment. The invoice and its issuer must have been filled
    // in from the arguments of the call.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ContraParteNIF"))->AsString(), u"B11111119");
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NumFra"))->AsString(), u"F-9");

    TSIIStandIn::Instance().Reset(QStringLiteral(R"([{"action": "fault", "text": "Codigo[3503].No existen datos"}])"));
    // The agency reports the absence of payments as a fault. With this code it counts as an empty
    // result, so it gives 0 and no message, unlike other faults.
    EXPECT_EQ(call(error, sizeof error), 0);
    EXPECT_EQ(QString::fromUtf8(error), QString());
}

} // namespace

namespace {

// The counterpart's XML is put in twice, as issuer in the invoice's identity and as the other
// party in its data, so the two agree. The record has no EstadoCuadre, which the test relies on at
// its end.
QString RegistroRecibida(const char* num, const char* contraparte, const char* desglose)
{
    return QStringLiteral("<siiLRRC:RegistroRespuestaConsultaLRFacturasRecibidas><siiLRRC:IDFactura><sii:IDEmisorFactura>%2"
                          "</sii:IDEmisorFactura><sii:NumSerieFacturaEmisor>%1</sii:NumSerieFacturaEmisor>"
                          "<sii:FechaExpedicionFacturaEmisor>01-02-2019</sii:FechaExpedicionFacturaEmisor></siiLRRC:IDFactura>"
                          "<siiLRRC:DatosFacturaRecibida><sii:TipoFactura>F1</sii:TipoFactura>"
                          "<sii:ClaveRegimenEspecialOTrascendencia>01</sii:ClaveRegimenEspecialOTrascendencia>"
                          "<sii:DescripcionOperacion>Compra</sii:DescripcionOperacion><sii:DesgloseFactura>%3</sii:DesgloseFactura>"
                          "<sii:Contraparte><sii:NombreRazon>Proveedor %1</sii:NombreRazon>%2</sii:Contraparte>"
                          "<sii:FechaRegContable>03-02-2019</sii:FechaRegContable><sii:CuotaDeducible>21.00</sii:CuotaDeducible>"
                          "</siiLRRC:DatosFacturaRecibida><siiLRRC:DatosPresentacion><sii:NIFPresentador>12345678Z</sii:NIFPresentador>"
                          "<sii:TimestampPresentacion>04-02-2019 09:00:00</sii:TimestampPresentacion></siiLRRC:DatosPresentacion>"
                          "<siiLRRC:EstadoFactura><siiLRRC:TimestampUltimaModificacion>05-02-2019 10:00:00"
                          "</siiLRRC:TimestampUltimaModificacion><siiLRRC:EstadoRegistro>Correcta</siiLRRC:EstadoRegistro>"
                          "</siiLRRC:EstadoFactura></siiLRRC:RegistroRespuestaConsultaLRFacturasRecibidas>")
        .arg(QString::fromLatin1(num), QString::fromLatin1(contraparte), QString::fromLatin1(desglose));
}

// Takes the records already built, because those of one page differ in counterpart and breakdown.
QString PaginaRecibidas(const QString& records, const char* more)
{
    return QStringLiteral("<siiLRRC:RespuestaConsultaLRFacturasRecibidas xmlns:siiLRRC=\"https://www2.agenciatributaria.gob.es/"
                          "static_files/common/internet/dep/aplicaciones/es/aeat/ssii/fact/ws/RespuestaConsultaLR.xsd\" "
                          "xmlns:sii=\"https://www2.agenciatributaria.gob.es/static_files/common/internet/dep/aplicaciones/"
                          "es/aeat/ssii/fact/ws/SuministroInformacion.xsd\"><siiLRRC:PeriodoLiquidacion><sii:Ejercicio>2019"
                          "</sii:Ejercicio><sii:Periodo>02</sii:Periodo></siiLRRC:PeriodoLiquidacion><siiLRRC:IndicadorPaginacion>%1"
                          "</siiLRRC:IndicadorPaginacion><siiLRRC:ResultadoConsulta>ConDatos</siiLRRC:ResultadoConsulta>%2"
                          "</siiLRRC:RespuestaConsultaLRFacturasRecibidas>")
        .arg(QString::fromLatin1(more), records);
}

// The received invoices of a month: a foreign supplier last on a page gives
// the next page's key with IDOtro; reverse-charge lines give "S2".
TEST_F(Veltrix, ReceivedQuery)
{
    const char* iva = "<sii:DesgloseIVA><sii:DetalleIVA><sii:TipoImpositivo>21</sii:TipoImpositivo><sii:BaseImponible>100.00"
                      "</sii:BaseImponible><sii:CuotaSoportada>21.00</sii:CuotaSoportada></sii:DetalleIVA></sii:DesgloseIVA>";
    // The same kind of detail line as above but in the list for reverse charge, and with other
    // amounts, 50.00 at 21 % giving 10.50, so the two cannot be confused.
    const char* isp = "<sii:InversionSujetoPasivo><sii:DetalleIVA><sii:TipoImpositivo>21</sii:TipoImpositivo><sii:BaseImponible>"
                      "50.00</sii:BaseImponible><sii:CuotaSoportada>10.50</sii:CuotaSoportada></sii:DetalleIVA>"
                      "</sii:InversionSujetoPasivo>";
    const char* nif = "<sii:NIF>B11111119</sii:NIF>";
    const char* otro = "<sii:IDOtro><sii:CodigoPais>FR</sii:CodigoPais><sii:IDType>02</sii:IDType><sii:ID>FR44732829320</sii:ID></sii:IDOtro>";
    // The foreign supplier has to be the last record of the first page, since that is the record
    // from which the next request takes its key.
    TSIIStandIn::Instance().Reset(Plan({PaginaRecibidas(RegistroRecibida("R-1", nif, iva) + RegistroRecibida("R-2", otro, isp), "S"),
                                        PaginaRecibidas(RegistroRecibida("R-3", nif, iva), "N")}));
    const Result r = Query("LRFacturasRecibidasConsulta", 2019, 2);
    EXPECT_EQ(r.Error, QString());
    EXPECT_EQ(r.Value, 3);
    const QList<QByteArray> requests = TSIIStandIn::Instance().Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(Texts(requests[1], QStringLiteral("ID")), QStringList{u"FR44732829320"_qs});
    EXPECT_EQ(Texts(requests[1], QStringLiteral("NumSerieFacturaEmisor")), QStringList{u"R-2"_qs});
    // The key also carries the supplier's name, after that of the holder in the header.
    EXPECT_EQ(Texts(requests[1], QStringLiteral("NombreRazon")).join(u'|'), u"EMPRESA DE PRUEBA SL|Proveedor R-2");
    std::unique_ptr<TdmFrasRecibidaSII> back(CreateClientDataSet<TdmFrasRecibidaSII>(nullptr));
    back->LoadFromFile(File);
    TDataSet* ds = back->DataSet();
    // Moves to the second record, the foreign one with reverse charge.
    ds->First();
    ds->Next();
    // The answer has no such code in this record; it follows from the list in which the line came,
    // and so does the class compared below.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("TipoNoExenta"))->AsString(), u"S2");
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Base1"))->AsCurrency(), M("50"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ContraPartePais"))->AsString(), u"FR");
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ClaseFactura"))->AsString(), u"cfrInversionSujetoPasivo");
    // The page's period "02" is stored as the number 2.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("PeriodoMes"))->AsInteger(), 2);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("CuotaDeducible"))->AsCurrency(), M("21"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_EstadoCuadre"))->AsInteger(), 1); // absent: the schema's first value
}

} // namespace

namespace {

// Modification and cancellation: "A1" in the header; the cancellation sends
// only period and identity, and its answer lines reach their records.
TEST_F(Veltrix, ModificationAndCancellation)
{
    Emitidas({"A-1", "A-2"})->SaveToFile(File);
    // Operation 1 sends the same records as a registration, and only the kind of communication
    // tells them apart.
    EXPECT_EQ(Submit(1).Error, QString());
    EXPECT_EQ(Texts(TSIIStandIn::Instance().Requests().value(0), QStringLiteral("TipoComunicacion")), QStringList{u"A1"_qs});
    // Besides setting the plan, this drops the modification's request, so value(0) below is the
    // cancellation's.
    TSIIStandIn::Instance().Reset(QStringLiteral(R"([{"action": "lines", "estados": ["Correcto", "Incorrecto"]}])"));
    const Result r = Submit(2);
    EXPECT_EQ(r.Error, QString());
    EXPECT_EQ(r.Value, 1);
    const QByteArray request = TSIIStandIn::Instance().Requests().value(0);
    // One entry for each record, under the cancellation's own element name.
    EXPECT_EQ(Texts(request, QStringLiteral("RegistroLRBajaExpedidas")).size(), 2);
    EXPECT_TRUE(Texts(request, QStringLiteral("TipoComunicacion")).isEmpty());
    EXPECT_TRUE(Texts(request, QStringLiteral("FacturaExpedida")).isEmpty());
    std::unique_ptr<TdmFrasEmitidasSII> back(CreateClientDataSet<TdmFrasEmitidasSII>(nullptr));
    back->LoadFromFile(File);
    TDataSet* ds = back->DataSet();
    // The second record is the one refused. Its state 2 shows that the answer was matched by
    // invoice, and its receipt is confirmed all the same.
    ds->Last();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_EstadoRegistro"))->AsInteger(), 2);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("RecepcionConfirmada"))->AsInteger(), 1);
}

} // namespace
