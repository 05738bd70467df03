// A batch blocked by one program while another posts exits of it, once per
// backend: once both have ended, every exit written was written before the
// block (the block's own transaction saw it), every later one was refused
// with the block's reason, and the history has the block.
#include "stockDatabase.h"

#include "support/kxTestConnection.h"
#include "support/kxTestWorkers.h"

#include <QProcess>

namespace {

class LotesBloqueoProgramas : public StockDatabase {
protected:
    std::unique_ptr<QProcess> Programa(const QStringList& argumentos)
    {
        return KxStartWorkerProgram(db, QStringLiteral(KX_STOCK_WORKER), argumentos);
    }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql); }
};

TEST_F(LotesBloqueoProgramas, AnExitEitherCommitsBeforeTheBlockOrIsRefused)
{
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'ALM', 'Central')"));
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, Trazabilidad) VALUES (1, 'B', 'Con lotes', 1)"));
    KxExecWithDates(*conn, QStringLiteral("INSERT INTO ProductosLotes (Empresa, Producto, Lote, FechaCaducidad, Bloqueado, Fecha, Motivo) "
                                          "VALUES (1, 'B', 'LB', '2027-06-30 00:00:00', 0, '2026-01-01 00:00:00', 'Recibido')"));
    std::unique_ptr<QProcess> salidas = Programa({QStringLiteral("lote-salidas"), QStringLiteral("3000")});
    ASSERT_EQ(KxReadWorkerLine(*salidas).toStdString(), "started\n") << salidas->readAllStandardError().constData();
    std::unique_ptr<QProcess> bloqueo = Programa({QStringLiteral("lote-bloquear")});
    const QStringList bloqueado = QString::fromUtf8(KxReadWorkerLine(*bloqueo)).trimmed().split(u' ');
    KxExpectWorkerEndsWell(*bloqueo);
    const QStringList hecho = QString::fromUtf8(KxReadWorkerLine(*salidas)).trimmed().split(u' ');
    KxExpectWorkerEndsWell(*salidas);
    ASSERT_EQ(bloqueado.size(), 2);
    ASSERT_EQ(bloqueado[0], QStringLiteral("blocked"));
    ASSERT_EQ(hecho.size(), 3);
    ASSERT_EQ(hecho[0], QStringLiteral("done"));
    // The exits written are those the block saw: none after it.
    EXPECT_EQ(hecho[1], bloqueado[1]);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DiarioMovProductosLin WHERE Numero = 'K2'")), QStringList{bloqueado[1]});
    // The exits after the block were refused (the program stops at three).
    EXPECT_EQ(hecho[2], QStringLiteral("3"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Bloqueado, Motivo, Usuario FROM ProductosLotesMotivosBloqueo WHERE Lote = 'LB'")),
              QStringList{QStringLiteral("1|Reclamación|7")});
}

} // namespace
