// The record sets as the program writes and reads them: a plain invoice
// record set given the class of its book, saved into the private temporary
// file and read back as the library leaves it.
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "tax/siiComunicacion.h"
#include "taxlib/records/dmSII.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <memory>

using namespace taxlib;

// C++ allows an inline function in several sources of one program only if the definitions are the
// same. siiLibreria_test.cpp has this one too, so change both together.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Dereferences the parsed result without a check, so the text must be a valid amount, with a
// decimal point as in "26.2".
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

QString ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EkxBase& e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

template <class T>
std::unique_ptr<T> Nuevo()
{
    std::unique_ptr<T> rs(CreateClientDataSet<T>(nullptr));
    rs->OpenEmpty();
    return rs;
}

// The program's record of a received import from a Spanish customs office
// (kind 3, no country): class cfrImportacionAduana, kind F5.
TEST(RegistrosSII, WrittenAndReadBackThroughThePrivateFile)
{
    tax::TArchivoTemporalSII archivo;
    {
        // The block destroys the writing record set before the file is read, so the values checked
        // below come from the file alone.
        auto rs = Nuevo<TdmFrasSII>();
        TDataSet* ds = rs->DataSet();
        ds->Append();
        ds->FieldByName(QStringLiteral("NumFra"))->SetAsString(QStringLiteral("DUA-7"));
        ds->FieldByName(QStringLiteral("FechaExpedicion"))->SetAsDateTime(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
        ds->FieldByName(QStringLiteral("TipoFra"))->SetAsString(QStringLiteral("F5"));
        ds->FieldByName(QStringLiteral("ClaveOrigen"))->SetAsString(QStringLiteral("2026|0|2"));
        // A base of 0 next to the unset Base2, to tell a zero from a null after the round trip.
        ds->FieldByName(QStringLiteral("Base1"))->SetValue(Variant(M("0")));
        ds->FieldByName(QStringLiteral("Base3"))->SetValue(Variant(M("100")));
        ds->FieldByName(QStringLiteral("Cuota3"))->SetValue(Variant(M("21")));
        ds->FieldByName(QStringLiteral("CuotaRE3"))->SetValue(Variant(M("5.2")));
        rs->SetClaseFacturaRecibida(cfrImportacionAduana);
        ds->Post();
        rs->SaveToFile(archivo.Nombre());
    }
    auto back = Nuevo<TdmFrasRecibidaSII>();
    back->LoadFromFile(archivo.Nombre());
    TDataSet* ds = back->DataSet();
    ASSERT_EQ(ds->RecordCount(), 1);
    ds->First();
    // Nothing on the record tells the customs import from the common one.
    EXPECT_EQ(back->ClaseFactura(), cfrComun);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ClaseFactura"))->AsString(), u"cfrImportacionAduana");
    // No line of the test sets Regimen; the "01" is filled in by the record set code.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Regimen"))->AsString(), u"01");
    // Untouched fields stay null, a 0 stays 0.
    for (const char* f : {"SII_EstadoRegistro", "SII_CSV", "SII_CodigoError", "ContraParteNIF", "ContraPartePais",
                          "ImporteTotal", "SII_TimestampPresentacion", "SII_EstadoRegistroSII", "RecepcionConfirmada",
                          "Base2", "Tipo1", "Cuota1", "CausaExencion", "TipoNoExenta", "SII_EstadoCuadre"})
        EXPECT_TRUE(ds->FieldByName(QString::fromLatin1(f))->IsNull()) << f;
    EXPECT_FALSE(ds->FieldByName(QStringLiteral("Base1"))->IsNull());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Base1"))->AsCurrency(), M("0"));
    EXPECT_TRUE(back->EsNacional());
    // Base1 with its 0 and Base3 make 2; the unset Base2 is left out.
    EXPECT_EQ(back->CalcularBasesEntrega(), 2);
    EXPECT_EQ(back->GetSumaBases(), M("100"));
    // 21 from Cuota3 plus 5.2 from CuotaRE3: the surcharge is part of the sum.
    EXPECT_EQ(back->GetSumaCuotas(), M("26.2"));
    // An unset state reads as ssehVacio, whereas a stored 0 reads as ssehAceptada in the next
    // test, so the null must survive the file.
    EXPECT_EQ(back->GetEstadoHacienda(), ssehVacio);
    EXPECT_EQ(back->GetEstadoCuadre(), ecVacio);
}

TEST(RegistrosSII, AgencyStatesTheProgramReads)
{
    auto rs = Nuevo<TdmFrasSII>();
    TDataSet* ds = rs->DataSet();
    // One empty record is enough: the loops below edit it again and again, posting each value
    // before it is read.
    ds->Append();
    ds->Post();
    const std::pair<int, TSII_EstadoHacienda> hacienda[] = {
        {0, ssehAceptada}, {1, ssehAceptadaConErrores}, {2, ssehAnulada}};
    for (const auto& [v, e] : hacienda) {
        ds->Edit();
        ds->FieldByName(QStringLiteral("SII_EstadoRegistroSII"))->SetAsInteger(v);
        ds->Post();
        EXPECT_EQ(rs->GetEstadoHacienda(), e) << v;
    }
    ds->Edit();
    // 3 is the first value past the three known ones. Unlike the EstadoCuadre values below, an
    // unknown state here raises an error.
    ds->FieldByName(QStringLiteral("SII_EstadoRegistroSII"))->SetAsInteger(3);
    ds->Post();
    EXPECT_EQ(ErrorOf([&] { rs->GetEstadoHacienda(); }), u"Estado SII= \"3\": Valor no previsto");
    // 1 and 5 are the ends of the range in use. 0 and the values outside it, 6, 7 and -1, read as
    // ecVacio without an error.
    const std::pair<int, TEstadoCuadre> cuadre[] = {{0, ecVacio}, {1, ecNoContrastable}, {5, ecContrastada},
                                                    {6, ecVacio}, {7, ecVacio}, {-1, ecVacio}};
    for (const auto& [v, e] : cuadre) {
        ds->Edit();
        ds->FieldByName(QStringLiteral("SII_EstadoCuadre"))->SetAsInteger(v);
        ds->Post();
        EXPECT_EQ(rs->GetEstadoCuadre(), e) << v;
    }
}

} // namespace
