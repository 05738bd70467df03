/*
 * Runs a data window whose controls come from a design text instead of code. EnsureDesign gets
 * that text from the store, an import or the main dataset's fields, and InstallDesign loads it in
 * a hidden host and moves the resulting area into m_designPanel. PrepareShow then hands the
 * window's datasets to the host and opens the docked windows, which later take part in reloading,
 * saving and closing. DesignWindow edits the stored text in a second host, so the running one
 * stays as it is until the window is opened again. The class name has to be set before
 * EnsureDesign, since the design is stored under it.
 */
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxUMFData.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxModulesXML.h"
#include "framework/windows/kxDesign.h"
#include "framework/windows/kxDesignControls.h"
#include "framework/windows/kxExtCtrls.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxUMFDataRO.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmapCache>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kxUMFData {
const QString NoDesignArea = QStringLiteral("%1: Error loading form, the form don't have design area.");
const QString CreateStandardForm = QStringLiteral("¿Desea crear un formulario estandard?");
const QString ReopenToSeeChanges =
    QStringLiteral("Para ver los cambios es necesario cerrar el formulario y volverlo a abrir.");
const QString DockModuleNotFound = QStringLiteral(": DockModule no encontrado");
} // namespace kxUMFData

namespace {

// Together with DesignId, this name and kFormType identify a design in every read, write, import
// and export here; changing either would leave the stored designs unfound.
const QString kFormName = QStringLiteral("Form");
constexpr int kFormType = 1;

// The default cursor comes back when the design action ends, also on failure.
// A text between quotes as the design text writes it: a quote inside is
// doubled, so that a label such as "Nº d'orden" keeps the design readable.
QString Quoted(const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }

bool IsStringField(const TField* f) { return f->DataType() == TFieldType::String; }

bool IsDateTimeField(const TField* f)
{
    return f->DataType() == TFieldType::DateTime || f->DataType() == TFieldType::Date ||
           f->DataType() == TFieldType::Time;
}

// The font the standard design's labels and edits are drawn in (Verdana
// 11 px, as the window's).
QFont StandardDesignFont()
{
    QFont font(QStringLiteral("Verdana"));
    // The same face and size as the labels that BuildStandardDesign writes with Font.Height = -11;
    // measuring in another font would give column widths that don't fit.
    font.setPixelSize(11);
    return font;
}

// The right edge of the standard design's first label column: 120, or more
// when a caption would not fit left of it.
int StandardLabelsRight(const QList<TField*>& fields, const QFontMetrics& metrics)
{
    int widest = 0;
    // The colon is measured too, because the caption is written with it. A widest caption of 100
    // pixels gives 108 and so stays at 120; one of 130 gives 138.
    for (const TField* f : fields) widest = std::max(widest, metrics.horizontalAdvance(f->DisplayLabel() + u':'));
    return std::max(120, widest + 8);
}

// An edit's width in the standard design: by the field's kind (a date
// with its time wider than a date alone), widened so that the longest
// option of an option field shows whole beside its button.
int StandardEditWidth(const TField* f, const QFontMetrics& metrics)
{
    const TkxFieldAnnex* annex = GetFieldAnnex(f);
    // A DateTime field marked DateOnly is not counted as having a time and falls through to the
    // 120 of a plain date. A field without an annex keeps its time.
    const bool withTime = f->DataType() == TFieldType::DateTime && !(annex && annex->DateOnly);
    // A string gets 8 pixels per character up to 300: a DisplayWidth of 20 gives 160, one of 50
    // would give 400 and is cut to 300.
    const int w = withTime                   ? 150
                  : IsDateTimeField(f)       ? 120
                  : IsStringField(f)         ? std::min(8 * f->DisplayWidth(), 300)
                                             : 100;
    if (!IsOptionField(f)) return w;
    int widest = 0;
    for (const QString& option : f->DisplayFormat().split(u'|', Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(option));
    // A string field of DisplayWidth 5 starts at 40 pixels; if its longest option measures 90, the
    // edit becomes 120 wide.
    return std::max(w, widest + 30);
}

} // namespace

TkxMFData::TkxMFData(QObject* caller, bool embedded) : TkxModuleDBForm(caller, embedded)
{
    // The class's own layout: 593 x 399, button face, Verdana 11 px.
    resize(593, 399);
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(11);
    setFont(f);
    // Stays empty until InstallDesign puts a design area into it. Its stretch of 1 in the layout
    // gives it the height that the bevel leaves.
    m_designPanel = new QWidget(ClientArea());
    m_designPanel->setObjectName(QStringLiteral("DesignPanel"));
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_designPanel, 1);
    auto* bevel = new QFrame(ClientArea());
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bevel->setFixedHeight(2);
    layout->addWidget(bevel);

