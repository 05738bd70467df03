// The posted entries of a company as a journal for hledger, and hledger's
// balance report read back: the independent answer of the posting tests.
// One transaction per entry of the journal (Estado 1), debit positive and
// credit negative, each account under its level chain (4:40:400:4000:
// 40000101). hledger refuses a transaction whose postings do not add up to
// zero, so a report at all says every entry balances.
#pragma once

#include "framework/data/kxMoney.h"

#include <QMap>
#include <QString>

class TkxConnection;

// The account under its parents of lengths 1 to 4.
QString KxHledgerChain(const QString& cuenta);

// Writes the journal of company `empresa` into `fichero`; the number of
// lines written (0 when the file cannot be written).
int KxWriteHledgerJournal(TkxConnection& connection, int empresa, const QString& fichero);

// What hledger's flat balance report of the journal gives: the balance of
// each sub-account (each also checked to stand under its chain) and the
// report's total; `error` says why there is none (hledger missing or
// refusing the file, an unreadable row).
struct TKxHledgerBalances {
    QMap<QString, Money> Saldos;
    QString Total;
    QString Error;
};
TKxHledgerBalances KxHledgerBalances(const QString& fichero);
