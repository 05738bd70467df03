// "Embalajes" (VE303) and "Lineas Albarán" (VE303CE) on both backends,
// offscreen, as the note's window opens them: the packages of the note by
// position, a new package after the last one, the SSCC drawn from the
// company prefix and the counter, a typed code with a wrong check digit,
// a note sent by EDI, the question before printing a note not fully packed,
// and a package built from the lines still to pack with its totals per
// unit. Pictures of both windows are saved under the build folder.
#include "sales/ui/qzVE303.h"
#include "sales/ui/qzVE302.h"
#include "sales/ui/qzVE303CE.h"
#include "salesWindowsStage.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/reports/ui/kxModulReportViews.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmContadores.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/pcEmbalajesAlbaran.h"
#include "sales/salesLibrary.h"
#include "sales/salesSSCC.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/kxTestDb.h"
#include "support/kxTestEmpresa.h"

#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <memory>

using namespace sales;

namespace {

// The GS1 check digit written out from its rule: weights 3, 1, 3, ... from
// the rightmost digit, (10 - sum mod 10) mod 10.
QString ConDigito(const QString& datos)
{
    int suma = 0;
    for (qsizetype i = 0; i < datos.size(); ++i) suma += datos.at(datos.size() - 1 - i).digitValue() * (i % 2 == 0 ? 3 : 1);
    return datos + QString::number((10 - suma % 10) % 10);
}

// The SSCC of prefix 1234567 and a serial.
QString SSCC(int serie)
{
    return ConDigito(QStringLiteral("11234567") + QStringLiteral("%1").arg(serie, 9, 10, QLatin1Char('0')));
}

class Embalajes : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override { KxCrearTablasVentanasVentas(c); }
    QString MoreTablesName() const override { return QStringLiteral("ventanas de ventas"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        KxPointSettingsAtTestDatabase(db);
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa Uno"), QStringLiteral("B11111111"));
        masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("NumeroEANFabricante"), QStringLiteral("1234567"));
        // The SSCC counter's last serial given: 41.
        {
            std::unique_ptr<masters::TdcContadores> c(CreateDataComponent<masters::TdcContadores>(nullptr, conn.get()));
            c->GetNextNumber(kContadorSSCC, 0);
        }
        Exec(QStringLiteral("UPDATE Contadores SET UltimoUsado = '000000041' WHERE Codigo = 28"));
        Exec(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'CON', 'Contado')"));
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FacturarA, FormaPago, TipoNIF) VALUES "
                            "(1, 1, 'Ferretería Sol', 1, 'CON', 0)"));
        Nota("A1");
        Nota("B1");
        // Two product lines in "UD" and "ud", one in "KG" and a text line.
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Descripcion, UnidadMedida, "
                            "CantPorEnvase, Envases, Unidades) VALUES "
                            "(1, 'A1', 10000, 'P1', 'Tornillo M6', 'UD', 5, 2, 10), "
                            "(1, 'A1', 20000, 'P2', 'Tuerca M6', 'ud', 4, 3, 12), "
                            "(1, 'A1', 30000, 'P3', 'Arandela', 'KG', 1, 4, 4), "
                            "(1, 'A1', 40000, NULL, 'Entregar por la tarde', NULL, 0, 1, 0)"));
        // Packages stored out of order: the window shows them by position.
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasEmbalajes (Empresa, Numero, Pos, Nivel, TipoEmbalaje, TipoCodigoEAN, EAN) VALUES "
                            "(1, 'A1', 20000, 0, 1, 0, '%1'), (1, 'A1', 10000, 0, 0, 0, '%2')")
                 .arg(SSCC(7), SSCC(6)));
    }
    void Nota(const char* numero)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Serie, Fecha, Estado, VenCliente, FraCliente, Almacen, "
                            "Centro, GrupoContable, Cotizacion, VenNombre, FormaPago) VALUES "
                            "(1, '%1', 1, %2, 0, 1, 1, 'ALM', 'CEN', 'NAC', 1, 'Ferretería Sol', 'CON')")
                 .arg(QString::fromLatin1(numero), Fecha(2026, 3, 2)));
    }
    QString Fecha(int y, int m, int d) { return conn->Dialect().DateTimeLiteral(QDateTime(QDate(y, m, d), QTime(0, 0)));
    }
    // The window as the note's window opens it: its header component
    // (shared) and the note's number; or, without a component, its own.
    TqzVE303* Ventana(const char* numero, bool compartida = true)
    {
        TdcAlbaranesVentasCab* cab = nullptr;
        if (compartida) {
            cab = CreateDataComponent<TdcAlbaranesVentasCab>(main.get(), conn.get());
            cab->SelectByPK(Variant(QString::fromLatin1(numero)));
        }
        auto* w = dynamic_cast<TqzVE303*>(CreateModule(QStringLiteral("TqzVE303"), cab));
        if (!w) return nullptr;
        w->Link().InputValue = Variant(QString::fromLatin1(numero));
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    static TDataSet* Paquetes(TqzVE303* w) { return w->dcEmbalajes->DataSet(); }
    QStringList Guardados(const char* numero = "A1")
    {
        return Rows(QStringLiteral("SELECT Pos, EAN FROM AlbaranesVentasEmbalajes WHERE Numero = '%1' ORDER BY Pos")
                        .arg(QString::fromLatin1(numero)));
    }
    QString UltimoSSCC() { return Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = 28")).value(0); }
    // The texts of the totals bar's panels, in order.
    static QStringList Paneles(TkxModuleFormGrid* w)
    {
        QStringList textos;
        for (QLabel* l : w->TotalsBar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) textos << l->text();
        return textos;
    }
};

TEST_F(Embalajes, OpensOnTheNoteWithItsPackagesByPosition)
{
    for (bool compartida : {true, false}) {
        SCOPED_TRACE(compartida ? "shared header" : "own header");
        TqzVE303* w = Ventana("A1", compartida);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QStringLiteral("Embalajes"));
        EXPECT_EQ(w->dcCabecera->Query(), w->MainDataSet());
        EXPECT_EQ(w->SharedDataSet(), compartida);
        EXPECT_EQ(GridColumns(w->Grid()), (QStringList{QStringLiteral("EAN"), QStringLiteral("CALContenido")}));
        EXPECT_EQ(Column(Paquetes(w), QStringLiteral("Pos")), (QStringList{QStringLiteral("10000"), QStringLiteral("20000")}));
        EXPECT_EQ(Column(Paquetes(w), QStringLiteral("EAN")), (QStringList{SSCC(6), SSCC(7)}));
        EXPECT_EQ(Column(Paquetes(w), QStringLiteral("CALContenido")), (QStringList{QStringLiteral("Contenido"), QStringLiteral("Contenido")}));
        if (compartida) Screenshot(QStringLiteral("VE303"));
        w->close();
        FlushDeletes();
    }
}

