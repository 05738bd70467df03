// The entry models, report definitions and free codes on a real database,
// once per backend: the model number's range, the stamps, the count of a
// model's lines, the defaults of a report line, the option texts of a
// model line, which rows each company sees and the drop-down lists.
#include "accounting/dmZEVAsientos.h"
#include "accounting/dmZEVModelos.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxFields.h"
#include "journalDatabase.h"

#include <QDateTime>

using namespace accounting;

namespace {

// Fixture for the tests below. Starting rows go in as plain SQL through Exec, so no component adds
// defaults, stamps or range checks to them; the tests then read them back through the component
// under test, or write through a component and check the stored rows with Rows.
class Modelos : public JournalDatabase {
protected:
    // The clock is set through a free function and outlives the fixture object, so a fixed time
    // left by one test would reach the next one. The null QDateTime takes that time away before
    // the base class tears down.
    void TearDown() override
    {
        SetCurrentDateTime(QDateTime());
        JournalDatabase::TearDown();
    }
    void Modelo(int codigo, const char* descripcion, int lineas)
    {
        // The description is pasted between the quotes and read as Latin-1, so callers must pass
        // plain ASCII without an apostrophe.
        Exec(QStringLiteral("INSERT INTO ZEVModelosAsientoCab (Codigo, Descripcion) VALUES (%1, '%2')")
                 .arg(codigo)
                 .arg(QLatin1String(descripcion)));
        for (int l = 1; l <= lineas; ++l)
            Exec(QStringLiteral("INSERT INTO ZEVModelosAsientoLin (Codigo, Linea, Cuenta, Signo, Importe) "
                                "VALUES (%1, %2, '4300000%2', 1, 'BASE')")
                     .arg(codigo)
                     .arg(l * 10000));
    }
    // Every row the component selects, "field=value" of the fields named.
    static QStringList Leer(TkxDataComponent& dc, std::initializer_list<const char*> fields)
    {
        // The walk leaves the component past its last row. Rows come out in the order of the last
        // SelectAll, which is why callers pass it a sort order before comparing whole lists. An
        // empty field leaves nothing after its bar, as in "1|".
        QStringList out;
        for (dc.First(); !dc.Eof(); dc.Next()) {
            QStringList row;
            for (const char* f : fields) row << dc.FieldByName(QString::fromLatin1(f))->AsString();
            out << row.join(u'|');
        }
        return out;
    }
    // Turns a refused value into its message, and an accepted one into an empty string, so that
    // one comparison serves both outcomes. Only EkxBase exceptions are caught; another kind
    // escapes and fails the test.
    static QString SetMessage(TField* f, int value)
    {
        try {
            f->SetAsInteger(value);
            return QString();
        } catch (const EkxBase& e) {
            return e.Message();
        }
    }
};

// Codigo is a model number from 1 to 32767: values out of it are refused
// as they are typed, the two ends are stored.
TEST_F(Modelos, TheModelNumberKeepsToItsRange)
{
    // The cases sit on both sides of each limit: 0 is refused and 1 accepted, 32767 accepted and
    // 32768 refused. An empty error marks a value that must be accepted and posted.
    const struct {
        int codigo;
        const char* error;
    } cases[] = {
        {0, "Código: 0 no es un valor válido. El rango permitido es de 1 a 32767"},
        {32768, "Código: 32768 no es un valor válido. El rango permitido es de 1 a 32767"},
        {-5, "Código: -5 no es un valor válido. El rango permitido es de 1 a 32767"},
        {1, ""},
        {32767, ""},
    };
    auto dc = Make<TdcZEVModelosAsientoCab>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codigo);
        dc->AppendRecord();
        TField* codigo = dc->FieldByName(QStringLiteral("Codigo"));
        EXPECT_EQ(SetMessage(codigo, c.codigo), QString::fromUtf8(c.error));
        // An empty text starts with the terminating zero, so this branch is taken by refused
        // values only. Their record is cancelled, since the same component appends again in the
        // next case.
        if (*c.error) {
            dc->Cancel();
            continue;
        }
        dc->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Nóminas"));
        EXPECT_EQ(PostMessage(*dc), QString());
    }
    // Read from the table, not from the component: two rows out of five attempts show that no
    // refused number was stored.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Descripcion FROM ZEVModelosAsientoCab ORDER BY Codigo")),
              (QStringList{"1|Nóminas", "32767|Nóminas"}));
}

