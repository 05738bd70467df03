/*
 * Shows the help texts stored for a window, its table and fields, its menus and its notes, and
 * lets permitted users change them. ShowHelpFor() creates the help window for a caller;
 * mfOnCreate() builds the pages and connects the lists before FillFromCaller() reads the texts,
 * because selecting a row is what loads a field's or topic's text. The edit methods share one
 * path: check permission, read the stored text, pass it through EditText, store it and show it
 * again. Texts are looked up by module or table, language and, where needed, field or topic.
 */
#include "app/ui/kxHelp.h"

#include "app/dmHelp.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBErr.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBZoom.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxMainFrm.h"
#include "framework/windows/kxModulsDB.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxRichEdit.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace app {

namespace {

QString HelpCaptionOf(QString text) { return text.remove(u'&'); }

// The context menu is made of the widget's own actions, which is how the entry added by
// AddHelpEditAction appears. A box without actions, such as the notes, shows no menu.
QTextEdit* HelpTextBox(QWidget* parent, const QString& name)
{
    auto* edit = new QTextEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setContextMenuPolicy(Qt::ActionsContextMenu);
    return edit;
}

// The action belongs to the edit and is named after it, for example "memTablaModificar". With the
// owner as context, the connection ends when the owner is destroyed.
void AddHelpEditAction(QTextEdit* edit, QObject* owner, std::function<void()> run)
{
    auto* action = new QAction(QStringLiteral("Modificar Texto"), edit);
    action->setObjectName(edit->objectName() + QStringLiteral("Modificar"));
    QObject::connect(action, &QAction::triggered, owner, std::move(run));
    edit->addAction(action);
}

// Shows a stored text: rich text as the editor wrote it, else plain.
void ShowHelpText(QTextEdit* edit, const QString& text)
{
    // The two setters are not interchangeable: setHtml would run the lines of a plain text
    // together, and setPlainText would show the markup of a rich one.
    if (Qt::mightBeRichText(text)) edit->setHtml(text);
    else edit->setPlainText(text);
}

// A stored text as the user reads it (rich text without its markup).
QString PlainHelpText(const QString& text)
{
    // "<p>Alta</p>" gives "Alta". A text saved from an empty editor still contains HTML, and only
    // this conversion shows that it has nothing to read.
    return (Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text).trimmed();
}

// The top-level entries of a window's own menu, last to first, without
// separators and the standard "&Módulo" and "&Registro".
QList<QMenu*> HelpTopicsOf(TkxModuleForm* w)
{
    QList<QMenu*> out;
    if (!w) return out;
    const QList<QMenu*> menus = w->ModuleMenu();
    // Walks the list backwards; the order of the result is the order of the topics list.
    for (auto it = menus.crbegin(); it != menus.crend(); ++it) {
        QMenu* menu = *it;
        if (!menu || !menu->menuAction()->isVisible() || menu->menuAction()->isSeparator()) continue;
        const QString title = menu->title().trimmed();
        // The titles are compared with their ampersand, since title() returns the text with its
        // mnemonic mark.
        if (title == QStringLiteral("&Módulo") || title == QStringLiteral("&Registro")) continue;
        out << menu;
    }
    return out;
}

} // namespace

