// The SII record sets: their layout, the file round trip with nulls, and
// the operations of both sides (answer fields, duplicates, locators,
// invoice classes, identification texts).
#include "taxlib/records/dmSII.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "taxlibTest.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace taxlib;

using namespace taxlib_test;

namespace {

// Creates a record set of the wanted class, already open and without records, so that Add can
// append to it at once. The caller owns it through the returned pointer.
template <class T>
std::unique_ptr<T> Make()
{
    std::unique_ptr<T> rs(CreateClientDataSet<T>(nullptr));
    rs->OpenEmpty();
    return rs;
}

// Appends a record with the given texts, amounts and dates set by name.
struct Value {
    // Column name in Latin-1; it is looked up by name, so the order of the values in a list does
    // not matter.
    const char* field;
    Variant value;
};
// Columns not named in the list are left as Append made them, and tests count on those being null.
// The new record stays the current one, so a test can question it directly after the call.
void Add(TdmSII& rs, std::initializer_list<Value> values)
{
    TDataSet* ds = rs.DataSet();
    ds->Append();
    for (const Value& v : values) ds->FieldByName(QString::fromLatin1(v.field))->SetValue(v.value);
    ds->Post();
}
Variant T(const char* text) { return Variant(QString::fromUtf8(text)); }
// Year, month, day, at midnight, for both the date columns and the date-time ones.
Variant D(int y, int m, int d) { return Variant(QDateTime(QDate(y, m, d), QTime(0, 0))); }

// Name, kind, size, label and width of every column, in order, as the
// program's side defines them.
TEST(dmSII, LayoutOfTheFourRecordSets)
{
    // One expected column. The size counts for text columns alone, and the 0 given for the others
    // is not compared. A width of -1 means that the column must have no display width set.
    struct Col {
        const char* name;
        TFieldType type;
        int size;
        const char* label;
        int width;
    };
    // The 17 columns that open all four record sets. The comparison goes by position, so their
    // order matters as much as their contents.
    const Col common[] = {
        {"SII_EstadoRegistro", TFieldType::Integer, 0, "Est. Reg.", 5},
        {"SII_CSV", TFieldType::String, 38, "CSV", 8},
        {"SII_CodigoError", TFieldType::Largeint, 0, "Cód. Error", 5},
        {"SII_DescripcionError", TFieldType::String, 500, "Desc. Error", 10},
        {"PeriodoEjercicio", TFieldType::Integer, 0, "Ejercicio", 4},
        {"PeriodoMes", TFieldType::Integer, 0, "Mes", 2},
        {"ContraParteNIF", TFieldType::String, 9, "NIF", 9},
        {"ContraParteNombre", TFieldType::String, 120, "Nombre", 20},
        {"ContraPartePais", TFieldType::String, 2, "País", -1},
        {"ContraParteTipoID", TFieldType::String, 2, "Tipo ID", -1},
        {"ContraParteOtroID", TFieldType::String, 20, "Otro ID", 9},
        {"ImporteTotal", TFieldType::BCD, 0, "Importe Total", -1},
        {"SII_TimestampPresentacion", TFieldType::DateTime, 0, "TS Presen.", 10},
        {"SII_TimestampUltimaModificacion", TFieldType::DateTime, 0, "TS Últ. Mod.", 10},
        {"SII_EstadoRegistroSII", TFieldType::Smallint, 0, "Estado SII", 8},
        {"ClaveOrigen", TFieldType::String, 25, "Clave Origen", 5},
        {"RecepcionConfirmada", TFieldType::Smallint, 0, "Recepcion Confirmada", 5},
    };
    // The invoice layout is put together in column order: 17 common columns, 10 of the head, 32 of
    // the tax slots and 6 of the tail, 65 in all.
    std::vector<Col> fras(std::begin(common), std::end(common));
    const Col frasHead[] = {
        {"ClaseFactura", TFieldType::String, 30, "C. Fra", 10},
        {"NumFra", TFieldType::String, 60, "Nº Fra.", 10},
        {"FechaExpedicion", TFieldType::Date, 0, "F. Expedición", 10},
        {"SII_EstadoCuadre", TFieldType::Integer, 0, "E. Cuadre", 5},
        {"TipoFra", TFieldType::String, 10, "T. Fra.", 5},
        {"TipoAplicacionIVA", TFieldType::Smallint, 0, "Tipo Aplicación IVA", 5},
        {"TipoNoExenta", TFieldType::String, 2, "T. No Exenta", -1},
        {"Regimen", TFieldType::String, 2, "Regimen", -1},
        {"CausaExencion", TFieldType::String, 2, "C. Exención", -1},
        {"DescripcionOperacion", TFieldType::String, 500, "Desc. Operación", 30},
    };
    fras.insert(fras.end(), std::begin(frasHead), std::end(frasHead));
    // The column table keeps bare pointers into these strings, so the list has to outlive the
    // table and must not change once the pointers have been taken.
    static std::vector<std::string> slotNames;
    // The list is static and would still hold the names of an earlier run if the test were
    // repeated in the same process.
    slotNames.clear();
    // 4 slots of 5 columns and 4 of 3 make 32 names.
    slotNames.reserve(32);
    // The slot number is the outer loop, so the columns run Base1, Tipo1, Cuota1, TipoRE1,
    // CuotaRE1, Base2 and so on, not all the bases first.
    for (int n = 1; n <= 4; ++n)
        for (const char* p : {"Base", "Tipo", "Cuota", "TipoRE", "CuotaRE"}) slotNames.push_back(p + std::to_string(n));
    // The service slots follow after the fourth goods slot and have no surcharge columns.
    for (int n = 1; n <= 4; ++n)
        for (const char* p : {"BaseServicios", "TipoServicios", "CuotaServicios"}) slotNames.push_back(p + std::to_string(n));
    // The pointers are taken here, once both loops have finished and the list no longer grows.
    // These columns have their own name as label and no width of their own.
    for (const std::string& s : slotNames) fras.push_back({s.c_str(), TFieldType::BCD, 0, s.c_str(), -1});
    const Col frasTail[] = {
        {"CuotaDeducible", TFieldType::BCD, 0, "Cuota Deducible", -1},
        {"NumFraResumenFin", TFieldType::String, 60, "Nº Fra. Fin", 5},
        {"FechaRegContable_Operacion", TFieldType::Date, 0, "F. Reg. Contab. / F. Operac.", 10},
        {"TipoRectificativa", TFieldType::String, 1, "T. Rectificativa", -1},
        {"BaseRectificada", TFieldType::BCD, 0, "Base Rectif.", -1},
        {"CuotaRectificada", TFieldType::BCD, 0, "Cuota Rectif.", -1},
    };
    fras.insert(fras.end(), std::begin(frasTail), std::end(frasTail));
    // Payments start again from the common columns and add 5 of their own, 22 in all; nothing is
    // taken from the invoice head.
    std::vector<Col> pagos(std::begin(common), std::end(common));
    const Col pagosTail[] = {
        {"NumFra", TFieldType::String, 60, "Nº Fra.", 10},
        {"FechaExpedicion", TFieldType::Date, 0, "F. Expedición", 10},
        {"Fecha", TFieldType::Date, 0, "Fecha", 10},
        {"TipoMedio", TFieldType::String, 2, "Tipo Medio", 2},
        {"CuentaOMedio", TFieldType::String, 34, "Cuenta / Medio", 10},
    };
    pagos.insert(pagos.end(), std::begin(pagosTail), std::end(pagosTail));

    // A function of its own, because a failed ASSERT leaves just the function it stands in: a set
    // with the wrong number of columns is reported and the remaining sets are still compared.
    auto check = [](const TdmSII& rs, const std::vector<Col>& cols, const char* set) {
        const QList<TField*>& fields = rs.DataSet()->Fields();
        // Has to hold before the loop, which uses the same index for the fields and for the table.
        ASSERT_EQ(fields.size(), static_cast<qsizetype>(cols.size())) << set;
        for (size_t i = 0; i < cols.size(); ++i) {
            const TField* f = fields[static_cast<qsizetype>(i)];
            EXPECT_EQ(f->FieldName(), QString::fromUtf8(cols[i].name)) << set << " #" << i;
            EXPECT_EQ(f->DataType(), cols[i].type) << set << " " << cols[i].name;
            if (cols[i].type == TFieldType::String) {
                EXPECT_EQ(f->Size(), cols[i].size) << set << " " << cols[i].name;
            }
            EXPECT_EQ(f->DisplayLabel(), QString::fromUtf8(cols[i].label)) << set << " " << cols[i].name;
            // The table's -1 asks for a column whose width was never set, which is not the same as
            // one that merely shows some default width.
            if (cols[i].width > 0) EXPECT_EQ(f->DisplayWidth(), cols[i].width) << set << " " << cols[i].name;
            else EXPECT_FALSE(f->DisplayWidthSet()) << set << " " << cols[i].name;
        }
    };
    // Cash payments have the common columns and nothing else. Issued and received invoices are
    // held to one and the same table, so a column added to one of them must be added to the other.
    check(*Make<TdmCobrosSII>(), std::vector<Col>(std::begin(common), std::end(common)), "cobros");
    check(*Make<TdmFrasEmitidasSII>(), fras, "emitidas");
    check(*Make<TdmFrasRecibidaSII>(), fras, "recibidas");
    check(*Make<TdmPagosCobrosSII>(), pagos, "pagos");
}

// Saved and loaded: nulls stay null, 0 stays 0, an empty text stays empty.
TEST(dmSII, FileRoundTripKeepsNullsZerosAndEmptyTexts)
{
    // The directory and the file in it are removed when the test ends, also after a failed check.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("SII_prueba"));
    auto rs = Make<TdmFrasEmitidasSII>();
    // A zero amount, a zero integer and an empty text are stored on purpose beside columns left
    // null, and the total uses a sign and four decimals.
    Add(*rs, {{"NumFra", T("A-1")}, {"Base1", M("0")}, {"Tipo1", M("21")}, {"ContraParteNombre", T("")},
              {"TipoAplicacionIVA", Variant(0)}, {"FechaExpedicion", D(2019, 1, 5)}, {"ImporteTotal", M("-12.3456")}});
    rs->SaveToFile(file);
    // A second record set does the loading, so what is checked below comes from the file and not
    // from the memory of the first.
    auto back = Make<TdmFrasEmitidasSII>();
    back->LoadFromFile(file);
    TDataSet* ds = back->DataSet();
    // Stops here when nothing was loaded, since the reads below need a current record.
    ASSERT_EQ(ds->RecordCount(), 1);
    ds->First();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NumFra"))->AsString(), u"A-1");
    // Tested apart from the value, because a zero alone would not tell a stored 0 from a null that
    // reads as 0.
    EXPECT_FALSE(ds->FieldByName(QStringLiteral("Base1"))->IsNull());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Base1"))->AsCurrency(), Money());
    EXPECT_FALSE(ds->FieldByName(QStringLiteral("TipoAplicacionIVA"))->IsNull());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("TipoAplicacionIVA"))->AsInteger(), 0);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ImporteTotal"))->AsCurrency(), M("-12.3456"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("FechaExpedicion"))->AsDateTime().date(), QDate(2019, 1, 5));
    // Untouched columns of each kind in the layout: amount, integer, small integer, date,
    // date-time, text and large integer.
    for (const char* f : {"Base2", "Cuota1", "SII_EstadoRegistro", "RecepcionConfirmada", "FechaRegContable_Operacion",
                          "SII_TimestampPresentacion", "NumFraResumenFin", "SII_CodigoError"})
        EXPECT_TRUE(ds->FieldByName(QString::fromLatin1(f))->IsNull()) << f;
}