// A new model header and a new report header are stamped created and
// updated by the user at that moment; a later save restamps the update only.
TEST_F(Modelos, HeadersAreStampedWhenCreatedAndSaved)
{
    const QDateTime alta(QDate(2026, 3, 2), QTime(9, 30));
    const QDateTime cambio(QDate(2026, 4, 15), QTime(17, 5));
    // Each case owns its component through a unique_ptr, which cannot be copied, so the loop has
    // to take the cases by reference. Codes are kept as text because one table takes a number and
    // the other letters; SetAsString serves both.
    struct Case {
        const char* nombre;
        std::unique_ptr<TkxDataComponent> dc;
        const char* codigo;
        const char* texto;
    };
    Case cases[] = {{"modelo", Make<TdcZEVModelosAsientoCab>(), "3", "Descripcion"},
                    {"informe", Make<TdcZEVInformesCab>(), "BAL", "Nombre"}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.nombre);
        TkxDataComponent& dc = *c.dc;
        const auto campo = [&](const char* name) { return dc.FieldByName(QString::fromLatin1(name)); };
        // Clock and user are in place before AppendRecord, so the expected stamps hold whether
        // they are taken when the record is appended or when it is posted.
        SetCurrentDateTime(alta);
        Session().CurrentUserNumber = 7;
        dc.AppendRecord();
        campo("Codigo")->SetAsString(QString::fromLatin1(c.codigo));
        campo(c.texto)->SetAsString(QStringLiteral("Primero"));
        ASSERT_EQ(PostMessage(dc), QString());
        EXPECT_EQ(campo("FechaCreado")->AsDateTime(), alta);
        EXPECT_EQ(campo("Actualizado")->AsDateTime(), alta);
        EXPECT_EQ(campo("CreadoPor")->AsInteger(), 7);
        EXPECT_EQ(campo("ActualizadoPor")->AsInteger(), 7);

        // Both the time and the user change, from 7 to 9, so a creation stamp rewritten by mistake
        // would show in either field.
        SetCurrentDateTime(cambio);
        Session().CurrentUserNumber = 9;
        dc.Edit();
        campo(c.texto)->SetAsString(QStringLiteral("Segundo"));
        ASSERT_EQ(PostMessage(dc), QString());
        EXPECT_EQ(campo("FechaCreado")->AsDateTime(), alta);
        EXPECT_EQ(campo("CreadoPor")->AsInteger(), 7);
        EXPECT_EQ(campo("Actualizado")->AsDateTime(), cambio);
        EXPECT_EQ(campo("ActualizadoPor")->AsInteger(), 9);
    }
}