void TkxHelpForm::mfOnCreate()
{
    SetTitle(QStringLiteral("Ayuda"));
    TkxConnection* connection = MainConnection();
    m_modules = CreateDataComponent<TdcHelpModulo>(this, connection);
    m_topics = CreateDataComponent<TdcHelpModuloTemas>(this, connection);
    m_tables = CreateDataComponent<TdcHelpTabla>(this, connection);
    m_fields = CreateDataComponent<TdcHelpTablaCampos>(this, connection);

    auto* layout = new QVBoxLayout(ClientArea());
    Pages = new QTabWidget(ClientArea());
    Pages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(Pages);

    tabTabla = new QWidget;
    {
        auto* box = new QVBoxLayout(tabTabla);
        lblTabla = new QLabel(tabTabla);
        box->addWidget(lblTabla);
        memTabla = HelpTextBox(tabTabla, QStringLiteral("memTabla"));
        AddHelpEditAction(memTabla, this, [this] { EditTableText(); });
        box->addWidget(memTabla);
        auto* row = new QHBoxLayout;
        auto* left = new QVBoxLayout;
        left->addWidget(new QLabel(QStringLiteral("Campos"), tabTabla));
        lstCampos = new QListWidget(tabTabla);
        lstCampos->setObjectName(QStringLiteral("lstCampos"));
        left->addWidget(lstCampos);
        row->addLayout(left, 1);
        auto* right = new QVBoxLayout;
        lblCampo = new QLabel(tabTabla);
        right->addWidget(lblCampo);
        memCampo = HelpTextBox(tabTabla, QStringLiteral("memCampo"));
        AddHelpEditAction(memCampo, this, [this] { EditFieldText(); });
        right->addWidget(memCampo);
        row->addLayout(right, 2);
        box->addLayout(row, 1);
    }
    Pages->addTab(tabTabla, QStringLiteral("     Tabla Activa    "));

    tabModulo = new QWidget;
    {
        auto* box = new QVBoxLayout(tabModulo);
        auto* row = new QHBoxLayout;
        lblModulo = new QLabel(tabModulo);
        lblId = new QLabel(tabModulo);
        row->addWidget(lblModulo, 1);
        row->addWidget(lblId);
        box->addLayout(row);
        memModulo = HelpTextBox(tabModulo, QStringLiteral("memModulo"));
        AddHelpEditAction(memModulo, this, [this] { EditModuleText(); });
        box->addWidget(memModulo, 1);
    }
    Pages->addTab(tabModulo, QStringLiteral("      Módulo      "));

    tabTemas = new QWidget;
    {
        auto* row = new QHBoxLayout(tabTemas);
        auto* left = new QVBoxLayout;
        left->addWidget(new QLabel(QStringLiteral("Menú / Opciones"), tabTemas));
        lstTemas = new QListWidget(tabTemas);
        lstTemas->setObjectName(QStringLiteral("lstTemas"));
        left->addWidget(lstTemas);
        row->addLayout(left, 1);
        auto* right = new QVBoxLayout;
        lblTema = new QLabel(tabTemas);
        right->addWidget(lblTema);
        memTema = HelpTextBox(tabTemas, QStringLiteral("memTema"));
        AddHelpEditAction(memTema, this, [this] { EditTopicText(); });
        right->addWidget(memTema);
        row->addLayout(right, 2);
    }
    Pages->addTab(tabTemas, QStringLiteral("Menú / Opciones"));

    tabNotas = new QWidget;
    {
        auto* box = new QVBoxLayout(tabNotas);
        memNotas = HelpTextBox(tabNotas, QStringLiteral("memNotas"));
        box->addWidget(memNotas, 1);
        btnNota = new QPushButton(QStringLiteral("Crear / Modificar Nota"), tabNotas);
        btnNota->setObjectName(QStringLiteral("btnNota"));
        connect(btnNota, &QPushButton::clicked, this, [this] { EditNotes(); });
        box->addWidget(btnNota, 0, Qt::AlignRight);
    }
    Pages->addTab(tabNotas, QStringLiteral("Notas"));

    // Connected before FillFromCaller runs, so its setCurrentRow calls already load the first
    // texts.
    connect(lstCampos, &QListWidget::currentRowChanged, this, [this] { ShowFieldText(); });
    connect(lstTemas, &QListWidget::currentRowChanged, this, [this] { ShowTopicText(); });

    // Takes a caption and a text, and returns true only when the user confirmed. On false the text
    // is unchanged and the edit methods store nothing.
    EditText = [this](const QString& caption, QString& text) {
        std::unique_ptr<TkxRichEdit> editor(new TkxRichEdit(this));
        editor->SetClassName(QStringLiteral("TkxRichEdit"));
        editor->AfterConstruction();
        editor->SetTitle(caption);
        ShowHelpText(editor->Editor(), text);
        if (editor->ShowModuleDialog() != mrOk) return false;
        // toHtml returns a complete HTML document even for an empty editor, so a confirmed text is
        // never an empty string.
        text = editor->Editor()->toHtml();
        return true;
    };
    // The cast gives null when the caller is not a module window; FillFromCaller then works with
    // an empty id and caption.
    m_caller = qobject_cast<TkxModuleForm*>(Link().Caller.data());
    FillFromCaller();
}