TEST(dmSII, ClearSIIFieldsEmptiesTheAnswerButNotTheReconciliation)
{
    auto rs = Make<TdmFrasEmitidasSII>();
    rs->ClearSIIFields(); // an empty record set: nothing to do
    // Two records, both with all the answer columns filled, so that a null found afterwards can
    // only come from the clearing, and so that clearing the current record alone would not pass.
    for (const char* num : {"1", "2"})
        Add(*rs, {{"NumFra", T(num)}, {"SII_EstadoCuadre", Variant(5)}, {"SII_EstadoRegistro", Variant(2)},
                  {"SII_CSV", T("CSV")}, {"SII_CodigoError", Variant(1100LL)}, {"SII_DescripcionError", T("mal")},
                  {"SII_TimestampPresentacion", D(2019, 1, 1)}, {"SII_TimestampUltimaModificacion", D(2019, 1, 2)},
                  {"SII_EstadoRegistroSII", Variant(1)}, {"RecepcionConfirmada", Variant(1)}});
    rs->ClearSIIFields();
    TDataSet* ds = rs->DataSet();
    // Adding left the second record current; after the clearing the set stands on the first.
    EXPECT_EQ(ds->RecNo(), 1);
    for (ds->First(); !ds->Eof(); ds->Next()) {
        for (const char* f : {"RecepcionConfirmada", "SII_EstadoRegistro", "SII_CSV", "SII_CodigoError",
                              "SII_DescripcionError", "SII_TimestampPresentacion", "SII_TimestampUltimaModificacion",
                              "SII_EstadoRegistroSII"})
            EXPECT_TRUE(ds->FieldByName(QString::fromLatin1(f))->IsNull()) << f;
        // The reconciliation state shares the SII_ prefix with the cleared columns and must still
        // keep its 5, so the columns to clear cannot be chosen by prefix.
        EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_EstadoCuadre"))->AsInteger(), 5);
        EXPECT_FALSE(ds->FieldByName(QStringLiteral("NumFra"))->IsNull());
    }
}