// CALLineas counts the lines of each model while the switch is on, with one
// counter made on the first row and re-run; off it stays empty.
TEST_F(Modelos, TheLinesOfEachModelAreCountedWhileTheSwitchIsOn)
{
    Modelo(1, "Sin lineas", 0);
    Modelo(2, "Tres lineas", 3);
    Modelo(7, "Una linea", 1);
    auto dc = Make<TdcZEVModelosAsientoCab>();
    dc->SelectAll(QStringLiteral("Codigo"));
    EXPECT_EQ(Leer(*dc, {"Codigo", "CALLineas"}), (QStringList{"1|", "2|", "7|"}));
    // Reading the rows with the switch off must not have made a counter.
    EXPECT_EQ(dc->BuscarLineas(), nullptr);

    dc->ContarLineas = true;
    // Selecting again makes the rows be read anew with the switch on. The text has no singular
    // form: one line also reads "1 Líneas".
    dc->SelectAll(QStringLiteral("Codigo"));
    EXPECT_EQ(Leer(*dc, {"Codigo", "CALLineas"}), (QStringList{"1|0 Líneas", "2|3 Líneas", "7|1 Líneas"}));
    TNURBuscarLineas* contador = dc->BuscarLineas();
    ASSERT_NE(contador, nullptr);
    // The line is added behind the component's back, so the new count for model 1, from 0 to 1,
    // can only come from asking the database again. The pointer compared below shows that the same
    // counter object did it.
    Exec(QStringLiteral("INSERT INTO ZEVModelosAsientoLin (Codigo, Linea) VALUES (1, 10000)"));
    dc->SelectAll(QStringLiteral("Codigo"));
    EXPECT_EQ(Leer(*dc, {"Codigo", "CALLineas"}), (QStringList{"1|1 Líneas", "2|3 Líneas", "7|1 Líneas"}));
    EXPECT_EQ(dc->BuscarLineas(), contador);

    // The counter itself: nothing for model 0, a model without lines reads 0.
    TNURBuscarLineas buscar(nullptr, conn.get());
    const struct {
        int codigo;
        const char* texto;
    } cases[] = {{0, ""}, {2, "3 Líneas"}, {99, "0 Líneas"}, {7, "1 Líneas"}};
    for (const auto& c : cases) {
        // The text starts filled so that model 0 proves it is emptied, not merely left alone. One
        // counter runs all the cases, so 99 after 2 also shows that the earlier "3 Líneas" is not
        // carried over.
        QString texto = QStringLiteral("antes");
        buscar.GetTextoLineas(c.codigo, texto);
        EXPECT_EQ(texto, QString::fromUtf8(c.texto)) << c.codigo;
    }
}

TEST_F(Modelos, ANewReportLinePrintsBothHalvesInNormalLetters)
{
    auto dc = Make<TdcZEVInformesLin>();
    dc->AppendRecord();
    for (const char* name : {"ImprimirI", "ImprimirD", "EstiloLetra"}) {
        TField* f = dc->FieldByName(QString::fromLatin1(name));
        // Checked apart from the value: the default must be really set in the field, not just read
        // as 0.
        EXPECT_FALSE(f->IsNull()) << name;
        EXPECT_EQ(f->AsInteger(), 0) << name;
    }
    // Zero stands for "Si" in this field, so the zero default means that the half is printed.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("ImprimirI"))->DisplayText(), QStringLiteral("Si"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("EstiloLetra"))->DisplayText(), QStringLiteral("Normal"));
    dc->Cancel();
}

TEST_F(Modelos, TheOptionsOfAModelLineReadAsTheirTexts)
{
    // One appended record serves all the cases: each value overwrites the previous one of its
    // field, and the record is cancelled at the end, so no valid combination of options is needed.
    auto dc = Make<TdcZEVModelosAsientoLin>();
    dc->AppendRecord();
    const struct {
        const char* field;
        int value;
        const char* text;
    } cases[] = {
        {"Signo", 1, "Debe"},
        {"Signo", 2, "Haber"},
        {"LibroFras", 3, "Recibida (IVA Pago)"},
        {"LibroFras", 4, "Emitida (IVA Cobro)"},
        {"TipoIVA", 3, "No Deducible (Fra. Recibida)"},
        {"TipoIVA", 9, "Inv. de Sujeto Pasivo"},
        {"TipoIVA", 11, "Agencias de Viaje"},
        {"Cartera", 1, "Pagos"},
        {"Cartera", 2, "Cobros"},
        {"Condicion", 1, "Si importe <> cero"},
    };
    for (const auto& c : cases) {
        TField* f = dc->FieldByName(QString::fromLatin1(c.field));
        f->SetAsInteger(c.value);
        // Blanks around the option text are left out of the comparison.
        EXPECT_EQ(f->DisplayText().trimmed(), QString::fromUtf8(c.text)) << c.field << " " << c.value;
    }
    dc->Cancel();
}