// Finds the caller's data set first, as main data set of a database window or as the zoomed one of
// a zoom window; other windows have none and get no table texts. Then it fills table, module and
// topics in that order.
void TkxHelpForm::FillFromCaller()
{
    // Errors while filling are swallowed: the window shows what it could read.
    TDataSet* ds = nullptr;
    if (auto* dbForm = qobject_cast<TkxModuleDBForm*>(m_caller.data())) ds = dbForm->MainDataSet();
    else if (auto* zoom = qobject_cast<TkxDBZoomForm*>(m_caller.data())) {
        ds = zoom->ZoomedDataSet();
        m_zoom = ds != nullptr;
        // Each step to the zoomed field may be null; m_zoomField then stays empty and the first
        // field remains selected.
        if (zoom->Sheet() && zoom->Sheet()->CurrentNode() && zoom->Sheet()->CurrentNode()->Field())
            m_zoomField = zoom->Sheet()->CurrentNode()->Field()->FieldName();
    }
    m_moduleId = m_caller ? m_caller->ClassName() : QString();
    const QString caption = m_caller ? m_caller->DisplayTitle() : QString();
    lblModulo->setText(caption);
    lblId->setText(QStringLiteral("Id: ") + m_moduleId + QStringLiteral("  "));
    SetTitle(QStringLiteral("Ayuda de ") + caption);
    try {
        if (ds) {
            m_table = HelpTableOfComponent(ds->Name());
            lblTabla->setText(m_table);
            for (TField* field : ds->Fields()) {
                // Fields hidden in the data set are left out, and so they do not appear in
                // TableSummary either.
                if (!field->Visible()) continue;
                auto* item = new QListWidgetItem(field->DisplayLabel(), lstCampos);
                // The list shows the display label, but texts are stored under the field name,
                // which travels with the item.
                item->setData(Qt::UserRole, field->FieldName());
            }
            ShowHelpText(memTabla, HelpText(m_tables, {m_table, kHelpLanguage}));
            // Selecting the row fires currentRowChanged, and ShowFieldText loads the text.
            if (lstCampos->count() > 0) lstCampos->setCurrentRow(0);
            // A zoom window's help starts on the zoomed field.
            for (int i = 0; i < lstCampos->count() && !m_zoomField.isEmpty(); ++i)
                if (lstCampos->item(i)->data(Qt::UserRole).toString() == m_zoomField) lstCampos->setCurrentRow(i);
        }
        // Must come after the field list is filled, because TableSummary walks that list when the
        // module has no text of its own.
        ReadModuleTexts();
        for (QMenu* menu : HelpTopicsOf(m_caller)) {
            auto* item = new QListWidgetItem(HelpCaptionOf(menu->title()).trimmed(), lstTemas);
            // The menu's object name is the key of the topic's text; the caption is only for
            // display.
            item->setData(Qt::UserRole, menu->objectName());
        }
        if (lstTemas->count() > 0) lstTemas->setCurrentRow(0);
    } catch (const EkxBase&) {
    }
}

void TkxHelpForm::AfterShowModule()
{
    if (m_table.isEmpty() && tabTabla) {
        // removeTab takes the page out of the tabs without deleting it, so the pointers to its
        // widgets stay valid.
        Pages->removeTab(Pages->indexOf(tabTabla));
        Pages->setCurrentWidget(tabModulo);
        memModulo->setFocus();
    } else if (m_zoom) {
        Pages->setCurrentWidget(tabTabla);
    } else if (m_ownText) {
        // A window with a text of its own opens on it; one without stays
        // on its table's and fields' texts.
        Pages->setCurrentWidget(tabModulo);
    }
}

void TkxHelpForm::ReadModuleTexts()
{
    const QString own = HelpText(m_modules, {m_moduleId, kHelpLanguage});
    // Judged by the readable text, so a module text that was edited down to nothing counts as none
    // and the table's summary is shown again.
    m_ownText = !PlainHelpText(own).isEmpty();
    if (m_ownText) ShowHelpText(memModulo, own);
    else memModulo->setPlainText(TableSummary());
    ShowHelpText(memNotas, HelpText(m_modules, {m_moduleId, kHelpLanguage}, QStringLiteral("Notas")));
}