// Every record is compared with every other, not only with its neighbour,
// and the parts of a key do not run into each other.
TEST(dmSII, DuplicatesAreFoundAnywhereInTheFile)
{
    // In "parts joined" the two keys are 12 with 3 and 1 with 23: glued together both would read
    // 123, yet they are different invoices. In "other summary end" the number is equal and the end
    // of the range alone differs.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> records; // NumFra, NumFraResumenFin
        const char* error;                                       // the clave of the second, or nullptr
    } const cases[] = {
        {"neighbours", {{"1", ""}, {"1", ""}}, "k1"},
        {"apart", {{"1", ""}, {"2", ""}, {"1", ""}}, "k2"},
        {"other summary end", {{"1", "5"}, {"1", "6"}}, nullptr},
        {"parts joined", {{"12", "3"}, {"1", "23"}}, nullptr},
    };
    for (const Case& c : cases) {
        auto rs = Make<TdmFrasEmitidasSII>();
        // Gives each record its own key by position, k0, k1, k2. In "apart" the repeated number is
        // the third record, so the error must name k2 and not the k0 it collides with.
        int k = 0;
        for (const auto& [num, fin] : c.records)
            Add(*rs, {{"NumFra", T(num)}, {"NumFraResumenFin", T(fin)}, {"FechaExpedicion", D(2019, 1, 5)},
                      {"ContraParteNombre", T("Cliente")}, {"ClaveOrigen", Variant(QStringLiteral("k%1").arg(k++))}});
        // ErrorOf yields the text of the exception, or "<no error>" when the call raises none; the
        // checks below compare against both.
        const QString error = ErrorOf([&] { rs->CheckForDuplicates(); });
        // The number 1 and the client's name are fixed in the expected text, so a case that
        // expects an error has to repeat invoice number 1.
        if (c.error)
            EXPECT_EQ(error, QStringLiteral("Factura Duplicada en remesa de envio: 1 (Cliente) {Clave:%1}")
                                 .arg(QString::fromLatin1(c.error)))
                << c.what;
        else
            EXPECT_EQ(error, u"<no error>") << c.what;
        // The check has to walk through the records, and must leave the set on the first one
        // whether it raised an error or not.
        EXPECT_EQ(rs->DataSet()->RecNo(), 1) << c.what;
    }
    // Received: the same number and dates of two issuers are two invoices.
    auto rec = Make<TdmFrasRecibidaSII>();
    // Number and date are equal and the issuer's NIF alone differs, which for received invoices is
    // enough to tell them apart.
    for (const char* nif : {"B11111119", "B22222228"})
        Add(*rec, {{"ContraParteNIF", T(nif)}, {"NumFra", T("7")}, {"FechaRegContable_Operacion", D(2019, 2, 1)}});
    EXPECT_EQ(ErrorOf([&] { rec->CheckForDuplicates(); }), u"<no error>");
    // Repeats NIF, number and date of the first record, with the other issuer's record in between.
    // The expected text now shows the NIF before the number, after two spaces where the issued one
    // has one.
    Add(*rec, {{"ContraParteNIF", T("B11111119")}, {"NumFra", T("7")}, {"FechaRegContable_Operacion", D(2019, 2, 1)},
               {"ContraParteNombre", T("Prov")}, {"ClaveOrigen", T("9|1")}});
    EXPECT_EQ(ErrorOf([&] { rec->CheckForDuplicates(); }),
              u"Factura Duplicada en remesa de envio:  B11111119 - 7 (Prov) {Clave:9|1}");
}