// The models and report definitions belong to no company: both companies
// see them all. The free codes are each company's own.
TEST_F(Modelos, ModelsAndReportsAreSharedAndFreeCodesAreEachCompanys)
{
    Modelo(1, "Nominas", 2);
    Modelo(4, "Alquiler", 1);
    Exec(QStringLiteral("INSERT INTO ZEVInformesCab (Codigo, Nombre) VALUES ('BAL', 'Balance'), ('PYG', 'Perdidas y ganancias')"));
    Exec(QStringLiteral("INSERT INTO ZEVInformesLin (Codigo, Linea, TextoI) VALUES ('BAL', 1, 'Activo')"));
    Exec(QStringLiteral("INSERT INTO ZEVTablaLibre1 (Empresa, Codigo, Descripcion) VALUES "
                        "(1, 'OBRA1', 'Obra uno'), (2, 'OBRA2', 'Obra dos'), (2, 'OBRA3', 'Obra tres')"));
    const struct {
        int empresa;
        QStringList libres;
    } cases[] = {{1, {"OBRA1|Obra uno"}}, {2, {"OBRA2|Obra dos", "OBRA3|Obra tres"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.empresa);
        // The company is set before the components are made and selected. SelectAll receives only
        // a sort order, so the narrowing of the free codes to one company has to come from the
        // component itself.
        Session().CurrentCompany = c.empresa;
        auto modelos = Make<TdcZEVModelosAsientoCab>();
        modelos->SelectAll(QStringLiteral("Codigo"));
        EXPECT_EQ(Leer(*modelos, {"Codigo", "Descripcion"}), (QStringList{"1|Nominas", "4|Alquiler"}));
        auto lineas = Make<TdcZEVModelosAsientoLin>();
        lineas->SelectAll(QStringLiteral("Codigo, Linea"));
        EXPECT_EQ(Leer(*lineas, {"Codigo", "Linea"}), (QStringList{"1|10000", "1|20000", "4|10000"}));
        auto informes = Make<TdcZEVInformesCab>();
        informes->SelectAll(QStringLiteral("Codigo"));
        EXPECT_EQ(Leer(*informes, {"Codigo", "Nombre"}), (QStringList{"BAL|Balance", "PYG|Perdidas y ganancias"}));
        auto informesLin = Make<TdcZEVInformesLin>();
        informesLin->SelectAll(QStringLiteral("Codigo"));
        EXPECT_EQ(Leer(*informesLin, {"Codigo", "TextoI"}), (QStringList{"BAL|Activo"}));
        auto libres = Make<TdcZEVTablaLibre1>();
        libres->SelectAll(QStringLiteral("Codigo"));
        EXPECT_EQ(Leer(*libres, {"Codigo", "Descripcion"}), c.libres);
        // A model saved from the second company is one of everybody's.
        if (c.empresa == 2) {
            // This relies on company 2 being the last case: with the order reversed, model 9 would
            // already be in the list that company 1 is expected to see.
            modelos->AppendRecord();
            modelos->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(9);
            modelos->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Nuevo"));
            ASSERT_EQ(PostMessage(*modelos), QString());
            auto codigo = Make<TdcZEVTablaLibre1>();
            codigo->AppendRecord();
            // OBRA1 already exists in company 1, so this post succeeds only if the code is unique
            // within each company rather than in the whole table. Empresa is not set here; the row
            // "2|OBRA1" expected below shows that the component filled it in.
            codigo->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("OBRA1"));
            ASSERT_EQ(PostMessage(*codigo), QString());
        }
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM ZEVModelosAsientoCab ORDER BY Codigo")), (QStringList{"1", "4", "9"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Codigo FROM ZEVTablaLibre1 ORDER BY Empresa, Codigo")),
              (QStringList{"1|OBRA1", "2|OBRA1", "2|OBRA2", "2|OBRA3"}));
}