// A new package goes after the last one, wherever the cursor stands; the
// first package of a note is 10000.
TEST_F(Embalajes, ANewPackageGoesAfterTheLast)
{
    TqzVE303* w = Ventana("A1");
    ASSERT_NE(w, nullptr);
    Paquetes(w)->First();
    w->Grid()->setFocus();
    Command("actDataSetInsert");
    ASSERT_EQ(Paquetes(w)->State(), TDataSetState::Insert);
    EXPECT_EQ(Paquetes(w)->FieldByName(QStringLiteral("Pos"))->AsInteger(), 30000);
    EXPECT_EQ(Paquetes(w)->FieldByName(QStringLiteral("TipoEmbalaje"))->AsInteger(), 0);
    Paquetes(w)->FieldByName(QStringLiteral("Nivel"))->SetAsInteger(1);
    Command("actDataSetPost");
    EXPECT_EQ(Paquetes(w)->State(), TDataSetState::Browse);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    EXPECT_EQ(Guardados(), (QStringList{QStringLiteral("10000|") + SSCC(6), QStringLiteral("20000|") + SSCC(7), QStringLiteral("30000|")}));
    w->close();
    FlushDeletes();

    TqzVE303* b = Ventana("B1");
    ASSERT_NE(b, nullptr);
    Paquetes(b)->Append();
    EXPECT_EQ(Paquetes(b)->FieldByName(QStringLiteral("Pos"))->AsInteger(), 10000);
    Paquetes(b)->Post();
    EXPECT_EQ(Guardados("B1"), QStringList{QStringLiteral("10000|")});
}

