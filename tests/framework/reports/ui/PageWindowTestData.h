// What the tests of the page-report, label and free-label windows share: a
// page report and a label report over the small sales-lines table, a label
// design, and a fixture with an MDI area, a message presenter that records
// what it is asked, and the program's database on the backend of the run.
#pragma once

#include "framework/data/kxDB.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/reports/QueryReportTestData.h"
#include "framework/reports/kxReportsLibrary.h"
#include "framework/reports/ui/kxDesignReport.h"
#include "framework/reports/ui/kxModulPageBase.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace pagewindowtest {

using queryreporttest::kRows;
using queryreporttest::TdcLineasVenta;

// The customer of a line of the fixture.
inline QString ClienteOf(int linea)
{
    for (const auto& r : kRows)
        if (r.Empresa == 1 && r.Linea == linea) return QString::fromUtf8(r.Cliente);
    return QString();
}

// The text a label of a line prints: "ETQ-" + customer + "-" + line.
inline QString LabelText(int linea) { return QStringLiteral("ETQ-%1-%2").arg(ClienteOf(linea)).arg(linea); }

// What a run saw: the output, the report's copies and every record's copies.
struct TRunSeen {
    int Runs = 0;
    TkxPageReportOutput Output = TkxPageReportOutput::proScreen;
    QString DocumentName;
    QList<int> Copies;
};

// The memory data set "dcEtiqueta" (Texto) that the label design prints:
// AcceptRecord puts the text of the record's line into it.
class TdmEtiqueta : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override { AddStringField(QStringLiteral("Texto"), 60); }
};

// A page report over the sales lines (result field Linea), whose design
// prints dcEtiqueta.Texto. With FakeRun, Execute records what it was given
// instead of printing (and runs OnRun).
template <class Base> class TqrVentasBase : public Base {
public:
    TqrVentasBase(QObject* owner, TkxConnection* conn) : Base(owner)
    {
        lineas = CreateDataComponent<TdcLineasVenta>(this, conn);
        this->GetSources().Add(lineas);
        this->GetResultFields().Add(QStringLiteral("LineasVenta"), QStringLiteral("Linea"));
        this->GetOrder().Add(QStringLiteral("LineasVenta"), QStringLiteral("Linea"));
        this->ReportName = QStringLiteral("Etiquetas de ventas");
        this->DesignAllowed = true;
        etiqueta = CreateMemoryDataComponent<TdmEtiqueta>(this, QStringLiteral("dcEtiqueta"));
        etiqueta->DataSet()->Open();
        this->DataSets.Add(etiqueta->DataSet());
    }
    // Copies of each line when the records are collected (1 when not named).
    QMap<int, int> CopiesOfLine;
    // Lines collected unselected.
    QList<int> Unselected;
    bool FakeRun = true;
    TRunSeen Seen;
    std::function<void()> OnRun;

    void AfterCollectRecords() override
    {
        for (int i = 0; i < this->RecordsToPrint.Count(); ++i) {
            TkxRecordToPrint* r = this->RecordsToPrint.GetItem(i);
            const int linea = int(r->KeyValues.ToInt());
            r->Text = Variant(QStringLiteral("Línea %1 (%2)").arg(linea).arg(ClienteOf(linea)));
            r->SetCopies(CopiesOfLine.value(linea, 1));
            if (Unselected.contains(linea)) r->SetSelected(false);
        }
    }
    void AcceptRecord(const Variant& keyValues, int, int&, bool& skip) override
    {
        skip = false;
        TDataSet* ds = etiqueta->DataSet();
        if (ds->IsEmpty()) ds->Append();
        else ds->Edit();
        ds->FieldByName(QStringLiteral("Texto"))->SetValue(Variant(LabelText(int(keyValues.ToInt()))));
        ds->Post();
    }
    void DoExecute() override
    {
        if (!FakeRun) {
            Base::DoExecute();
            return;
        }
        ++Seen.Runs;
        Seen.Output = this->Output;
        Seen.DocumentName = this->DocumentName;
        Seen.Copies.clear();
        for (int i = 0; i < this->RecordsToPrint.Count(); ++i) Seen.Copies << this->RecordsToPrint.GetItem(i)->Copies();
        if (OnRun) OnRun();
    }

    TdcLineasVenta* lineas;
    TdmEtiqueta* etiqueta;
};
using TqrVentasPage = TqrVentasBase<TkxQueryPageReport>;
using TqrVentasLabels = TqrVentasBase<TkxQueryLabelPageReport>;

