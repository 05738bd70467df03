// The journal-entry window and its dialogs on both backends, offscreen:
// "Duplicar Asiento" proposes the first line's values and makes the copy;
// "Buscar Asientos" lists headers, lines and accounts joined by company and
// gives back the key of the row chosen. Pictures of the windows are saved.
#include "accounting/accountingSchema.h"
#include "accounting/dmZEVEjercicios.h"
#include "accounting/ui/accountingUiLibrary.h"
#include "accounting/ui/qzZEV520.h"
#include "accounting/ui/qzZEV521D.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxDSheet.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "support/ui/kxTestMainWindow.h"

#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace accounting;

class EntryWindow : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override
    {
        return masters::MastersTables() + portfolio::PortfolioTables() + accounting::AccountingTables();
    }
    TkxLibraryList Libraries() const override { return {&accounting::UiLibrary()}; }
    void SetUp() override
    {
        TkxMainWindowTest::SetUp();
        KxPointSettingsAtTestDatabase(db); // the dialogs' own connections
        savedRegistro = masters::RegistroEmpresaActiva();
        masters::RegistroEmpresaActiva().ContableNivelesPC = 5;
        masters::RegistroEmpresaActiva().ContableSubcuentasLong = 8;
        masters::RegistroEmpresaActiva().Decimales = 2;
        SetCurrentDateTime(QDateTime(QDate(2024, 11, 8), QTime(10, 0)));
        std::unique_ptr<TdcZEVEjercicios> ejercicios(CreateDataComponent<TdcZEVEjercicios>(nullptr, conn.get()));
        ejercicios->AddEjercicio(2024);
        Exec(QStringLiteral("UPDATE ZEVEjercicios SET ContadorAsientos = 20 WHERE Empresa = 1 AND Ejercicio = 2024"));
        for (const auto& [cuenta, titulo] : {std::pair{"43000001", "Hierros del Norte S.L."}, std::pair{"70000001", "Ventas"},
                                             std::pair{"47700001", "IVA Repercutido"}, std::pair{"57000001", "Caja"}})
            Exec(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo, Estatus) VALUES (1, '%1', '%2', 0)")
                     .arg(QString::fromLatin1(cuenta), QString::fromUtf8(titulo)));
        // Entry 2024/15, a sale of 100 (40 + 60); entry 2024/16 without
        // lines; company 2's entry 2024/15 with a line of its own.
        Cabecera(1, 15, 0, "2024-03-04");
        Cabecera(1, 16, 0, "2024-03-05");
        Cabecera(2, 15, 0, "2024-03-04");
        Linea(1, 15, 10000, "43000001", "Venta", "F-1", "D", "100");
        Linea(1, 15, 20000, "70000001", "Venta", "F-1", "H", "40");
        Linea(1, 15, 30000, "47700001", "IVA", "F-1", "H", "60");
        Linea(2, 15, 10000, "57000001", "Otra empresa", "X", "D", "5");
    }
    void TearDown() override
    {
        TkxMainWindowTest::TearDown();
        SetCurrentDateTime(QDateTime());
        masters::RegistroEmpresaActiva() = savedRegistro;
    }
    QString Fecha(const char* iso)
    {
        return conn->Dialect().DateTimeLiteral(QDateTime(QDate::fromString(QString::fromLatin1(iso), Qt::ISODate), QTime(0, 0)));
    }
    void Cabecera(int empresa, int numero, int estado, const char* fecha)
    {
        Exec(QStringLiteral("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Estado, Tipo, Fecha, Mes) VALUES (%1, 2024, %2, %3, 1, %4, 3)")
                 .arg(empresa)
                 .arg(numero)
                 .arg(estado)
                 .arg(Fecha(fecha)));
    }
    void Linea(int empresa, int numero, int linea, const char* cuenta, const char* concepto, const char* documento, const char* signo,
               const char* importe)
    {
        Exec(QStringLiteral("INSERT INTO ZEVAsientosLin (Empresa, Ejercicio, Numero, Linea, Cuenta, Concepto, Documento, Signo, Importe) "
                            "VALUES (%1, 2024, %2, %3, '%4', '%5', '%6', '%7', %8)")
                 .arg(empresa)
                 .arg(numero)
                 .arg(linea)
                 .arg(QString::fromLatin1(cuenta), QString::fromUtf8(concepto), QString::fromLatin1(documento),
                      QString::fromLatin1(signo), QString::fromLatin1(importe)));
    }
    // The rows of a data set, the named columns joined by "|".
    static QStringList Filas(TDataSet* ds, const QStringList& columnas)
    {
        QStringList out;
        if (!ds || !ds->Active()) return out;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList cells;
            for (const QString& c : columnas) {
                TField* f = ds->FieldByName(c);
                cells << (f->IsNull() ? QStringLiteral("<null>") : f->AsString());
            }
            out << cells.join(u'|');
        }
        return out;
    }
    static void Maximizar(QWidget* w)
    {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
    }

    masters::TqzRegistroEmpresaActiva savedRegistro;
};