    // 1. the bottom bar, the design store
    BottomBar()->show();
    m_store = std::make_unique<TkxDCFormStore>(Connection());
    m_store->Initialize();
}

// Steps 2 to 9 of the construction: they need the window's class name,
// which the factory gives once the object exists.
void TkxMFData::EnsureDesign()
{
    // Runs once, whether it works or not: a host marks success and a kept message marks failure.
    // LoadUserSettings and PrepareShow can therefore both call it in either order.
    if (m_host || !m_designError.isEmpty()) return;
    // 2. the design: stored, else imported from the default design file,
    //    else an empty row is kept for it
    const QString id = DesignId();
    TkxDCFormStore::Design design;
    bool found = m_store->ReadDesign(id, kFormName, kFormType, design);
    // A row with an empty Object counts as no design, so the import is tried again each time such
    // a window opens.
    if (!found || design.Object.isEmpty()) {
        bool imported = false;
        try {
            imported = TkxModulesXML().ImportModule(TkxModulesXML::DefaultFileName(), kFormType, Connection(),
                                                    kFormName, id);
        } catch (const EkxBase&) {
            // A failed import is treated like having nothing to import, and the window goes on to
            // the standard or default design.
            imported = false;
        }
        if (imported) found = m_store->ReadDesign(id, kFormName, kFormType, design);
        if (!found) m_store->WriteDesign(id, kFormName, QString(), kFormType);
    }
    // Holds stored text only. The standard design below is not written to the store, so it is
    // built afresh from the current fields the next time.
    m_designText = found ? design.Object : QString();
    // A window without a design shows the standard design of its main
    // dataset's fields (once it has them), else the default one.
    QString text = m_designText;
    if (text.isEmpty() && MainDataSet() && !MainDataSet()->Fields().isEmpty()) text = BuildStandardDesign();

    // 3-8. the running host
    try {
        InstallDesign(text);
    } catch (const EkxException& e) {
        // The message is kept because LoadUserSettings swallows this exception; PrepareShow throws
        // it again from here when the window is about to be shown.
        m_designError = e.Message();
        throw;
    }

    // 9. the design actions follow the design right
    const bool canDesign = CanDesign();
    for (QAction* a : {actDesign, actImportDesign, actExportDesign})
        if (a) a->setEnabled(canDesign);
    for (QAction* a : {actZoom, actChangeAudit, actRefresh})
        if (a) a->setEnabled(true);
}

QString TkxMFData::DesignId() const
{
    // The factory's name comes first; a window created without one falls back to its C++ class
    // name as Qt knows it.
    return ClassName().isEmpty() ? QString::fromLatin1(metaObject()->className()) : ClassName();
}

TkxMFData::~TkxMFData()
{
    // This host is created without a parent in DesignWindow, so no other object deletes it along
    // with the window.
    delete m_designHost.data();
}