TEST(dmSII, LocatorsCompareWithoutCaseAndPaymentsSkipConfirmed)
{
    auto rs = Make<TdmFrasEmitidasSII>();
    // The first record shares just the date with the wanted invoice and the second just the
    // number, so a locator that compared one of the two would stop too early. The third alone fits
    // both.
    Add(*rs, {{"NumFra", T("A-11")}, {"FechaExpedicion", D(2018, 12, 31)}});
    Add(*rs, {{"NumFra", T("A-12")}, {"FechaExpedicion", D(2018, 12, 30)}});
    Add(*rs, {{"NumFra", T("A-12")}, {"FechaExpedicion", D(2018, 12, 31)}, {"ContraParteNIF", T("B1")},
              {"ContraPartePais", T("FR")}, {"ContraParteTipoID", T("02")}, {"ContraParteOtroID", T("FR123")}});
    // The date is given as text in the form dd-mm-yyyy, while the column holds a date.
    EXPECT_TRUE(rs->LocateByFra(QStringLiteral("a-12"), QStringLiteral("31-12-2018")));
    EXPECT_EQ(rs->DataSet()->RecNo(), 3);
    // Moves away from the found record first, so that the next check can show that a failed search
    // leaves the position as it was.
    rs->DataSet()->First();
    EXPECT_FALSE(rs->LocateByFra(QStringLiteral("A-12"), QStringLiteral("29-12-2018")));
    EXPECT_EQ(rs->DataSet()->RecNo(), 1);
    EXPECT_TRUE(rs->LocateByNIFFra(QStringLiteral("b1"), QStringLiteral("A-12"), QStringLiteral("31-12-2018")));
    // Country and identification are given in small letters and still match the capitals stored in
    // the third record.
    EXPECT_TRUE(rs->LocateByOtroIDFra(QStringLiteral("fr"), QStringLiteral("fr123"), QStringLiteral("A-12"),
                                      QStringLiteral("31-12-2018"), QStringLiteral("02")));
    // Everything fits here but the identification type, 03 against the stored 02, so the type
    // alone must make the search fail.
    EXPECT_FALSE(rs->LocateByOtroIDFra(QStringLiteral("FR"), QStringLiteral("FR123"), QStringLiteral("A-12"),
                                       QStringLiteral("31-12-2018"), QStringLiteral("03")));
    // A date in another form raises an error and does not count as "not found"; the text of the
    // error is left open.
    EXPECT_NE(ErrorOf([&] { rs->LocateByFra(QStringLiteral("A-12"), QStringLiteral("31/12/2018")); }), u"<no error>");

    // Two payments of one invoice: the second is found once the first is answered.
    auto pagos = Make<TdmPagosCobrosSII>();
    // Both payments have the same number and date, so the key alone tells which one was found.
    // They start as confirmed, a state in which the locator would pass over them.
    for (const char* clave : {"p1", "p2"})
        Add(*pagos, {{"NumFra", T("F-9")}, {"FechaExpedicion", D(2019, 3, 1)}, {"ClaveOrigen", T(clave)},
                     {"RecepcionConfirmada", Variant(1)}});
    // Empties the confirmation in both records, which puts them back among those that can be
    // found.
    pagos->ClearSIIFields();
    ASSERT_TRUE(pagos->LocateByFra(QStringLiteral("f-9"), QStringLiteral("01-03-2019")));
    EXPECT_EQ(pagos->DataSet()->FieldByName(QStringLiteral("ClaveOrigen"))->AsString(), u"p1");
    // Marks the found payment as confirmed, the way an answer would, so that the next search for
    // the same invoice has to go on to p2.
    pagos->DataSet()->Edit();
    pagos->DataSet()->FieldByName(QStringLiteral("RecepcionConfirmada"))->SetAsInteger(1);
    pagos->DataSet()->Post();
    ASSERT_TRUE(pagos->LocateByFra(QStringLiteral("F-9"), QStringLiteral("01-03-2019")));
    EXPECT_EQ(pagos->DataSet()->FieldByName(QStringLiteral("ClaveOrigen"))->AsString(), u"p2");
    pagos->DataSet()->Edit();
    pagos->DataSet()->FieldByName(QStringLiteral("RecepcionConfirmada"))->SetAsInteger(1);
    pagos->DataSet()->Post();
    // Both are confirmed by now, so the search finds none although number and date still fit.
    EXPECT_FALSE(pagos->LocateByFra(QStringLiteral("F-9"), QStringLiteral("01-03-2019")));
}

