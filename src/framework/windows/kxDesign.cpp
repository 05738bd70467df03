/*
 * Runs the life of an editable window design: text is read into live components, the user edits
 * them in place, and the result becomes text again. The base host handles loading, design mode,
 * the modal loop and saving, and calls virtual steps that the form host fills in with its design
 * area and the database form with its grid panel and data sources. DesignText is the shared state:
 * reading takes it as input and saving replaces it. The last part lists the palette classes and
 * registers the form's stored properties.
 */
#include "framework/windows/kxDesign.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDesignControls.h"
#include "framework/windows/kxDesignLite.h"
#include "framework/windows/kxExtCtrls.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMdiArea>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

std::function<QWidget*()>& MainWindowSource()
{
    static std::function<QWidget*()> source = [] {
        QMdiArea* area = ModuleMdiArea();
        return area ? area->window() : nullptr;
    };
    return source;
}

} // namespace

// ---------------------------------------------------------------------------
// TkxDesignHost

TkxDesignHost::TkxDesignHost(QObject* owner) : QWidget(qobject_cast<QWidget*>(owner), Qt::Window)
{
    // An owner that is not a widget cannot be the Qt parent, so its destroyed signal frees the
    // host instead. With the host as context object, the connection disappears if the host dies
    // first.
    if (owner && !qobject_cast<QWidget*>(owner))
        connect(owner, &QObject::destroyed, this, [this] { delete this; });
    // The host outlives its closing, so Modified and DesignText can still be read after
    // RunDesigner returns.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

TkxDesignHost::~TkxDesignHost()
{
    // A host destroyed during designing never reaches SetDesigning(false), so the main window is
    // enabled here; otherwise it would stay disabled.
    if (m_designing) {
        if (QWidget* main = MainWindow(); main && main != this) main->setEnabled(true);
        if (m_loop) m_loop->quit();
    }
    m_designer.reset();
}

// Closing the designed host is the user's request to close the designer.
void TkxDesignHost::closeEvent(QCloseEvent* event)
{
    if (m_designing) {
        // The event is refused whatever the user answers: when the closing goes ahead,
        // SetDesigning(false) hides the host, and after a cancel it has to stay visible.
        event->ignore();
        DesignerClose();
        return;
    }
    QWidget::closeEvent(event);
}

void TkxDesignHost::SetMainWindowSource(std::function<QWidget*()> source) { MainWindowSource() = std::move(source); }

QWidget* TkxDesignHost::MainWindow() { return MainWindowSource() ? MainWindowSource()() : nullptr; }

bool TkxDesignHost::IsStoredComponent(const QObject* o)
{
    // The registry must return the very meta-object of the child's class. A helper whose class is
    // not registered therefore does not count, and ClearDesign leaves it alone.
    return RegisteredComponentClass(ComponentClassName(*o->metaObject())) == o->metaObject();
}

void TkxDesignHost::ClearDesign()
{
    // The list is copied because deleting a child changes the host's own list of children during
    // the loop.
    const QObjectList children = this->children();
    for (QObject* child : children)
        if (IsStoredComponent(child)) delete child;
}

void TkxDesignHost::LoadDesign()
{
    // The old components go first, so a failed load does not bring the previous design back. An
    // EkxBase error is shown with the design's name and replaced by an EAbort with an empty text,
    // since the user has already seen the message.
    try {
        ClearDesign();
        ReadDesign();
        FindDesignRoot();
    } catch (const EkxBase& e) {
        ShowMessageDlg(DesignName + QStringLiteral(": Error cargando form.") + QStringLiteral("\n\r\n\r") +
                           u'"' + e.Message() + u'"',
                       TMsgDlgType::mtError, mbOKOnly, 0);
        throw EAbort(QString());
    }
}

void TkxDesignHost::ReadDesign()
{
    TextToComponent(DesignText, this);
    SettleDesignLayout(this);
}

void TkxDesignHost::SaveDesign() { DesignText = ComponentToText(this); }

void TkxDesignHost::DesigningChanged(bool) {}

TkxLiteDesigner* TkxDesignHost::Designer()
{
    if (!m_designer) m_designer = std::make_unique<TkxLiteDesigner>();
    return m_designer.get();
}

void TkxDesignHost::SetDesigning(bool value)
{
    // Repeated calls with the same value do nothing, so the hook and the designer see only real
    // changes. DesigningChanged runs while Designing() still returns the old value.
    if (value == m_designing) return;
    DesigningChanged(value);
    QWidget* main = MainWindow();
    // Disabling a widget disables its descendants too, so a main window that is the host itself or
    // contains it is left out; otherwise the design could not be edited.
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
        // The callbacks are cleared before the component is let go, so that nothing the designer
        // does while shutting down can call back into the host.
        designer->OnActiveChanged = nullptr;
        designer->OnChange = nullptr;
        designer->OnCloseForm = nullptr;
        designer->OnRestoreDesign = nullptr;
        designer->SetDesignedComponent(nullptr);
        designer->Deactivate();
        hide();
    }
    m_designing = value;
    // The loop is left last, so RunDesigner continues only when the host is hidden and m_designing
    // is already false.
    if (!value && m_loop) m_loop->quit();
}

