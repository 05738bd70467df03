// The name of the device this program runs on, as the audit trail writes it.
#pragma once

#include <QString>

class TWorkStationInfo {
public:
    // On the first call: in a remote session the remote client's name,
    // otherwise the host name (at most 15 characters); in capitals. Later
    // calls return the same name.
    static QString GetName();
    // True when the program runs in a remote session (SSH or a remote X display).
    static bool IsRemoteSession();
    // Name of the remote client: the client address of the SSH connection,
    // else the host part of a remote display ("pc12:0" gives "pc12"); empty
    // when neither tells one.
    static QString GetTerminalClientName();
};
