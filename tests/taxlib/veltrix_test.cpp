// The library as the program uses it: libveltrix.so loaded by name, its
// exports called with record-set files, against the agency's stand-in.
// Every request the stand-in receives is validated against the agency's
// schemas; a test fails when one is not valid.
#include "taxlib/records/dmSII.h"
#include "taxlib/siiStandIn.h"
#include "taxlib/taxlibTest.h"

#include "framework/data/kxDataSet.h"

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace taxlib;
using namespace taxlib_test;

namespace {

using InitFn = uint8_t (*)(const char*);
using SubmissionFn = int32_t (*)(uint8_t, const char*, const char*, const char*, const char*, const char*, uint8_t, char*,
                                 int32_t, char*, int32_t);
using QueryFn = int32_t (*)(const char*, const char*, const char*, const char*, const char*, int32_t, int32_t, uint8_t,
                            char*, int32_t, char*, int32_t);

QLibrary& Library()
{
    static QLibrary* library = [] {
        auto* l = new QLibrary(QStringLiteral(KX_VELTRIX));
        l->load();
        return l;
    }();
    return *library;
}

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
        TSIIStandIn::Instance().Reset();
        File = m_dir.filePath(QStringLiteral("SII_emitidas"));
    }
    void TearDown() override { EXPECT_EQ(TSIIStandIn::Instance().Invalid(), QString()); }

    // An issued-invoices file: one record per number, a national customer, one goods base.
    std::unique_ptr<TdmFrasEmitidasSII> Emitidas(std::initializer_list<const char*> numbers)
    {
        std::unique_ptr<TdmFrasEmitidasSII> rs(CreateClientDataSet<TdmFrasEmitidasSII>(nullptr));
        rs->OpenEmpty();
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

    Result Submit(uint8_t operacion, const QString& certificate = QString(), const QString& password = QString())
    {
        static const auto fn = Export<SubmissionFn>("LRFacturasEmitidas");
        char error[4096] = "x";
        char aviso[1024] = "x";
        const QString cert = certificate.isNull() ? TSIIStandIn::Instance().HolderP12() : certificate;
        const QString pass = password.isNull() ? TSIIStandIn::Password() : password;
        const int32_t r = fn(operacion, TSIIStandIn::HolderNIF().toUtf8().constData(), "EMPRESA DE PRUEBA SL",
                             cert.toUtf8().constData(), pass.toUtf8().constData(), File.toUtf8().constData(), 1, error,
                             sizeof error, aviso, sizeof aviso);
        return {r, QString::fromUtf8(error), QString::fromUtf8(aviso)};
    }

    QString File;

private:
    QTemporaryDir m_dir;
};

TEST_F(Veltrix, InitAcceptsOnlyTheInterfaceVersion)
{
    const auto init = Export<InitFn>("Init");
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init("1.5"), 1);
    for (const char* other : {"1.5 ", "1.50", "1.4", "", "1.5.1"}) EXPECT_EQ(init(other), 0) << other;
}

// Correcto / AceptadoConErrores / Incorrecto: states 0, 1, 2, the
// submission's CSV and time on the first two, codes and texts, result 1.
TEST_F(Veltrix, PartialAnswerIsWrittenIntoEachRecord)
{
    Emitidas({"A-1", "A-2", "A-3"})->SaveToFile(File);
    TSIIStandIn::Instance().Reset(QStringLiteral(
        R"([{"action": "lines", "estados": ["Correcto", "AceptadoConErrores", "Incorrecto"],
             "codigos": [null, [2011, "Aviso de prueba"], [1117, "El NIF no está identificado"]],
             "csv": "ABC123XYZ", "timestamp": "18-12-2026 10:20:30"}])"));
    const Result r = Submit(0);
    EXPECT_EQ(r.Error, QString());
    EXPECT_EQ(r.Value, 1);
    ASSERT_EQ(TSIIStandIn::Instance().Requests().size(), 1);

    std::unique_ptr<TdmFrasEmitidasSII> back(CreateClientDataSet<TdmFrasEmitidasSII>(nullptr));
    back->LoadFromFile(File);
    TDataSet* ds = back->DataSet();
    struct Expected {
        int estado;
        const char* csv;
        long long codigo;
        const char* texto;
    } const expected[] = {{0, "ABC123XYZ", 0, ""}, {1, "ABC123XYZ", 2011, "Aviso de prueba"}, {2, nullptr, 1117, "El NIF no está identificado"}};
    int i = 0;
    for (ds->First(); !ds->Eof(); ds->Next(), ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(ds->FieldByName(QStringLiteral("RecepcionConfirmada"))->AsInteger(), 1) << i;
        EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_EstadoRegistro"))->AsInteger(), e.estado) << i;
        if (e.csv) {
            EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_CSV"))->AsString(), QString::fromLatin1(e.csv)) << i;
            EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_TimestampPresentacion"))->AsDateTime(),
                      QDateTime(QDate(2026, 12, 18), QTime(10, 20, 30)))
                << i;
        } else {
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
    EXPECT_EQ(info.value(QStringLiteral("soapaction")).toString(), u"\"\"");
}

