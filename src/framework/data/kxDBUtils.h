// Dataset routines shared by document windows and data components: deleting
// all lines of a document, numbering document lines, copying a record's
// fields, reading key values, locating by key, and TCursorInspect to read
// every loaded record without moving the cursor.
//
// Document lines are numbered in steps of 10000: the first line gets 10000,
// each appended line the previous number + 10000, and a line inserted between
// two others a number between theirs, so that sorting by the line number
// keeps the user's order without renumbering.
#pragma once

#include "framework/data/kxVariant.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

class TDataSet;
class TField;

// 10000 when the field's dataset is empty, else the field's value in the
// current record + 10000. Callers position on the last line first.
int NextLineNumber(TField* lineField);

// Appends a record numbered between the current line and the one before it
// (half the gap when it is at most 10000, else the previous + 10000; half the
// current number before the first line), posting it when postIt is set.
// Returns the number, or -1 when the dataset is empty (nothing appended).
// Throws EDatabaseError when there is no free number between the two lines.
int InsertLineBetween(TField* lineField, bool postIt);

// Deletes every record of the detail dataset, putting the master in edit
// first (unless it is in edit, insert or set-key state). False when either
// dataset is null; the same dataset for both throws.
bool kxDeleteDetail(TDataSet* masterDataSet, TDataSet* detailDataSet);

// Copies to target the values of every field of source that is not
// calculated, has a field of the same name in target that is not read-only
// and whose name is not in excludedNames (ignoring letter case). Null values
// are copied only with copyNulls. A field that fails to copy is skipped.
void CopyRecordFields(TDataSet* source, TDataSet* target, const QStringList& excludedNames, bool copyNulls);

// The values of fields: no list gives unassigned, an empty list an array
// holding one unassigned value, one field its value, several an array in
// list order.
Variant FieldsToVariant(const QList<TField*>* fields);

// The values of the ";"-listed fields of the current record: one name gives
// the value, several an array in list order; no dataset or no names an
// array holding one unassigned value.
Variant GetFieldValues(TDataSet* dataSet, const QString& fieldNames);

// The ";"-list of key fields of a TkxTableQuery; empty for other datasets.
QString GetKeyFieldNames(TDataSet* dataSet);
// The current key values of a TkxTableQuery; unassigned for other datasets.
Variant GetKeyValues(TDataSet* dataSet);

// Positions the dataset on the record of the given key values. A query is
// reopened with the values as its parameters (in order; nothing is done and
// the result is false when there are fewer values than parameters); any
// other dataset is searched client-side on the first fields of fieldNames.
// False without dataset or values.
//
// When the query fails to open, it is opened again with empty parameters so
// that the window shows an empty list, and the first error is then passed to
// the error reporter when one is installed (the result is whether
// the query has rows), or thrown again otherwise (see kxErrors.h).
bool LocateKeyValues(TDataSet* dataSet, const Variant& values, const QString& fieldNames);

// True when the current record is the last one.
bool IsLastRecord(TDataSet* dataSet);

// Reads every loaded record of a dataset without moving its cursor: the
// records in dataset order, the active record with its edit values, and
// while inserting the new record at its place (one more than the records).
// Nothing of the dataset changes, so its position is the same afterwards.
class TCursorInspect {
public:
    explicit TCursorInspect(TDataSet* dataSet);

    // Number of records (0 when the dataset is closed or gone).
    int Count() const;
    // Index of the dataset's active record among them (-1 when none).
    int ActiveIndex() const;
    // Value of field in the record at index (0 to Count() - 1).
    Variant Value(int index, const TField* field) const;

private:
    QPointer<TDataSet> m_dataSet;
};

// ------------------------------------------------------------ database names

// True when the name of a database (from the command line, a profile or a
// dialog) is fit to be written into a statement that creates, backs up or
// restores it: 1 to 63 characters, each an ASCII letter, a digit or "_".
bool IsValidDatabaseName(const QString& name);
// The name quoted as an identifier ("name"), for CREATE DATABASE, DROP
// DATABASE and the like. Throws EDatabaseError "El nombre de base de datos
// no es válido: ..." when IsValidDatabaseName refuses it.
QString QuotedDatabaseName(const QString& name);
