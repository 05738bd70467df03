// The tests' side of their helper programs (see kxWorkerDatabase.h): a
// program started on the test database, its first line read, its end
// checked.
#pragma once

#include "support/kxTestDb.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <memory>

// Starts the program on the test database ("sqlite" and the file, or
// "postgresql" and the schema), then the further arguments.
std::unique_ptr<QProcess> KxStartWorkerProgram(const TkxTestDatabase& db, const QString& program, const QStringList& arguments);

// What the program writes up to the end of its first line, or all it
// writes if it ends first.
QByteArray KxReadWorkerLine(QProcess& program);

// Waits for the program, however long it takes (the test run's time-out
// catches a hang), and expects it to end well: exit code 0, nothing on its
// error output.
void KxExpectWorkerEndsWell(QProcess& program);
