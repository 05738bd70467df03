// The windows of the commercial masters (tariffs, classification keys, EDI
// parties, centres, order periodicities, employees, activities): each opens
// by class name with its title and columns, shows its rows in order, and
// adds, edits and deletes a row through the standard actions; a
// classification window fills its key in new rows; the centre finder
// searches by code or description and hands back the chosen code.
#include "masters/ui/qzGN017.h"
#include "masters/ui/qzGN032.h"
#include "masters/ui/qzGN041.h"
#include "masters/dmAuxiliaresComercial.h"
#include "mastersWindowsFixture.h"

#include "framework/data/kxExceptions.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"

#include <QAction>
#include <QLineEdit>

using namespace masters;

namespace {

// Drives the windows of the commercial masters through the main window's commands and compares
// what the grids show, or what SQL reads back, with expected texts. The fixture replaces the
// message presenter, so each question is recorded in `asked` and gets the current value of
// `answer`. Most of the add, edit and delete work is done by the inherited CheckGridWindow, fed
// from a table of cases. The other tests seed rows by SQL before opening a window, since its data
// set is read as it stands after opening.
class ComercialWindows : public MastersWindows {
protected:
    void SetUp() override
    {
        MastersWindows::SetUp();
        // The base's presenter comes back in its TearDown.
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            return answer;
        });
    }
    // Hides the inherited member of the same name, which the base constructor sets to mrNo. The
    // presenter above reads this one, so "¿Borrar?" is answered yes and the deletions go through
    // unless a test changes it.
    int answer = mrYes;
};

TEST_F(ComercialWindows, EachWindowAddsEditsAndDeletesARow)
{
    // The expected texts show what the windows change in the typed values: "pvp" is stored as
    // "Pvp", and the series letter C as the number 3. The company and the classification key, such
    // as CL01, are not typed at all. Where a case edits a field that its SELECT leaves out, as
    // TqzGN018 does with Descripcion, the text before and after the edit is the same. A trailing
    // "|" is an empty last field, here the centre without Almacen.
    const TGridWindowCase cases[] = {
        {"TqzGN004", "Tipos Tarifas", "Codigo;Descripcion", "Codigo=pvp;Descripcion=Público",
         "SELECT Empresa, Codigo, Descripcion FROM Tarifas", "1|Pvp|Público", "Descripcion=Venta", "1|Pvp|Venta"},
        {"TqzGN017", "Clave Clientes 1", "Codigo;Descripcion", "Codigo=gr;Descripcion=Grande",
         "SELECT Tabla, Codigo, Descripcion FROM TablasClasificacion", "CL01|Gr|Grande", "Descripcion=Mayor",
         "CL01|Gr|Mayor"},
        {"TqzGN018", "Clave Clientes 2", "Codigo;Descripcion", "Codigo=x", "SELECT Tabla, Codigo FROM TablasClasificacion",
         "CL02|X", "Descripcion=d", "CL02|X"},
        {"TqzGN019", "Clave Productos 1", "Codigo;Descripcion", "Codigo=x", "SELECT Tabla, Codigo FROM TablasClasificacion",
         "PR01|X", "Descripcion=d", "PR01|X"},
        {"TqzGN020", "Clave Productos 2", "Codigo;Descripcion", "Codigo=x", "SELECT Tabla, Codigo FROM TablasClasificacion",
         "PR02|X", "Descripcion=d", "PR02|X"},
        {"TqzGN021", "Clave Proveedores 1", "Codigo;Descripcion", "Codigo=x",
         "SELECT Tabla, Codigo FROM TablasClasificacion", "PV01|X", "Descripcion=d", "PV01|X"},
        {"TqzGN022", "Clave Proveedores 2", "Codigo;Descripcion", "Codigo=x",
         "SELECT Tabla, Codigo FROM TablasClasificacion", "PV02|X", "Descripcion=d", "PV02|X"},
        {"TqzGN026", "Centrales Compra", "Codigo;Descripcion;EAN", "Codigo=c1;Descripcion=Central;EAN=8437000123453",
         "SELECT Codigo, Descripcion, EAN FROM CentralesCompra", "C1|Central|8437000123453", "EAN=5901234123457",
         "C1|Central|5901234123457"},
        {"TqzGN027", "Puntos Operacionales (EDI)", "Codigo;Descripcion;EAN", "Codigo=p1;EAN=4006381333931",
         "SELECT Codigo, EAN FROM PuntosOperacionales", "P1|4006381333931", "Descripcion=Muelle", "P1|4006381333931"},
        {"TqzGN032", "Centros", "Codigo;Descripcion;Almacen;Serie;CentroContable", "Codigo=norte;Descripcion=Norte;Serie=C",
         "SELECT Codigo, Descripcion, Serie, Almacen FROM Centros", "Norte|Norte|3|", "Serie=B",
         "Norte|Norte|2|"},
        {"TqzGN033", "Periocidad Pedidos", "Codigo;Descripcion", "Codigo=sem;Descripcion=Semanal",
         "SELECT Codigo, Descripcion FROM PedidosPeriocidad", "Sem|Semanal", "Descripcion=Quincenal", "Sem|Quincenal"},
        {"TqzGN035", "Empleados", "Codigo;Nombre", "Codigo=7;Nombre=Ana", "SELECT Codigo, Nombre FROM Empleados", "7|Ana",
         "Nombre=Eva", "7|Eva"},
        {"TqzGN036", "Actividades", "Codigo;Descripcion", "Codigo=agr;Descripcion=Agricultura",
         "SELECT Codigo, Descripcion FROM Actividades", "Agr|Agricultura", "Descripcion=Pesca", "Agr|Pesca"},
    };
    // The SELECTs have no WHERE, so each case needs its table empty at the start. The six
    // classification windows share TablasClasificacion, which works because each case deletes its
    // own row before the next one begins.
    for (const auto& c : cases) CheckGridWindow(c);
}

