// Part of unit kxDesign: the run-time designer's host of a page-report
// design. The host is an empty form that reads a report design from its text
// (the textual component form), lets the user edit it in place with the lite
// designer and turns it back into text. The report is the TkxQuickReport
// named "Report" among the host's controls.
//
// The real data sets of a report are never stored: a stored design holds one
// empty stand-in (TkxDesignDataSet) per data set, by name, and every
// data-bound component keeps the name of its data set, by which it is bound
// again to the real data set of that name (BindDataSets before printing;
// while designing the real data sets are offered to the designer).
#pragma once

#include "framework/data/kxDBProcedure.h"
#include "framework/reports/ui/kxQuickReport.h"
#include "framework/windows/kxDesign.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QEventLoop;
class TDataSet;
class TkxLiteDesigner;

class TkxDesignReport : public TkxDesignHost {
    Q_OBJECT
public:
    // A host owned by owner (freed with it); a window of its own.
    explicit TkxDesignReport(QObject* owner = nullptr);
    ~TkxDesignReport() override;

    // The report of the design (nullptr before a design is loaded or made).
    TkxQuickReport* Report() const { return m_report; }
    TkxQuickReport* GetReport() const { return m_report; }
    // The real data sets of the report.
    TkxDataSetCollection& DataSets() { return m_dataSets; }
    // The stand-ins of the data sets while the design is stored.
    TkxDataSetCollection& DesignDataSets() { return m_designDataSets; }
    // The design holds a data-bound image.
    bool HasImage() const { return m_hasImage; }
    // When assigned, receives the text of every label, data text,
    // expression, rotated label and rotated data text just before it prints
    // and may change it (set before BindDataSets).
    TkxQRPrintEvent OnPrintText;

    // A new empty report in the host, named "Report". LoadDesign (of the
    // host) reads a stored one: a design without a report is refused.
    void NewReport();
    // Binds the report's components to the data sets of DataSets by the
    // names they keep (before printing).
    void BindDataSets();
    // Puts a stand-in of each data set of DataSets in the host and binds the
    // components to the stand-ins.
    void DetachDataSets();

    // The real data sets offered to the designer while designing.
    QList<TDataSet*> InsertedDataSets() const;

protected:
    void ReadDesign() override;
    void SaveDesign() override;
    void ClearDesign() override;
    // The report named "Report"; raises "Report Designer not found."
    void FindDesignRoot() override;
    // Designing offers the real data sets to the designer.
    void DesigningChanged(bool value) override;
    // The designer's undo: the design is read again and its data sets bound.
    void RestoreDesign(const QString& text) override;
    // Closing the designer puts the stand-ins back.
    void DesignerClosing() override;

private:
    // Every data-bound component copies the name of its data set.
    void RecordDataSetNames();
    void AttachDataSets(bool insert);
    void RebindComponents(const std::function<TDataSet*(const QString& name)>& find);
    void FreeStandIns();

    bool m_hasImage = false;
    QPointer<TkxQuickReport> m_report;
    TkxDataSetCollection m_dataSets;
    TkxDataSetCollection m_designDataSets;
    QList<QPointer<TDataSet>> m_inserted;
};

// The designer's editor of "Expression" (expression, group, data barcode)
// and of an expression memo's "Lines": a button that opens the expression
// builder on the current value, with the component's host as report; the
// expression is stored when the user accepts.
class TQRExprProperty {
public:
    static bool Edit(QObject* component, QWidget* parent);
};

// The designer's value list of "DataField" of the data-bound controls: the
// field names of the data set held in the control's property "DataSet"
// (nothing when that property is missing, not an object or not a data set).
class TkxQRDataFieldProperty {
public:
    static QStringList Values(const QObject* component);
};

// The expression builder (replaceable, for tests): edits an expression,
// offering the fields of the data sets of the report host; nullopt when the
// user cancels.
using TkxExpressionBuilder = std::function<std::optional<QString>(TkxDesignReport* report, const QString& expression,
                                                                  QWidget* parent)>;
TkxExpressionBuilder& ExpressionBuilder();

// Registers the editors above with the designer.
void RegisterReportPropertyEditors();

// Registers the host and the report components.
void RegisterReportDesignClasses();
