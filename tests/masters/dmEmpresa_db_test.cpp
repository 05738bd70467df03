// The company record refuses parameters that no database stores as they
// are, on every path that saves them.
#include "masters/dmEmpresa.h"
#include "masters/mastersSchema.h"
#include "masters/pcEditorEmpresa.h"
#include "masters/qzParametrosEmpresa.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

#include <functional>

using namespace masters;

namespace {

class CompanyRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().AuditDataChanges = false;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, MastersTables());
        });
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre, Parametros) VALUES (3, 'Tres', 'Moneda=EUR')"));
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    QStringList Stored() { return KxQueryRows(*conn, QStringLiteral("SELECT Parametros FROM Empresa WHERE ID = 3")); }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

} // namespace

// Half of a character pair (a lone surrogate) once read back as an empty
// text: every way of saving a parameter now refuses it, naming the
// parameter, and the stored parameters stay as they were. A whole pair (an
// emoji) is stored and reads back.
TEST_F(CompanyRecord, AParameterWithHalfACharacterPairIsRefusedOnSave)
{
    const QString lone = QStringLiteral("Banco ") + QChar(0xD83D) + QStringLiteral(" Central");
    const struct {
        const char* path;
        std::function<void(const QString& value)> save;
    } paths[] = {
        {"one parameter", [&](const QString& v) { SetParametroEmpresa(conn.get(), 3, QStringLiteral("BancoNombre"), v); }},
        {"the parameters' Save",
         [&](const QString& v) {
             TqzParametrosEmpresa p(conn.get(), 3);
             p.Lista().SetValue(QStringLiteral("BancoNombre"), v);
             p.Save();
         }},
        {"the company editor",
         [&](const QString& v) {
             TpcEditorEmpresa editor(conn.get());
             editor.OpenForEdit(3);
             editor.Lista().SetValue(QStringLiteral("BancoNombre"), v);
             editor.Save(3, QStringLiteral("Tres"), QString(), QDateTime());
         }},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.path);
        try {
            p.save(lone);
            ADD_FAILURE() << "saved";
        } catch (const EStop& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("El parámetro \"BancoNombre\" de la empresa contiene un carácter no válido (U+D83D, "
                                                  "la mitad de un par): no se puede guardar."));
        }
        EXPECT_EQ(Stored(), QStringList{QStringLiteral("Moneda=EUR")});
    }
    const QString pair = QStringLiteral("Banco \U0001F3E6 Central");
    SetParametroEmpresa(conn.get(), 3, QStringLiteral("BancoNombre"), pair);
    EXPECT_EQ(GetParametroEmpresa(conn.get(), 3, QStringLiteral("BancoNombre")), pair);
}
