// Every master-table screen of the main menu, opened from the menu by an
// administrator on a database the program prepares: each grid screen takes
// a new row through "Nuevo" and "Guardar", changes it, and deletes it
// through "Eliminar...", and each step is read back from the database.
#include "app/appSchema.h"
#include "app/ui/appProgram.h"
#include "app/ui/qzMainForm.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/kxDlgAvancedUser.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulGrid.h"
#include "framework/windows/kxModulsFactory.h"
#include "support/kxTestConnection.h"
#include "support/kxTestSecrets.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace app;

namespace {

// The master screens of the menu: every one must open from it.
const QStringList kMenuMasters = {
    QStringLiteral("GN001"), QStringLiteral("GN002"), QStringLiteral("GN004"), QStringLiteral("GN005"),
    QStringLiteral("GN007"), QStringLiteral("GN008"), QStringLiteral("GN009"), QStringLiteral("GN010"),
    QStringLiteral("GN012"), QStringLiteral("GN013"), QStringLiteral("GN014"), QStringLiteral("GN014B"),
    QStringLiteral("GN026"), QStringLiteral("GN028"), QStringLiteral("GN029"), QStringLiteral("GN030"),
    QStringLiteral("GN031"), QStringLiteral("GN032"), QStringLiteral("GN036"), QStringLiteral("GN039"),
    QStringLiteral("GN040"), QStringLiteral("GN043"), QStringLiteral("GN044"), QStringLiteral("GN045"),
    QStringLiteral("GN053"),
};

// Values a screen's rules need where the generic ones would be refused.
const std::map<QString, std::map<QString, QString>> kValues = {
    // A payment form without counterpart account has instalments.
    {QStringLiteral("GN005"), {{QStringLiteral("NumeroPlazos"), QStringLiteral("1")}}},
    // A BIC has the form of one.
    {QStringLiteral("GN044"), {{QStringLiteral("CodigoBIC"), QStringLiteral("CAIXESBBXXX")}}},
    // The database numbers the row; the user picks a product group (the
    // new company's "General").
    {QStringLiteral("GN010"), {{QStringLiteral("GrupoContableProducto"), QStringLiteral("General")}}},
    // A postcode is of an existing country (the one SetUp adds).
    {QStringLiteral("GN039"), {{QStringLiteral("Pais"), QStringLiteral("XW")}}},
};

class MasterWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        KxPrepareProgram(config);
        presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return r.buttons.testFlag(TMsgDlgBtn::mbYes) ? mrYes : DefaultAnswer(r.buttons, r.defaultButton);
        });
        form = std::make_unique<TqzMainForm>();
        form->AutoStart = false;
        form->CreateFirstCompany = KxAcceptFirstCompany;
        form->Terminate = [] {};
        form->ChooseCompany = [] { return -1; };
        form->Create({});
        KxPointSettingsAtTestDatabase(db);
        form->LoginDialog = [](QString& user, QString& password) {
            user = QStringLiteral("Admin");
            password.clear();
            return true;
        };
        form->AskNewPassword = [](TdcUsuarios2*, const QString&, QString& chosen) {
            chosen = QStringLiteral("Primera#Clave-2024");
            return true;
        };
        form->show();
        form->resize(1100, 720);
        RestrictedAreaDialogHook() = [](const QString&, bool) { return true; };
        form->Start();
        ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
        // The country the postcodes screen's new row names.
        KxConnectTestDatabase(db)->ExecuteDirect(
            QStringLiteral("INSERT INTO Paises (Codigo, Descripcion) VALUES ('XW', 'País de prueba')"));
        messages.clear();
    }
    void TearDown() override
    {
        form.reset();
        RestrictedAreaDialogHook() = {};
        SetMessagePresenter(presenter);
        Session() = TkxSession();
        ModulesCollection().Clear();
    }

    TkxModuleForm* ActiveWindow() const
    {
        QMdiSubWindow* sub = form->MdiArea()->activeSubWindow();
        return sub ? dynamic_cast<TkxModuleForm*>(sub->widget()) : nullptr;
    }
    static void Trigger(TkxModuleForm* w, const char* action)
    {
        QAction* a = w->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->setEnabled(true);
        a->trigger();
        QApplication::processEvents();
    }
    // A value a field of that type and size takes.
    static QString SampleValue(const TField& f, int n)
    {
        switch (f.DataType()) {
        case TFieldType::String:
        case TFieldType::Memo: return QStringLiteral("W%1").arg(n).left(std::max(1, f.Size() > 0 ? f.Size() : 8));
        case TFieldType::Date:
        case TFieldType::DateTime: return QStringLiteral("2026-03-%1").arg(n % 28 + 1, 2, 10, QLatin1Char('0'));
        case TFieldType::Boolean: return QStringLiteral("1");
        default: return QString::number(n); // small: option fields hold positions
        }
    }

    // The values of the current row's data fields, to tell the walk's own
    // row from those the screen had.
    static QString RowText(TDataSet* data)
    {
        QStringList values;
        for (TField* f : data->Fields())
            if (f->FieldKind() == TFieldKind::Data) values << (f->IsNull() ? QStringLiteral("<null>") : f->AsString());
        return values.join(u'|');
    }

    // Opens a screen from the menu and, for a grid screen, adds, changes and
    // deletes a row through its actions.
    void Walk(const QString& code, QStringList& walked);

    QTemporaryDir config;
    TkxTestSecretStore secrets;
    TkxCheapPasswordHashes cheap;
    TkxTestDatabase db;
    QStringList messages;
    TkxMessagePresenter presenter;
    std::unique_ptr<TqzMainForm> form;
};

} // namespace