void TkxMFData::InstallDesign(const QString& text)
{
    // The previous design goes (a standard design replacing the default one).
    if (m_host) {
        // The area was moved to m_designPanel and is no longer a child of the host, so deleting
        // the host alone would leave the old controls on screen.
        if (QWidget* area = m_host->GetDesignArea()) delete area;
        delete m_host;
        m_host = nullptr;
    }
    // These point at controls of the design just removed. Cleared, they are found again in the new
    // one; FocusFirstControl searches only while m_firstControl is null.
    m_gridPanel = nullptr;
    m_firstControl = nullptr;
    m_pageControl = nullptr;

    m_host = new TkxDesignDBForm(this);
    m_host->hide();
    m_host->DesignName = DesignId();
    m_host->DesignText = text;
    if (!text.isEmpty()) {
        try {
            m_host->LoadDesign();
        } catch (const EAbort&) {
            // Reported by the host: the default design takes its place.
            m_host->LoadDefault();
            m_host->LoadDesign();
        } catch (const EkxBase& e) {
            ShowMessageDlgEx(e.Message(), DisplayTitle(), TMsgDlgType::mtError, mbOKOnly, 1, false, 0);
            m_host->LoadDefault();
            m_host->LoadDesign();
        }
    } else {
        m_host->LoadDefault();
        // An error in the default design itself is not caught here or in the handlers above: it
        // leaves InstallDesign, and EnsureDesign deals with it.
        m_host->LoadDesign();
    }
    // 4. never the same name as the window's own components
    m_host->setObjectName(QStringLiteral("U") + m_host->objectName());
    QWidget* area = m_host->GetDesignArea();
    if (!area) throw EkxException(kxUMFData::NoDesignArea.arg(m_host->DesignName));
    // 6. the design area into the design panel
    m_designWidth = area->width();
    m_designHeight = area->height();
    area->setParent(m_designPanel);
    SetControlBounds(area, QRect(QPoint(0, 0), area->size()));
    // Reads the area's own alignment and sets it again now that its parent is m_designPanel; the
    // bounds above start it at the panel's corner.
    SetControlAlign(area, ControlAlign(area));
    area->show();
    // 8. the designed grid
    if (TkxGridPanel* panel = m_host->GetGridPanel()) {
        m_gridPanel = panel;
        // The grid has to exist before the layout callback can be attached to it, so a panel that
        // has none yet creates it here.
        if (!panel->Grid()) panel->CreateGrid();
        if (panel->SeparatorLine()) panel->SeparatorLine()->hide();
        if (panel->Grid())
            panel->Grid()->OnLayoutChanged = [this](TkxCustomDBGrid*) { SaveGridLayout(); };
    }
}

QList<TkxModuleForm*> TkxMFData::DockedModules() const
{
    QList<TkxModuleForm*> result;
    // Null entries are left out, so callers can use each window returned without checking it. They
    // also get a copy, and their loops don't run over m_docked itself.
    for (const auto& w : m_docked)
        if (w) result << w.data();
    return result;
}

// Gives a dataset the name that designs refer to, and stores it on the dataset so that later calls
// return the same one. Its own object name wins, then that of its data component, then the
// component's class name without a leading T, so TCustomers gives Customers. The result is empty
// for a null dataset or when none of these exists.
QString TkxMFData::DataSetDesignName(TDataSet* dataSet)
{
    if (!dataSet) return {};
    if (!dataSet->objectName().isEmpty()) return dataSet->objectName();
    QString name;
    if (auto* dc = dynamic_cast<TkxDataComponent*>(dataSet->parent())) {
        name = dc->objectName();
        if (name.isEmpty()) {
            name = QString::fromLatin1(dc->ClassName());
            if (name.startsWith(u'T')) name = name.mid(1);
        }
    }
    if (!name.isEmpty()) dataSet->setObjectName(name);
    return name;
}

