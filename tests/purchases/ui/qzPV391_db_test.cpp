// "Facturar Albaranes Compra" (PV391) on both backends, offscreen: the
// selection offers only the notes not invoiced (state below 2) and
// approved, each with the sum of its lines (a note without lines empty)
// and the running total of the ticked ones; the options page asks the
// supplier's invoice number and date; the run is refused without a number,
// without a date and with notes of two suppliers to invoice, and a stored
// query brings neither number nor date; two notes of one supplier to
// invoice delivered by two suppliers make one step of the invoicing with
// both notes, the number and date typed, "ListaFacturas" lists the invoice
// made and the invoice window "Factura Compras" opens on it in the mode
// "Facturando". The invoicing here is a stand-in registered under the
// note's class name, which records what the wizard hands it. Pictures: the
// selection page and the options page.
#include "purchases/ui/qzPV391.h"

#include "purchasesWindowsFixture.h"

#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxProcess.h"
#include "framework/windows/kxDSheet.h"
#include "purchases/pcFacturarAlbaranCompras.h"
#include "purchases/puFacturarCompras.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QCheckBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

using namespace purchases;

namespace {

// The invoicing as the wizard drives it, without writing: each step records
// its notes, number and date and reports invoice "FC" + step.
class FacturarComprasDePrueba : public TkxFacturarAlbaranesCompras {
public:
    FacturarComprasDePrueba(QObject* owner, TkxConnection* como) : TkxFacturarAlbaranesCompras(owner)
    {
        ProcessConnection = NewConnectionLike(*como, this);
    }
    void SetAlbaranes(const QStringList& albaranes) override { m_albaranes = albaranes; }
    void SetNumeroFacturaProveedor(const QString& numero) override { numeroFra = numero; }
    void SetFechaFactura(const QDate& f) override { fecha = f; }
    QString NumeroFactura() const override { return m_numero; }

    QList<QStringList> pasos;
    QString numeroFra;
    QDate fecha;

protected:
    void ProcessStep() override
    {
        pasos << m_albaranes;
        m_numero = QStringLiteral("FC%1").arg(pasos.size());
        DoProgress();
    }

private:
    QStringList m_albaranes;
    QString m_numero;
};

class FacturarAlbaranesCompra : public PurchasesWindows {
protected:
    FacturarAlbaranesCompra() { MainWindowSize = QSize(1200, 700); }
    void SetUp() override
    {
        PurchasesWindows::SetUp();
        RegistrarFacturarCompras(kClaseFacturarCompras, [this](QObject* owner, TkxConnection* c) {
            proceso = new FacturarComprasDePrueba(owner, c ? c : conn.get());
            return proceso;
        });
        IncidencesPresenter() = [this](const TkxIncidenceCollection& list, const QString&) {
            for (int i = 0; i < list.Count(); ++i) incidencias << list.GetItem(i).Text;
        };
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 7, 'Hierros del Sur'), "
                            "(1, 8, 'Papeles'), (1, 9, 'Transportes Norte')"));
        Exec(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'CON', 'Contado')"));
        Exec(QStringLiteral("INSERT INTO GruposContablesNegocio (Empresa, Codigo, Descripcion) VALUES (1, 'NAC', 'Nacional')"));
        Exec(QStringLiteral("INSERT INTO Monedas (Codigo, Descripcion) VALUES ('EUR', 'Euro')"));
        // Offered: C1 (150 in two lines), C2 (edited, delivered by 9 for 7),
        // C5 (no lines), C6 (of supplier 8). Never: C3 invoiced, C4 not
        // approved, C7 historical.
        Nota("C1", 0, 1, 7, 7);
        Nota("C2", 1, 1, 9, 7);
        Nota("C3", 2, 1, 7, 7);
        Nota("C4", 0, 0, 7, 7);
        Nota("C5", 0, 1, 7, 7);
        Nota("C6", 0, 1, 8, 8);
        Nota("C7", 3, 1, 7, 7);
        Linea("C1", 1, "100.25");
        Linea("C1", 2, "49.75");
        Linea("C2", 1, "30");
        Linea("C3", 1, "1000");
        Linea("C4", 1, "1000");
        Linea("C6", 1, "20.5");
        Linea("C7", 1, "1000");
    }
    void TearDown() override
    {
        IncidencesPresenter() = nullptr;
        RegistrarFacturarComprasDelPrograma();
        PurchasesWindows::TearDown();
    }
    void Nota(const char* numero, int estado, int conforme, int proveedor, int aFacturar)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Serie, Fecha, Estado, Conforme, ComProveedor, "
                            "ComNombre, FrarProveedor, FormaPago, Moneda, GrupoContable) "
                            "VALUES (1, '%1', 1, %2, %3, %4, %5, 'Proveedor %5', %6, 'CON', 'EUR', 'NAC')")
                 .arg(QString::fromLatin1(numero), conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, 10), QTime())))
                 .arg(estado)
                 .arg(conforme)
                 .arg(proveedor)
                 .arg(aFacturar));
    }
    void Linea(const char* numero, int linea, const char* importe)
    {
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Descripcion, Unidades, Cantidad, Importe) "
                            "VALUES (1, '%1', %2, 'x', 1, 1, %3)")
                 .arg(QString::fromLatin1(numero))
                 .arg(linea)
                 .arg(QString::fromLatin1(importe)));
    }
    // The wizard on its grid page.
    TqzPV391* Asistente()
    {
        auto* w = Open<TqzPV391>(QStringLiteral("TqzPV391"));
        if (!w) return nullptr;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
        w->btnNext->click();
        QApplication::processEvents();
        return w;
    }
    static QStringList Listados(TqzPV391* w)
    {
        QStringList l;
        TDataSet* ds = w->ResultDataSet();
        if (!ds) return l;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            TField* importe = ds->FieldByName(QStringLiteral("Importe"));
            l << ds->FieldByName(QStringLiteral("Numero"))->AsString() + u'=' +
                     (importe->IsNull() ? QStringLiteral("null") : importe->AsCurrency().ToSqlText());
        }
        return l;
    }
    // Ticks the rows of the notes.
    static void Marcar(TqzPV391* w, const QStringList& notas)
    {
        TDataSet* ds = w->ResultDataSet();
        for (const QString& n : notas)
            for (ds->First(); !ds->Eof(); ds->Next())
                if (ds->FieldByName(QStringLiteral("Numero"))->AsString() == n) {
                    w->ToggleCurrentRow();
                    break;
                }
    }
    void Foto(TqzPV391* w, const QString& nombre)
    {
        QApplication::processEvents();
        EXPECT_TRUE(KxSaveCheckedShot(w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : w, KxTestFilePath(nombre)))
            << nombre.toStdString();
    }

    FacturarComprasDePrueba* proceso = nullptr;
    QStringList incidencias;
};

