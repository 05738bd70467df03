/*
 * Keeps per-user state for a module window in rows selected by the window's class name. The
 * constructor settles which connection to use, LoadUserSettings fetches the user's rows, and from
 * then on the Read and Write methods pass straight to the row set of the user or to that of all
 * users. AfterShowModule places the window from the stored position, so the settings have to be
 * loaded before the window is shown; SaveUserSettings stores a position when the bounds have
 * changed since. Design import and export use the same connection and key, after a check of the
 * user's right.
 */
#include "framework/windows/kxModulsStore.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// PlaceWindow reads and SaveUserSettings writes under this one name; after a change, positions
// already stored would no longer be found.
const QString kPosition = QStringLiteral("Position");

// Shows the hourglass while it lives.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each set needs its restore; the destructor gives it
    // even when an exception leaves the block.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Members are destroyed in reverse order, so ownConnection, declared before user and common,
// outlives the row sets that were given its pointer. It stays empty while the main connection is
// used.
struct TkxModuleStoreForm::Private {
    TkxConnection* connection = nullptr;
    std::unique_ptr<TkxConnection> ownConnection;
    std::unique_ptr<TdcFormsUser> user;
    std::unique_ptr<TdcFormsUser> common;
    QRect remembered;
    bool cascaded = false;
};

TkxModuleStoreForm::TkxModuleStoreForm(QObject* caller, bool embedded)
    : TkxModuleForm(caller, embedded), d(new Private)
{
    d->connection = MainConnection();
    // Without a main connection the window opens one and owns it for its lifetime; otherwise it
    // only borrows the main one and must not delete it.
    if (!d->connection) {
        d->ownConnection = CreateFormsConnection();
        d->ownConnection->Open(); // a failure propagates from the constructor
        d->connection = d->ownConnection.get();
    }
    d->user = std::make_unique<TdcFormsUser>(d->connection);
}

TkxModuleStoreForm::~TkxModuleStoreForm() = default;

TkxConnection* TkxModuleStoreForm::Connection() const { return d->connection; }

bool TkxModuleStoreForm::Cascaded() const { return d->cascaded; }

void TkxModuleStoreForm::LoadUserVariables()
{
    // The class name is known once the factory has named the window, so the
    // rows are loaded with the user settings rather than in the constructor.
    try {
        d->user->Select(SettingsKey(), CurrentUserNumber());
        // A user with rows is done here. Otherwise the rows of user 0 are copied to him within the
        // current company and selected again, since the first Select found none. If nothing gets
        // copied, the set stays empty and the next load tries the copy again.
        if (!d->user->IsEmpty()) return;
        TspUsuarioCopiarParamsModelo copy(d->connection);
        copy.ModuloID = SettingsKey();
        copy.EmpresaOrigen = CurrentCompany();
        copy.UsuarioOrigen = 0;
        copy.EmpresaDestino = CurrentCompany();
        copy.UsuarioDestino = CurrentUserNumber();
        copy.Execute();
        d->user->Select(SettingsKey(), CurrentUserNumber());
    } catch (const std::exception&) {
        // Variables that cannot be read give their defaults; the user is not told.
    }
}

void TkxModuleStoreForm::LoadUserSettings()
{
    TkxModuleForm::LoadUserSettings();
    LoadUserVariables();
}

TdcFormsUser& TkxModuleStoreForm::CommonVariables()
{
    // Built at first use, by which time the class name that selects the rows must be set. The
    // member is assigned before Select runs, so later calls do not repeat a failed Select.
    if (!d->common) {
        d->common = std::make_unique<TdcFormsUser>(d->connection);
        try {
            d->common->Select(SettingsKey(), -1);
        } catch (const std::exception&) {
            // No rows: every read gives its default.
        }
    }
    return *d->common;
}

