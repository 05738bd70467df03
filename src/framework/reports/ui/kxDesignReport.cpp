#include "framework/reports/ui/kxDesignReport.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/reports/kxDesignDataSet.h"
#include "framework/windows/kxDesign.h"
#include "framework/windows/kxDesignControls.h"
#include "framework/windows/kxDesignLite.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Searches at every depth and tests with dynamic_cast, so T may also be an interface class outside
// QObject, which findChildren could not look for directly.
template <class T> QList<T*> DesignComponents(const QObject* host)
{
    QList<T*> result;
    for (QObject* o : host->findChildren<QObject*>())
        if (auto* t = dynamic_cast<T*>(o)) result << t;
    return result;
}

} // namespace

TkxDesignReport::TkxDesignReport(QObject* owner) : TkxDesignHost(owner) {}

TkxDesignReport::~TkxDesignReport() = default;

QList<TDataSet*> TkxDesignReport::InsertedDataSets() const
{
    QList<TDataSet*> result;
    // Entries are QPointers, so a data set destroyed since the last attach reads as null and is
    // left out.
    for (const QPointer<TDataSet>& ds : m_inserted)
        if (ds) result << ds.data();
    return result;
}

void TkxDesignReport::ClearDesign()
{
    TkxDesignHost::ClearDesign();
    // Both members refer to objects of the old design and must not be used once the base class has
    // cleared it.
    m_report = nullptr;
    m_designDataSets.Clear();
}

void TkxDesignReport::NewReport()
{
    auto* report = new TkxQuickReport(this);
    // FindDesignRoot finds the report by this object name, so the two must stay in step.
    report->setObjectName(QStringLiteral("Report"));
    report->move(0, 0);
    report->setVisible(true);
    m_report = report;
}

void TkxDesignReport::FindDesignRoot()
{
    m_report = nullptr;
    // Looks at direct children only and takes the first match, ignoring case. When there is none,
    // m_report stays null and the exception leaves the choice to the caller; RestoreDesign goes on
    // without a report.
    for (QObject* child : children()) {
        auto* report = qobject_cast<TkxQuickReport*>(child);
        if (report && report->objectName().compare(u"Report", Qt::CaseInsensitive) == 0) {
            m_report = report;
            break;
        }
    }
    if (!m_report) throw EkxException(QStringLiteral("Report Designer not found."));
}

void TkxDesignReport::ReadDesign()
{
    TkxDesignHost::ReadDesign();
    for (TkxQuickReport* report : findChildren<TkxQuickReport*>()) report->ArrangeBands();
    // The stand-ins the text holds.
    m_designDataSets.Clear();
    for (QObject* child : children())
        if (auto* standIn = qobject_cast<TkxDesignDataSet*>(child)) m_designDataSets.Add(standIn);
}

void TkxDesignReport::SaveDesign()
{
    RecordDataSetNames();
    DetachDataSets();
    DesignText = ComponentToText(this);
}

// ---------------------------------------------------------------------------
// Data sets

void TkxDesignReport::RecordDataSetNames()
{
    for (TkxQRDataBinding* bound : DesignComponents<TkxQRDataBinding>(this)) bound->RecordDataSetName();
}

void TkxDesignReport::FreeStandIns()
{
    const QObjectList children = this->children();
    for (QObject* child : children)
        if (dynamic_cast<TDataSet*>(child)) delete child;
    m_designDataSets.Clear();
}

void TkxDesignReport::RebindComponents(const std::function<TDataSet*(const QString& name)>& find)
{
    for (TkxQRDataBinding* bound : DesignComponents<TkxQRDataBinding>(this))
        bound->SetDataSet(bound->DataSetName().isEmpty() ? nullptr : find(bound->DataSetName()));
}

void TkxDesignReport::AttachDataSets(bool insert)
{
    RecordDataSetNames();
    m_hasImage = !findChildren<TkxQRDBImage*>().isEmpty();
    FreeStandIns();
    m_inserted.clear();
    // With insert false, as in BindDataSets, the components are bound all the same but
    // InsertedDataSets stays empty.
    if (insert)
        for (int i = 0; i < m_dataSets.Count(); ++i)
            if (auto* ds = dynamic_cast<TDataSet*>(m_dataSets.GetItem(i)->Component())) m_inserted << ds;
    RebindComponents([this](const QString& name) { return m_dataSets.FindDataSet(name); });
    if (OnPrintText)
        for (TkxQRPrintTextSource* source : DesignComponents<TkxQRPrintTextSource>(this))
            source->OnPrint = [this](QObject* sender, QString& text) {
                // Tested again on each print, as OnPrintText may have been emptied since the
                // attach. A handler set for the first time after the attach reaches the sources
                // only at the next one.
                if (OnPrintText) OnPrintText(sender, text);
            };
}

void TkxDesignReport::BindDataSets() { AttachDataSets(false); }

void TkxDesignReport::DetachDataSets()
{
    RecordDataSetNames();
    m_inserted.clear();
    // Stand-ins of an earlier detach are freed: each data set has one.
    FreeStandIns();
    for (int i = 0; i < m_dataSets.Count(); ++i) {
        auto* ds = dynamic_cast<TDataSet*>(m_dataSets.GetItem(i)->Component());
        if (!ds) continue;
        const QString name = ComponentName(ds);
        auto* standIn = new TkxDesignDataSet(this);
        standIn->setObjectName(name);
        standIn->SetName(name);
        m_designDataSets.Add(standIn);
    }
    RebindComponents([this](const QString& name) { return m_designDataSets.FindDataSet(name); });
}