TEST(dmSII, ClassesOfIssuedInvoices)
{
    // One combination of the four columns that decide the class. Two cases expect cfeDesconocida:
    // S1 with application 1, which differs from the common invoice by that number alone, and
    // regime 03. "s1" shows that case is ignored.
    struct Case {
        const char* regimen;
        const char* causa;
        const char* noExenta;
        int aplicacion;
        TClaseFacturaEmitida expected;
    } const read[] = {
        {"01", "", "S1", 0, cfeComun},        {"01", "", "s1", 0, cfeComun},
        {"02", "E2", "", 1, cfeExportacion},  {"01", "E5", "", 1, cfeIntracomunitaria},
        {"01", "", "S2", 0, cfeInversionSujetoPasivo}, {"05", "", "S1", 0, cfeAgenciasViaje},
        {"01", "E1", "", 1, cfeExenta},       {"07", "", "S1", 0, cfeCriterioCaja},
        {"01", "", "S1", 1, cfeDesconocida},  {"03", "", "S1", 0, cfeDesconocida},
    };
    auto rs = Make<TdmFrasEmitidasSII>();
    // One empty record serves for all the cases.
    Add(*rs, {});
    TDataSet* ds = rs->DataSet();
    for (const Case& c : read) {
        // Every case writes all four columns, so nothing of the case before it can influence the
        // class read next.
        ds->Edit();
        ds->FieldByName(QStringLiteral("Regimen"))->SetAsString(QString::fromLatin1(c.regimen));
        ds->FieldByName(QStringLiteral("CausaExencion"))->SetAsString(QString::fromLatin1(c.causa));
        ds->FieldByName(QStringLiteral("TipoNoExenta"))->SetAsString(QString::fromLatin1(c.noExenta));
        ds->FieldByName(QStringLiteral("TipoAplicacionIVA"))->SetAsInteger(c.aplicacion);
        ds->Post();
        EXPECT_EQ(rs->ClaseFactura(), c.expected) << c.regimen << c.causa << c.noExenta << c.aplicacion;
    }
    // Written and read back; the column holds the class's name.
    for (int v = cfeDesconocida; v <= cfeCriterioCaja; ++v) {
        rs->SetClaseFactura(static_cast<TClaseFacturaEmitida>(v));
        // The setter changes columns of the current record and leaves the posting to its caller.
        // No Edit is called before it here, just the Post after it.
        ds->Post();
        EXPECT_EQ(rs->ClaseFactura(), v);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("ClaseFactura"))->AsString(),
                  ClaseFacturaEmitidaName(static_cast<TClaseFacturaEmitida>(v)));
    }
    rs->SetClaseFactura(cfeExportacion);
    ds->Post();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ClaseFactura"))->AsString(), u"cfeExportacion");
    // Setting the class also fills the columns it is read from: E2 is the exemption cause that the
    // table above pairs with cfeExportacion.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("CausaExencion"))->AsString(), u"E2");
}