void TkxDesignHost::RunDesigner()
{
    Modified = false;
    SetDesigning(true);
    // Puts an arrow over whatever override cursor the caller has set, such as an hourglass, while
    // the user works; the restore below brings the caller's cursor back.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    QEventLoop loop;
    m_loop = &loop;
    // If design mode has already ended by now, the loop must not start, because the quit that
    // would end it has passed.
    if (m_designing) loop.exec();
    m_loop = nullptr;
    QApplication::restoreOverrideCursor();
}

bool TkxDesignHost::DesignerClose()
{
    const int answer = ShowMessageDlg(QStringLiteral("¿Desea Guardar los Cambios?"), TMsgDlgType::mtConfirmation,
                                      mbYesNoCancel, 0);
    // A dialog dismissed without an answer counts as a cancel. Answering No goes on to close
    // without calling Save, so DesignText and Modified stay as they were.
    if (answer == mrCancel || answer == mrNone) return false;
    if (answer == mrYes) {
        BeforeCloseSave();
        Save();
    }
    DesignerClosing();
    SetDesigning(false);
    return true;
}

void TkxDesignHost::Save()
{
    QString name = DesignName;
    // Only the part after the last dot is cut: "TM011002.dfm" gives the object name
    // "TM011002_Form", and a name without a dot is used whole. The name is set before SaveDesign
    // so that the text is made from the renamed host.
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0) name.truncate(dot);
    setObjectName(name + QStringLiteral("_Form"));
    SaveDesign();
    Modified = true;
}

// ---------------------------------------------------------------------------
// TkxDesignForm

TkxDesignForm::TkxDesignForm(QObject* owner) : TkxDesignHost(owner) {}

TkxDesignForm::~TkxDesignForm() = default;

// The smallest design that loads: FindDesignRoot insists on a panel called DesignerArea, so that
// child must remain in this text.
QString TkxDesignForm::DefaultDesignText()
{
    return QStringLiteral("object TM011002_Form: TkxDesignDBForm\r\n"
                          "  Left = 16\r\n"
                          "  Top = 99\r\n"
                          "  Width = 800\r\n"
                          "  Height = 512\r\n"
                          "  PixelsPerInch = 96\r\n"
                          "  TextHeight = 13\r\n"
                          "  object DesignerArea: TPanel\r\n"
                          "    Left = 0\r\n"
                          "    Top = 0\r\n"
                          "    Align = alClient\r\n"
                          "    BevelOuter = bvNone\r\n"
                          "    ParentColor = True\r\n"
                          "    TabOrder = 0\r\n"
                          "  end\r\n"
                          "end\r\n");
}

// Only the text is set; the components appear when LoadDesign is called afterwards.
void TkxDesignForm::LoadDefault() { DesignText = DefaultDesignText(); }

void TkxDesignForm::ClearDesign()
{
    // The area may have been moved into another window, where the base pass over the host's
    // children would not find it. It is therefore deleted through its own pointer, which QPointer
    // then sets to null.
    if (m_designArea) delete m_designArea.data();
    TkxDesignHost::ClearDesign();
}

void TkxDesignForm::FindDesignRoot()
{
    m_designArea = nullptr;
    // Only direct children are searched, so a DesignerArea nested inside another panel does not
    // count. The name is compared without regard to case, and the panel may be of either panel
    // class.
    for (QObject* child : children()) {
        auto* panel = qobject_cast<QWidget*>(child);
        if (panel && (qobject_cast<TPanel*>(panel) || qobject_cast<TkxPanel*>(panel)) &&
            panel->objectName().compare(u"DesignerArea", Qt::CaseInsensitive) == 0) {
            m_designArea = panel;
            break;
        }
    }
    if (!m_designArea) throw EkxException(QStringLiteral("DesignerArea Panel not found."));
}