// The SSCC button: a blank code is filled without a question from the
// prefix and the next serial; a code there asks first, No keeps it.
TEST_F(Embalajes, TheSSCCButtonDrawsTheNextSerialAndAsksBeforeReplacing)
{
    Exec(QStringLiteral("UPDATE AlbaranesVentasEmbalajes SET EAN = '  ' WHERE Pos = 10000"));
    TqzVE303* w = Ventana("A1");
    ASSERT_NE(w, nullptr);
    TField* ean = Paquetes(w)->FieldByName(QStringLiteral("EAN"));
    Paquetes(w)->First();
    GetFieldAnnex(ean)->DoEditButton();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    EXPECT_EQ(ean->AsString(), QStringLiteral("112345670000000425"));
    EXPECT_EQ(ean->AsString(), SSCC(42));
    Paquetes(w)->Post();
    EXPECT_EQ(Guardados().value(0), QStringLiteral("10000|112345670000000425"));

    answers = {mrNo};
    GetFieldAnnex(ean)->DoEditButton();
    EXPECT_EQ(asked, QStringList{qzVE303::kSubstituirSSCC});
    EXPECT_EQ(ean->AsString(), SSCC(42));
    EXPECT_EQ(UltimoSSCC().right(2), QStringLiteral("42"));

    asked.clear();
    answers = {mrYes};
    GetFieldAnnex(ean)->DoEditButton();
    EXPECT_EQ(asked, QStringList{qzVE303::kSubstituirSSCC});
    EXPECT_EQ(ean->AsString(), SSCC(43));
    Paquetes(w)->Post();
    EXPECT_EQ(Guardados().value(0), QStringLiteral("10000|") + SSCC(43));
}

// A typed code is checked by its last digit: a wrong one is refused with
// "SSCC: Valor Incorrecto", without a question, and the old value stays;
// an EAN-13 package takes a right EAN-13 and refuses a wrong one the same.
TEST_F(Embalajes, AWrongCheckDigitIsRefused)
{
    TqzVE303* w = Ventana("A1");
    ASSERT_NE(w, nullptr);
    TField* ean = Paquetes(w)->FieldByName(QStringLiteral("EAN"));
    Paquetes(w)->First();
    Paquetes(w)->Edit();
    const auto rechazo = [&](const QString& codigo) {
        try {
            ean->SetAsString(codigo);
        } catch (const EkxBase& e) {
            return e.Message();
        }
        return QString();
    };

    EXPECT_EQ(rechazo(QStringLiteral("112345670000000425")), QString());
    for (const char* codigo : {"112345670000000426", "4006381333932"}) {
        SCOPED_TRACE(codigo);
        EXPECT_EQ(rechazo(QString::fromLatin1(codigo)), QStringLiteral("SSCC: Valor Incorrecto"));
        EXPECT_EQ(ean->AsString(), QStringLiteral("112345670000000425"));
    }
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();

    Paquetes(w)->FieldByName(QStringLiteral("TipoCodigoEAN"))->SetAsInteger(1);
    EXPECT_EQ(rechazo(QStringLiteral("4006381333931")), QString());
    EXPECT_EQ(rechazo(QStringLiteral("4006381333932")), QStringLiteral("SSCC: Valor Incorrecto"));
    EXPECT_EQ(ean->AsString(), QStringLiteral("4006381333931"));

    // A letter is no number at all.
    EXPECT_THROW(ean->SetAsString(QStringLiteral("11234567000000042A")), EConvertError);
}

// "Contenido" posts the package being edited before its contents open
// (with the packages and the package's note and position).
TEST_F(Embalajes, TheContentsButtonPostsThePackageFirst)
{
    TqzVE303* w = Ventana("A1");
    ASSERT_NE(w, nullptr);
    QString abierta;
    w->MostrarModal = [&](TkxModuleForm* v) {
        const VariantList clave = v->Link().InputValue.Elements();
        abierta = v->ClassName() + u'|' + clave.value(0).ToString() + u'|' + clave.value(1).ToString() +
                  (v->Link().Caller.data() == w->dcEmbalajes ? QStringLiteral("|shared") : QString());
        return mrCancel;
    };
    Paquetes(w)->Last();
    Paquetes(w)->Edit();
    Paquetes(w)->FieldByName(QStringLiteral("EAN"))->SetAsString(SSCC(9));
    // The contents window is a module of its own, opened by name.
    GetFieldAnnex(Paquetes(w)->FieldByName(QStringLiteral("CALContenido")))->DoEditButton();
    EXPECT_EQ(Paquetes(w)->State(), TDataSetState::Browse);
    EXPECT_EQ(Guardados().value(1), QStringLiteral("20000|") + SSCC(9));
    EXPECT_EQ(abierta, QStringLiteral("TqzVE303C|A1|20000|shared"));
}