void TkxMFData::PrepareShow()
{
    TkxModuleDBForm::PrepareShow();
    // Repeats a design failure met earlier in LoadUserSettings; EnsureDesign would return at once
    // and leave m_host null or unusable for the lines below.
    if (!m_designError.isEmpty()) throw EkxException(m_designError);
    EnsureDesign();
    // 1. the datasets of the design
    TkxDataSetCollection& sets = m_host->DataSets();
    // Emptied first, so that preparing the window again doesn't add each dataset twice.
    sets.Clear();
    for (int i = 0; i < DataSets().Count(); ++i) {
        TkxDataSetItem* item = DataSets().GetItem(i);
        DataSetDesignName(dynamic_cast<TDataSet*>(item->Component()));
        sets.Add(item->Component())->ReadOnly = item->ReadOnly;
    }
    for (int i = 0; i < ExtraDataSets().Count(); ++i) {
        QObject* c = ExtraDataSets().GetItem(i)->Component();
        DataSetDesignName(dynamic_cast<TDataSet*>(c));
        // Extra datasets are read-only in the design whatever their own item says, while the
        // window's main list keeps each item's setting.
        sets.Add(c)->ReadOnly = true;
    }
    // Comes after both loops, because it works on the collection they fill.
    m_host->BindDataSources();

    // 2. the docked windows
    m_docked.clear();
    for (TkxDockPanel* panel : m_host->DockPanels()) {
        if (panel->Module().isEmpty() || !DockCaller) continue;
        try {
            TkxModuleForm* window = CreateModule(panel->Module(), DockCaller, true);
            if (!window) continue;
            // Set before the window is shown, so that it already knows its host while it opens.
            // The append to m_docked comes last, which keeps a window that throws out of the list.
            window->HostWindow = this;
            ShowModuleDocked(window, panel);
            m_docked << window;
        } catch (const std::exception&) {
            // A window that fails to open is skipped.
        }
    }
}

QTabWidget* TkxMFData::PageControlOf(QWidget* control) const
{
    // Climbs from the control's parent and stops at this window, so a tab widget around the window
    // itself is never returned. With nested tabs the innermost one wins.
    for (QWidget* w = control ? control->parentWidget() : nullptr; w && w != this; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) return tabs;
    return nullptr;
}

void TkxMFData::FocusFirstControl()
{
    // The search is done once and its result kept. If nothing was found, m_firstControl stays null
    // and the next call searches again.
    if (!m_firstControl) {
        QWidget* first = FirstControlInTabOrder(m_designPanel);
        if (QTabWidget* tabs = PageControlOf(first)) {
            m_pageControl = tabs;
            tabs->setCurrentIndex(0);
            // The first control in tab order may sit on a later page. Since page 0 has just been
            // brought forward, its own first control is preferred when it has one.
            if (QWidget* page = tabs->widget(0))
                if (QWidget* inPage = FirstControlInTabOrder(page)) first = inPage;
        }
        m_firstControl = first;
    }
    try {
        if (m_firstControl) m_firstControl->setFocus();
    } catch (const std::exception&) {
    }
}

void TkxMFData::showEvent(QShowEvent* event)
{
    TkxModuleDBForm::showEvent(event);
    FocusFirstControl();
}

void TkxMFData::AfterShowModule()
{
    TkxModuleDBForm::AfterShowModule();
    // The base class runs at each showing, but the column check below only at the first, so
    // columns the user changes later are not replaced.
    if (m_shownOnce) return;
    m_shownOnce = true;
    // A designed grid whose stored layout holds one column takes the panel's default columns.
    if (m_gridPanel && m_gridPanel->Grid() && m_gridPanel->Storage()) {
        try {
            if (m_gridPanel->Storage()->Columns().size() == 1 && !m_gridPanel->DefaultColumns.isEmpty())
                SetGridColumns(m_gridPanel->DefaultColumns, m_gridPanel->Grid());
        } catch (const std::exception&) {
        }
    }
}

void TkxMFData::FitToContent()
{
    const int top = m_designPanel->mapTo(this, QPoint(0, 0)).y();
    const int bottom = BottomBar()->isHidden() ? 0 : BottomBar()->sizeHint().height();
    // With the panel starting at 30, a design 300 high and a bottom bar of 25, the height is 30 +
    // 300 + 25 + 2 = 357; the last 2 match the bevel's height.
    const QSize wanted(m_designWidth, top + m_designHeight + bottom + 2);
    // The difference between the two sizes is the subwindow's frame. For a subwindow of 610 x 430
    // around a form of 600 x 400, a wanted 500 x 300 becomes 510 x 330.
    if (QMdiSubWindow* sub = SubWindow()) sub->resize(sub->size() - size() + wanted);
    else resize(wanted);
}