QString TkxModuleStoreForm::ReadUserString(const QString& name, const QString& def) { return d->user->ReadString(name, def); }
void TkxModuleStoreForm::WriteUserString(const QString& name, const QString& value) { d->user->WriteString(name, value); }
int TkxModuleStoreForm::ReadUserInteger(const QString& name, int def) { return d->user->ReadInteger(name, def); }
void TkxModuleStoreForm::WriteUserInteger(const QString& name, int value) { d->user->WriteInteger(name, value); }
bool TkxModuleStoreForm::ReadUserBool(const QString& name, bool def) { return d->user->ReadBool(name, def); }
void TkxModuleStoreForm::WriteUserBool(const QString& name, bool value) { d->user->WriteBool(name, value); }
QString TkxModuleStoreForm::ReadUserMemo(const QString& name, const QString& def) { return d->user->ReadMemo(name, def); }
void TkxModuleStoreForm::WriteUserMemo(const QString& name, const QString& text) { d->user->WriteMemo(name, text); }

// Component variables: the object text of a component.
void TkxModuleStoreForm::ReadUserObject(const QString& name, QObject* component) { d->user->ReadObject(name, component); }
void TkxModuleStoreForm::WriteUserObject(const QString& name, const QObject* component)
{
    d->user->WriteObject(name, component);
}

QString TkxModuleStoreForm::ReadCommonString(const QString& name, const QString& def)
{
    return CommonVariables().ReadString(name, def);
}
void TkxModuleStoreForm::WriteCommonString(const QString& name, const QString& value)
{
    CommonVariables().WriteString(name, value, false);
}
int TkxModuleStoreForm::ReadCommonInteger(const QString& name, int def) { return CommonVariables().ReadInteger(name, def); }
void TkxModuleStoreForm::WriteCommonInteger(const QString& name, int value) { CommonVariables().WriteInteger(name, value); }
bool TkxModuleStoreForm::ReadCommonBool(const QString& name, bool def) { return CommonVariables().ReadBool(name, def); }
void TkxModuleStoreForm::WriteCommonBool(const QString& name, bool value) { CommonVariables().WriteBool(name, value); }

// ------------------------------------------------------------ placement

QRect TkxModuleStoreForm::Bounds() const
{
    // Inside the MDI area the sub window is what moves, and its geometry is relative to the area;
    // a free window uses its own. SetBounds makes the same choice, so a rectangle read here can be
    // written back there.
    if (QMdiSubWindow* sub = SubWindow()) return sub->geometry();
    return geometry();
}

void TkxModuleStoreForm::SetBounds(const QRect& bounds)
{
    if (QMdiSubWindow* sub = SubWindow()) sub->setGeometry(bounds);
    else setGeometry(bounds);
}

void TkxModuleStoreForm::AfterShowModule()
{
    TkxModuleForm::AfterShowModule();
    // A docked window is not placed, so it gets no remembered rectangle either.
    if (Docked()) return;
    try {
        PlaceWindow();
    } catch (const std::exception&) {
        // A window that cannot be placed stays where it opened.
    }
}

void TkxModuleStoreForm::PlaceWindow()
{
    QMdiArea* area = ModuleMdiArea();
    const QSize client = area ? area->viewport()->size() : QSize();
    const QString stored = ReadUserString(kPosition, QString());
    QRect r = Bounds();
    if (!stored.isEmpty()) {
        // A stored position is applied as it is, even on a smaller main window.
        r = RestoreFormBounds(stored, r);
    } else {
        // Fitting comes first because the quarter rule needs the final size.
        FitToContent();
        r = Bounds();
        // A quarter of the free space goes to the left and the top: a window 400 wide in an area
        // 1200 wide gets left = 200. If the window is the larger, say 400 in 300, left is -25 and
        // the right edge 375 passes 300, so 6 is used. Without an area, client is -1 by -1, which
        // leads to 6 as well.
        int left = (client.width() - r.width()) / 4, top = (client.height() - r.height()) / 4;
        if (left + r.width() > client.width()) left = 6;
        if (top + r.height() > client.height()) top = 6;
        r.moveTo(left, top);
    }
    // Cascade below the last normal window of the same class (line-report
    // previews never cascade).
    if (area && SettingsKey().compare(QStringLiteral("TkxModuleLReportPreview"), Qt::CaseInsensitive) != 0) {
        const QList<QMdiSubWindow*> subs = area->subWindowList(QMdiArea::CreationOrder);
        for (qsizetype i = subs.size() - 1; i >= 0; --i) {
            QMdiSubWindow* sub = subs[i];
            auto* other = qobject_cast<TkxModuleStoreForm*>(sub->widget());
            // The cast gives null for a window that is not a store window, and those of another
            // class are passed over too.
            if (!other || other == this || other->ClassName() != ClassName()) continue;
            if (sub->isMinimized() || sub->isMaximized()) continue;
            // Just the corner moves, for example to 120, 100 for a window at 100, 80; the size
            // stays. This replaces even a stored position, and the flag keeps SaveUserSettings
            // from storing the shifted place.
            r.moveTo(sub->geometry().left() + 20, sub->geometry().top() + 20);
            d->cascaded = true;
        }
    }
    SetBounds(r);
    // Read back instead of copied from r, because the window may adjust the rectangle it is given;
    // SaveUserSettings must compare with the bounds really in effect.
    d->remembered = Bounds();
}

