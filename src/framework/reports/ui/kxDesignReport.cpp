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

bool IsStoredComponent(const QObject* o)
{
    return RegisteredComponentClass(ComponentClassName(*o->metaObject())) == o->metaObject();
}

template <class T> QList<T*> DesignComponents(const QObject* host)
{
    QList<T*> result;
    for (QObject* o : host->findChildren<QObject*>())
        if (auto* t = dynamic_cast<T*>(o)) result << t;
    return result;
}

} // namespace

TkxDesignReport::TkxDesignReport(QObject* owner) : QWidget(qobject_cast<QWidget*>(owner), Qt::Window)
{
    if (owner && !qobject_cast<QWidget*>(owner))
        connect(owner, &QObject::destroyed, this, [this] { delete this; });
    setAttribute(Qt::WA_DeleteOnClose, false);
}

TkxDesignReport::~TkxDesignReport()
{
    if (m_designing) {
        if (QWidget* main = TkxDesignForm::MainWindow(); main && main != this) main->setEnabled(true);
        if (m_loop) m_loop->quit();
    }
    m_designer.reset();
}

void TkxDesignReport::closeEvent(QCloseEvent* event)
{
    if (m_designing) {
        event->ignore();
        DesignerClose();
        return;
    }
    QWidget::closeEvent(event);
}

QList<TDataSet*> TkxDesignReport::InsertedDataSets() const
{
    QList<TDataSet*> result;
    for (const QPointer<TDataSet>& ds : m_inserted)
        if (ds) result << ds.data();
    return result;
}

void TkxDesignReport::ClearDesign()
{
    const QObjectList children = this->children();
    for (QObject* child : children)
        if (IsStoredComponent(child)) delete child;
    m_report = nullptr;
    m_designDataSets.Clear();
}

void TkxDesignReport::NewReport()
{
    auto* report = new TkxQuickReport(this);
    report->setObjectName(QStringLiteral("Report"));
    report->move(0, 0);
    report->setVisible(true);
    m_report = report;
}

void TkxDesignReport::FindReport()
{
    m_report = nullptr;
    for (QObject* child : children()) {
        auto* report = qobject_cast<TkxQuickReport*>(child);
        if (report && report->objectName().compare(u"Report", Qt::CaseInsensitive) == 0) {
            m_report = report;
            break;
        }
    }
    if (!m_report) throw EkxException(QStringLiteral("Report Designer not found."));
}

void TkxDesignReport::LoadDesign()
{
    try {
        ClearDesign();
        ReadDesign();
        FindReport();
    } catch (const EkxBase& e) {
        ShowMessageDlg(DesignName + QStringLiteral(": Error cargando form.") + QStringLiteral("\n\r\n\r") + u'"' +
                           e.Message() + u'"',
                       TMsgDlgType::mtError, mbOKOnly, 0);
        throw EAbort(QString());
    }
}

void TkxDesignReport::ReadDesign()
{
    TextToComponent(DesignText, this);
    SettleDesignLayout(this);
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

void TkxDesignReport::Save()
{
    QString name = DesignName;
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0) name.truncate(dot);
    setObjectName(name + QStringLiteral("_Form"));
    SaveDesign();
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
    if (insert)
        for (int i = 0; i < m_dataSets.Count(); ++i)
            if (auto* ds = dynamic_cast<TDataSet*>(m_dataSets.GetItem(i)->Component())) m_inserted << ds;
    RebindComponents([this](const QString& name) { return m_dataSets.FindDataSet(name); });
    if (OnPrintText)
        for (TkxQRPrintTextSource* source : DesignComponents<TkxQRPrintTextSource>(this))
            source->OnPrint = [this](QObject* sender, QString& text) {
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

TkxLiteDesigner* TkxDesignReport::Designer()
{
    if (!m_designer) m_designer = std::make_unique<TkxLiteDesigner>();
    return m_designer.get();
}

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
        FindReport();
        m_report->ArrangeBands();
    } catch (const EkxException&) {
    }
    AttachDataSets(true);
}

void TkxDesignReport::SetDesigning(bool value)
{
    if (value == m_designing) return;
    DesigningChanged(value);
    QWidget* main = TkxDesignForm::MainWindow();
    if (main == this || (main && main->isAncestorOf(this))) main = nullptr;
    TkxLiteDesigner* designer = Designer();
    if (value) {
        designer->SetDesignedComponent(this);
        designer->OnCloseForm = [this] { DesignerClose(); };
        designer->AllowUndo = true;
        designer->OnRestoreDesign = [this](const QString& text) { RestoreDesign(text); };
        designer->Activate();
        // The tool windows on top.
        if (QWidget* tools = designer->ToolWindow()) tools->raise();
        if (main) main->setEnabled(false);
    } else {
        if (main) main->setEnabled(true);
        designer->OnActiveChanged = nullptr;
        designer->OnChange = nullptr;
        designer->OnCloseForm = nullptr;
        designer->OnRestoreDesign = nullptr;
        designer->SetDesignedComponent(nullptr);
        designer->Deactivate();
        hide();
    }
    m_designing = value;
    if (!value && m_loop) m_loop->quit();
}

void TkxDesignReport::RunDesigner()
{
    SetDesigning(true);
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    QEventLoop loop;
    m_loop = &loop;
    if (m_designing) loop.exec();
    m_loop = nullptr;
    QApplication::restoreOverrideCursor();
}

bool TkxDesignReport::DesignerClose()
{
    const int answer = ShowMessageDlg(QStringLiteral("¿Desea Guardar los Cambios?"), TMsgDlgType::mtConfirmation,
                                      mbYesNoCancel, 0);
    if (answer == mrCancel || answer == mrNone) return false;
    if (answer == mrYes) Save();
    DetachDataSets();
    SetDesigning(false);
    return true;
}

// ---------------------------------------------------------------------------
// Property editors

namespace {

// The report host a component of a design belongs to.
TkxDesignReport* HostOf(QObject* component)
{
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
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return edit->toPlainText();
}

} // namespace

TkxExpressionBuilder& ExpressionBuilder()
{
    static TkxExpressionBuilder builder = RunExpressionBuilder;
    return builder;
}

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