// Joins the table's text and each field's text with blank lines, for example "Table text", then
// "Label: field text". Fields without readable text are skipped, and without a table the result is
// empty.
QString TkxHelpForm::TableSummary() const
{
    if (m_table.isEmpty()) return {};
    QStringList parts;
    const QString table = PlainHelpText(HelpText(m_tables, {m_table, kHelpLanguage}));
    if (!table.isEmpty()) parts << table;
    for (int i = 0; i < lstCampos->count(); ++i) {
        const QListWidgetItem* item = lstCampos->item(i);
        const QString text =
            PlainHelpText(HelpText(m_fields, {m_table, kHelpLanguage, item->data(Qt::UserRole).toString()}));
        if (!text.isEmpty()) parts << item->text() + QStringLiteral(": ") + text;
    }
    return parts.join(QStringLiteral("\n\n"));
}

// Runs on each change of the selected row and again after an edit. With no row selected, the label
// and the text are cleared without a query.
void TkxHelpForm::ShowFieldText()
{
    QListWidgetItem* item = lstCampos->currentItem();
    const QString field = item ? item->data(Qt::UserRole).toString() : QString();
    lblCampo->setText(field);
    try {
        ShowHelpText(memCampo, field.isEmpty() ? QString() : HelpText(m_fields, {m_table, kHelpLanguage, field}));
    } catch (const EkxBase&) {
    }
}

void TkxHelpForm::ShowTopicText()
{
    QListWidgetItem* item = lstTemas->currentItem();
    lblTema->setText(item ? item->text() : QString());
    // A menu without an object name has no key to look up, so its text box is emptied.
    const QString topic = item ? item->data(Qt::UserRole).toString() : QString();
    try {
        ShowHelpText(memTema, topic.isEmpty() ? QString() : HelpText(m_topics, {m_moduleId, kHelpLanguage, topic}));
    } catch (const EkxBase&) {
    }
}

// Warns the user itself when access is missing, so callers just return. They test for a selection
// or a table first, which avoids a warning where there is nothing to edit.
bool TkxHelpForm::MayEdit() const
{
    if (Session().UserRestrictedAreaAccess) return true;
    ShowWarning(kHelpNoPermissionText);
    return false;
}

void TkxHelpForm::EditFieldText()
{
    QListWidgetItem* item = lstCampos->currentItem();
    if (!item || !MayEdit()) return;
    const QString field = item->data(Qt::UserRole).toString();
    QString text = HelpText(m_fields, {m_table, kHelpLanguage, field});
    if (!EditText || !EditText(m_table + QStringLiteral(" - ") + field, text)) return;
    // A field's text goes under a table row. When the table has none yet, one is created with an
    // empty text; an existing row is left alone so that its text is not overwritten.
    if (!m_tables->SelectByPK(VarArrayOf({Variant(m_table), Variant(kHelpLanguage)})))
        StoreHelpText(m_tables, {m_table, kHelpLanguage}, QString());
    StoreHelpText(m_fields, {m_table, kHelpLanguage, field}, text);
    // Reads the text back from the table, so the box shows what was stored.
    ShowFieldText();
}

void TkxHelpForm::EditTableText()
{
    if (m_table.isEmpty() || !MayEdit()) return;
    QString text = HelpText(m_tables, {m_table, kHelpLanguage});
    if (!EditText || !EditText(m_table, text)) return;
    StoreHelpText(m_tables, {m_table, kHelpLanguage}, text);
    ShowHelpText(memTabla, HelpText(m_tables, {m_table, kHelpLanguage}));
}

void TkxHelpForm::EditModuleText()
{
    if (!MayEdit()) return;
    QString text = HelpText(m_modules, {m_moduleId, kHelpLanguage});
    if (!EditText || !EditText(m_moduleId, text)) return;
    StoreHelpText(m_modules, {m_moduleId, kHelpLanguage}, text);
    // Rereads through ReadModuleTexts because the edit can change whether the module has a text of
    // its own, and with it the choice between that text and the summary.
    ReadModuleTexts();
}