// Lines of a design text.
inline QString DesignLines(std::initializer_list<const char*> lines)
{
    QString text;
    for (const char* l : lines) text += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return text;
}

// A label sheet: a custom page of 100 x 100 mm with 5 mm margins and a
// detail band of 30 mm (113 pixels), three labels a page; each label a
// frame, the text of dcEtiqueta and its copy, "copia 1 de 2".
inline QString LabelDesign()
{
    return DesignLines({
        "object Etiquetas_Form: TkxDesignReport",
        "  object Report: TkxQuickReport",
        "    Page.PaperSize = Custom",
        "    Page.Width = 100",
        "    Page.Length = 100",
        "    Page.LeftMargin = 5",
        "    Page.TopMargin = 5",
        "    Page.RightMargin = 5",
        "    Page.BottomMargin = 5",
        "    object Detalle: TkxQRBand",
        "      Height = 113",
        "      BandType = rbDetail",
        "      object Marco: TkxQRShape",
        "        Left = 4",
        "        Top = 4",
        "        Width = 330",
        "        Height = 104",
        "      end",
        "      object qrTexto: TkxQRDBText",
        "        Left = 20",
        "        Top = 30",
        "        Width = 300",
        "        Height = 20",
        "        DataSet = dcEtiqueta",
        "        DataField = 'Texto'",
        "        DataSetName = 'dcEtiqueta'",
        "      end",
        "      object lbCopia: TkxQRLabel",
        "        Left = 20",
        "        Top = 70",
        "        Caption = 'copia'",
        "      end",
        "      object qrCopia: TkxQRDBText",
        "        Left = 70",
        "        Top = 70",
        "        Width = 30",
        "        DataSet = VarsDataSet",
        "        DataField = 'CurrentCopy'",
        "        DataSetName = 'VarsDataSet'",
        "      end",
        "      object lbDe: TkxQRLabel",
        "        Left = 100",
        "        Top = 70",
        "        Caption = 'de'",
        "      end",
        "      object qrTotal: TkxQRDBText",
        "        Left = 130",
        "        Top = 70",
        "        Width = 30",
        "        DataSet = VarsDataSet",
        "        DataField = 'TotalCopies'",
        "        DataSetName = 'VarsDataSet'",
        "      end",
        "    end",
        "  end",
        "  object dcEtiqueta: TkxDesignDataSet",
        "  end",
        "  object VarsDataSet: TkxDesignDataSet",
        "  end",
        "end",
    });
}

// The fixture: the sales lines of company 1 ("Frutas S.L."), user 4 with
// the design right, an MDI area, messages recorded and answered with
// `answer`.
class PageWindowDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentCompanyName = QStringLiteral("Frutas S.L.");
        Session().CurrentUserNumber = 4;
        Session().UserCanDesign = true;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        queryreporttest::FillLineasVenta(*conn);
        SetMainConnection(conn.get());
        FrameworkWindowsLibrary().Register();
        FrameworkReportsLibrary().Register();
        FrameworkReportsUiLibrary().Register();
        previousPresenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return answer;
        });
        main = std::make_unique<QMainWindow>();
        area = new QMdiArea(main.get());
        main->setCentralWidget(area);
        main->resize(900, 600);
        main->show();
        SetModuleMdiArea(area);
    }
    void TearDown() override
    {
        for (QMdiSubWindow* sub : area->subWindowList()) sub->close();
        Flush();
        SetModuleMdiArea(nullptr);
        main.reset();
        Flush();
        SetMessagePresenter(previousPresenter);
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }
    static void Flush()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // The stored view (class, name, 4), or "<none>".
    QString ViewObject(const QString& classId, const QString& name)
    {
        TkxDCFormStore store(conn.get());
        TkxDCFormStore::Design d;
        return store.ReadDesign(classId, name, kPageReportViewType, d) ? d.Object : QStringLiteral("<none>");
    }
    static bool IsOpen(QMdiArea* area, QWidget* w)
    {
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->widget() == w && sub->isVisible()) return true;
        return false;
    }

    TkxSession saved;
    QTemporaryDir config, dir;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<QMainWindow> main;
    QMdiArea* area = nullptr;
    TkxMessagePresenter previousPresenter;
    QStringList messages;
    int answer = mrYes;
};

} // namespace pagewindowtest