TEST(dmSII, ClassesOfReceivedInvoices)
{
    // Here the type of invoice takes the place of the application number. F6 makes an import
    // through customs out of what would be a common invoice with F1. An exemption cause, or S1
    // under regime 09, leads to cfrDesconocida.
    struct Case {
        const char* regimen;
        const char* causa;
        const char* noExenta;
        const char* tipoFra;
        TClaseFacturaRecibida expected;
    } const read[] = {
        {"01", "", "", "F6", cfrImportacionAduana}, {"01", "", "", "f6", cfrImportacionAduana},
        {"01", "", "", "F1", cfrComun},             {"13", "", "", "F1", cfrImportacionProveedor},
        {"09", "", "", "F1", cfrIntracomunitaria},  {"01", "", "S2", "F1", cfrInversionSujetoPasivo},
        {"05", "", "", "F1", cfrAgenciasViaje},     {"07", "", "", "F1", cfrCriterioCaja},
        {"01", "E1", "", "F1", cfrDesconocida},     {"09", "", "S1", "F1", cfrDesconocida},
    };
    auto rs = Make<TdmFrasRecibidaSII>();
    Add(*rs, {});
    TDataSet* ds = rs->DataSet();
    for (const Case& c : read) {
        ds->Edit();
        ds->FieldByName(QStringLiteral("Regimen"))->SetAsString(QString::fromLatin1(c.regimen));
        ds->FieldByName(QStringLiteral("CausaExencion"))->SetAsString(QString::fromLatin1(c.causa));
        ds->FieldByName(QStringLiteral("TipoNoExenta"))->SetAsString(QString::fromLatin1(c.noExenta));
        ds->FieldByName(QStringLiteral("TipoFra"))->SetAsString(QString::fromLatin1(c.tipoFra));
        ds->Post();
        EXPECT_EQ(rs->ClaseFactura(), c.expected) << c.regimen << c.causa << c.noExenta << c.tipoFra;
    }
    ds->Edit();
    // Reading looks at the type of invoice too, so it is set to F1 here; with F6 the common class
    // would read back as cfrImportacionAduana.
    ds->FieldByName(QStringLiteral("TipoFra"))->SetAsString(QStringLiteral("F1"));
    for (int v = cfrDesconocida; v <= cfrCriterioCaja; ++v) {
        if (v == cfrImportacionAduana) continue; // told from the common one by TipoFra only
        rs->SetClaseFactura(static_cast<TClaseFacturaRecibida>(v));
        ds->Post();
        EXPECT_EQ(rs->ClaseFactura(), v);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("ClaseFactura"))->AsString(),
                  ClaseFacturaRecibidaName(static_cast<TClaseFacturaRecibida>(v)));
    }
}