void TkxMFData::LoadUserSettings()
{
    try {
        // The design comes first because the grid panel, whose saved layout is read below, only
        // exists once the design is installed.
        EnsureDesign();
    } catch (const EkxException&) {
        // The window fails when it is shown (PrepareShow).
    }
    TkxModuleDBForm::LoadUserSettings();
    if (m_gridPanel && m_gridPanel->Storage()) ReadUserObject(QStringLiteral("Grid"), m_gridPanel->Storage());
}

void TkxMFData::SaveGridLayout()
{
    // Uses the same "Grid" key that LoadUserSettings reads. The designed grid calls this through
    // OnLayoutChanged.
    if (m_gridPanel && m_gridPanel->Storage()) WriteUserObject(QStringLiteral("Grid"), m_gridPanel->Storage());
}

QPixmap TkxMFData::InsertImage()
{
    // A green plus: a record being added.
    QPixmap p(16, 16);
    // A new QPixmap has undefined contents, so it must be cleared before the shape is drawn.
    p.fill(Qt::transparent);
    QPainter g(&p);
    // The two bars cross at the centre: one covers x 6 to 9 and y 2 to 13, the other x 2 to 13 and
    // y 6 to 9.
    g.fillRect(6, 2, 4, 12, QColor(0, 0x90, 0));
    g.fillRect(2, 6, 12, 4, QColor(0, 0x90, 0));
    return p;
}

QPixmap TkxMFData::EditImage()
{
    // A pencil: a record being changed.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0xC0, 0x80, 0), 3));
    g.drawLine(3, 13, 12, 4);
    g.setPen(QPen(Qt::black, 1));
    g.drawLine(2, 14, 4, 12);
    return p;
}

namespace {

// A state picture, drawn once; set again only when the label shows another.
void SetStatePicture(QLabel* label, const QString& key, QPixmap (*draw)())
{
    if (!label) return;
    QPixmap picture;
    // An empty key leaves the picture null, which clears the label, and `draw` is not called, so
    // it may be null then. QPixmapCache can drop entries, in which case the picture is simply
    // drawn again.
    if (!key.isEmpty() && !QPixmapCache::find(key, &picture)) {
        picture = draw();
        QPixmapCache::insert(key, picture);
    }
    // Skips the label's update when it already shows this picture; two null pictures also count as
    // equal.
    if (label->pixmap().cacheKey() == picture.cacheKey() || (picture.isNull() && label->pixmap().isNull())) return;
    label->setPixmap(picture);
}

} // namespace

void TkxMFData::StateChanged()
{
    TkxModuleDBForm::StateChanged();
    auto* image = BottomBar()->findChild<QLabel*>(QStringLiteral("StateImage"));
    TDataSet* ds = MainDataSet();
    // A window without a main dataset is treated as inactive and shows no state picture.
    const TDataSetState state = ds ? ds->State() : TDataSetState::Inactive;
    if (state == TDataSetState::Insert) {
        SetStatePicture(image, QStringLiteral("kxStateInsert"), &InsertImage);
        try {
            // The first page comes forward before the focus moves, since a control on a hidden
            // page can't take it. Errors in these steps are swallowed, so they don't disturb the
            // state change that led here.
            ActivateFirstPage();
            FocusFirstControl();
            if (m_gridPanel && m_gridPanel->Grid()) m_gridPanel->Grid()->SetSelectedIndex(0);
        } catch (const std::exception&) {
        }
    } else if (state == TDataSetState::Edit) {
        SetStatePicture(image, QStringLiteral("kxStateEdit"), &EditImage);
    } else {
        SetStatePicture(image, QString(), nullptr);
    }
}

void TkxMFData::UpdateEditActions()
{
    TkxModuleDBForm::UpdateEditActions();
    // The designed grid takes its read-only state from here, so it follows the window's mode
    // whenever the edit actions are updated.
    if (m_gridPanel && m_gridPanel->Grid()) m_gridPanel->Grid()->SetReadOnly(ReadOnlyMode() != 0);
}

void TkxMFData::ReloadData()
{
    TkxModuleDBForm::ReloadData();
    DataReloaded();
    // Docked windows refresh after this window has its new data. Those that are not
    // TkxModuleDBForm have no data to refresh and are passed over.
    for (TkxModuleForm* w : DockedModules())
        if (auto* data = qobject_cast<TkxModuleDBForm*>(w)) data->RefreshData();
}