// A note sent by EDI: No leaves the packages as they were, silently; Yes
// forgets the sending once.
TEST_F(Embalajes, ANoteSentByEDIAsksBeforeItsPackagesChange)
{
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET EDINumExpedicion = 7, EDIFechaExpedicion = %1 WHERE Numero = 'A1'").arg(Fecha(2026, 3, 3)));
    TqzVE303* w = Ventana("A1");
    ASSERT_NE(w, nullptr);
    TDataSet* ds = Paquetes(w);
    const QStringList antes = Guardados();

    answer = mrNo;
    EXPECT_THROW(ds->Append(), EAbort);
    EXPECT_THROW(ds->Edit(), EAbort);
    EXPECT_THROW(ds->Delete(), EAbort);
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(asked, QStringList(3, kEnviadoEDI));
    EXPECT_EQ(Guardados(), antes);
    EXPECT_EQ(Rows(QStringLiteral("SELECT EDINumExpedicion FROM AlbaranesVentasCab WHERE Numero = 'A1'")), QStringList{QStringLiteral("7")});

    asked.clear();
    answer = mrYes;
    ds->Append();
    ds->Post();
    ds->Edit();
    ds->Cancel();
    EXPECT_EQ(asked, QStringList{kEnviadoEDI});
    EXPECT_EQ(Rows(QStringLiteral("SELECT CASE WHEN EDINumExpedicion IS NULL AND EDIFechaExpedicion IS NULL THEN 1 ELSE 0 END "
                                  "FROM AlbaranesVentasCab WHERE Numero = 'A1'")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(Guardados().size(), 3);
}

// Printing: a note with a product line not fully packed asks first (No
// prints nothing); a note fully packed prints without a question. Each
// print window gets the note's number as its filter.
TEST_F(Embalajes, PrintingANoteNotFullyPackedAsks)
{
    TqzVE303* w = Ventana("A1");
    ASSERT_NE(w, nullptr);
    QStringList abiertas;
    w->MostrarModal = [&](TkxModuleForm* v) {
        auto* informe = dynamic_cast<TkxModuleReportViewsForm*>(v);
        EXPECT_NE(informe, nullptr) << v->ClassName().toStdString();
        if (!informe) return mrCancel;
        const TkxFieldFilters& f = informe->GetFieldFilters();
        abiertas << v->ClassName() + u'|' + (f.Count() == 1 ? f[0]->TableName + u'.' + f[0]->FieldName + u'=' + f[0]->Expression : QString());
        return mrCancel;
    };
    Paquetes(w)->Last();

    answers = {mrNo};
    w->actPackingList->trigger();
    EXPECT_EQ(asked, QStringList{qzVE303::kRepartoIncompleto});
    EXPECT_TRUE(abiertas.isEmpty());

    asked.clear();
    answers = {mrYes, mrYes};
    w->actPackingList->trigger();
    w->actEtiquetas->trigger();
    EXPECT_EQ(asked, QStringList(2, qzVE303::kRepartoIncompleto));
    EXPECT_EQ(abiertas, (QStringList{QStringLiteral("TqzVE303PL|AlbaranesVentasCab.Numero=A1"),
                                     QStringLiteral("TqzVE303E|AlbaranesVentasEmbalajes.Numero=A1")}));
    // The packages are read again, the cursor where it was.
    EXPECT_EQ(Paquetes(w)->FieldByName(QStringLiteral("Pos"))->AsInteger(), 20000);

    // Every product line packed exactly (line 20000 in two packages); the
    // text line does not count.
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasEmbalajesContenido (Empresa, Numero, Pos, Linea, Cantidad) VALUES "
                        "(1, 'A1', 10000, 10000, 2), (1, 'A1', 10000, 20000, 1), (1, 'A1', 20000, 20000, 2), "
                        "(1, 'A1', 20000, 30000, 4)"));
    asked.clear();
    abiertas.clear();
    w->actEtiquetas->trigger();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    EXPECT_EQ(abiertas, QStringList{QStringLiteral("TqzVE303E|AlbaranesVentasEmbalajes.Numero=A1")});
}