// ---------------------------------------------------------------------------
// Designing

void TkxDesignReport::DesigningChanged(bool value)
{
    if (value) AttachDataSets(true);
}

void TkxDesignReport::RestoreDesign(const QString& text)
{
    ClearDesign();
    TextToComponent(text, this);
    SettleDesignLayout(this);
    // A design whose report the user deleted has none.
    try {
        // On failure m_report is null and the arranging is skipped, but the data sets are still
        // attached below, so other components get their bindings.
        FindDesignRoot();
        m_report->ArrangeBands();
    } catch (const EkxException&) {
    }
    AttachDataSets(true);
}

void TkxDesignReport::DesignerClosing() { DetachDataSets(); }

// ---------------------------------------------------------------------------
// Property editors

namespace {

// The report host a component of a design belongs to.
TkxDesignReport* HostOf(QObject* component)
{
    // Starts at the component itself, so a host passed in is its own answer. Null means no host
    // was found, and the builder then opens with an empty field list.
    for (QObject* o = component; o; o = o->parent())
        if (auto* host = qobject_cast<TkxDesignReport*>(o)) return host;
    return nullptr;
}

// The builder: the expression in an editor, and the fields of the report's
// data sets, which a double click writes at the cursor.
std::optional<QString> RunExpressionBuilder(TkxDesignReport* report, const QString& expression, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ExpressionBuilder"));
    dialog.setWindowTitle(QStringLiteral("Expresión"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QPlainTextEdit(expression, &dialog);
    edit->setObjectName(QStringLiteral("edtExpression"));
    layout->addWidget(edit, 1);
    layout->addWidget(new QLabel(QStringLiteral("Campos:"), &dialog));
    auto* fields = new QListWidget(&dialog);
    fields->setObjectName(QStringLiteral("lbFields"));
    if (report)
        for (int i = 0; i < report->DataSets().Count(); ++i)
            if (auto* ds = dynamic_cast<TDataSet*>(report->DataSets().GetItem(i)->Component()))
                for (const TField* f : ds->Fields()) fields->addItem(ComponentName(ds) + u'.' + f->FieldName());
    QObject::connect(fields, &QListWidget::itemDoubleClicked, edit,
                     [edit](QListWidgetItem* item) { edit->insertPlainText(item->text()); });
    layout->addWidget(fields, 1);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // An empty optional means cancelled, which differs from an accepted empty expression.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return edit->toPlainText();
}

} // namespace

// Returns a reference to the one shared builder, so assigning to it replaces the dialog for every
// later TQRExprProperty::Edit.
TkxExpressionBuilder& ExpressionBuilder()
{
    static TkxExpressionBuilder builder = RunExpressionBuilder;
    return builder;
}

// Returns true only when a changed value was written; a missing property, a cancelled dialog or
// unchanged text gives false. A memo's lines are edited as one text: "a" and "b" become "a\nb" and
// are split again on the way back. Clearing that text stores one empty line, not an empty list.
bool TQRExprProperty::Edit(QObject* component, QWidget* parent)
{
    const bool lines = qobject_cast<TkxQRExprMemo*>(component) != nullptr;
    const char* property = lines ? "Lines" : "Expression";
    const QVariant value = component->property(property);
    if (!value.isValid()) return false;
    const QString current = lines ? value.toStringList().join(u'\n') : value.toString();
    const std::optional<QString> edited = ExpressionBuilder()(HostOf(component), current, parent);
    if (!edited || *edited == current) return false;
    if (lines) component->setProperty(property, edited->split(u'\n'));
    else component->setProperty(property, *edited);
    return true;
}

QStringList TkxQRDataFieldProperty::Values(const QObject* component)
{
    QStringList names;
    const QVariant value = component->property("DataSet");
    // The type is checked first because the property may exist without holding a QObject pointer.
    // That case, a missing property and an unset data set all give an empty list.
    if (!value.isValid() || !(value.metaType().flags() & QMetaType::PointerToQObject)) return names;
    auto* ds = dynamic_cast<TDataSet*>(value.value<QObject*>());
    if (!ds) return names;
    for (const TField* f : ds->Fields()) names << f->FieldName();
    return names;
}

void RegisterReportPropertyEditors()
{
    TkxDesignPropertyEditor expression;
    expression.Edit = &TQRExprProperty::Edit;
    for (const QMetaObject* meta :
         {&TkxQRExpr::staticMetaObject, &TkxQRGroup::staticMetaObject, &TkxQRDBBarcode::staticMetaObject})
        RegisterDesignPropertyEditor(*meta, QStringLiteral("Expression"), expression);
    // The memo shares the expression editor under another property name; Edit makes the same
    // choice by class, so both places must agree.
    RegisterDesignPropertyEditor(TkxQRExprMemo::staticMetaObject, QStringLiteral("Lines"), expression);
    TkxDesignPropertyEditor dataField;
    dataField.Values = &TkxQRDataFieldProperty::Values;
    for (const QMetaObject* meta : {&TkxQRDBText::staticMetaObject, &TkxQRDBImage::staticMetaObject,
                                    &TkxQRDBBarcode::staticMetaObject, &TkxQRDBRotateText::staticMetaObject,
                                    &TkxQRDBRichText::staticMetaObject})
        RegisterDesignPropertyEditor(*meta, QStringLiteral("DataField"), dataField);
}

void RegisterReportDesignClasses()
{
    RegisterReportComponentClasses();
    RegisterComponentClass(TkxDesignReport::staticMetaObject,
                           [](QObject* parent) -> QObject* { return new TkxDesignReport(parent); });
    RegisterReportPropertyEditors();
}