void TkxMFData::PostPendingChanges()
{
    // This window's changes are posted first; if that throws, the docked windows are not saved.
    TkxModuleDBForm::PostPendingChanges();
    for (TkxModuleForm* w : DockedModules())
        if (auto* data = qobject_cast<TkxModuleDBForm*>(w)) data->SaveData();
}

bool TkxMFData::CloseQuery()
{
    try {
        // One docked window that refuses is enough to keep this one open, and the remaining ones
        // are then not asked.
        for (TkxModuleForm* w : DockedModules())
            if (!w->CloseQuery()) return false;
    } catch (const std::exception&) {
        // The asking ends; the window's own rule decides.
    }
    return TkxModuleDBForm::CloseQuery();
}

void TkxMFData::ActionExecute(QAction* action)
{
    TkxModuleDBForm::ActionExecute(action);
    if (action == actDesign) DesignWindow();
    else if (action == actImportDesign) ImportDesign(kFormName, kFormType);
    else if (action == actExportDesign) ExportDesign(kFormName, kFormType);
}

TkxModuleForm* TkxMFData::FindDockedModule(const QString& className)
{
    // The factory's class name is compared without regard to case, the C++ class name exactly.
    // When neither matches, the user gets a warning and the caller a null pointer that it has to
    // check.
    for (TkxModuleForm* w : DockedModules())
        if (w->ClassName().compare(className, Qt::CaseInsensitive) == 0 ||
            QString::fromLatin1(w->metaObject()->className()) == className)
            return w;
    ShowWarning(className + kxUMFData::DockModuleNotFound);
    return nullptr;
}

void TkxMFData::ExpandAllPages()
{
    QTabWidget* tabs = m_designPanel->findChild<QTabWidget*>();
    if (!tabs) return;
    // Makes each page current once, counting down so that the first page is the one left showing.
    // Only the first tab widget found in the design is handled.
    for (int i = tabs->count() - 1; i >= 0; --i) tabs->setCurrentIndex(i);
}

void TkxMFData::ActivateFirstPage()
{
    // m_pageControl is set by FocusFirstControl, so before that has found a tab widget this does
    // nothing.
    if (m_pageControl) m_pageControl->setCurrentIndex(0);
}

void TkxMFData::DesignWindow()
{
    CheckDesignRight();
    TkxHourglass wait;
    // Only one design host exists at a time: the one from an earlier run stays alive after this
    // method ends and is removed here or in the destructor.
    delete m_designHost.data();
    auto* host = new TkxDesignDBForm();
    m_designHost = host;
    host->setFont(font());
    host->DesignName = m_host->DesignName;
    TkxDCFormStore::Design stored;
    const QString id = m_host->DesignName;
    // Read from the store instead of m_designText, so that a design saved since this window opened
    // is the one edited.
    host->DesignText = m_store->ReadDesign(id, kFormName, kFormType, stored) ? stored.Object : QString();
    if (!host->DesignText.isEmpty()) {
        try {
            host->LoadDesign();
        } catch (const EAbort&) {
            host->LoadDefault();
            host->LoadDesign();
        } catch (const EkxBase& e) {
            ShowMessageDlgEx(e.Message(), DisplayTitle(), TMsgDlgType::mtError, mbOKOnly, 1, false, 0);
            host->LoadDefault();
            host->LoadDesign();
        }
    } else {
        // Without a stored design the user chooses between one built from the dataset's fields and
        // the default. Either way LoadDesign follows.
        if (ConfirmYesNo(kxUMFData::CreateStandardForm, QString(), 1)) host->DesignText = BuildStandardDesign();
        else host->LoadDefault();
        host->LoadDesign();
    }
    for (int i = 0; i < DataSets().Count(); ++i) {
        QObject* c = DataSets().GetItem(i)->Component();
        DataSetDesignName(dynamic_cast<TDataSet*>(c));
        host->DataSets().Add(c);
    }
    for (int i = 0; i < ExtraDataSets().Count(); ++i) {
        QObject* c = ExtraDataSets().GetItem(i)->Component();
        DataSetDesignName(dynamic_cast<TDataSet*>(c));
        host->DataSets().Add(c);
    }
    host->BindDataSources();
    // Override cursors form a stack. The wait cursor is taken off while the user works in the
    // designer and put back afterwards, so that the stack is again as `wait` left it.
    QApplication::restoreOverrideCursor();
    host->RunDesigner();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (host->Modified) {
        // A failed write raises the store's error and leaves the window open; it closes only once
        // the new design is stored.
        if (!m_store->WriteDesign(id, kFormName, host->DesignText, kFormType))
            throw EkxException(m_store->LastError());
        ShowMessageKind(kxUMFData::ReopenToSeeChanges, QString(), TMsgDlgType::mtInformation);
        close();
    }
}

