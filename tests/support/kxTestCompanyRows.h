// A company's rows in any declared table, for the tests of the company
// tools: one row with every column filled, and the rows read back as texts
// that compare across companies and databases.
#pragma once

#include "framework/data/kxSchema.h"
#include "framework/data/kxVariant.h"

#include <QStringList>

class TkxConnection;

// The value every column of its type gets: the same text in every text
// column, so that each row's references to a customer, a product or a
// document find the row written before it.
Variant KxSampleValue(const TkxColumnDecl& column);

// Writes one row of the table for the company, every column but the
// identity filled with its sample value (bound).
void KxInsertSampleRow(TkxConnection& connection, const TkxTableDecl& table, int company);

// The company's rows of the table as texts ("<null>" for a null), without
// the company and the columns the database numbers, sorted.
QStringList KxCompanyRows(TkxConnection& connection, const TkxTableDecl& table, int company);
// The same of a view (or a view the database keeps as a table).
QStringList KxCompanyRows(TkxConnection& connection, const TkxViewDecl& view, int company);