TEST(dmSII, SlotsSumsStatesAndIdentifications)
{
    auto rs = Make<TdmFrasEmitidasSII>();
    // Goods slot 1 holds amounts, slot 2 a rate alone, and of the service slots the third alone is
    // filled, with the first two empty before it.
    Add(*rs, {{"Tipo2", M("21")}, {"Base1", M("100")}, {"Cuota1", M("21")}, {"CuotaRE1", M("5.2")},
              {"BaseServicios3", M("50.5")}, {"CuotaServicios3", M("10.605")}, {"NumFra", T("A-7")},
              {"ContraParteNombre", T("Cliente, S.L.")}, {"ClaveOrigen", T("1|A|7")}, {"SII_EstadoRegistroSII", Variant(3)},
              {"SII_EstadoCuadre", Variant(7)}, {"FechaExpedicion", D(2019, 1, 5)}});
    EXPECT_EQ(rs->CalcularBasesEntrega(), 2); // slot 2 holds only a rate: not empty
    // Counts filled slots, not the highest number in use: slot 3 alone gives 1.
    EXPECT_EQ(rs->CalcularBasesServicios(), 1);
    // Goods and services together, 2 and 1.
    EXPECT_EQ(rs->CalcularBases(), 3);
    // 100 of goods slot 1 and 50.5 of service slot 3; slot 2 has no base and adds nothing.
    EXPECT_EQ(rs->GetSumaBases(), M("150.5"));
    // 21 and the surcharge of 5.2 from goods slot 1, plus 10.605 from service slot 3. The 21 in
    // Tipo2 is a rate and stays out of the sum.
    EXPECT_EQ(rs->GetSumaCuotas(), M("36.805"));
    // Slots are numbered from 1 to 4, and both 5 and 0 are refused. The invoice's text follows the
    // message with no space between, as the expected text shows.
    EXPECT_EQ(ErrorOf([&] { rs->BaseEntregaIsEmpty(5); }), u"Solo se permiten 4 basesA-7 (Cliente, S.L.)");
    EXPECT_EQ(ErrorOf([&] { rs->BaseServiciosIsEmpty(0); }), u"Solo se permiten 4 basesA-7 (Cliente, S.L.)");
    // An SII state of 3 is refused with an error that quotes it, whereas the reconciliation state
    // of 7 below is taken as ecVacio without one.
    EXPECT_EQ(ErrorOf([&] { rs->GetEstadoHacienda(); }), u"Estado SII= \"3\": Valor no previsto");
    EXPECT_EQ(rs->GetEstadoCuadre(), ecVacio);
    // The text starts with a space, and with neither NIF nor other identification it goes straight
    // to the number.
    EXPECT_EQ(rs->GetCurrentFraID(), u" A-7 (Cliente, S.L.) {Clave:1|A|7}");
    EXPECT_FALSE(rs->DesglosarOperacion());
    EXPECT_TRUE(rs->EsNacional());

    // A long name never pushes the key out of the text.
    TDataSet* ds = rs->DataSet();
    ds->Edit();
    // 120 characters is the full size of the column, so this is the longest name a record can
    // hold.
    ds->FieldByName(QStringLiteral("ContraParteNombre"))->SetAsString(QString(120, u'N'));
    ds->FieldByName(QStringLiteral("ContraParteNIF"))->SetAsString(QStringLiteral("n1234567A"));
    ds->FieldByName(QStringLiteral("SII_EstadoRegistroSII"))->SetAsInteger(2);
    ds->Post();
    // Just the ending is compared, which leaves open how the name is shortened.
    EXPECT_TRUE(rs->GetCurrentFraID().endsWith(u" {Clave:1|A|7}"));
    // The same call gave false before the edit, when the record had no NIF.
    EXPECT_TRUE(rs->DesglosarOperacion());
    EXPECT_EQ(rs->GetEstadoHacienda(), ssehAnulada);

    auto rec = Make<TdmFrasRecibidaSII>();
    // A foreign issuer without NIF: country and other identification stand before the number in
    // its place.
    Add(*rec, {{"ContraPartePais", T("FR")}, {"ContraParteOtroID", T("FR999")}, {"NumFra", T("F1")},
               {"ContraParteNombre", T("Fournisseur")}, {"ClaveOrigen", T("k")}});
    EXPECT_EQ(rec->GetCurrentFraID(), u" FR - FR999 - F1 (Fournisseur) {Clave:k}");

    auto pagos = Make<TdmPagosCobrosSII>();
    // An other identification that is empty, not null, must leave no dash or gap before the
    // number. The name is missing too, and what stands between the brackets is not checked.
    Add(*pagos, {{"ContraParteOtroID", T("")}, {"NumFra", T("F-9")}, {"FechaExpedicion", D(2019, 3, 1)},
                 {"ClaveOrigen", T("p")}});
    EXPECT_TRUE(pagos->GetCurrentFraID().startsWith(u" F-9 ("));
    EXPECT_TRUE(pagos->GetCurrentFraID().endsWith(u") {Clave:p}"));

    auto cobros = Make<TdmCobrosSII>();
    Add(*cobros, {{"ContraParteNIF", T("B1")}, {"ContraParteNombre", T("Uno")}});
    // With a NIF the name appears twice, after the dash and in brackets; the foreign party below
    // shows it in the brackets alone.
    EXPECT_EQ(cobros->GetDisplayID(), u"B1 - Uno (Uno)");
    // The added record becomes the current one, so the next text is about Dos and no longer about
    // Uno.
    Add(*cobros, {{"ContraPartePais", T("PT")}, {"ContraParteOtroID", T("PT9")}, {"ContraParteNombre", T("Dos")}});
    EXPECT_EQ(cobros->GetDisplayID(), u"PT - PT9 (Dos)");
}

} // namespace