TEST_F(FacturarAlbaranesCompra, OffersOnlyNotesNotInvoicedAndApprovedWithTheRunningTotal)
{
    TqzPV391* w = Asistente();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Facturar Albaranes Compra"));
    EXPECT_EQ(Listados(w), (QStringList{"C1=150", "C2=30", "C5=null", "C6=20.5"})) << asked.join(u'|').toStdString();
    // The running total follows the ticks; the note without lines adds nothing.
    const struct {
        QStringList marcar;
        double total;
    } pasos[] = {{{"C1"}, 150}, {{"C5"}, 150}, {{"C6"}, 170.5}, {{"C1"}, 20.5}};
    for (const auto& p : pasos) {
        Marcar(w, p.marcar);
        EXPECT_EQ(w->SelectionTotal, Money::FromDouble(p.total)) << p.marcar.join(u',').toStdString();
    }
    w->chkAll->click();
    QApplication::processEvents();
    EXPECT_EQ(w->Selection().GetCount(), 4);
    EXPECT_EQ(w->SelectionTotal, Money::FromDouble(200.5));
    Foto(w, QStringLiteral("qzPV391_seleccion.png"));

    w->btnNext->click();
    QApplication::processEvents();
    EXPECT_EQ(w->Notebook->currentIndex(), 2);
    // The window opened on its view, whose stored values bring neither.
    EXPECT_EQ(w->NumeroFra(), QString());
    EXPECT_FALSE(w->FechaFras().isValid());
    QStringList captions;
    for (int i = 0; i < w->FinishOptions().Count(); ++i) captions << w->FinishOptions().GetItem(i)->Caption;
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Nº Factura Proveedor"), QStringLiteral("Fecha Factura")}));
    Foto(w, QStringLiteral("qzPV391_opciones.png"));
}