void TkxHelpForm::EditNotes()
{
    if (!MayEdit()) return;
    QString text = HelpText(m_modules, {m_moduleId, kHelpLanguage}, QStringLiteral("Notas"));
    if (!EditText || !EditText(m_moduleId + QStringLiteral(" - Notas"), text)) return;
    // The notes share the row of the module's text. An existing row is edited in the "Notas" field
    // only, so the help text stays; a new row needs its two key fields before Post().
    if (m_modules->SelectByPK(VarArrayOf({Variant(m_moduleId), Variant(kHelpLanguage)}))) {
        m_modules->Edit();
    } else {
        m_modules->Append();
        m_modules->FieldByName(QStringLiteral("Modulo"))->SetAsString(m_moduleId);
        m_modules->FieldByName(QStringLiteral("Idioma"))->SetAsString(kHelpLanguage);
    }
    m_modules->FieldByName(QStringLiteral("Notas"))->SetAsString(text);
    m_modules->Post();
    ReadModuleTexts();
}

// Builds a starting text with one bracketed heading per menu entry: "&Abrir", a separator and
// "&Cerrar" give "[Abrir]" and "[Cerrar]", each followed by three line breaks. An unknown topic
// gives an empty string.
QString TkxHelpForm::TopicTemplate(const QString& topic) const
{
    QString out;
    for (QMenu* menu : HelpTopicsOf(m_caller)) {
        if (menu->objectName() != topic) continue;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) out += u'[' + HelpCaptionOf(action->text()) + QStringLiteral("]\n\n\n");
    }
    return out;
}

void TkxHelpForm::EditTopicText()
{
    QListWidgetItem* item = lstTemas->currentItem();
    if (!item || !MayEdit()) return;
    const QString topic = item->data(Qt::UserRole).toString();
    QString text = HelpText(m_topics, {m_moduleId, kHelpLanguage, topic});
    // The template is only proposed in the editor; it is stored if the user confirms, and a
    // cancelled edit leaves the topic without text.
    if (text.isEmpty()) text = TopicTemplate(topic);
    if (!EditText || !EditText(m_moduleId + QStringLiteral(" - ") + topic, text)) return;
    // As with fields and their table, the module's row is created empty when it is missing, before
    // the topic is stored under it.
    if (!m_modules->SelectByPK(VarArrayOf({Variant(m_moduleId), Variant(kHelpLanguage)})))
        StoreHelpText(m_modules, {m_moduleId, kHelpLanguage}, QString());
    StoreHelpText(m_topics, {m_moduleId, kHelpLanguage, topic}, text);
    ShowTopicText();
}

// Prefers the active window of the MDI area and otherwise takes the application's active window.
// The result is null when neither is a module window.
TkxModuleForm* ActiveHelpWindow(TkxMainForm& frame)
{
    if (QMdiArea* area = frame.MdiArea())
        if (QMdiSubWindow* active = area->activeSubWindow())
            if (auto* window = qobject_cast<TkxModuleForm*>(active->widget())) return window;
    return qobject_cast<TkxModuleForm*>(QApplication::activeWindow());
}

TkxHelpForm* ShowHelpFor(TkxModuleForm* window)
{
    // The help window's own help is the window itself.
    if (auto* help = qobject_cast<TkxHelpForm*>(window)) return help;
    // The cast gives null if the created module is not a TkxHelpForm; nothing is shown then, and
    // the caller receives null.
    auto* help = qobject_cast<TkxHelpForm*>(CreateModule(QStringLiteral("TkxHelpForm"), window));
    if (help) help->ShowModule();
    return help;
}

// Creates the command once for the frame, which owns it, and returns it to the caller.
QAction* InstallHelpCommand(TkxMainForm& frame)
{
    auto* action = new QAction(QStringLiteral("Ayuda"), &frame);
    action->setObjectName(QStringLiteral("actAyuda"));
    action->setToolTip(QStringLiteral("Ayuda (F1)"));
    action->setShortcut(QKeySequence(Qt::Key_F1));
    action->setShortcutContext(Qt::ApplicationShortcut);
    // The window is looked up when the command runs, so the help follows whatever is active then.
    // Errors are shown here, as an exception must not leave a slot.
    QObject::connect(action, &QAction::triggered, &frame, [&frame] {
        try {
            ShowHelpFor(ActiveHelpWindow(frame));
        } catch (const std::exception& e) {
            HandleApplicationException(&frame, e);
        }
    });
    // A shortcut works only for an action that belongs to a widget, so this keeps F1 working when
    // the frame has no toolbar.
    frame.addAction(action);
    if (QToolBar* bar = frame.CoolBar()) {
        bar->addSeparator();
        bar->addAction(action);
    }
    return action;
}

} // namespace app
