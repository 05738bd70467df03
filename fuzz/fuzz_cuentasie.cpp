// libFuzzer target of the chart-of-accounts import (TqzZEVCuentasIE): the
// input is the text file (Windows-1252 bytes), read into the chart of a
// company of 5 levels and 8-digit sub-accounts on an SQLite database made
// once in a temporary folder and emptied after each input. The import must
// never crash nor throw anything but the program's own errors, and
// whatever it writes, every code of the chart is one of the chart's shape.
#include "accounting/accountingLibrary.h"
#include "accounting/accountingSchema.h"
#include "accounting/qzZEVCuentasIE.h"
#include "accounting/zevUtils.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct TChartDatabase {
    QTemporaryDir dir;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<accounting::TqzZEVCuentasIE> import;
    QString file;

    TChartDatabase()
    {
        if (!dir.isValid()) std::abort();
        masters::RegistroEmpresaActiva().ContableNivelesPC = 5;
        masters::RegistroEmpresaActiva().ContableSubcuentasLong = 8;
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 7;
        Session().AuditDataChanges = false;
        RegisterLibraries({&accounting::Library()});
        conn = std::make_unique<TkxConnection>();
        conn->SetBackend(TkxBackend::SQLite);
        conn->SetDatabase(dir.filePath(QStringLiteral("plan.db")));
        conn->Open();
        CreateTables(*conn, FrameworkTables());
        CreateTables(*conn, masters::MastersTables());
        CreateTables(*conn, portfolio::PortfolioTables());
        CreateTables(*conn, accounting::AccountingTables());
        import = std::make_unique<accounting::TqzZEVCuentasIE>(nullptr, conn.get());
        file = dir.filePath(QStringLiteral("plan.txt"));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made once and never destroyed: the program ends without tearing down
    // the connection after the registries it uses.
    static TChartDatabase& db = *new TChartDatabase;
    {
        QFile f(db.file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    try {
        db.import->Importar(db.file);
    } catch (const EkxBase&) {
        // A refused file or account: the import's own message.
    }
    TkxQuery q;
    q.SetConnection(db.conn.get());
    q.SetSQLText(QStringLiteral("SELECT Cuenta FROM ZEVCuentas"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        if (!accounting::IsCodigoCuentaValido(q.Fields()[0]->AsString())) std::abort();
    q.Close();
    db.conn->ExecuteDirect(QStringLiteral("DELETE FROM ZEVCuentas"));
    return 0;
}