// An operation code the export does not take: result 2, no error, no call, file untouched.
TEST_F(Veltrix, UnknownOperationCallsNothing)
{
    Emitidas({"A-1"})->SaveToFile(File);
    const QByteArray before = ReadAll(File);
    const Result r = Submit(3);
    EXPECT_EQ(r.Value, 2);
    EXPECT_EQ(r.Error, QString());
    EXPECT_EQ(ReadAll(File), before);
    EXPECT_TRUE(TSIIStandIn::Instance().Requests().isEmpty());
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
    for (const char* plan : {R"([{"action": "fault", "text": "Servicio no disponible"}])", R"([{"action": "close"}])"}) {
        TSIIStandIn::Instance().Reset(QString::fromLatin1(plan));
        const Result r = Submit(0);
        EXPECT_EQ(r.Value, 2) << plan;
        EXPECT_TRUE(r.Error.startsWith(QStringLiteral("ERROR DE COMUNICACIÓN CON EL SISTEMA SII (AEAT).\r\rDetalle error:\r")))
            << r.Error.toStdString();
        EXPECT_EQ(ReadAll(File), before) << plan;
        if (QByteArray(plan).contains("fault")) {
            EXPECT_TRUE(r.Error.endsWith(u"Servicio no disponible")) << r.Error.toStdString();
        }
    }
}

// A wrong password, an expired certificate, an authority the agency does not trust.
TEST_F(Veltrix, CertificateFailuresAndTheExpiryWarning)
{
    Emitidas({"A-1"})->SaveToFile(File);
    const Result wrong = Submit(0, QString(), QStringLiteral("otra"));
    EXPECT_EQ(wrong.Value, 2);
    const QString prefix = QStringLiteral("ERROR DE COMUNICACIÓN CON EL SISTEMA SII (AEAT).\r\rDetalle error:\r") +
                           QStringLiteral("CERTIFICATE ERROR (CAPICOM.DLL) - ") + TSIIStandIn::Instance().HolderP12() +
                           QStringLiteral("\rLoading Certificate: ");
    EXPECT_TRUE(wrong.Error.startsWith(prefix)) << wrong.Error.toStdString();
    EXPECT_TRUE(TSIIStandIn::Instance().Requests().isEmpty());

    // The expired certificate is still presented (the agency refuses it),
    // and the warning reaches the caller beside the error.
    const Result expired = Submit(0, TSIIStandIn::Instance().ExpiredP12());
    EXPECT_EQ(expired.Value, 2);
    EXPECT_TRUE(expired.Error.contains(u"expired")) << expired.Error.toStdString();
    EXPECT_TRUE(expired.Aviso.startsWith(QStringLiteral("Certificado Caducado: ") + TSIIStandIn::Instance().ExpiredP12() +
                                         QStringLiteral(". Fecha Expiración: ")))
        << expired.Aviso.toStdString();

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
    ds->FieldByName(QStringLiteral("ContraParteNombre"))->SetAsString(QString(120, u'Ñ'));
    ds->FieldByName(QStringLiteral("Base1"))->Clear();
    ds->FieldByName(QStringLiteral("Tipo1"))->Clear();
    ds->FieldByName(QStringLiteral("Cuota1"))->Clear();
    ds->Post();
    rs->SaveToFile(File);
    const Result r = Submit(0);
    EXPECT_EQ(r.Value, 2);
    EXPECT_EQ(r.Error, QStringLiteral("Factura sin Bases Imponibles  A-1 (") + QString(120, u'Ñ') + QStringLiteral(") {Clave:1|1}"));
    EXPECT_GT(r.Error.toUtf8().size(), 255);
}

} // namespace