// The dialog proposes today and the first line's concept, document and
// amount; "Aceptar" copies the entry with the values typed (40 x 250 / 100
// = 100, 60 x 250 / 100 = 150) and closes with OK.
TEST_F(EntryWindow, TheDuplicateDialogProposesTheFirstLineAndCopies)
{
    auto* d = dynamic_cast<TqzZEV521D*>(CreateModule(QStringLiteral("TqzZEV521D")));
    ASSERT_NE(d, nullptr);
    d->Cargar(VarArrayOf({Variant(2024), Variant(15)}));
    EXPECT_TRUE(d->TieneLineas());
    QStringList filas;
    QTimer::singleShot(0, d, [&] {
        for (int i = 0; i < d->OptionSheet->Root()->ChildCount(); ++i) {
            TkxDataSheetNode* n = d->OptionSheet->Root()->Child(i);
            filas << n->Caption() + u'=' + n->GetDisplayText();
        }
        d->grab().save(KxScreenshotPath(QStringLiteral("zev521d_duplicar_asiento_") + Backend() + QStringLiteral(".png")), "PNG");
        d->SetNuevaFecha(QDate(2024, 6, 30));
        d->OptionSheet->NodeByName(QStringLiteral("NuevoConcepto"))->SetText(QStringLiteral("Abono"));
        d->OptionSheet->NodeByName(QStringLiteral("NuevoImporte"))->SetText(QStringLiteral("250"));
        d->btnOk->click();
    });
    EXPECT_EQ(d->ShowModuleModal(), mrOk);
    EXPECT_EQ(d->Title(), QStringLiteral("Duplicar Asiento"));
    EXPECT_EQ(filas.join(u'\n').toStdString(),
              QStringLiteral("Nueva Fecha=08-11-2024\nNuevo Concepto=Venta\nNuevo Documento=F-1\nNuevo Importe=100,00").toStdString());
    EXPECT_EQ(asked, QStringList{});
    const VariantList clave = d->NewKey().Elements();
    ASSERT_EQ(clave.size(), 2);
    EXPECT_EQ(clave[0].ToInt(), 2024);
    EXPECT_EQ(clave[1].ToInt(), 21);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, Fecha, Mes FROM ZEVAsientosCab WHERE Empresa = 1 AND Numero = 21")),
              QStringList{"0|30-06-2024|6"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, Cuenta, Concepto, Documento, Signo, CAST(Importe * 100 AS INTEGER) FROM ZEVAsientosLin "
                                  "WHERE Empresa = 1 AND Numero = 21 ORDER BY Linea"))
                  .join(u'\n')
                  .toStdString(),
              QStringLiteral("10000|43000001|Abono|F-1|D|25000\n20000|70000001|Abono|F-1|H|10000\n30000|47700001|IVA|F-1|H|15000")
                  .toStdString());
    FreeModule(d);
}

// The headers with their lines and accounts, the company on both joins:
// entry 16 without lines gives one row, company 2's line none; the row
// chosen gives back its key.
TEST_F(EntryWindow, TheFindWindowListsLinesAndGivesBackTheKey)
{
    auto* w = dynamic_cast<TqzZEV520*>(CreateModule(QStringLiteral("TqzZEV520")));
    ASSERT_NE(w, nullptr);
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->Title(), QStringLiteral("Buscar Asientos"));
    w->ExecuteQuery();
    QApplication::processEvents();
    TDataSet* rows = w->QueryMaker()->GetQuery();
    EXPECT_EQ(Filas(rows, {QStringLiteral("Numero"), QStringLiteral("Linea"), QStringLiteral("Cuenta"), QStringLiteral("Titulo")})
                  .join(u'\n')
                  .toStdString(),
              QStringLiteral("15|10000|43000001|Hierros del Norte S.L.\n15|20000|70000001|Ventas\n15|30000|47700001|IVA Repercutido\n"
                             "16|<null>|<null>|<null>")
                  .toStdString());
    Maximizar(w);
    Screenshot(QStringLiteral("zev520_buscar_asientos"));

    // A filter on the line's account.
    w->ShowFilterPage();
    w->GetFieldFilters().Add(QStringLiteral("ZEVAsientosLin"), QStringLiteral("Cuenta"), QStringLiteral("70000001"));
    w->RebuildSheet();
    w->ExecuteQuery();
    rows = w->QueryMaker()->GetQuery();
    EXPECT_EQ(Filas(rows, {QStringLiteral("Numero"), QStringLiteral("Linea")}), QStringList{"15|20000"});
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->OpenRecord();
    EXPECT_EQ(w->ModalResult(), mrOk);
    EXPECT_EQ(w->Link().ResultKind(), QStringLiteral("PK"));
    QStringList clave;
    for (const Variant& v : w->Link().ResultValue.Elements()) clave << v.ToString();
    EXPECT_EQ(clave, (QStringList{"2024", "15", "20000"}));
    FreeModule(w);
}

} // namespace
