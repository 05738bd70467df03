/*
 * Moves the password store to a temporary folder and hides the session bus address while the
 * object lives.
 */
#include "support/kxTestSecrets.h"

#include "framework/data/kxPasswordStore.h"

#include <stdexcept>

TkxTestSecretStore::TkxTestSecretStore() : m_bus(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
{
    if (!m_dir.isValid()) throw std::runtime_error("Cannot create a temporary folder for the secret store.");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    SetPasswordStoreFolder(m_dir.path());
}

TkxTestSecretStore::~TkxTestSecretStore()
{
    SetPasswordStoreFolder({});
    // Null means the variable was not set before, so it stays unset.
    if (!m_bus.isNull()) qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus);
}