TEST_F(ComercialWindows, WindowsShowTheCompanyRowsInOrder)
{
    // The rows go in out of order and with some of company 2 among them, so both the sorting and
    // the company filter have to work for the lists below to match.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Tarifas (Empresa, Codigo) VALUES (1, 'B'), (1, 'A'), (2, 'C')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Serie) VALUES (1, '20', 1), (1, '10', 3), (2, '05', 1)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Empleados (Empresa, Codigo) VALUES (1, 'Z'), (1, 'M'), (2, 'A')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO TablasClasificacion (Empresa, Tabla, Codigo) VALUES "
                                       "(1, 'PR01', 'Y'), (1, 'PR01', 'X'), (1, 'PR02', 'W'), (2, 'PR01', 'V')"));
    const struct {
        const char* window;
        const char* field;
        const char* shown;
    } cases[] = {
        {"TqzGN004", "Codigo", "A;B"},
        {"TqzGN032", "Codigo", "10;20"},
        {"TqzGN035", "Codigo", "M;Z"},
        {"TqzGN019", "Codigo", "X;Y"},
        {"TqzGN020", "Codigo", "W"},
    };
    for (int company : {1, 2}) {
        // Set before the window is opened, so that its rows are those of this company.
        Session().CurrentCompany = company;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.window) + " company " + std::to_string(company));
            auto* w = Open<TkxModuleFormGrid>(QString::fromLatin1(c.window));
            ASSERT_NE(w, nullptr);
            const QStringList shown = Column(w->GetGridDataSet(), QString::fromLatin1(c.field));
            // The `shown` texts are those of company 1. Company 2 has a single row behind each
            // window except TqzGN020, because its one classification row has the key PR01 and not
            // PR02; there the count must be 0.
            if (company == 1)
                EXPECT_EQ(shown, QString::fromLatin1(c.shown).split(u';'));
            else
                EXPECT_EQ(shown.size(), QLatin1String(c.window) == QLatin1String("TqzGN020") ? 0 : 1);
            w->close();
            FlushDeletes();
        }
    }
}

TEST_F(ComercialWindows, CentresShowTheSeriesLetter)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie, CentroContable) VALUES "
                                       "(1, '01', 'Central Norte', 'ALM1', 3, 'CC1'), (1, '02', 'Delegación Sur', NULL, 1, NULL), "
                                       "(1, '03', 'Tienda Este', 'ALM2', 26, 'CC3')"));
    auto* w = Open<TqzGN032>(QStringLiteral("TqzGN032"));
    ASSERT_NE(w, nullptr);
    TDataSet* ds = w->GetGridDataSet();
    EXPECT_EQ(ds, w->MainDataSet());
    QStringList letters;
    // The column holds a number and DisplayText gives the letter at that place in the alphabet: 3
    // is C, 1 is A and 26 is Z. The text is trimmed, so padding around the letter does not matter.
    for (ds->First(); !ds->Eof(); ds->Next()) letters << ds->FieldByName(QStringLiteral("Serie"))->DisplayText().trimmed();
    EXPECT_EQ(letters, (QStringList{"C", "A", "Z"}));
    // The loop left the data set past its last row; this brings it back to the first for the
    // picture.
    ds->First();
    Screenshot(QStringLiteral("qzGN032"));
}