// The drop-down lists: which rows and columns they show, which window
// "Editar..." opens, and the journal lines' model and free-code columns
// that offer them.
TEST_F(Modelos, TheDropDownListsOfModelsReportsAndFreeCodes)
{
    // Rows are inserted against their code order here and in the two statements below (5 before 2,
    // PYG before BAL, Z1 before A1), so the expected lists prove a sort by Codigo. B2 belongs to
    // company 2 and must not appear.
    Modelo(5, "Cinco", 0);
    Modelo(2, "Dos", 0);
    Exec(QStringLiteral("INSERT INTO ZEVInformesCab (Codigo, Nombre) VALUES ('PYG', 'Cuenta de resultados'), ('BAL', 'Situacion')"));
    Exec(QStringLiteral("INSERT INTO ZEVTablaLibre1 (Empresa, Codigo, Descripcion) VALUES "
                        "(1, 'Z1', 'Zeta'), (1, 'A1', 'Ae'), (2, 'B2', 'Otra empresa')"));
    // The report list differs from the other two: it shows only the name while its key is still
    // Codigo, and its empty module means that it names no window to open.
    const struct {
        const char* list;
        const char* fields;
        const char* module;
        const char* key;
        QStringList rows;
    } cases[] = {
        {"TluZEVModelosAsientoCab", "Codigo;Descripcion", "TqzZEV513", "Codigo", {"2|Dos", "5|Cinco"}},
        {"TluZEVInformesCab", "Nombre", "", "Codigo", {"BAL|Situacion", "PYG|Cuenta de resultados"}},
        {"TluZEVTablaLibre1", "Codigo;Descripcion", "TqzZEV524", "Codigo", {"A1|Ae", "Z1|Zeta"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        TkxLookUpListClass make = LookUpListClassByName(QString::fromLatin1(c.list));
        // Made without an owner, so the unique_ptr deletes it. The cast below is a second view of
        // the same object and is valid only while this one lives.
        std::unique_ptr<TkxLookUpList> list(make(nullptr));
        auto* dcList = dynamic_cast<TkxDataComponentLookUpList*>(list.get());
        ASSERT_NE(dcList, nullptr);
        // The connection has to be given before PrepareDropDown, which makes the data component
        // that reads the rows.
        dcList->SetConnection(conn.get());
        EXPECT_EQ(dcList->DataComponent(), nullptr); // nothing made before the first drop-down
        list->PrepareDropDown();
        EXPECT_EQ(list->ListFieldNames(), QString::fromLatin1(c.fields));
        EXPECT_EQ(list->KeyFieldName(), QString::fromLatin1(c.key));
        EXPECT_EQ(list->ModuleName(), QString::fromLatin1(c.module));
        TkxDataComponent* dc = dcList->DataComponent();
        ASSERT_NE(dc, nullptr);
        // "Codigo;Descripcion" splits in two and the text is read from Descripcion; "Nombre" gives
        // one part and the text is read from Nombre. Codigo is read in both cases, although the
        // report list does not show it.
        const QStringList fields = QString::fromLatin1(c.fields).split(u';');
        QStringList rows;
        for (dc->First(); !dc->Eof(); dc->Next())
            rows << dc->FieldByName(QStringLiteral("Codigo"))->AsString() + u'|' +
                        dc->FieldByName(fields.size() > 1 ? QStringLiteral("Descripcion") : QStringLiteral("Nombre"))->AsString();
        EXPECT_EQ(rows, c.rows);
    }

    // The lists are now reached from the other end: the annex of a journal line's column holds the
    // function that makes its list, and the module name tells which list came out.
    auto lineas = Make<TdcZEVAsientosLin>();
    const struct {
        const char* field;
        const char* module;
    } columns[] = {{"Modelo", "TqzZEV513"}, {"LibreClave1", "TqzZEV524"}};
    for (const auto& c : columns) {
        TkxFieldAnnex* annex = GetFieldAnnex(lineas->FieldByName(QString::fromLatin1(c.field)));
        ASSERT_NE(annex, nullptr);
        // Stops the test before an empty function is called on the next line.
        ASSERT_TRUE(annex->LookupListClass) << c.field;
        std::unique_ptr<TkxLookUpList> list(annex->LookupListClass(nullptr));
        ASSERT_NE(list, nullptr) << c.field;
        EXPECT_EQ(list->ModuleName(), QString::fromLatin1(c.module)) << c.field;
    }
}

} // namespace
