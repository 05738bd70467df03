// Test helpers for secrets: the user's secret store moved to a temporary
// folder with the keyring out of reach, and cheap password hashes.
#pragma once

#include "framework/data/kxPasswordHash.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// While it lives, the password and secret store is a file in a fresh
// temporary folder and no D-Bus session is announced, so the real user's
// keyring and files are never touched.
class TkxTestSecretStore {
public:
    TkxTestSecretStore();
    ~TkxTestSecretStore();
    TkxTestSecretStore(const TkxTestSecretStore&) = delete;
    TkxTestSecretStore& operator=(const TkxTestSecretStore&) = delete;
    // The folder of the store's files.
    QString Folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_bus;
};

// While it lives, new password hashes take libsodium's smallest costs.
class TkxCheapPasswordHashes {
public:
    TkxCheapPasswordHashes() : m_saved(PasswordHashCost()) { SetPasswordHashCost({1, 8192}); }
    ~TkxCheapPasswordHashes() { SetPasswordHashCost(m_saved); }
    TkxCheapPasswordHashes(const TkxCheapPasswordHashes&) = delete;
    TkxCheapPasswordHashes& operator=(const TkxCheapPasswordHashes&) = delete;

private:
    TkxPasswordHashCost m_saved;
};