TEST_F(ComercialWindows, InvalidEANIsKeptOnlyAfterTheWarning)
{
    auto* w = Open<TkxModuleFormGrid>(QStringLiteral("TqzGN026"));
    ASSERT_NE(w, nullptr);
    TDataSet* ds = w->GetGridDataSet();
    w->Grid()->setFocus();
    Command("actDataSetInsert");
    Fill(ds, "Codigo=c9");
    asked.clear();
    // The last digit of an EAN-13 is a check digit. For 843700012345 the weighted sum is 17 + 3 ×
    // 20 = 77, so 3 is right and the 0 typed below is wrong. With mrCancel the assignment is given
    // up by EAbort and the field stays null.
    answer = mrCancel;
    EXPECT_THROW(ds->FieldByName(QStringLiteral("EAN"))->SetText(QStringLiteral("8437000123450")), EAbort);
    EXPECT_EQ(asked, QStringList{QStringLiteral("EAN: Valor Incorrecto")});
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("EAN"))->IsNull());
    // The same wrong code again, now accepted: it is kept in the field and reaches the table when
    // the row is posted.
    answer = mrOk;
    ds->FieldByName(QStringLiteral("EAN"))->SetText(QStringLiteral("8437000123450"));
    Command("actDataSetPost");
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, EAN FROM CentralesCompra")), QStringList{"C9|8437000123450"});
}

TEST_F(ComercialWindows, CentreFinderSearchesByCodeOrDescription)
{
    // "Norte" stands at the start of one description and at the end of another, and company 2 has
    // one as well, which must not turn up in any search.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Serie) VALUES "
                                       "(1, '05', 'Norte Alto', 1), (1, '10', 'Sur', 1), (1, '20', 'Bajo Norte', 1), "
                                       "(1, '25', 'Este', 1), (1, '30', 'Oeste', 1), (2, '40', 'Norte ajeno', 1)"));
    auto* w = Open<TqzGN041>(QStringLiteral("TqzGN041"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Seleccionar Centro"));
    // Opened without a value: every centre of the company, by code.
    EXPECT_EQ(Column(w->GetDataSet(), QStringLiteral("Codigo")), (QStringList{"05", "10", "20", "25", "30"}));
    EXPECT_EQ(GridColumns(w->gridQuery), (QStringList{"Codigo", "Descripcion"}));
    // A code finds the centres from that code onwards, so "20" also gives 25 and 30, while a
    // description is matched anywhere in it. Capitals and surrounding spaces make no difference,
    // and an empty text brings back the whole list.
    const struct {
        const char* text;
        const char* codes;
    } cases[] = {
        {"20", "20;25;30"}, {"Norte", "05;20"}, {"  norte ", "05;20"}, {"", "05;10;20;25;30"}, {"Nadie", ""},
        // Quotes and wildcards of the text stay text.
        {"x' OR '1'='1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        w->Search(QString::fromLatin1(c.text));
        // Without SkipEmptyParts an empty expected text would split into one empty string and
        // never equal an empty result.
        EXPECT_EQ(Column(w->GetDataSet(), QStringLiteral("Codigo")), QString::fromLatin1(c.codes).split(u';', Qt::SkipEmptyParts));
    }
    // "   OK   " (F4) hands back the code of the current row.
    w->Search(QStringLiteral("2"));
    // Codes compare as text, so "10" comes before "2" and the search starts at 20. One step on
    // from the first row is therefore 25, the code expected below.
    w->GetDataSet()->First();
    w->GetDataSet()->Next();
    auto* ok = w->findChild<QAction*>(QStringLiteral("actOK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->shortcut(), QKeySequence(QStringLiteral("F4")));
    ok->trigger();
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("25"));
    EXPECT_EQ(w->Link().ResultKind(), QStringLiteral("PK"));
    EXPECT_EQ(w->ModalResult(), mrOk);
}

TEST_F(ComercialWindows, CentreFinderKeepsToTheRowLimitOption)
{
    QStringList values;
    // Makes 130 centres, 100 to 229; arg() replaces both %1 of the text with the same number.
    for (int n = 100; n < 230; ++n) values << QStringLiteral("(1, '%1', 'Centro %1', 1)").arg(n);
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Serie) VALUES ") + values.join(u','));
    auto* w = Open<TqzGN041>(QStringLiteral("TqzGN041"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetDataSet()->RecordCount(), 130);
    ASSERT_NE(w->MaxRowsOption(), nullptr);
    w->MaxRowsOption()->SetText(QStringLiteral("100"));
    // All 130 codes sort after "1", so it is the limit that cuts the list to the first hundred by
    // code, 100 to 199.
    w->Search(QStringLiteral("1"));
    const QStringList codes = Column(w->GetDataSet(), QStringLiteral("Codigo"));
    // Stops the test on a wrong count, as first() and last() must not be called on an empty list.
    ASSERT_EQ(codes.size(), 100);
    EXPECT_EQ(codes.first(), QStringLiteral("100"));
    EXPECT_EQ(codes.last(), QStringLiteral("199"));
}

} // namespace