// "Asignar Líneas Albarán": the lines still to pack with nothing assigned;
// ticking assigns the pending containers, typed values are checked, the
// totals add "UD" and "ud" in one panel; "Confirmar" makes one package of
// the assigned lines, which the packages window shows, and the lines fully
// packed drop out; with nothing assigned it warns.
TEST_F(Embalajes, AssigningLinesBuildsOnePackage)
{
    TqzVE303* w = Ventana("A1");
    ASSERT_NE(w, nullptr);
    bool abierta = false;
    w->MostrarModal = [&](TkxModuleForm* v) {
        abierta = true;
        auto* ce = dynamic_cast<TqzVE303CE*>(v);
        EXPECT_NE(ce, nullptr);
        if (!ce) return mrCancel;
        EXPECT_EQ(ce->dcEmbalajes, w->dcEmbalajes);
        ce->ShowModule();
        QApplication::processEvents();
        EXPECT_EQ(ce->Title(), QStringLiteral("Lineas Albarán"));
        TDataSet* ds = ce->GetGridDataSet();
        // By containers' size: P1 (5 a container), P2 (4), P3 (1); no text line.
        EXPECT_EQ(Column(ds, QStringLiteral("Producto")), (QStringList{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")}));
        EXPECT_EQ(Column(ds, QStringLiteral("CALEnvasesAsignados")), (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
        EXPECT_EQ(Column(ds, QStringLiteral("CALEnvasesPendientes")), (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
        EXPECT_TRUE(ds->FieldByName(QStringLiteral("Producto"))->ReadOnly());
        EXPECT_FALSE(ds->FieldByName(QStringLiteral("CALEnvasesAsignados"))->ReadOnly());
        EXPECT_EQ(ce->Selection().Count(), 0);

        // Ticking P1 and P2.
        ds->First();
        ce->ToggleCurrentRow();
        ds->Next();
        ce->ToggleCurrentRow();
        EXPECT_EQ(Column(ds, QStringLiteral("CALEnvasesAsignados")), (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("0")}));
        EXPECT_EQ(Paneles(ce), (QStringList{QStringLiteral("UD: 5"), QStringLiteral("TOTAL:   5     ")}));

        // Typed values on P3 (pending 4): too many is refused, 0 unticks.
        struct Caso {
            const char* tecleado;
            const char* asignados;
            bool marcada;
            bool aviso;
        } casos[] = {{"3", "3", true, false}, {"9", "3", true, true}, {"0", "0", false, false}, {"abc", "0", false, false}};
        QString propuesto;
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.tecleado);
            ds->Last();
            asked.clear();
            ce->PedirValor = [&](const QString& prompt, QString& valor) {
                EXPECT_EQ(prompt, QStringLiteral("Envases en Embalaje"));
                propuesto = valor;
                valor = QString::fromLatin1(c.tecleado);
                return true;
            };
            ce->OpenRecord();
            EXPECT_EQ(ds->FieldByName(QStringLiteral("CALEnvasesAsignados"))->AsString(), QString::fromLatin1(c.asignados));
            EXPECT_EQ(ce->Selection().CurrentRowSelected(), c.marcada);
            EXPECT_EQ(asked, c.aviso ? QStringList{qzVE303CE::kSuperiorPendientes} : QStringList());
        }
        // The proposal: the assigned containers, or the pending ones.
        EXPECT_EQ(propuesto, QStringLiteral("4"));
        ds->First();
        ce->PedirValor = [&](const QString&, QString& valor) {
            propuesto = valor;
            return false;
        };
        ce->OpenRecord();
        EXPECT_EQ(propuesto, QStringLiteral("2"));
        EXPECT_EQ(Paneles(ce), (QStringList{QStringLiteral("UD: 5"), QStringLiteral("TOTAL:   5     ")}));
        Screenshot(QStringLiteral("VE303CE"));

        asked.clear();
        ce->Confirmar();
        EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
        EXPECT_EQ(Rows(QStringLiteral("SELECT Pos, TipoEmbalaje, EAN FROM AlbaranesVentasEmbalajes WHERE Pos = 30000")),
                  QStringList{QStringLiteral("30000|0|") + SSCC(42)});
        EXPECT_EQ(Rows(QStringLiteral("SELECT Pos, Linea, Cantidad FROM AlbaranesVentasEmbalajesContenido ORDER BY Linea")),
                  (QStringList{QStringLiteral("30000|10000|2"), QStringLiteral("30000|20000|3")}));
        // The packages window shows it, on it.
        EXPECT_EQ(Column(Paquetes(w), QStringLiteral("Pos")),
                  (QStringList{QStringLiteral("10000"), QStringLiteral("20000"), QStringLiteral("30000")}));
        EXPECT_EQ(Paquetes(w)->FieldByName(QStringLiteral("EAN"))->AsString(), SSCC(42));
        // Only P3 is left, nothing assigned.
        EXPECT_EQ(Column(ds, QStringLiteral("Producto")), QStringList{QStringLiteral("P3")});
        EXPECT_EQ(ce->Selection().Count(), 0);
        EXPECT_EQ(Paneles(ce), QStringList{QStringLiteral("TOTAL:   0     ")});

        ce->Confirmar();
        EXPECT_EQ(asked, QStringList{QString::fromUtf8("Debe Seleccionar como mínimo una línea")});
        EXPECT_EQ(Guardados().size(), 3);
        return mrCancel;
    };
    w->actAsignar->trigger();
    EXPECT_TRUE(abierta);
}

// On a note sent by EDI "Confirmar" asks like any other new package: No
// makes none, Yes forgets the sending and makes it.
TEST_F(Embalajes, ConfirmingOnANoteSentByEDIAsks)
{
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET EDINumExpedicion = 7 WHERE Numero = 'A1'"));
    TqzVE303* w = Ventana("A1");
    ASSERT_NE(w, nullptr);
    w->MostrarModal = [&](TkxModuleForm* v) {
        auto* ce = dynamic_cast<TqzVE303CE*>(v);
        EXPECT_NE(ce, nullptr);
        if (!ce) return mrCancel;
        ce->ShowModule();
        QApplication::processEvents();
        ce->GetGridDataSet()->First();
        ce->ToggleCurrentRow();
        answers = {mrNo};
        ce->Confirmar();
        EXPECT_EQ(asked, QStringList{kEnviadoEDI});
        EXPECT_EQ(Guardados().size(), 2);
        asked.clear();
        answers = {mrYes};
        ce->Confirmar();
        EXPECT_EQ(asked, QStringList{kEnviadoEDI});
        EXPECT_EQ(Guardados().size(), 3);
        return mrCancel;
    };
    w->actAsignar->trigger();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasCab WHERE Numero = 'A1' AND EDINumExpedicion IS NULL")),
              QStringList{QStringLiteral("1")});
}

// The note's window "Embalajes" opens this window on its own header
// component and note.
TEST_F(Embalajes, TheNoteWindowOpensItOnItsOwnNote)
{
    auto* nota = dynamic_cast<TqzVE302*>(CreateModule(QStringLiteral("TqzVE302")));
    ASSERT_NE(nota, nullptr);
    nota->Link().InputValue = Variant(QStringLiteral("A1"));
    nota->Link().SetInputKind(QStringLiteral("PK"));
    nota->ShowModule();
    QApplication::processEvents();
    QString visto;
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* w = dynamic_cast<TqzVE303*>(widget)) {
                visto = w->DisplayTitle() + u'|' + Column(Paquetes(w), QStringLiteral("Pos")).join(u',') +
                        (w->dcCabecera == nota->Edicion->Cab() ? QStringLiteral("|shared") : QString());
                w->SetModalResult(mrCancel);
            }
    });
    nota->VerEmbalajes();
    EXPECT_EQ(visto, QStringLiteral("Embalajes|10000,20000|shared"));
}

} // namespace
