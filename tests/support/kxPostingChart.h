// The chart and fiscal year a posting test needs in an open database whose
// accounting tables exist.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class TkxConnection;

// In company `empresa`: the fiscal year `ejercicio` (1 January to 31
// December, open, the entry counter at 1, the book counters empty) unless
// it exists, and a chart of 5 levels and 8-digit sub-accounts holding every
// account of `cuentas` with every parent of lengths 1 to 4. Existing rows
// are kept; one transaction (joining the caller's when one is open).
// The first column of the rows a statement without parameters reads, as
// trimmed texts (nulls left out).
QStringList KxReadColumn(TkxConnection& connection, const QString& sql);

void KxAddPostingChart(TkxConnection& connection, int empresa, int ejercicio, const QSet<QString>& cuentas);