TEST_F(MasterWindows, EveryMasterScreenOfTheMenuOpensAddsEditsAndDeletesARow)
{
    QStringList walked;
    for (const QString& code : kMenuMasters) {
        SCOPED_TRACE(code.toStdString());
        try {
            Walk(code, walked);
        } catch (const std::exception& e) {
            ADD_FAILURE() << code.toStdString() << ": " << e.what();
        }
    }
    EXPECT_FALSE(walked.isEmpty());
    std::cout << "walked: " << walked.join(u' ').toStdString() << std::endl;
}

void MasterWindows::Walk(const QString& code, QStringList& walked)
{
    TkxModule* entry = ModulesCollection().Find(code);
    ASSERT_NE(entry, nullptr) << "not in the menu";
    ASSERT_TRUE(IsModuleClassRegistered(QStringLiteral("Tqz") + code));
    messages.clear();
    form->ExecuteCode(code);
    QApplication::processEvents();
    TkxModuleForm* window = ActiveWindow();
    ASSERT_NE(window, nullptr) << messages.join(u'|').toStdString();
    auto* grid = dynamic_cast<TkxModuleFormGrid*>(window);
    TDataSet* data = grid ? grid->GetGridDataSet() : nullptr;
    if (!data || data->ReadOnly()) {
        window->close();
        QApplication::processEvents();
        return; // a finder, query or record screen: it opens
    }
    const int before = data->RecordCount();
    QSet<QString> had;
    for (data->First(); !data->Eof(); data->Next()) had << RowText(data);
    auto* query = dynamic_cast<TkxTableQuery*>(data);
    const auto isKey = [query](TField* f) { return query && query->GetPrimaryKeyList().contains(f); };

    // Nuevo, the fields the row needs, Guardar.
    Trigger(window, "actNew");
    ASSERT_TRUE(data->State() == TDataSetState::Insert) << messages.join(u'|').toStdString();
    const auto extra = kValues.find(code);
    int n = 1;
    for (TField* f : data->Fields()) {
        if (f->Calculated() || f->ReadOnly() || f->FieldKind() != TFieldKind::Data) continue;
        if (extra != kValues.end() && extra->second.count(f->FieldName())) {
            f->SetAsString(extra->second.at(f->FieldName()));
            continue;
        }
        if (!f->IsNull() || !(f->Required() || isKey(f))) continue;
        if (f->DataType() == TFieldType::AutoInc) continue; // the database numbers it, as for a user
        try {
            f->SetAsString(SampleValue(*f, n++));
        } catch (const std::exception&) {
            f->SetAsInteger(1); // an option field takes the text of an option: the first
        }
    }
    Trigger(window, "actSave");
    ASSERT_TRUE(data->State() == TDataSetState::Browse) << messages.join(u'|').toStdString();
    Trigger(window, "actRefresh");
    ASSERT_EQ(data->RecordCount(), before + 1) << messages.join(u'|').toStdString();
    // The row added is the one changed and deleted (rows the company was
    // made with are used by others).
    bool added = false;
    for (data->First(); !added && !data->Eof();)
        if (had.contains(RowText(data))) data->Next();
        else added = true;
    ASSERT_TRUE(added);

    // Modificar: a free text field (no key, no code picked from a list,
    // whose values must exist) takes a new value.
    const auto isLookup = [](const TField* f) {
        const TkxFieldAnnex* annex = GetFieldAnnex(f);
        return annex && (annex->LookupList || annex->LookupListClass);
    };
    TField* text = nullptr;
    for (TField* f : data->Fields())
        if (!text && f->DataType() == TFieldType::String && !f->ReadOnly() && f->FieldKind() == TFieldKind::Data &&
            !isKey(f) && !isLookup(f) && f->Size() >= 6)
            text = f;
    if (text) {
        const QString name = text->FieldName();
        data->Edit();
        text->SetAsString(QStringLiteral("CAMBIO"));
        Trigger(window, "actSave");
        Trigger(window, "actRefresh");
        bool found = false;
        for (data->First(); !data->Eof(); data->Next())
            if (data->FieldByName(name)->AsString() == QLatin1String("CAMBIO")) found = true;
        EXPECT_TRUE(found) << name.toStdString() << " " << messages.join(u'|').toStdString();
        for (data->First(); !data->Eof(); data->Next())
            if (data->FieldByName(name)->AsString() == QLatin1String("CAMBIO")) break;
    }

    // Eliminar... (the question is answered Yes).
    Trigger(window, "actDelete");
    Trigger(window, "actRefresh");
    EXPECT_EQ(data->RecordCount(), before) << messages.join(u'|').toStdString();
    walked << code;
    window->close();
    QApplication::processEvents();
}