void TkxDesignForm::RestoreDesign(const QString& text)
{
    // ReadDesign takes its input from DesignText, so the undo text is put there for the duration
    // of the read. The earlier text returns on success and on failure alike, so an undo never
    // changes what was last loaded or saved. After a failed read the exception goes on to the
    // caller, and the previous components are already gone.
    const QString kept = DesignText;
    DesignText = text;
    ClearDesign();
    try {
        ReadDesign();
    } catch (...) {
        DesignText = kept;
        throw;
    }
    DesignText = kept;
    FindDesignRoot();
}

void TkxDesignForm::ReadDesign()
{
    TkxDesignHost::ReadDesign();
    // Reached only when the read did not throw, and never set back; the stored properties
    // registered below depend on it.
    m_loaded = true;
}

void TkxDesignForm::BeforeCloseSave()
{
    QWidget* first = FirstControlInTabOrder(this);
    if (!first) return;
    // Climbs from the first control in tab order towards the host and turns the nearest page
    // container to its first page, then stops; containers further out keep their page.
    for (QWidget* w = first->parentWidget(); w && w != this; w = w->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            tabs->setCurrentIndex(0);
            return;
        }
        // A QTabWidget keeps its pages in an internal QStackedWidget. That stack is passed over so
        // that the climb reaches the tab widget itself, whose index also moves the tab bar.
        if (auto* stack = qobject_cast<QStackedWidget*>(w);
            stack && stack->parentWidget() && !qobject_cast<QTabWidget*>(stack->parentWidget())) {
            stack->setCurrentIndex(0);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// TkxDesignDBForm

TkxDesignDBForm::TkxDesignDBForm(QObject* owner) : TkxDesignForm(owner) {}

TkxDesignDBForm::~TkxDesignDBForm() = default;

void TkxDesignDBForm::ReadDesign()
{
    TkxDesignForm::ReadDesign();
    // Every read creates new components, so the panel is looked up again at any depth. The first
    // object with the name decides: if it is not a TkxGridPanel, the pointer stays null.
    m_gridPanel = nullptr;
    for (QObject* o : findChildren<QObject*>())
        if (o->objectName().compare(u"GridPanel", Qt::CaseInsensitive) == 0) {
            m_gridPanel = qobject_cast<TkxGridPanel*>(o);
            break;
        }
}

void TkxDesignDBForm::RestoreDesign(const QString& text)
{
    TkxDesignForm::RestoreDesign(text);
    // The components just read again have lost their links to the datasets, so an undo has to bind
    // them anew.
    if (m_dataSets.Count() > 0) BindDataSources();
}

QList<TkxDockPanel*> TkxDesignDBForm::DockPanels() const
{
    QList<TkxDockPanel*> panels = findChildren<TkxDockPanel*>();
    // The design area may have been moved into a record window.
    if (QWidget* area = GetDesignArea(); area && !isAncestorOf(area)) panels += area->findChildren<TkxDockPanel*>();
    return panels;
}

void TkxDesignDBForm::BindDataSources()
{
    for (int i = 0; i < m_dataSets.Count(); ++i) {
        TkxDataSetItem* item = m_dataSets.GetItem(i);
        auto* dataSet = dynamic_cast<TDataSet*>(item->Component());
        // The source's name is built from the dataset's name, so an unnamed dataset cannot be
        // bound and is passed over, as is an item that holds no TDataSet.
        if (!dataSet || dataSet->objectName().isEmpty()) continue;
        // A dataset named "Clientes" looks for "DSClientes", and "dsclientes" in the design
        // matches as well. Without a match, a source of that name is created with the host as its
        // owner.
        const QString name = QStringLiteral("DS") + dataSet->objectName();
        QObject* found = nullptr;
        QList<QObject*> candidates = findChildren<QObject*>();
        if (QWidget* area = GetDesignArea(); area && !isAncestorOf(area)) candidates += area->findChildren<QObject*>();
        for (QObject* o : candidates)
            if (o->objectName().compare(name, Qt::CaseInsensitive) == 0) {
                found = o;
                break;
            }
        TDataSource* source = nullptr;
        if (!found) {
            source = new TDataSource(this);
            source->setObjectName(name);
        } else {
            source = qobject_cast<TDataSource*>(found);
            if (!source) continue; // a component of that name that is not a data source is left alone
        }
        source->SetDataSet(dataSet);
        // AutoEdit is only ever turned off here; for an item that is not read-only, the value from
        // the design stays.
        if (item->ReadOnly) source->AutoEdit = false;
    }
    // Runs after the loop because components may refer by name to sources that were only just
    // created. The area is passed beside the host since it may no longer be inside it.
    ResolveComponentReferences({this, GetDesignArea()});
    BindGridPanelSources({this, GetDesignArea()});
}

// ---------------------------------------------------------------------------
// Registration

QStringList DesignerPaletteClasses(const QString& page)
{
    static const QStringList standard = {
        QStringLiteral("TkxLabel"),     QStringLiteral("TkxDBEdit"),      QStringLiteral("TkxDBText"),
        QStringLiteral("TkxPageControl"), QStringLiteral("TkxPanel"),     QStringLiteral("TkxDockPanel"),
        QStringLiteral("TkxFrame"),     QStringLiteral("TkxShape"),       QStringLiteral("TkxGridPanel"),
        QStringLiteral("TkxSplitter"),  QStringLiteral("TkxDBFieldLabel")};
    static const QStringList report = {
        QStringLiteral("TkxQRLabel"),      QStringLiteral("TkxQRDBText"),       QStringLiteral("TkxQRExpr"),
        QStringLiteral("TkxQRExprMemo"),   QStringLiteral("TkxQRBand"),         QStringLiteral("TkxQRChildBand"),
        QStringLiteral("TkxQRSubDetail"),  QStringLiteral("TkxQRShape"),        QStringLiteral("TkxQRImage"),
        QStringLiteral("TkxQRDBImage"),    QStringLiteral("TkxQRGroup"),        QStringLiteral("TkxQRDBBarcode"),
        QStringLiteral("TkxQRRotateLabel"), QStringLiteral("TkxQRDBRotateText"), QStringLiteral("TkxQRDBRichText")};
    // The page name is matched without regard to case; an unknown page leaves the pointer null and
    // gives an empty list. The classes keep the order of the lists above.
    const QStringList* all = page.compare(u"Standard", Qt::CaseInsensitive) == 0 ? &standard
                             : page.compare(u"Report", Qt::CaseInsensitive) == 0 ? &report
                                                                                 : nullptr;
    QStringList offered;
    if (all)
        for (const QString& c : *all)
            if (RegisteredComponentClass(c)) offered << c;
    return offered;
}

void RegisterDesignClasses()
{
    RegisterComponentClass(TkxDesignDBForm::staticMetaObject,
                           [](QObject* parent) -> QObject* { return new TkxDesignDBForm(parent); });
    const QMetaObject& form = TkxDesignForm::staticMetaObject;
    // The value is not kept: reading only checks that it is an integer, and writing always gives
    // 96. A design with "PixelsPerInch = 120" therefore loads and is saved with 96.
    RegisterComponentProperty(form, {QStringLiteral("PixelsPerInch"),
                                     [](const QObject* o) -> std::optional<TkxTextValue> {
                                         // Written for every design read (never for a new form).
                                         if (!static_cast<const TkxDesignForm*>(o)->Loaded()) return std::nullopt;
                                         return TkxTextValue::Integer(96);
                                     },
                                     [](QObject*, const TkxTextValue& v) {
                                         if (v.kind != TkxTextValue::Kind::Integer)
                                             throw EkxException(QStringLiteral("valor no válido"));
                                     }});
    // Handled the same way: any integer is accepted and dropped, and 13 is written.
    RegisterComponentProperty(form, {QStringLiteral("TextHeight"),
                                     [](const QObject* o) -> std::optional<TkxTextValue> {
                                         // Written for every design read (never for a new form).
                                         if (!static_cast<const TkxDesignForm*>(o)->Loaded()) return std::nullopt;
                                         return TkxTextValue::Integer(13);
                                     },
                                     [](QObject*, const TkxTextValue& v) {
                                         if (v.kind != TkxTextValue::Kind::Integer)
                                             throw EkxException(QStringLiteral("valor no válido"));
                                     }});
    RegisterComponentProperty(form, {QStringLiteral("Caption"),
                                     [](const QObject* o) -> std::optional<TkxTextValue> {
                                         const QString title = static_cast<const QWidget*>(o)->windowTitle();
                                         // An empty title is left out of the text instead of being
                                         // written as an empty string.
                                         if (title.isEmpty()) return std::nullopt;
                                         return TkxTextValue::String(title);
                                     },
                                     [](QObject* o, const TkxTextValue& v) {
                                         if (v.kind != TkxTextValue::Kind::String)
                                             throw EkxException(QStringLiteral("valor no válido"));
                                         static_cast<QWidget*>(o)->setWindowTitle(v.text);
                                     }});
}