TEST_F(FacturarAlbaranesCompra, RefusesARunWithoutNumberOrDateOrWithTwoSuppliersToInvoice)
{
    const struct {
        const char* caso;
        QStringList marcar;
        QString numero;
        QDate fecha;
        const char* aviso;
    } casos[] = {
        {"sin numero", {"C1"}, QString(), QDate::currentDate(), "Debe rellenar el campo Numero de Factura."},
        {"numero en blanco", {"C1"}, QStringLiteral("   "), QDate::currentDate(), "Debe rellenar el campo Numero de Factura."},
        {"sin fecha", {"C1"}, QStringLiteral("F-77"), QDate(), "Debe rellenar el campo Fecha Factura."},
        {"dos proveedores", {"C1", "C6"}, QStringLiteral("F-77"), QDate::currentDate(),
         "Solo es posible seleccionar albaranes de un solo proveedor."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TqzPV391* w = Asistente();
        ASSERT_NE(w, nullptr);
        Marcar(w, c.marcar);
        w->btnNext->click();
        QApplication::processEvents();
        w->FinishOptions().FindByName(QStringLiteral("NumeroFra"))->SetValue(Variant(c.numero));
        w->FinishOptions().FindByName(QStringLiteral("FechaFras"))->SetValue(c.fecha.isValid() ? Variant(c.fecha) : Variant());
        asked.clear();
        w->btnFinish->click();
        QApplication::processEvents();
        EXPECT_EQ(asked, QStringList{QString::fromUtf8(c.aviso)});
        // Nothing ran and the options stay for the user to mend.
        EXPECT_TRUE(proceso == nullptr || proceso->pasos.isEmpty());
        EXPECT_EQ(w->Notebook->currentIndex(), 2);
        w->close();
        FlushDeletes();
        proceso = nullptr;
    }
}

TEST_F(FacturarAlbaranesCompra, AStoredQueryBringsNoInvoiceNumberNorDate)
{
    TqzPV391* w = Asistente();
    ASSERT_NE(w, nullptr);
    w->btnNext->click();
    QApplication::processEvents();
    w->FinishOptions().FindByName(QStringLiteral("NumeroFra"))->SetValue(Variant(QStringLiteral("F-9")));
    // The view's values stored and read back, as opening a stored query does.
    w->SaveUserSettings();
    w->LoadViewUserData();
    EXPECT_EQ(w->NumeroFra(), QString());
    EXPECT_FALSE(w->FechaFras().isValid());
    Marcar(w, {});
    asked.clear();
    w->ShowGridPage();
    Marcar(w, {"C1"});
    w->ShowFinishPage();
    w->btnFinish->click();
    QApplication::processEvents();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Debe rellenar el campo Numero de Factura.")});
}

TEST_F(FacturarAlbaranesCompra, NotesOfOneSupplierToInvoiceMakeOneStepWithTheNumberAndDate)
{
    TqzPV391* w = Asistente();
    ASSERT_NE(w, nullptr);
    Marcar(w, {"C2", "C1"});
    w->btnNext->click();
    QApplication::processEvents();
    w->FinishOptions().FindByName(QStringLiteral("NumeroFra"))->SetValue(Variant(QStringLiteral("F-2026/77")));
    w->FinishOptions().FindByName(QStringLiteral("FechaFras"))->SetValue(Variant(QDate(2026, 3, 12)));
    // The invoice window that opens after the run, closed without posting.
    QString clase, modo, factura;
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        TkxModuleForm* f = w->BlockingWindow();
        if (!f) return;
        vigia.stop();
        clase = f->ClassName();
        modo = f->Link().Mode();
        factura = f->Link().InputValue.ToString();
        answer = mrNo;
        f->close();
    });
    vigia.start();
    w->btnFinish->click();
    vigia.stop();
    QApplication::processEvents();
    EXPECT_EQ(clase, QStringLiteral("TqzPV402")) << asked.join(u'|').toStdString();
    EXPECT_EQ(modo, QStringLiteral("FACTURANDO")); // the link keeps its mode in capitals
    EXPECT_EQ(factura, QStringLiteral("FC1"));
    ASSERT_NE(proceso, nullptr) << asked.join(u'|').toStdString();
    EXPECT_EQ(proceso->pasos, (QList<QStringList>{{"C1", "C2"}}));
    EXPECT_EQ(proceso->numeroFra, QStringLiteral("F-2026/77"));
    EXPECT_EQ(proceso->fecha, QDate(2026, 3, 12));
    TDataSet* lista = w->ListaFacturas();
    ASSERT_EQ(lista->RecordCount(), 1);
    lista->First();
    EXPECT_EQ(lista->FieldByName(QStringLiteral("Serie"))->AsInteger(), 1);
    EXPECT_EQ(lista->FieldByName(QStringLiteral("NumFactura"))->AsString(), QStringLiteral("FC1"));
    EXPECT_EQ(lista->FieldByName(QStringLiteral("NombreProveedor"))->AsString(), QStringLiteral("Hierros del Sur"));
    // Back on the filters, the number emptied for the next invoice.
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
    EXPECT_EQ(w->NumeroFra(), QString());
}

} // namespace