void TkxModuleStoreForm::SaveUserSettings()
{
    TkxModuleForm::SaveUserSettings();
    // The remembered rectangle is null until PlaceWindow has run to its end, so a window whose
    // placing failed stores nothing.
    if (Docked() || d->cascaded || d->remembered.isNull()) return;
    // The state is asked of the same widget whose geometry Bounds returns.
    const QWidget* frame = SubWindow() ? static_cast<const QWidget*>(SubWindow()) : this;
    if (frame->isMinimized() || frame->isMaximized()) return;
    const QRect r = Bounds();
    // An unmoved window writes nothing, so one placed by the quarter rule is placed by it again
    // next time.
    if (r == d->remembered) return;
    WriteUserString(kPosition, FormBoundsToText(r));
}

// ------------------------------------------------------------ designs

bool TkxModuleStoreForm::CanDesign() { return Session().UserCanDesign; }

void TkxModuleStoreForm::CheckDesignRight()
{
    if (!CanDesign()) throw EkxException(QStringLiteral("No tiene permisos para realizar esta acción."));
}

bool TkxModuleStoreForm::AskDesignFileName(bool forSaving, QString& fileName)
{
    const QString filter = QStringLiteral("Modulos (*.xml *.XML)");
    const QString chosen =
        forSaving ? QFileDialog::getSaveFileName(this, QStringLiteral("Exportar Diseño Módulo"), fileName, filter)
                  : QFileDialog::getOpenFileName(this, QStringLiteral("Importar Diseño Módulo"), fileName, filter);
    // Cancelling gives an empty name and leaves fileName as it came in.
    if (chosen.isEmpty()) return false;
    fileName = chosen;
    // A name is completed only when it has no suffix: Ventas becomes Ventas.XML, while Ventas.xml
    // and Ventas.v2 stay as they are.
    if (forSaving && QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".XML");
    return true;
}

void TkxModuleStoreForm::ImportDesign(const QString& name, int type)
{
    // Checked before the dialog opens, so without the right the exception leaves the method with
    // nothing asked or changed.
    CheckDesignRight();
    QString fileName = QDir(QCoreApplication::applicationDirPath()).filePath(SettingsKey() + QStringLiteral(".xml"));
    if (!AskDesignFileName(false, fileName)) return;
    bool imported = false;
    {
        // The inner block restores the cursor before one of the messages below is shown.
        WaitCursor wait;
        imported = TkxModulesXML().ImportModule(fileName, type, d->connection, name, SettingsKey());
    }
    if (imported) {
        ShowMessageKind(QStringLiteral("Para ver los cambios es necesario cerrar el formulario y volverlo a abrir."),
                        QString(), TMsgDlgType::mtInformation);
        close();
    } else {
        ShowError(QStringLiteral("No se han encontrado ningun diseño valido para este módulo."));
    }
}

void TkxModuleStoreForm::ExportDesign(const QString& name, int type)
{
    CheckDesignRight();
    QString fileName = QDir(QCoreApplication::applicationDirPath()).filePath(SettingsKey() + QStringLiteral(".xml"));
    if (!AskDesignFileName(true, fileName)) return;
    // Created after the file dialog, so the hourglass covers just the export and goes away on
    // return or on an exception.
    WaitCursor wait;
    TkxModulesXML().ExportModule(fileName, type, d->connection, DisplayTitle(), name, SettingsKey());
}
