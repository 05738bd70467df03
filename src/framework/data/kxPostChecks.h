// Checks a data component runs on every post, before its statement is
// written: the same rules on both backends and for every editor (record
// windows, grids, code), so that a value the database would refuse, or one
// it would silently keep, never reaches it.
#pragma once

#include <QString>

class TkxDataComponent;

// The first character of a text that no stored text may hold, because the
// company's XML export could not write it back, not even as a reference:
// the control characters below U+0020 other than TAB, LF and CR, U+FFFE,
// U+FFFF and unpaired surrogates (which the databases would store as "?").
// 0 when there is none.
char32_t FirstRefusedCharacter(const QString& text);

// Refuses (EkxDCError, naming the field's caption) the record being posted
// when, among the fields whose value is new (every field while inserting,
// the changed ones while editing):
// - a field marked PositiveCode (kxFields.h) is blank, zero or negative
//   (blank or zero where it allows negative codes)
//   (while inserting it is checked even when blank);
// - a text field holds a character FirstRefusedCharacter refuses;
// - a text field holds more characters than its declared size;
// - a lookup field (whose annex names a list read through a data component)
//   holds a value that the list's table does not, where the table declares
//   that reference (a foreign key of the field's column to the list's
//   table): one bound query per such field. Empty values, lookups the table
//   does not declare, lists that are not table-backed and composite lookup
//   keys are left alone.
void CheckPostedValues(TkxDataComponent& component);

class TkxConnection;

// While one stands for a connection, the lookup check of CheckPostedValues
// asks the database once per code on it: a code found to exist is
// remembered (by table, column, company and code) and not asked again; a
// missing one is still refused at every post. For a long run of posts in
// one transaction (an import), where the rows of the lists do not change;
// the database's own foreign keys still refuse a row whose code went
// meanwhile. A second one for the same connection adds nothing.
class TkxLookupCheckMemo {
public:
    explicit TkxLookupCheckMemo(TkxConnection& connection);
    ~TkxLookupCheckMemo();
    TkxLookupCheckMemo(const TkxLookupCheckMemo&) = delete;
    TkxLookupCheckMemo& operator=(const TkxLookupCheckMemo&) = delete;

private:
    TkxConnection* m_connection = nullptr; // null: another one stands for it
};