// Writes a form in Delphi's text format, line by line, with a title and a label and edit for each
// field. InstallDesign and DesignWindow load the result like a stored design. Without a main
// dataset the field list is empty and only the title remains.
QString TkxMFData::BuildStandardDesign()
{
    TDataSet* ds = MainDataSet();
    const QList<TField*> fields = ds ? ds->Fields() : QList<TField*>{};
    const QString d = DataSetDesignName(ds);
    // The title the user reads: the data component's caption; a component
    // without one of its own (its caption is then its table's name) or a
    // dataset without a component takes the window's title. Never the
    // component's internal name.
    QString title;
    if (auto* dc = ds ? dynamic_cast<TkxDataComponent*>(ds->parent()) : nullptr) {
        title = dc->GetCaption();
        if (title == dc->TableName() && !DisplayTitle().isEmpty()) title.clear();
    }
    if (title.isEmpty()) title = DisplayTitle();
    const QString nl = QStringLiteral("\r\n");
    QString s;
    s.reserve(4096);
    // The indent mirrors the nesting: an object's properties stand two spaces deeper than its
    // `object` and `end` lines.
    auto line = [&s, &nl](int indent, const QString& text) { s += QString(indent, u' ') + text + nl; };

    line(0, QStringLiteral("object TM011002_Form: TkxDesignDBForm"));
    line(2, QStringLiteral("Left = 16"));
    line(2, QStringLiteral("Top = 99"));
    line(2, QStringLiteral("Width = 800"));
    // Ten fields give 10 * 17 + 160 = 330.
    line(2, QStringLiteral("Height = %1").arg(fields.size() * 17 + 160));
    line(2, QStringLiteral("PixelsPerInch = 96"));
    line(2, QStringLiteral("TextHeight = 13"));
    line(2, QStringLiteral("object DesignerArea: TPanel"));
    line(4, QStringLiteral("Align = alClient"));
    line(4, QStringLiteral("BevelOuter = bvNone"));
    line(4, QStringLiteral("Color = 15921906"));
    line(4, QStringLiteral("TabOrder = 0"));
    line(4, QStringLiteral("object PageControl: TkxPageControl"));
    line(6, QStringLiteral("ActivePage = TabSheet1"));
    line(6, QStringLiteral("Align = alClient"));
    line(6, QStringLiteral("HotTrack = True"));
    line(6, QStringLiteral("TabOrder = 0"));
    // One page, the one that holds the title and the fields: a page without
    // controls would show the user an empty tab.
    line(6, QStringLiteral("object TabSheet1: TTabSheet"));
    line(8, QStringLiteral("Caption = 'Generales'"));
    line(8, QStringLiteral("object kxFrame1: TkxFrame"));
    line(10, QStringLiteral("Align = alClient"));
    line(10, QStringLiteral("Color = 15921906"));
    line(10, QStringLiteral("InnerEdges = []"));
    line(10, QStringLiteral("OuterEdges = []"));
    line(10, QStringLiteral("TabOrder = 0"));
    line(10, QStringLiteral("object kxLabelTitle: TkxLabel"));
    line(12, QStringLiteral("Left = 150"));
    line(12, QStringLiteral("Top = 7"));
    line(12, QStringLiteral("Alignment = taRightJustify"));
    line(12, QStringLiteral("Anchors = [akTop, akRight]"));
    line(12, QStringLiteral("Caption = ") + Quoted(title));
    line(12, QStringLiteral("Font.Charset = ANSI_CHARSET"));
    line(12, QStringLiteral("Font.Color = 14540253"));
    line(12, QStringLiteral("Font.Height = -21"));
    line(12, QStringLiteral("Font.Name = 'Verdana'"));
    line(12, QStringLiteral("Font.Style = [fsBold, fsItalic]"));
    line(12, QStringLiteral("ParentFont = False"));
    line(10, QStringLiteral("end"));
    const QFontMetrics metrics(StandardDesignFont());
    // Each column moves right by what the first one's labels need.
    const int shift = StandardLabelsRight(fields, metrics) - 120;
    int x = 120 + shift, y = 46;
    for (int i = 0; i < fields.size(); ++i) {
        const TField* f = fields[i];
        // This field takes no row, but `i` still counts it, so the numbers of the labels and edits
        // have a gap there.
        if (f->FieldName().compare(u"Empresa", Qt::CaseInsensitive) == 0) continue;
        // With no field skipped, the first column holds indexes 0 to 48, its last row at 46 + 48 *
        // 16 = 814, and index 49 starts again at the top of the second.
        if (i == 49) {
            x = 590 + 2 * shift;
            y = 46;
        } else if (i == 99) {
            x = 1030 + 3 * shift;
            y = 46;
        }
        const int w = StandardEditWidth(f, metrics);
        // Labels count from 1 and edits from 0, so kxLabel1 belongs to kxDBEdit0.
        line(10, QStringLiteral("object kxLabel%1: TkxLabel").arg(i + 1));
        line(12, QStringLiteral("Left = %1").arg(x));
        line(12, QStringLiteral("Top = %1").arg(y + 2));
        line(12, QStringLiteral("Alignment = taRightJustify"));
        line(12, QStringLiteral("Caption = ") + Quoted(f->DisplayLabel() + u':'));
        line(12, QStringLiteral("Font.Color = clNavy"));
        line(12, QStringLiteral("Font.Height = -11"));
        line(12, QStringLiteral("Font.Name = 'Verdana'"));
        line(12, QStringLiteral("Font.Style = []"));
        line(10, QStringLiteral("end"));
        line(10, QStringLiteral("object kxDBEdit%1: TkxDBEdit").arg(i));
        // The captions are right-justified at `x`, which leaves a gap of 10 pixels before the
        // edits.
        line(12, QStringLiteral("Left = %1").arg(x + 10));
        line(12, QStringLiteral("Top = %1").arg(y));
        line(12, QStringLiteral("Width = %1").arg(w));
        line(12, QStringLiteral("Height = 17"));
        // The name after DS is the one DataSetDesignName stored on the dataset; both must agree
        // for the edit to find its data.
        line(12, QStringLiteral("DataSource = DS") + d);
        line(12, QStringLiteral("DataField = ") + Quoted(f->FieldName()));
        line(12, QStringLiteral("TabOrder = %1").arg(i + 1));
        line(10, QStringLiteral("end"));
        // One pixel less than the edit's height of 17, so neighbouring edits share a border line.
        y += 16;
    }
    // The five closing lines end, in this order, the frame, the tab sheet, the page control, the
    // designer area and the form.
    line(8, QStringLiteral("end"));
    line(6, QStringLiteral("end"));
    line(4, QStringLiteral("end"));
    line(2, QStringLiteral("end"));
    line(0, QStringLiteral("end"));
    return s;
}

// ---------------------------------------------------------------------------
// kxUMFDataRO

void TkxMFDataRO::mfOnCreate()
{
    TkxMFData::mfOnCreate();
    // Set after the base class has done its own creation. UpdateEditActions makes the designed
    // grid read-only for any mode other than 0.
    SetReadOnly(1);
}

TkxGridPanel* TkxMFData::GridPanel() const
{
    // Null until InstallDesign has run, and afterwards too when the design has no grid panel.
    return m_gridPanel;
}
